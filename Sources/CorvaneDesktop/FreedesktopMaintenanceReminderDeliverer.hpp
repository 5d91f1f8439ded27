#pragma once

// The app's deliverer of maintenance reminders: each reminder becomes one desktop notification
// (its title and detail) under "corvane.maintenance.<task key>", so a newer reminder for a task
// replaces the one still shown. Posted from the schedule runner's thread, without waiting longer
// than the client's short timeout.
//
// Only a program run from an ".app" bundle posts anything; otherwise the bus is never touched.

#include <filesystem>
#include <memory>
#include <string>

#include "CorvaneCore/Maintenance/MaintenanceScheduleServices.hpp"
#include "CorvaneDesktop/DesktopNotifyClient.hpp"

namespace corvane::desktop {

class FreedesktopMaintenanceReminderDeliverer final : public MaintenanceReminderDelivering {
public:
    FreedesktopMaintenanceReminderDeliverer(std::shared_ptr<DesktopNotifyClient> client, std::filesystem::path bundle);

    static std::string identifier(MaintenanceTaskKey key);

    void deliver(const MaintenanceReminder& reminder) override;
    DesktopNotifyOutcome post(const MaintenanceReminder& reminder);
    // Whether reminders can be shown at all: run from a bundle and a notification server answers.
    bool isAvailable() const;

private:
    std::shared_ptr<DesktopNotifyClient> client_;
    bool usesNotifications_;
};

} // namespace corvane::desktop
