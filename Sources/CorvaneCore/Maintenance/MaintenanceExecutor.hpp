#pragma once

// Builds the maintenance task plans and runs one plan. Running applies, in a fixed order, the
// guards that protect the user (availability, low battery, confirmation), honours a dry run,
// completes guided workflows without starting anything, and starts a tool only through the
// process runner, by path and never through a shell, with a 600-second time-out. A run that did
// not happen is never reported as completed: a tool that cannot be started or is stopped at the
// time-out gives a failed result with the runner's status (-1, -2).
//
// The macOS tools are named by their macOS paths. Whether a plan is available is decided when it
// is built, by an existence test of its tool that callers may replace (tests cover both cases);
// on a machine without the tool the plan is simply unavailable and the executor skips it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/ProcessRunner.hpp"
#include "CorvaneCore/Foundation/SystemSnapshot.hpp"
#include "CorvaneCore/Maintenance/MaintenanceTaskPlan.hpp"

namespace corvane {

enum class MaintenanceExecutionStatus { skipped, completed, failed, dryRun };

inline constexpr EnumTable<MaintenanceExecutionStatus, 4> kMaintenanceExecutionStatusNames{{{
    {MaintenanceExecutionStatus::skipped, "skipped"},
    {MaintenanceExecutionStatus::completed, "completed"},
    {MaintenanceExecutionStatus::failed, "failed"},
    {MaintenanceExecutionStatus::dryRun, "dryRun"},
}}};

std::string_view toString(MaintenanceExecutionStatus status);
std::optional<MaintenanceExecutionStatus> parseMaintenanceExecutionStatus(std::string_view rawValue);

CORVANE_JSON_ENUM(MaintenanceExecutionStatus, kMaintenanceExecutionStatusNames)

// JSON: keys are the field names; "exitCode" is left out when absent and read as absent when
// missing or null; the other keys are required. The plan is nested in its own JSON form.
struct MaintenanceExecutionResult {
    MaintenanceTaskPlan plan;
    MaintenanceExecutionStatus status = MaintenanceExecutionStatus::skipped;
    // The tool's termination status; present only when a tool was started.
    std::optional<std::int32_t> exitCode;
    std::string standardOutput;
    std::string standardError;
    std::string message;  // one full sentence for the user

    bool operator==(const MaintenanceExecutionResult&) const = default;
};

void to_json(Json& json, const MaintenanceExecutionResult& result);
void from_json(const Json& json, MaintenanceExecutionResult& result);

// Whether a tool exists at an absolute path (symbolic links followed). An empty function means
// the real file system.
using ToolExistenceCheck = std::function<bool(const std::string& toolPath)>;

class MaintenanceExecutor {
public:
    static constexpr std::int64_t defaultTimeMachineSnapshotTargetBytes = 1'073'741'824;     // 1 GiB
    static constexpr std::int64_t minimumTimeMachineSnapshotTargetBytes = 1'073'741'824;     // 1 GiB
    static constexpr std::int64_t maximumTimeMachineSnapshotTargetBytes = 2'199'023'255'552; // 2 TiB
    static constexpr double toolTimeoutSeconds = 600;

    // Runs tools through the real process runner.
    explicit MaintenanceExecutor(MaintenancePowerPolicy powerPolicy);
    MaintenanceExecutor(MaintenancePowerPolicy powerPolicy, std::shared_ptr<const ProcessRunning> processRunner);

    // The eight plans in task-key order, the Time Machine one with the default target on "/".
    // Starts no tool; never throws.
    static std::vector<MaintenanceTaskPlan> plans(const ToolExistenceCheck& toolExists = {},
                                                  HomeLayoutKind layout = HomeLayoutKind::macOS);

    // Whether the task is one this desktop has at all. Under the freedesktop layout the Mac's own
    // services (purgeable space, periodic scripts, disk-permission repair, the Mail index, local
    // snapshot thinning) are not: a screen that lists what cannot run here leaves them out rather
    // than name them. The others exist here, though they may be unavailable (a tool not installed).
    static bool existsOnDesktop(MaintenanceTaskKey key, HomeLayoutKind layout);

    // The plan of one key. Only the Time Machine key reads the target (default when none) and the
    // volume; its urgency is always 4. Under the freedesktop layout only the DNS cache has a
    // counterpart of the same meaning (resolvectl flush-caches, of systemd-resolved); every other
    // task, the Mac's own services and the guided workflows that would run nothing, is unavailable,
    // and every unavailable plan there carries a reason that names what is missing.
    static MaintenanceTaskPlan plan(MaintenanceTaskKey key, std::optional<std::int64_t> timeMachineTargetBytes,
                                    std::string_view timeMachineVolumePath, const ToolExistenceCheck& toolExists = {},
                                    HomeLayoutKind layout = HomeLayoutKind::macOS);

    // The Time Machine thinning plan: a blank volume means "/"; urgency is clamped to 1...4. A
    // target outside 1 GiB...2 TiB, then a volume that is not absolute, makes the plan unavailable
    // with a reason (either replaces the missing-tool reason).
    static MaintenanceTaskPlan timeMachineSnapshotThinningPlan(std::int64_t targetReclaimBytes,
                                                               std::string_view volumePath, int urgency,
                                                               const ToolExistenceCheck& toolExists = {});

    // Runs one plan; never throws. Blocks while a tool runs (at most the time-out plus the
    // runner's stop grace), so callers keep it off the main thread.
    MaintenanceExecutionResult execute(const MaintenanceTaskPlan& plan, bool dryRun, bool confirmed,
                                       const std::optional<BatteryMetric>& battery, bool confirmedLowBattery) const;

    MaintenancePowerPolicy powerPolicy;

private:
    std::shared_ptr<const ProcessRunning> processRunner_;
};

} // namespace corvane
