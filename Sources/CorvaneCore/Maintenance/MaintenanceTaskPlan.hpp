#pragma once

// The eight maintenance tasks and the plan that describes each: which tool with which arguments
// performs it (or that it is a guided workflow that runs nothing), whether it needs the user's
// confirmation or administrator rights, and whether it can run on this computer at all. Plans are
// the single source of truth for everything that runs, schedules, lists or judges maintenance;
// MaintenanceExecutor builds them afresh on every call.
//
// JSON: keys are the field names. A plan's four optional fields (command, targetReclaimBytes,
// targetVolumePath, unavailableReason) are left out when absent and read as absent when missing
// or null; the seven others are required. Task keys are written as their raw values; an unknown
// raw value, a missing required key or a wrong type makes the record unreadable (CorvaneError).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/SystemSnapshot.hpp"

namespace corvane {

enum class MaintenanceTaskKey {
    flushDNS,
    freePurgeableSpace,
    memoryPressureReview,
    periodicScripts,
    spotlightReindex,
    permissionRepairWorkflow,
    mailOptimization,
    timeMachineSnapshotThinning,
};

// Declaration order is the order of every list of tasks.
inline constexpr EnumTable<MaintenanceTaskKey, 8> kMaintenanceTaskKeyNames{{{
    {MaintenanceTaskKey::flushDNS, "dns"},
    {MaintenanceTaskKey::freePurgeableSpace, "purgeable-space"},
    {MaintenanceTaskKey::memoryPressureReview, "ram-pressure"},
    {MaintenanceTaskKey::periodicScripts, "periodic"},
    {MaintenanceTaskKey::spotlightReindex, "spotlight"},
    {MaintenanceTaskKey::permissionRepairWorkflow, "permissions"},
    {MaintenanceTaskKey::mailOptimization, "mail"},
    {MaintenanceTaskKey::timeMachineSnapshotThinning, "time-machine"},
}}};

std::string_view toString(MaintenanceTaskKey key);
std::optional<MaintenanceTaskKey> parseMaintenanceTaskKey(std::string_view rawValue);

CORVANE_JSON_ENUM(MaintenanceTaskKey, kMaintenanceTaskKeyNames)

struct MaintenanceTaskPlan {
    MaintenanceTaskKey key = MaintenanceTaskKey::flushDNS;
    // Short title; the subject of every result message.
    std::string displayName;
    std::string explanation;
    // Absolute path of the tool; absent for guided workflows.
    std::optional<std::string> command;
    std::vector<std::string> arguments;
    // Present only for the Time Machine task.
    std::optional<std::int64_t> targetReclaimBytes;
    std::optional<std::string> targetVolumePath;
    bool requiresConfirmation = false;
    bool requiresAdmin = false;
    bool isAvailable = true;
    std::optional<std::string> unavailableReason;

    bool operator==(const MaintenanceTaskPlan&) const = default;
};

void to_json(Json& json, const MaintenanceTaskPlan& plan);
void from_json(const Json& json, MaintenanceTaskPlan& plan);

// When a run on battery needs the user's explicit agreement. No built-in threshold: the creator
// passes one (the schedule runner uses 20).
struct MaintenancePowerPolicy {
    int lowBatteryThresholdPercent = 0;

    bool operator==(const MaintenancePowerPolicy&) const = default;

    // True exactly when a reading is given, its percent is known, it is not known to be charging
    // (an unknown charging state counts as not charging) and the percent is at or below the
    // threshold.
    bool requiresLowBatteryConfirmation(const std::optional<BatteryMetric>& battery) const;
};

void to_json(Json& json, const MaintenancePowerPolicy& policy);
void from_json(const Json& json, MaintenancePowerPolicy& policy);

} // namespace corvane
