#pragma once

// The scanner of the Tune care module. Its entry runs four finders one after the other and
// returns their findings in this order, with the coverage notices of the launch-item finder:
//  1. maintenance tasks: one guided finding per maintenance plan (revealOnly, no path), whether
//     the plan's tool exists here or not ("available" says which); under the freedesktop layout
//     only the plans that can run here, since a task with no counterpart is never a finding;
//  2. launch agents and daemons: launch property lists in ~/Library/LaunchAgents and, with system
//     paths, <root>/Library/LaunchAgents and <root>/Library/LaunchDaemons (each folder and its
//     direct subfolders), and under the freedesktop layout the autostart entries and systemd units
//     of the folders HomeLayout::launchItemFolders adds (see StartupEntries); broken and risky
//     items first, at most 80/200/500 per folder for traversal depths up to 4/8/more, with one
//     notice per folder that had more;
//  3. login items: helper bundles in Contents/Library/LoginItems of the applications directly in
//     ~/Applications, <root>/Applications and <root>/System/Applications (always all three);
//  4. background items: browser native-messaging hosts, Safari extensions and, with system paths,
//     privileged helper tools, at most 200 files examined per source, only those the surfacing
//     rule picks.
// Items are described with the vocabulary of StartupItemAttributes and graded by
// StartupItemRisk. Items in the user's home folder are reviewRecommended; everything else is
// blocked. The scanner only reads: it lists folders, reads property lists (at most 1 MiB), asks
// the code-signature layer about files and reads the running processes once per finder (from
// /proc, unless an override is given). It never throws; cancellation reaches it through the
// listing and measuring walks, after which the finders return what they have.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CorvaneCore/Apps/AppRecord.hpp"
#include "CorvaneCore/Cleanup/CacheSafety.hpp"
#include "CorvaneCore/Cleanup/StartupEntries.hpp"
#include "CorvaneCore/Cleanup/StartupItemInventory.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Maintenance/MaintenanceExecutor.hpp"
#include "CorvaneCore/Platform/CodeSignatureChecking.hpp"

namespace corvane {

namespace FileSystemUtilities {
class UnreadableTally;
} // namespace FileSystemUtilities

struct CorvaneSettings;

struct TuneScanResult {
    std::vector<ScanCandidate> candidates;
    std::vector<ScanIssue> issues;
};

class TuneScanner {
public:
    // Live process list, this platform's code-signature layer, the real file system for tools.
    TuneScanner() = default;
    explicit TuneScanner(std::optional<std::set<std::string>> runningProcessNamesOverride);

    // The one-pass scan's entry, shaped like the other module scanners'. The settings are not
    // consulted: the engine filters the findings afterwards. Never throws.
    // Folders below the home it looks in but may not read become one notice.
    TuneScanResult scan(const ScanContext& context, const CorvaneSettings& settings) const;
    TuneScanResult scan(const ScanContext& context) const;

    // Runs a whole scan and reports the startup items related to one application (by bundle
    // identifier, name or bundle path found in their labels, programs, paths and owners).
    LaunchItemPersistenceReport launchItemPersistenceReport(const AppRecord& app, const ScanContext& context) const;
    static bool isRelated(const ScanCandidate& candidate, const AppRecord& app);

    // The finders, in the entry's order.
    std::vector<ScanCandidate> maintenanceTasks(const ScanContext& context) const;
    // The launch-item and background-item finders note in `unreadable` (when given) what they may
    // not read below the home; system folders are readable to all, and a denial there is no
    // part of the user's data.
    std::vector<ScanCandidate> launchItemCandidates(const ScanContext& context, std::vector<ScanIssue>& issues,
                                                    FileSystemUtilities::UnreadableTally* unreadable = nullptr) const;
    std::vector<ScanCandidate> smLoginItemCandidates(const ScanContext& context) const;
    std::vector<ScanCandidate> backgroundItemCandidates(const ScanContext& context,
                                                        FileSystemUtilities::UnreadableTally* unreadable = nullptr) const;

    // The metadata of one launch property list; exactly {"parseStatus": "unreadable"} when the
    // file is over 1 MiB, can't be read or parsed, or isn't a dictionary.
    Metadata launchPlistMetadata(const std::filesystem::path& plist, const std::filesystem::path& home,
                                 const std::set<std::string>& runningProcessNames) const;

    // The same keys for an autostart entry or systemd unit (Linux): "label" is its id, "program"
    // the first word of Exec or ExecStart, "runAtLoad" whether it starts at login, "keepAlive"
    // from Restart=, "source" "autostart-entry" or "systemd-unit", "platformItem" "true" for the
    // packages' own units; a bare program name is looked up on the entry's search path, and a
    // program that is not an executable file counts as missing. "currentRunningState" is
    // "running" only when one of `userProcesses` (the user's own) runs the item's program, or
    // the item is a user unit among `activeUnits`.
    Metadata startupEntryMetadata(const StartupEntryFile& item, LaunchItemScope scope,
                                  const std::filesystem::path& home,
                                  const std::vector<RunningProcess>& userProcesses,
                                  const std::set<std::string>& activeUnits = {}) const;

    // How many launch items one folder may surface at a traversal depth: 80, 200 or 500.
    static int launchItemReviewBudget(int maximumTraversalDepth);
    // How many files of one background source are examined.
    static constexpr std::size_t backgroundItemExaminationLimit = 200;

    // When present, the names every finder treats as running; else each finder reads the process
    // list once through activeProcessDetector.
    std::optional<std::set<std::string>> runningProcessNamesOverride;
    ActiveProcessDetector activeProcessDetector;
    // Signature status of executables, bundles and files; when empty, the platform's.
    std::shared_ptr<const CodeSignatureChecking> codeSignatureChecker;
    // Whether a maintenance tool exists; when empty, the real file system.
    ToolExistenceCheck maintenanceToolExists;
    // The user's systemd units active now, by name; a user unit among them reads running. When
    // empty, asked once per scan of the user's systemd ("systemctl --user list-units"), none where
    // it does not run or the running names are overridden.
    std::function<std::set<std::string>()> activeUserUnits;

private:
    std::set<std::string> runningProcessNames() const;
    // The user's own processes; with the override, one process of the user per name.
    std::vector<RunningProcess> userProcesses() const;
    std::set<std::string> activeUserUnitNames() const;
    std::string codeSignStatus(const std::filesystem::path& item) const;
};

} // namespace corvane
