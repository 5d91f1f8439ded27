#include "CorvaneApp/Model/DesktopNotificationAuthorization.hpp"

#include <QtCore/QThreadPool>

#include <utility>

#include "CorvaneDesktop/DesktopNotifyClient.hpp"

namespace corvane::app {

DesktopNotificationAuthorization::DesktopNotificationAuthorization(std::shared_ptr<desktop::DesktopNotifyClient> client)
    : client_(std::move(client)) {}

void DesktopNotificationAuthorization::requestAuthorization(std::function<void(Answer)> completion) {
    QThreadPool::globalInstance()->start([client = client_, completion = std::move(completion)] {
        // No server is not a refusal by the user: it is reported as the reason nothing was asked.
        completion(client->isAvailable() ? Answer{true, std::nullopt} : Answer{false, std::string(noServerMessage)});
    });
}

} // namespace corvane::app
