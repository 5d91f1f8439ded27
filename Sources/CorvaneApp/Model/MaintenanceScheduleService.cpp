#include "CorvaneApp/Model/MaintenanceScheduleService.hpp"

#include "CorvaneCore/Monitoring/SystemMonitor.hpp"

namespace corvane::app {

MaintenanceScheduleRunnerConfiguration MaintenanceScheduleService::configuration(const CorvanePaths& paths) {
    auto monitor = std::make_shared<SystemMonitor>();
    MaintenanceScheduleRunnerConfiguration config{MaintenanceScheduleStore::forUser(paths),
                                                  MaintenanceScheduleRunStore::forUser(paths),
                                                  MaintenanceScheduler(),
                                                  std::make_shared<MaintenanceExecutorTaskRunner>(),
                                                  std::make_shared<InMemoryMaintenanceReminderDeliverer>(),
                                                  std::make_shared<SystemMaintenanceScheduleClock>(),
                                                  CorvaneDistributionPolicy::current(),
                                                  900,
                                                  [] { return false; },
                                                  [monitor]() -> std::optional<BatteryMetric> { return monitor->batteryMetric(); },
                                                  MaintenancePowerPolicy{20}};
    return config;
}

MaintenanceScheduleService::MaintenanceScheduleService(const CorvanePaths& paths)
    : runner_(MaintenanceScheduleRunner::make(configuration(paths))) {}

void MaintenanceScheduleService::start() { runner_->start(); }

} // namespace corvane::app
