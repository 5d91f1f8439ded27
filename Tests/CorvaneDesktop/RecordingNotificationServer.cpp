#include "RecordingNotificationServer.hpp"

#include <atomic>

namespace corvane::testing {

namespace {
const QString kRecordingServiceName = QStringLiteral("org.freedesktop.Notifications");
const QString kRecordingObjectPath = QStringLiteral("/org/freedesktop/Notifications");
std::atomic<int> recordingServerCount{0};
} // namespace

std::vector<RecordedNotification> RecordingNotificationObject::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

uint RecordingNotificationObject::Notify(const QString& appName, uint replacesId, const QString& appIcon,
                                         const QString& summary, const QString& body, const QStringList& actions,
                                         const QVariantMap& hints, int expireTimeout) {
    (void)actions;
    (void)expireTimeout;
    std::lock_guard lock(mutex_);
    RecordedNotification call{appName.toStdString(), replacesId, summary.toStdString(), body.toStdString(),
                              appIcon.toStdString(), hints.value(QStringLiteral("desktop-entry")).toString().toStdString(), 0};
    if (!answers_) {
        setDelayedReply(true);  // and never reply
        calls_.push_back(call);
        return 0;
    }
    // Like the common servers: a live id given to replace is kept, otherwise a new one is issued.
    call.returnedId = replacesId != 0 && replacesId < nextId_ ? replacesId : nextId_++;
    calls_.push_back(call);
    return call.returnedId;
}

QString RecordingNotificationObject::GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
    if (!answers_) setDelayedReply(true);
    vendor = QStringLiteral("Corvane tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("recording-notification-server");
}

QStringList RecordingNotificationObject::GetCapabilities() { return {QStringLiteral("body")}; }

RecordingNotificationServer::RecordingNotificationServer(Mode mode)
    : connectionName_(QStringLiteral("corvane-recording-notification-server-%1").arg(++recordingServerCount)),
      connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_)),
      object_(std::make_unique<RecordingNotificationObject>(mode == Mode::answering)) {
    thread_.start();
    object_->moveToThread(&thread_);
    registered_ = connection_.isConnected() &&
                  connection_.registerObject(kRecordingObjectPath, object_.get(), QDBusConnection::ExportAllSlots) &&
                  connection_.registerService(kRecordingServiceName);
}

RecordingNotificationServer::~RecordingNotificationServer() {
    connection_.unregisterService(kRecordingServiceName);
    connection_.unregisterObject(kRecordingObjectPath);
    QDBusConnection::disconnectFromBus(connectionName_);
    thread_.quit();
    thread_.wait();
}

} // namespace corvane::testing
