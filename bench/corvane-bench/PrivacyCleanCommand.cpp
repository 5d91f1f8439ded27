// corvane-bench privacy-clean --home DIR [--dry-run] PATH...
//
// Clears each PATH ("~/...", or absolute) through the privacy cleanup executor, with a
// confirmation issued for it (none for a dry run), and prints the results as JSON. A PATH is
// cleared only when the privacy scan of DIR lists it, as that scan describes it (its browser,
// its safety), and never when DIR's settings exclude it: any other path is refused with a
// sentence, so a Documents folder named by mistake is never taken for a trace.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Foundation/ExcludedPaths.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/JsonByteText.hpp"
#include "CorvaneCore/Foundation/SettingsStore.hpp"
#include "CorvaneCore/Protection/GuardScanner.hpp"
#include "CorvaneCore/Review/PrivacyCleanupExecutor.hpp"

namespace corvane::bench {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNotListedMessage = "Not a privacy trace the privacy scan of this home lists; nothing was changed.";

// The absolute, lexically normal form of a path written "~/...", absolute or relative to here.
fs::path privacyCleanTarget(const std::string& written, const fs::path& home) {
    const fs::path expanded = written == "~" || written.starts_with("~/")
                                  ? FileSystemUtilities::expandingHomeRelativePath(written, home)
                                  : fs::absolute(written);
    auto normal = expanded.lexically_normal();
    if (!normal.has_filename() && normal.has_parent_path()) normal = normal.parent_path();
    return normal;
}

int runPrivacyCleanCommand(const CommandArguments& arguments) {
    const bool dryRun = arguments.has("--dry-run");
    const auto& paths = arguments.operands();
    if (paths.empty()) throw UsageError("no path given");
    const auto given = requireHome(arguments);
    const fs::path home = FileSystemUtilities::standardizedPath(given.folder);

    const auto start = std::chrono::steady_clock::now();
    ScanContext context;
    context.homeDirectory = home;
    context.homeLayout = given.layout;
    context.now = std::chrono::system_clock::now();
    std::vector<ScanCandidate> listed = GuardScanner::privacyCandidates(context);
    for (auto& candidate : GuardScanner::recentItemCandidates(context)) listed.push_back(std::move(candidate));
    const auto settings = SettingsStore(given.paths.defaultSettingsURL()).load();
    const ExcludedPathMatcher exclusions(settings.excludedPaths, home);

    const PrivacyCleanupExecutor executor(home);
    nlohmann::json results = nlohmann::json::array();
    for (const auto& path : paths) {
        nlohmann::json row;
        setByteTextMember(row, "path", path);
        const fs::path target = privacyCleanTarget(path, home);
        const auto found = std::find_if(listed.begin(), listed.end(), [&](const ScanCandidate& candidate) {
            return candidate.path && privacyCleanTarget(*candidate.path, home) == target;
        });
        std::optional<std::string> excludedBy;
        if (found != listed.end()) {
            excludedBy = exclusions.excluding(*found->path);
            if (!excludedBy) excludedBy = exclusions.excludedWithin(*found->path);
        }
        if (found == listed.end() || excludedBy) {
            row["status"] = ActionExecutionStatus::skipped;
            setByteTextMember(row, "message",
                              excludedBy ? "Excluded in Settings (" + *excludedBy + "); nothing was changed." : kNotListedMessage);
            results.push_back(std::move(row));
            continue;
        }
        const auto token = ActionConfirmationToken::issue(*found, 300, std::chrono::system_clock::now());
        const PrivacyCleanupResult result = executor.clear(*found, dryRun ? nullptr : &token, dryRun);
        row["status"] = result.status;
        setByteTextMember(row, "message", result.message);
        results.push_back(std::move(row));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printJson(results);
    std::cerr << "privacy-clean: " << paths.size() << " item(s) in " << seconds << " s\n";
    return 0;
}

const bool privacyCleanRegistered =
    registerCommand("privacy-clean",
                    {"PATH...",
                     {homeOption(), dryRunOption()},
                     "Clears only the traces the privacy scan of the home lists, and none its settings exclude."},
                    runPrivacyCleanCommand);

} // namespace
} // namespace corvane::bench
