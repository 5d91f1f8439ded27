// corvane-bench maintenance --home D [--system-root D] [--now ISO] tick|run-now KEY
//
// Drives the maintenance schedule runner once over the schedule and run files of the home D (its
// per-user support folder): "tick" handles every due schedule and prints the tick's summary,
// "run-now KEY" runs one task (dns, ram-pressure, periodic, ...) and prints the record it wrote.
// --system-root D makes tools count as present only when they exist below D and reads the battery from
// D/sys; --now fixes the runner's time (ISO 8601, default the current time). The edition is the
// running program's. Reminders, which need the app's notifications, count as switched off.
//
// Exit status 0 after a run, 2 for bad arguments.

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Foundation/ShellQuoting.hpp"
#include "CorvaneCore/Maintenance/MaintenanceScheduleRunner.hpp"
#include "CorvaneCore/Monitoring/SystemMonitor.hpp"

namespace corvane::bench {
namespace {

int runMaintenanceCommand(const CommandArguments& arguments) {
    const auto home = requireHome(arguments);
    const std::string systemRoot = arguments.value("--system-root");
    if (!systemRoot.empty()) existingFolder(systemRoot);
    std::optional<Date> now;
    if (const auto text = arguments.value("--now"); !text.empty()) {
        now = parseISO8601(text);
        if (!now) throw UsageError("--now must be an ISO 8601 date such as 2025-03-01T08:00:00Z");
    }
    const auto positional = arguments.operands();
    if (positional.empty() || (positional[0] != "tick" && positional[0] != "run-now")) throw UsageError("say tick or run-now KEY");
    if (positional.size() > (positional[0] == "tick" ? 1U : 2U)) throw UsageError("unexpected argument " + shellQuoted(positional.back()));
    std::optional<MaintenanceTaskKey> key;
    if (positional[0] == "run-now") {
        constexpr const char* keys = "dns, purgeable-space, ram-pressure, periodic, spotlight, permissions, mail, time-machine";
        if (positional.size() < 2) throw UsageError(std::string("run-now needs a task key (") + keys + ")");
        if (!(key = parseMaintenanceTaskKey(positional[1]))) {
            throw UsageError("run-now does not know the task key " + shellQuoted(positional[1]) + " (it knows " + keys + ")");
        }
    }

    const CorvanePaths& paths = home.paths;
    ToolExistenceCheck toolExists;
    SystemMonitorSources sources;
    if (!systemRoot.empty()) {
        toolExists = [root = std::filesystem::path(systemRoot)](const std::string& tool) {
            std::error_code ignored;
            return std::filesystem::exists(root / std::filesystem::path(tool).relative_path(), ignored);
        };
        sources.sysRoot = std::filesystem::path(systemRoot) / "sys";
    }
    auto monitor = std::make_shared<SystemMonitor>(sources);
    MaintenanceScheduleRunnerConfiguration configuration{
        MaintenanceScheduleStore::forUser(paths), MaintenanceScheduleRunStore::forUser(paths), MaintenanceScheduler(toolExists, home.layout.kind()),
        std::make_shared<MaintenanceExecutorTaskRunner>(), std::make_shared<InMemoryMaintenanceReminderDeliverer>(),
        std::make_shared<SystemMaintenanceScheduleClock>(), CorvaneDistributionPolicy::current(), 900,
        [] { return false; }, [monitor]() -> std::optional<BatteryMetric> { return monitor->batteryMetric(); },
        MaintenancePowerPolicy{20}};
    const auto runner = MaintenanceScheduleRunner::make(std::move(configuration));

    nlohmann::json output;
    if (key) {
        output = runner->runNow(*key, now);
    } else {
        output = runner->tick(now);
    }
    printJson(output);
    return 0;
}

const bool maintenanceRegistered = registerCommand(
    "maintenance", {"tick|run-now KEY", {homeOption(), systemRootOption(), nowOption()}}, runMaintenanceCommand);

} // namespace
} // namespace corvane::bench
