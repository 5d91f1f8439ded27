// The plan table of the eight maintenance tasks.

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"
#include "CorvaneCore/Maintenance/MaintenanceExecutor.hpp"

namespace corvane {

namespace {

// Absolute paths, used both for the existence test and as the command to start, so the tool tested
// is the tool that runs and PATH plays no part.
constexpr const char* kDscacheutil = "/usr/bin/dscacheutil";
constexpr const char* kPeriodic = "/usr/sbin/periodic";
constexpr const char* kMdutil = "/usr/bin/mdutil";
constexpr const char* kTmutil = "/usr/bin/tmutil";
constexpr const char* kResolvectl = "/usr/bin/resolvectl";
constexpr const char* kTmutilMissing = "tmutil is unavailable on this Mac.";

// The caller's check wins when there is one. Otherwise the error_code form of exists is used, so a
// path that cannot be examined gives false instead of throwing.
bool toolExists(const ToolExistenceCheck& check, const std::string& path) {
    if (check) return check(path);
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// Builds a plan that starts a tool. A missing tool makes it unavailable but sets no reason here:
// callers add their own, and without one the executor falls back to its general sentence.
MaintenanceTaskPlan toolPlan(MaintenanceTaskKey key, std::string displayName, std::string explanation,
                             std::string command, std::vector<std::string> arguments, bool requiresConfirmation,
                             bool requiresAdmin, const ToolExistenceCheck& check) {
    MaintenanceTaskPlan plan;
    plan.key = key;
    plan.displayName = std::move(displayName);
    plan.explanation = std::move(explanation);
    // Must stay ahead of the move on the next line; afterwards command is a moved-from string and
    // the test would look at the wrong path.
    plan.isAvailable = toolExists(check, command);
    plan.command = std::move(command);
    plan.arguments = std::move(arguments);
    plan.requiresConfirmation = requiresConfirmation;
    plan.requiresAdmin = requiresAdmin;
    return plan;
}

// Builds a plan that sets no command. That absence is what sends execute down its guided branch,
// where nothing is started.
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

// Takes the plan by value and changes only availability and reason, so the name, command and
// targets remain for display. A reason set earlier is replaced.
MaintenanceTaskPlan unavailable(MaintenanceTaskPlan plan, std::string reason) {
    plan.isAvailable = false;
    plan.unavailableReason = std::move(reason);
    return plan;
}

// The desktop's own table. Only the DNS cache has a counterpart here (systemd-resolved). The other
// tasks are either the Mac's own services (purgeable space, periodic, Spotlight, Mail, snapshot
// thinning) or guided workflows that would run nothing and then report "completed": each is
// unavailable with a reason that says what is missing, so it is never run, scheduled or offered
// as a finding. Their names and texts say what the task is without the Mac's service names.
MaintenanceTaskPlan freedesktopPlan(MaintenanceTaskKey key, const ToolExistenceCheck& check) {
    struct Row {
        MaintenanceTaskKey key;
        const char* displayName;
        const char* explanation;
        const char* reason;
        bool requiresConfirmation;
    };
    // Holds every task but the DNS one, which is handled before the lookup because it has a tool
    // to run.
    static constexpr Row kRows[] = {
        {MaintenanceTaskKey::freePurgeableSpace, "Free purgeable space",
         "Frees space the system marks as purgeable.",
         "Free purgeable space is not available: the file systems here keep no purgeable space to free.", true},
        {MaintenanceTaskKey::memoryPressureReview, "Review memory pressure",
         "Identifies memory-heavy apps and avoids claiming permanent RAM speedups.",
         "Review memory pressure is not available as a task: it runs nothing here. Silicon Health's scan shows "
         "memory pressure and the programs that hold the most memory.",
         false},
        {MaintenanceTaskKey::periodicScripts, "Run periodic scripts",
         "Runs the daily, weekly, and monthly maintenance scripts.",
         "Run periodic scripts is not available: the system runs its own daily, weekly, and monthly jobs (cron and "
         "systemd timers), and there is no periodic tool here.",
         false},
        {MaintenanceTaskKey::spotlightReindex, "Rebuild the search index",
         "Rebuilds the desktop's file search index.",
         "Rebuild the search index is not available: the desktop's file search keeps its own index, and there is "
         "no system index tool here.",
         true},
        {MaintenanceTaskKey::permissionRepairWorkflow, "Repair disk permissions workflow",
         "File permissions here belong to the package manager and to each file's owner.",
         "Repair disk permissions workflow is not available as a task: it runs nothing here, and file permissions "
         "belong to the package manager and to each file's owner.",
         true},
        {MaintenanceTaskKey::mailOptimization, "Optimize Mail",
         "Optimizes the index of the system's mail app.",
         "Optimize Mail is not available: there is no system mail index here to optimize.", true},
        {MaintenanceTaskKey::timeMachineSnapshotThinning, "Thin local backup snapshots",
         "Thins the system's local backup snapshots to a target amount.",
         "Thin local backup snapshots is not available: the system keeps no local backup snapshots of this kind "
         "here.",
         true},
    };
    if (key == MaintenanceTaskKey::flushDNS) {
        auto plan = toolPlan(key, "Flush DNS cache", "Flushes the local DNS cache of systemd-resolved.", kResolvectl,
                             {"flush-caches"}, false, false, check);
        // The reason is added only when the test failed; an available plan carries none.
        if (!plan.isAvailable) {
            plan.unavailableReason =
                "Flush DNS cache is not available: resolvectl (systemd-resolved) is not installed on this computer.";
        }
        return plan;
    }
    for (const auto& row : kRows) {
        if (row.key != key) continue;
        // Started from a guided plan so that it holds no command, then marked unavailable so that
        // execute skips it instead of reporting a workflow that did nothing as completed.
        auto plan = guidedPlan(key, row.displayName, row.explanation, row.requiresConfirmation);
        return unavailable(std::move(plan), row.reason);
    }
    // Reached by a key that has no row above, such as one newly added to the enum: it shows its
    // raw name, asks for confirmation and cannot run.
    return unavailable(guidedPlan(key, std::string(toString(key)), "", true),
                       "Maintenance task is not available on this computer.");
}

} // namespace

// Here and in the methods below, toolExists is the caller's check and hides the helper of the same
// name. It is handed on as it is, empty or not, and only toolPlan's call to the helper resolves
// it.
std::vector<MaintenanceTaskPlan> MaintenanceExecutor::plans(const ToolExistenceCheck& toolExists,
                                                            HomeLayoutKind layout) {
    std::vector<MaintenanceTaskPlan> plans;
    // The order of the rows is that of the key table. With no target given, the snapshot plan
    // falls back to 1 GiB, so its arguments end in "1073741824" and "4".
    for (auto key : kMaintenanceTaskKeyNames.allCases()) plans.push_back(plan(key, std::nullopt, "/", toolExists, layout));
    return plans;
}

// Answers whether to list a task, not whether it can run. The two can differ: under the
// freedesktop layout the memory review and the search index are listed, yet their plans are always
// unavailable. A key added to the enum counts as existing until it is named in the switch.
bool MaintenanceExecutor::existsOnDesktop(MaintenanceTaskKey key, HomeLayoutKind layout) {
    if (layout != HomeLayoutKind::freedesktop) return true;
    switch (key) {
    case MaintenanceTaskKey::freePurgeableSpace:
    case MaintenanceTaskKey::periodicScripts:
    case MaintenanceTaskKey::permissionRepairWorkflow:
    case MaintenanceTaskKey::mailOptimization:
    case MaintenanceTaskKey::timeMachineSnapshotThinning: return false;
    default: return true;
    }
}

MaintenanceTaskPlan MaintenanceExecutor::plan(MaintenanceTaskKey key, std::optional<std::int64_t> timeMachineTargetBytes,
                                              std::string_view timeMachineVolumePath,
                                              const ToolExistenceCheck& toolExists, HomeLayoutKind layout) {
    // Returns before the macOS table, so the target and volume are not read for this layout and no
    // macOS tool path is tested.
    if (layout == HomeLayoutKind::freedesktop) return freedesktopPlan(key, toolExists);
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
    // All three script groups go into one call, so the task has a single exit code for the daily,
    // weekly and monthly runs together.
    case MaintenanceTaskKey::periodicScripts:
        return toolPlan(key, "Run periodic scripts",
                        "Runs macOS daily, weekly, and monthly maintenance scripts where available.", kPeriodic,
                        {"daily", "weekly", "monthly"}, false, false, toolExists);
    // The "-E" argument erases the index of the volume at "/" so that it is built again, hence the
    // confirmation and the admin mark.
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
    // Only an absent target becomes the default. A given one is passed on even when out of range,
    // such as 0, and comes back as an unavailable plan with a reason.
    case MaintenanceTaskKey::timeMachineSnapshotThinning:
        return timeMachineSnapshotThinningPlan(timeMachineTargetBytes.value_or(defaultTimeMachineSnapshotTargetBytes),
                                               timeMachineVolumePath, 4, toolExists);
    }
    // Reached only by a value that none of the cases names. The switch has no default, which lets
    // a compiler warn when a new key is left out.
    return guidedPlan(key, std::string(toString(key)), "", true);
}

// Builds the whole plan first and judges the input afterwards, so a refused request still shows
// what was asked for. The checks run from weakest to strongest, each replacing the reason before
// it: missing tool, then target range, then volume. The range check returns at once, so a request
// wrong in both target and volume names the target.
MaintenanceTaskPlan MaintenanceExecutor::timeMachineSnapshotThinningPlan(std::int64_t targetReclaimBytes,
                                                                         std::string_view volumePath, int urgency,
                                                                         const ToolExistenceCheck& toolExists) {
    // Trimming only decides whether the text is blank; any other text is kept as given. "  "
    // becomes "/", while " /Volumes/Data" keeps its leading space and is refused below as not
    // absolute.
    const std::string volume = trimmedWhitespaceAndNewlines(volumePath).empty() ? "/" : std::string(volumePath);
    const std::string amount = formatFileSize(targetReclaimBytes);

    // For 2 GiB on "/" with urgency 9 the arguments are "thinlocalsnapshots", "/", "2147483648"
    // and "4". The tool gets the exact byte count, while the rounded amount appears only in the
    // explanation.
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
    // Set before the input checks so that a bad target or volume, which the user can correct,
    // takes the place of this reason.
    if (!plan.isAvailable) plan.unavailableReason = kTmutilMissing;

    // Both ends are allowed: 1073741824 passes and 1073741823 is refused, as are zero and negative
    // targets.
    if (targetReclaimBytes < minimumTimeMachineSnapshotTargetBytes ||
        targetReclaimBytes > maximumTimeMachineSnapshotTargetBytes) {
        return unavailable(std::move(plan), "Choose a Time Machine thinning target between 1 GB and 2 TB.");
    }
    // The empty test comes first because front() on an empty string is undefined. Requiring a
    // leading "/" refuses "Volumes/Data", and it also keeps a text beginning with "-" from
    // reaching the tool as an option.
    if (volume.empty() || volume.front() != '/') {
        return unavailable(std::move(plan), "Time Machine snapshot thinning volume must be an absolute path.");
    }
    return plan;
}

} // namespace corvane
