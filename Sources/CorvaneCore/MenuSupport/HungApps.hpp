#pragma once

// Processes that need the user's attention, and applications already left in the Trash.
//
// HungAppDetector reads /proc: a process in uninterruptible wait ("D", reported as "U") or stopped
// ("T") is a hung app; kernel threads (no command line) and traced processes ("t") are not.
// detect(processRows) parses "pid state command" rows (ps style) and accepts "U", "T" and "D".
//
// Under the macOS layout one reading decides. Here a busy machine puts healthy processes in "D"
// for a moment many times a minute (builds, scanners, PID 1), so the freedesktop layout keeps a
// memory between readings: only the user's own processes count, never PID 1, and a process is
// hung only when the same process (pid and start time) is in "D" at consecutive readings spanning
// at least `minimumUninterruptibleWait`, or in "T" at two consecutive readings. A reading that
// finds it in any other state forgets it. One detector is kept for the life of its caller and may
// be read from several threads.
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

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/ActionExecution.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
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
    static constexpr std::chrono::seconds minimumUninterruptibleWait{10};

    // The real /proc, the process's layout and the process's user by default.
    explicit HungAppDetector(std::shared_ptr<const RunningProcessListing> processes = nullptr,
                             std::optional<HomeLayoutKind> layout = std::nullopt,
                             std::optional<unsigned> userID = std::nullopt);
    ~HungAppDetector();
    HungAppDetector(const HungAppDetector&) = delete;
    HungAppDetector& operator=(const HungAppDetector&) = delete;

    // One reading at `now` (the system clock by default). Never throws; an unreadable process
    // list gives no records (and, here, forgets what earlier readings saw). In pid order.
    std::vector<HungAppRecord> detect();
    std::vector<HungAppRecord> detect(Date now);
    static std::vector<HungAppRecord> detect(const std::vector<std::string>& processRows);

private:
    struct Memory;
    std::shared_ptr<const RunningProcessListing> processes_;
    HomeLayoutKind layout_;
    unsigned userID_;
    std::unique_ptr<Memory> memory_;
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
