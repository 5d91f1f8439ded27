#include "CorvaneApp/Model/MaintenanceScheduleService.hpp"

#include "CorvaneCore/Foundation/SettingsStore.hpp"
#include "CorvaneCore/MenuSupport/MenuNotifications.hpp"
#include "CorvaneCore/Monitoring/SystemMonitor.hpp"
#include "CorvaneDesktop/DesktopNotifyClient.hpp"
#include "CorvaneDesktop/FreedesktopMaintenanceReminderDeliverer.hpp"

namespace corvane::app {

MaintenanceReminderChannel MaintenanceReminderChannel::running() {
    return {desktop::runningProgramBundle(), desktop::DesktopNotifyClient::shared()};
}

MaintenanceScheduleRunnerConfiguration MaintenanceScheduleService::configuration(const CorvanePaths& paths,
                                                                                 MaintenanceReminderChannel channel) {
    auto monitor = std::make_shared<SystemMonitor>();
    auto deliverer = std::make_shared<desktop::FreedesktopMaintenanceReminderDeliverer>(channel.client, channel.bundle);
    // Cheapest first: the bundle rule touches nothing, the settings read one file, the probe asks the bus.
    auto remindersEnabled = [deliverer, usesNotifications = canUseUserNotifications(channel.bundle),
                             settings = SettingsStore(paths.defaultSettingsURL())] {
        return usesNotifications && settings.load().notificationsEnabled && deliverer->isAvailable();
    };
    MaintenanceScheduleRunnerConfiguration config{MaintenanceScheduleStore::forUser(paths),
                                                  MaintenanceScheduleRunStore::forUser(paths),
                                                  MaintenanceScheduler({}, HomeLayout::processKind()),
                                                  std::make_shared<MaintenanceExecutorTaskRunner>(),
                                                  deliverer,
                                                  std::make_shared<SystemMaintenanceScheduleClock>(),
                                                  CorvaneDistributionPolicy::current(),
                                                  900,
                                                  std::move(remindersEnabled),
                                                  [monitor]() -> std::optional<BatteryMetric> { return monitor->batteryMetric(); },
                                                  MaintenancePowerPolicy{20}};
    return config;
}

MaintenanceScheduleService::MaintenanceScheduleService(const CorvanePaths& paths)
    : MaintenanceScheduleService(paths, MaintenanceReminderChannel::running()) {}

MaintenanceScheduleService::MaintenanceScheduleService(const CorvanePaths& paths, MaintenanceReminderChannel channel)
    : runner_(MaintenanceScheduleRunner::make(configuration(paths, std::move(channel)))) {}

MaintenanceScheduleService::MaintenanceScheduleService(std::shared_ptr<MaintenanceScheduleRunner> runner)
    : runner_(std::move(runner)) {}

void MaintenanceScheduleService::start() { runner_->start(); }

std::optional<Date> MaintenanceScheduleService::nextScheduledRun() const { return runner_->nextScheduledRun(); }

} // namespace corvane::app
