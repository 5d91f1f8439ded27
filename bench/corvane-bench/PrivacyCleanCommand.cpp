// corvane-bench privacy-clean --home DIR [--dry-run] PATH...
//
// Clears each PATH ("~/...", or absolute) through the privacy cleanup executor, with a
// confirmation issued for it (none for a dry run), and prints the results as JSON. A PATH is
// cleared only when the privacy scan of DIR lists it, as that scan describes it (its browser,
// its safety), and never when DIR's settings exclude it: any other path is refused with a
// sentence, so a Documents folder named by mistake is never taken for a trace.
//
// A PATH must be absolute or start at the home ("~", "~/..."): an empty or relative one names
// nothing this command may guess at (not the current folder, not another user's "~name"). When no
// PATH can be taken so, the call is wrong (exit 2, nothing read); among good ones, such a PATH gets
// its own refused row, is named on stderr and the exit status is 1, while the others are cleared.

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
#include "CorvaneCore/Foundation/ShellQuoting.hpp"
#include "CorvaneCore/Foundation/SettingsStore.hpp"
#include "CorvaneCore/Protection/GuardScanner.hpp"
#include "CorvaneCore/Review/PrivacyCleanupExecutor.hpp"

namespace corvane::bench {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNotListedMessage = "Not a privacy trace the privacy scan of this home lists; nothing was changed.";

constexpr const char* kEmptyPathMessage = "An empty path names nothing; nothing was changed.";
constexpr const char* kRelativePathMessage =
    "Only a path from / or from the home (~/...) is taken, not one relative to another folder or user; nothing "
    "was changed.";

// Why a PATH as written cannot be taken; nothing when it can.
std::optional<std::string> privacyCleanPathProblem(const std::string& written) {
    if (written.empty()) return kEmptyPathMessage;
    if (written == "~" || written.starts_with("~/") || written.starts_with("/")) return std::nullopt;
    return kRelativePathMessage;
}

// The absolute, lexically normal form of a path written "~/..." or absolute.
fs::path privacyCleanTarget(const std::string& written, const fs::path& home) {
    const fs::path expanded = written == "~" || written.starts_with("~/")
                                  ? FileSystemUtilities::expandingHomeRelativePath(written, home)
                                  : fs::path(written);
    auto normal = expanded.lexically_normal();
    if (!normal.has_filename() && normal.has_parent_path()) normal = normal.parent_path();
    return normal;
}

int runPrivacyCleanCommand(const CommandArguments& arguments) {
    const bool dryRun = arguments.has("--dry-run");
    const auto& paths = arguments.operands();
    if (paths.empty()) throw UsageError("no path given");
    if (std::all_of(paths.begin(), paths.end(), [](const std::string& path) { return privacyCleanPathProblem(path); })) {
        throw UsageError("PATH " + shellQuoted(paths.front()) + (paths.front().empty() ? " is empty" : " is relative") +
                         ": give each PATH from / or as ~/...");
    }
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
    int status = 0;
    for (const auto& path : paths) {
        nlohmann::json row;
        setByteTextMember(row, "path", path);
        if (const auto problem = privacyCleanPathProblem(path)) {
            row["status"] = ActionExecutionStatus::skipped;
            setByteTextMember(row, "message", *problem);
            results.push_back(std::move(row));
            std::cerr << "corvane-bench privacy-clean: cannot act on " << shellQuoted(path) << ": " << *problem << "\n";
            status = 1;
            continue;
        }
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
    return status;
}

const bool privacyCleanRegistered =
    registerCommand("privacy-clean",
                    {"PATH...",
                     {homeOption(), dryRunOption()},
                     "Clears only the traces the privacy scan of the home lists, and none its settings exclude."},
                    runPrivacyCleanCommand);

} // namespace
} // namespace corvane::bench
