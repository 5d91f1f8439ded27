#pragma once

// A desktop notification server for the tests: registers org.freedesktop.Notifications on the
// (private) session bus through a connection of its own, answers on its own thread, so a client
// blocking on the main thread gets its reply, and records every Notify call. A silent server
// takes calls and never answers them. Unregistered when it goes out of scope.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

namespace corvane::testing {

struct RecordedNotification {
    std::string appName;
    std::uint32_t replacesId = 0;
    std::string summary;
    std::string body;
    std::string appIcon;
    std::string desktopEntry;      // the "desktop-entry" hint
    std::uint32_t returnedId = 0;  // 0 from a silent server
};

class RecordingNotificationObject final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    explicit RecordingNotificationObject(bool answers) : answers_(answers) {}
    std::vector<RecordedNotification> calls() const;

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);
    QStringList GetCapabilities();

private:
    bool answers_;
    mutable std::mutex mutex_;
    std::vector<RecordedNotification> calls_;
    std::uint32_t nextId_ = 1;
};

class RecordingNotificationServer {
public:
    enum class Mode { answering, silent };
    explicit RecordingNotificationServer(Mode mode = Mode::answering);
    ~RecordingNotificationServer();
    RecordingNotificationServer(const RecordingNotificationServer&) = delete;
    RecordingNotificationServer& operator=(const RecordingNotificationServer&) = delete;

    bool registered() const { return registered_; }
    std::vector<RecordedNotification> calls() const { return object_->calls(); }

private:
    QString connectionName_;
    QDBusConnection connection_;
    QThread thread_;
    std::unique_ptr<RecordingNotificationObject> object_;
    bool registered_ = false;
};

} // namespace corvane::testing
