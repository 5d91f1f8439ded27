#include "CorvaneDesktop/UserNotificationMenuDeliverer.hpp"

#include <utility>

namespace corvane::desktop {

UserNotificationMenuDeliverer::UserNotificationMenuDeliverer(std::shared_ptr<DesktopNotifyClient> client,
                                                             std::filesystem::path bundle)
    : poster_(std::move(client), bundle), usesNotifications_(canUseUserNotifications(bundle)) {}

void UserNotificationMenuDeliverer::deliver(const MenuNotificationPayload& payload) {
    if (!usesNotifications_) return;
    const auto outcome = poster_.post(payload);
    if (!outcome.posted) throw MenuNotificationPostError(outcome.message);
}

} // namespace corvane::desktop
