#pragma once

// The menu-bar agent's deliverer, as the notification service calls it: run from an ".app" bundle,
// each payload becomes one desktop notification (FreedesktopNotificationDeliverer) and a payload
// the bus did not take is an error, so the service records nothing and no cooldown hides the
// alert: the next refresh tries again. Outside a bundle nothing is posted and nothing fails, and
// the service still counts the alert as handed over. There is no permission to ask on this desktop.

#include <filesystem>
#include <memory>

#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneDesktop/FreedesktopNotificationDeliverer.hpp"

namespace corvane::desktop {

class MenuNotificationPostError : public CorvaneError {
public:
    using CorvaneError::CorvaneError;
};

class UserNotificationMenuDeliverer final : public MenuNotificationDelivering {
public:
    UserNotificationMenuDeliverer(std::shared_ptr<DesktopNotifyClient> client, std::filesystem::path bundle);

    // Throws MenuNotificationPostError when run from a bundle and the notification was not shown.
    void deliver(const MenuNotificationPayload& payload) override;

private:
    FreedesktopNotificationDeliverer poster_;
    bool usesNotifications_;
};

} // namespace corvane::desktop
