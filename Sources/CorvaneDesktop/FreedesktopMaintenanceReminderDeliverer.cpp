#include "CorvaneDesktop/FreedesktopMaintenanceReminderDeliverer.hpp"

#include <utility>

#include "CorvaneCore/MenuSupport/MenuNotifications.hpp"

namespace corvane::desktop {

FreedesktopMaintenanceReminderDeliverer::FreedesktopMaintenanceReminderDeliverer(
    std::shared_ptr<DesktopNotifyClient> client, std::filesystem::path bundle)
    : client_(std::move(client)), usesNotifications_(canUseUserNotifications(bundle)) {}

std::string FreedesktopMaintenanceReminderDeliverer::identifier(MaintenanceTaskKey key) {
    return "corvane.maintenance." + std::string(toString(key));
}

void FreedesktopMaintenanceReminderDeliverer::deliver(const MaintenanceReminder& reminder) { (void)post(reminder); }

DesktopNotifyOutcome FreedesktopMaintenanceReminderDeliverer::post(const MaintenanceReminder& reminder) {
    if (!usesNotifications_ || !client_) {
        return {false, 0, "Notifications are used only by a program run from its application bundle."};
    }
    return client_->notify(identifier(reminder.taskKey), reminder.title, reminder.detail);
}

bool FreedesktopMaintenanceReminderDeliverer::isAvailable() const {
    return usesNotifications_ && client_ && client_->isAvailable();
}

} // namespace corvane::desktop
