#include "CorvaneDesktop/FreedesktopNotificationDeliverer.hpp"

#include <utility>

namespace corvane::desktop {

FreedesktopNotificationDeliverer::FreedesktopNotificationDeliverer(std::shared_ptr<DesktopNotifyClient> client,
                                                                   std::filesystem::path bundle)
    : client_(std::move(client)), usesNotifications_(canUseUserNotifications(bundle)) {}

void FreedesktopNotificationDeliverer::deliver(const MenuNotificationPayload& payload) { (void)post(payload); }

DesktopNotifyOutcome FreedesktopNotificationDeliverer::post(const MenuNotificationPayload& payload) {
    if (!usesNotifications_ || !client_) {
        return {false, 0, "Notifications are used only by a program run from its application bundle."};
    }
    return client_->notify(payload.identifier, payload.alert.title, payload.alert.detail);
}

} // namespace corvane::desktop
