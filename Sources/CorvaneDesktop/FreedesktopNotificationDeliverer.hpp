#pragma once

// The menu-bar agent's deliverer of alert notifications: each payload becomes one desktop
// notification (title and detail of the alert) posted under the payload's identifier, so a new
// alert of one kind replaces the last one shown.
//
// Only a program run from an ".app" bundle posts anything (canUseUserNotifications); otherwise the
// bus is never touched. deliver() cannot fail, as the notification service expects; post() says
// what became of the payload.

#include <filesystem>
#include <memory>

#include "CorvaneCore/MenuSupport/MenuNotifications.hpp"
#include "CorvaneDesktop/DesktopNotifyClient.hpp"

namespace corvane::desktop {

class FreedesktopNotificationDeliverer final : public MenuNotificationDelivering {
public:
    // bundle: the running program's bundle (runningProgramBundle()).
    FreedesktopNotificationDeliverer(std::shared_ptr<DesktopNotifyClient> client, std::filesystem::path bundle);

    void deliver(const MenuNotificationPayload& payload) override;
    DesktopNotifyOutcome post(const MenuNotificationPayload& payload);

private:
    std::shared_ptr<DesktopNotifyClient> client_;
    bool usesNotifications_;
};

} // namespace corvane::desktop
