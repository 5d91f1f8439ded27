#pragma once

// The view model's notification grant on this desktop: granted when the session's notification
// server answers the shared notify client. The probe is a bus call with a short time-out, so it
// runs on a worker thread and never holds up the window; the answer comes from that thread.

#include <memory>

#include "CorvaneApp/Model/ViewModelServices.hpp"

namespace corvane::desktop {
class DesktopNotifyClient;
}

namespace corvane::app {

class DesktopNotificationAuthorization final : public NotificationAuthorizing {
public:
    static constexpr const char* noServerMessage = "No desktop notification server answered on the session bus";

    explicit DesktopNotificationAuthorization(std::shared_ptr<desktop::DesktopNotifyClient> client);

    void requestAuthorization(std::function<void(Answer)> completion) override;

private:
    std::shared_ptr<desktop::DesktopNotifyClient> client_;
};

} // namespace corvane::app
