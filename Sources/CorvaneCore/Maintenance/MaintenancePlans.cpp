// The plan table of the eight maintenance tasks.

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"
#include "CorvaneCore/Maintenance/MaintenanceExecutor.hpp"

namespace corvane {

namespace {

constexpr const char* kDscacheutil = "/usr/bin/dscacheutil";
constexpr const char* kPeriodic = "/usr/sbin/periodic";
constexpr const char* kMdutil = "/usr/bin/mdutil";
constexpr const char* kTmutil = "/usr/bin/tmutil";
constexpr const char* kResolvectl = "/usr/bin/resolvectl";
constexpr const char* kTmutilMissing = "tmutil is unavailable on this Mac.";

bool toolExists(const ToolExistenceCheck& check, const std::string& path) {
    if (check) return check(path);
    std::error_code error;
    return std::filesystem::exists(path, error);
}

MaintenanceTaskPlan toolPlan(MaintenanceTaskKey key, std::string displayName, std::string explanation,
                             std::string command, std::vector<std::string> arguments, bool requiresConfirmation,
                             bool requiresAdmin, const ToolExistenceCheck& check) {
    MaintenanceTaskPlan plan;
    plan.key = key;
    plan.displayName = std::move(displayName);
    plan.explanation = std::move(explanation);
    plan.isAvailable = toolExists(check, command);
    plan.command = std::move(command);
    plan.arguments = std::move(arguments);
    plan.requiresConfirmation = requiresConfirmation;
    plan.requiresAdmin = requiresAdmin;
    return plan;
}

MaintenanceTaskPlan guidedPlan(MaintenanceTaskKey key, std::string displayName, std::string explanation,
                               bool requiresConfirmation) {
    MaintenanceTaskPlan plan;
    plan.key = key;
    plan.displayName = std::move(displayName);
    plan.explanation = std::move(explanation);
    plan.requiresConfirmation = requiresConfirmation;
    plan.isAvailable = true;
    return plan;
}

MaintenanceTaskPlan unavailable(MaintenanceTaskPlan plan, std::string reason) {
    plan.isAvailable = false;
    plan.unavailableReason = std::move(reason);
    return plan;
}

} // namespace

std::vector<MaintenanceTaskPlan> MaintenanceExecutor::plans(const ToolExistenceCheck& toolExists,
                                                            HomeLayoutKind layout) {
    std::vector<MaintenanceTaskPlan> plans;
    for (auto key : kMaintenanceTaskKeyNames.allCases()) plans.push_back(plan(key, std::nullopt, "/", toolExists, layout));
    return plans;
}

MaintenanceTaskPlan MaintenanceExecutor::plan(MaintenanceTaskKey key, std::optional<std::int64_t> timeMachineTargetBytes,
                                              std::string_view timeMachineVolumePath,
                                              const ToolExistenceCheck& toolExists, HomeLayoutKind layout) {
    if (layout == HomeLayoutKind::freedesktop) {
        auto linuxPlan = key == MaintenanceTaskKey::flushDNS
                             ? toolPlan(key, "Flush DNS cache", "Flushes the local DNS cache of systemd-resolved.",
                                        kResolvectl, {"flush-caches"}, false, false, toolExists)
                             : plan(key, timeMachineTargetBytes, timeMachineVolumePath, toolExists, HomeLayoutKind::macOS);
        // The Mac's texts name its own system and backup service; here they say what the task is.
        switch (key) {
        case MaintenanceTaskKey::periodicScripts:
            linuxPlan.explanation = "Runs the daily, weekly, and monthly maintenance scripts of periodic where available.";
            break;
        case MaintenanceTaskKey::permissionRepairWorkflow:
            linuxPlan.explanation = "File permissions here belong to the package manager and to each file's owner. "
                                    "Corvane provides supported guidance instead of changing them.";
            break;
        case MaintenanceTaskKey::timeMachineSnapshotThinning:
            linuxPlan.displayName = "Thin local backup snapshots";
            linuxPlan.explanation = "Thins local backup snapshots with tmutil after you choose a target amount, where "
                                    "tmutil exists.";
            break;
        default: break;
        }
        // An absent tool is simply not there: say which one, never that rights are missing.
        if (linuxPlan.unavailableReason == kTmutilMissing) linuxPlan.unavailableReason.reset();
        if (!linuxPlan.isAvailable && !linuxPlan.unavailableReason && linuxPlan.command) {
            linuxPlan.unavailableReason =
                std::filesystem::path(*linuxPlan.command).filename().string() + " is not available on this computer.";
        }
        return linuxPlan;
    }
    switch (key) {
    case MaintenanceTaskKey::flushDNS:
        return toolPlan(key, "Flush DNS cache", "Flushes the local DNS cache using supported macOS cache utilities.",
                        kDscacheutil, {"-flushcache"}, false, false, toolExists);
    case MaintenanceTaskKey::freePurgeableSpace:
        return guidedPlan(key, "Free purgeable space",
                          "Requests supported purgeable space reduction through OS-safe workflows. No fake temp-file "
                          "inflation is used.",
                          true);
    case MaintenanceTaskKey::memoryPressureReview:
        return guidedPlan(key, "Review memory pressure",
                          "Identifies memory-heavy apps and avoids claiming permanent RAM speedups.", false);
    case MaintenanceTaskKey::periodicScripts:
        return toolPlan(key, "Run periodic scripts",
                        "Runs macOS daily, weekly, and monthly maintenance scripts where available.", kPeriodic,
                        {"daily", "weekly", "monthly"}, false, false, toolExists);
    case MaintenanceTaskKey::spotlightReindex:
        return toolPlan(key, "Reindex Spotlight",
                        "Requests a Spotlight index rebuild. This may temporarily increase CPU and battery use.",
                        kMdutil, {"-E", "/"}, true, true, toolExists);
    case MaintenanceTaskKey::permissionRepairWorkflow:
        return guidedPlan(key, "Repair disk permissions workflow",
                          "Modern macOS limits permission repair. Corvane provides supported guidance instead of "
                          "unsupported database edits.",
                          true);
    case MaintenanceTaskKey::mailOptimization:
        return guidedPlan(key, "Optimize Mail",
                          "Prepares a safe Mail index optimization workflow that requires Mail compatibility checks "
                          "and user confirmation.",
                          true);
    case MaintenanceTaskKey::timeMachineSnapshotThinning:
        return timeMachineSnapshotThinningPlan(timeMachineTargetBytes.value_or(defaultTimeMachineSnapshotTargetBytes),
                                               timeMachineVolumePath, 4, toolExists);
    }
    return guidedPlan(key, std::string(toString(key)), "", true);
}

MaintenanceTaskPlan MaintenanceExecutor::timeMachineSnapshotThinningPlan(std::int64_t targetReclaimBytes,
                                                                         std::string_view volumePath, int urgency,
                                                                         const ToolExistenceCheck& toolExists) {
    const std::string volume = trimmedWhitespaceAndNewlines(volumePath).empty() ? "/" : std::string(volumePath);
    const std::string amount = formatFileSize(targetReclaimBytes);

    auto plan = toolPlan(MaintenanceTaskKey::timeMachineSnapshotThinning, "Thin Time Machine snapshots",
                         "Uses tmutil to thin local snapshots after the user chooses a target amount. Corvane asks "
                         "macOS to reclaim about " +
                             amount + " from " + volume + " and records the exact command before execution.",
                         kTmutil,
                         {"thinlocalsnapshots", volume, std::to_string(targetReclaimBytes),
                          std::to_string(std::clamp(urgency, 1, 4))},
                         true, false, toolExists);
    plan.targetReclaimBytes = targetReclaimBytes;
    plan.targetVolumePath = volume;
    if (!plan.isAvailable) plan.unavailableReason = kTmutilMissing;

    if (targetReclaimBytes < minimumTimeMachineSnapshotTargetBytes ||
        targetReclaimBytes > maximumTimeMachineSnapshotTargetBytes) {
        return unavailable(std::move(plan), "Choose a Time Machine thinning target between 1 GB and 2 TB.");
    }
    if (volume.empty() || volume.front() != '/') {
        return unavailable(std::move(plan), "Time Machine snapshot thinning volume must be an absolute path.");
    }
    return plan;
}

} // namespace corvane
