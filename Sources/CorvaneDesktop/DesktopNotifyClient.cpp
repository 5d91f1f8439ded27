#include "CorvaneDesktop/DesktopNotifyClient.hpp"

#include <map>
#include <mutex>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/MenuSupport/MenuNotifications.hpp"

namespace corvane::desktop {

namespace {

QString desktopNotifyText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QDBusMessage desktopNotifyMethodCall(std::string_view method) {
    return QDBusMessage::createMethodCall(desktopNotifyText(DesktopNotifyClient::serviceName),
                                          desktopNotifyText(DesktopNotifyClient::objectPath),
                                          desktopNotifyText(DesktopNotifyClient::serviceName), desktopNotifyText(method));
}

} // namespace

struct DesktopNotifyClient::State {
    State(std::optional<QDBusConnection> bus, int timeout)
        : givenConnection(std::move(bus)), timeoutMilliseconds(timeout > 0 ? timeout : 1) {}

    // The session bus is looked up on first use, so a program that never notifies never connects.
    QDBusConnection connection() {
        std::call_once(connectOnce, [this] {
            if (!givenConnection) givenConnection = QDBusConnection::sessionBus();
        });
        return *givenConnection;
    }

    std::once_flag connectOnce;
    std::optional<QDBusConnection> givenConnection;
    int timeoutMilliseconds;
    std::mutex mutex;
    std::map<std::string, std::uint32_t> lastIds;
};

DesktopNotifyClient::DesktopNotifyClient(int timeoutMilliseconds)
    : state_(std::make_unique<State>(std::nullopt, timeoutMilliseconds)) {}

DesktopNotifyClient::DesktopNotifyClient(const QDBusConnection& connection, int timeoutMilliseconds)
    : state_(std::make_unique<State>(connection, timeoutMilliseconds)) {}

DesktopNotifyClient::~DesktopNotifyClient() = default;

std::shared_ptr<DesktopNotifyClient> DesktopNotifyClient::shared() {
    static const auto client = std::make_shared<DesktopNotifyClient>();
    return client;
}

DesktopNotifyOutcome DesktopNotifyClient::notify(const std::string& identifier, const std::string& title,
                                                 const std::string& detail) {
    auto connection = state_->connection();
    if (!connection.isConnected()) {
        return {false, 0, "Notifications are not available because no session bus is connected."};
    }
    std::uint32_t replacesId = 0;
    {
        std::lock_guard lock(state_->mutex);
        if (const auto found = state_->lastIds.find(identifier); found != state_->lastIds.end()) replacesId = found->second;
    }
    auto call = desktopNotifyMethodCall("Notify");
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout): our
    // icon and desktop entry (both "corvane", as scripts/install-desktop-entry installs them), no
    // actions, the server's own display time.
    const auto entry = desktopNotifyText(desktopEntryName);
    call << desktopNotifyText(applicationName) << static_cast<uint>(replacesId) << entry << desktopNotifyText(title)
         << desktopNotifyText(detail) << QStringList() << QVariantMap{{QStringLiteral("desktop-entry"), entry}} << -1;
    const auto reply = connection.call(call, QDBus::Block, state_->timeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        const auto reason = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
        return {false, 0, "Notification was not shown: " + reason.toStdString()};
    }
    const auto arguments = reply.arguments();
    if (arguments.size() != 1 || arguments.front().metaType().id() != QMetaType::UInt) {
        return {false, 0, "Notification server gave an answer without a notification id."};
    }
    const auto id = static_cast<std::uint32_t>(arguments.front().toUInt());
    std::lock_guard lock(state_->mutex);
    state_->lastIds[identifier] = id;
    return {true, id, {}};
}

bool DesktopNotifyClient::isAvailable() const {
    auto connection = state_->connection();
    if (!connection.isConnected()) return false;
    if (auto* bus = connection.interface()) {
        const auto owned = bus->isServiceRegistered(desktopNotifyText(serviceName));
        if (owned.isValid() && owned.value()) return true;
    }
    // Not running now: asking it something starts a server the bus knows how to activate.
    const auto reply =
        connection.call(desktopNotifyMethodCall("GetServerInformation"), QDBus::Block, state_->timeoutMilliseconds);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool DesktopNotifyClient::isAuthorisedFor(const std::filesystem::path& bundle) const {
    return canUseUserNotifications(bundle) && isAvailable();
}

std::optional<std::uint32_t> DesktopNotifyClient::lastNotificationId(const std::string& identifier) const {
    std::lock_guard lock(state_->mutex);
    if (const auto found = state_->lastIds.find(identifier); found != state_->lastIds.end()) return found->second;
    return std::nullopt;
}

std::filesystem::path runningProgramBundle() {
    const auto infoPlist = InfoPlistDistributionChannelSource::runningProgramInfoPlistPath();
    if (infoPlist.empty()) return {};
    return infoPlist.parent_path().parent_path();
}

} // namespace corvane::desktop
