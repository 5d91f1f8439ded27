#pragma once

// The app's maintenance schedules: one engine schedule runner over the user's schedule and run
// files, ticking every 900 s while the app runs (the first tick one interval after start). Tasks
// run through the process runner; the battery comes from the system monitor's reading, so a tick
// on low battery runs nothing.
//
// Reminders (store edition only) are desktop notifications posted through the shared notify
// client, and only by an app run from its ".app" bundle. They count as switched on, asked anew for
// every due task, while all of these hold: the app runs from its bundle, the user's settings have
// notifications on (read from the settings file each time) and a notification server answers.
// Otherwise a due task is withheld and stays due, rather than recorded as reminded when nothing
// could be shown.

#include <filesystem>
#include <memory>

#include "CorvaneApp/Model/ViewModelServices.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Maintenance/MaintenanceScheduleRunner.hpp"

namespace corvane::desktop {
class DesktopNotifyClient;
}

namespace corvane::app {

// Where reminders go: the program's bundle (the ".app" rule) and the notify client.
struct MaintenanceReminderChannel {
    std::filesystem::path bundle;
    std::shared_ptr<desktop::DesktopNotifyClient> client;

    // The running program's bundle and the process-wide client on the session bus.
    static MaintenanceReminderChannel running();
};

class MaintenanceScheduleService final : public MaintenanceScheduleRunning {
public:
    explicit MaintenanceScheduleService(const CorvanePaths& paths);
    MaintenanceScheduleService(const CorvanePaths& paths, MaintenanceReminderChannel channel);
    // Over a runner made elsewhere (the process's shared one).
    explicit MaintenanceScheduleService(std::shared_ptr<MaintenanceScheduleRunner> runner);

    void start() override;
    std::optional<Date> nextScheduledRun() const override;
    std::shared_ptr<MaintenanceScheduleRunner> runner() const override { return runner_; }

    static MaintenanceScheduleRunnerConfiguration configuration(const CorvanePaths& paths,
                                                                MaintenanceReminderChannel channel);

private:
    std::shared_ptr<MaintenanceScheduleRunner> runner_;
};

} // namespace corvane::app
