// corvane-bench privacy-clean --home DIR [--dry-run] [--browser NAME] PATH...
//
// Clears each PATH ("~/...", or absolute) as one privacy trace of the home folder DIR through the
// privacy cleanup executor, with a confirmation issued for it (none for a dry run), and prints
// the results as JSON. The candidates carry the metadata the privacy scan writes; with --browser
// they ask for the browser to be closed first.

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Foundation/JsonByteText.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Review/PrivacyCleanupExecutor.hpp"

namespace corvane::bench {
namespace {

namespace fs = std::filesystem;

int runPrivacyCleanCommand(const CommandArguments& arguments) {
    const bool dryRun = arguments.has("--dry-run");
    const std::string browser = arguments.value("--browser");
    const auto& paths = arguments.operands();
    if (paths.empty()) throw UsageError("no path given");
    const fs::path home = FileSystemUtilities::standardizedPath(existingFolder(arguments.value("--home")));
    const PrivacyCleanupExecutor executor(home);
    nlohmann::json results = nlohmann::json::array();
    const auto start = std::chrono::steady_clock::now();
    for (const auto& path : paths) {
        ScanCandidate candidate;
        candidate.module = CorvaneModule::guardModule;
        candidate.kind = CandidateKind::privacyItem;
        candidate.displayName = fs::path(path).filename().string();
        candidate.path = path.starts_with("/") ? FileSystemUtilities::pathRelativeToHome(path, home) : path;
        candidate.safety = SafetyClassification::reviewRecommended;
        candidate.behavior = RemovalBehavior::moveToTrash;
        candidate.reason = "Privacy trace.";
        candidate.metadata = {{"privacyType", candidate.displayName},
                              {"downloadsPreserved", "true"},
                              {"requiresBrowserClosePrompt", browser.empty() ? "false" : "true"}};
        if (!browser.empty()) candidate.metadata["browser"] = browser;
        candidate.detectedAt = std::chrono::system_clock::now();
        const auto token = ActionConfirmationToken::issue(candidate, 300, std::chrono::system_clock::now());
        const PrivacyCleanupResult result = executor.clear(candidate, dryRun ? nullptr : &token, dryRun);
        nlohmann::json row{{"status", result.status}};
        setByteTextMember(row, "path", path);
        setByteTextMember(row, "message", result.message);
        results.push_back(std::move(row));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printJson(results);
    std::cerr << "privacy-clean: " << paths.size() << " item(s) in " << seconds << " s\n";
    return 0;
}

const bool privacyCleanRegistered = registerCommand(
    "privacy-clean", {"PATH...", {homeOption(), dryRunOption(), textOption("--browser", "NAME")}}, runPrivacyCleanCommand);

} // namespace
} // namespace corvane::bench
