#pragma once

// Processes that need the user's attention, and applications already left in the Trash.
//
// HungAppDetector reads /proc: a process in uninterruptible wait ("D", reported as "U") or stopped
// ("T") is a hung app; kernel threads (no command line) and traced processes ("t") are not.
// detect(processRows) parses "pid state command" rows (ps style) and accepts "U", "T" and "D".
//
// HungAppQuitter sends one SIGTERM after the user's confirmation, and only to the process that
// was found: just before signalling it takes a pidfd and re-checks that the pid still has the same
// start time and name and is still in "D" or "T"; the signal goes through the pidfd, so a pid
// reused in between is never signalled. A stopped process keeps SIGTERM pending until it runs
// again, so a CONT follows through a pidfd taken before the same check. It never escalates to
// SIGKILL and never waits.
//
// RecentlyTrashedAppDetector lists the ".app" bundles directly in the Trash's files folder as
// findings of the apps module.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/ActionExecution.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

class ProcessSignalling;
class RunningProcessListing;

struct HungAppRecord {
    std::int32_t pid = 0;
    std::string name;
    std::string state;  // contains "U" (uninterruptible wait) or "T" (stopped)
    // The start time the detector saw (clock ticks after boot); absent for parsed rows, which
    // therefore cannot be quit.
    std::optional<std::uint64_t> startTimeTicks;

    bool operator==(const HungAppRecord&) const = default;
};

struct HungAppQuitResult {
    HungAppRecord record;
    ActionExecutionStatus status = ActionExecutionStatus::skipped;
    std::string message;

    bool operator==(const HungAppQuitResult&) const = default;
};

void to_json(nlohmann::json& json, const HungAppRecord& record);
void from_json(const nlohmann::json& json, HungAppRecord& record);
void to_json(nlohmann::json& json, const HungAppQuitResult& result);
void from_json(const nlohmann::json& json, HungAppQuitResult& result);

class HungAppDetector {
public:
    // The real /proc by default.
    explicit HungAppDetector(std::shared_ptr<const RunningProcessListing> processes = nullptr);

    // Never throws; an unreadable process list gives no records. In pid order.
    std::vector<HungAppRecord> detect() const;
    static std::vector<HungAppRecord> detect(const std::vector<std::string>& processRows);

private:
    std::shared_ptr<const RunningProcessListing> processes_;
};

class HungAppQuitter {
public:
    static constexpr const char* invalidPidMessage = "Quit request skipped because the process identifier is not valid.";
    static constexpr const char* confirmationMessage = "Quit request requires user confirmation.";
    static constexpr const char* sentMessage = "Quit request sent.";
    static constexpr const char* goneMessage =
        "Quit request skipped because the process is no longer the one that was found.";

    // The pidfd signaller over /proc by default.
    explicit HungAppQuitter(std::shared_ptr<const ProcessSignalling> signaller = nullptr);

    // Never throws.
    HungAppQuitResult forceQuit(const HungAppRecord& record, bool dryRun, bool confirmed) const;

private:
    std::shared_ptr<const ProcessSignalling> signaller_;
};

class RecentlyTrashedAppDetector {
public:
    static constexpr const char* reason =
        "This app bundle is already in Trash. Corvane can review related support files for complete uninstall.";

    // `trashFiles`: the folder holding trashed items (the home Trash's files/ folder).
    RecentlyTrashedAppDetector(std::filesystem::path homeDirectory, std::filesystem::path trashFiles);
    // The freedesktop home Trash of `homeDirectory` (XDG_DATA_HOME of this process).
    static RecentlyTrashedAppDetector forHome(const std::filesystem::path& homeDirectory);

    // Never throws; a Trash that cannot be listed gives no findings.
    std::vector<ScanCandidate> detect(Date now) const;

private:
    std::filesystem::path homeDirectory_;
    std::filesystem::path trashFiles_;
};

} // namespace corvane
