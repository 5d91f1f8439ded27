/*
 * Asks the desktop portal for three settings over the session bus, then follows its change signal.
 * Construction subscribes first and sends the reads without waiting, so a new object holds no
 * values until the event loop delivers the answers. Answers to the reads and later signals meet in
 * apply(), which stores the value in its optional and emits changed().
 */
#include "CorvaneUI/Qt/DesktopPreferences.hpp"

#include <QtCore/QFileInfo>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>
#include <QtDBus/QDBusVariant>

#include "CorvaneUI/Tokens/Appearance.hpp"

namespace corvane::ui {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kInterfaceSettings = QStringLiteral("org.gnome.desktop.interface");

// Only a bus that is really there: with no address, the bus library would try to start one of its
// own (autolaunch), which leaves a stray daemon behind.
bool sessionBusAdvertised() {
    // With no address variable and XDG_RUNTIME_DIR at /run/user/1000, the answer depends on
    // whether /run/user/1000/bus exists.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        return true;
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

// The portal wraps values once more than the setting itself (Read returns a variant holding one).
QVariant unwrap(QVariant value) {
    while (value.userType() == qMetaTypeId<QDBusVariant>()) {
        value = qvariant_cast<QDBusVariant>(value).variant();
    }
    return value;
}

} // namespace

DesktopPreferences::DesktopPreferences(QObject* parent) : QObject(parent) {
    if (!sessionBusAdvertised()) {
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    // Subscribing before the reads leaves no gap in which a change could go unseen. The slot is
    // found by its text signature, which must match the declaration in the header.
    connected_ = bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                             SLOT(settingChanged(QString, QString, QDBusVariant)));
    request(kAppearance, QStringLiteral("color-scheme"));
    request(kAppearance, QStringLiteral("contrast"));
    request(kInterfaceSettings, QStringLiteral("enable-animations"));
}

void DesktopPreferences::request(const QString& group, const QString& key) {
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    message << group << key;
    // The portal has 2000 ms to answer. As a child, a watcher still pending is deleted with this
    // object.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, group, key] {
        QDBusPendingReply<QVariant> reply = *watcher;
        // A failed or timed-out read leaves the preference as it was.
        if (!reply.isError()) {
            apply(group, key, unwrap(reply.value()));
        }
        // The watcher is still emitting its signal here, so its deletion waits for the event loop.
        watcher->deleteLater();
    });
}

void DesktopPreferences::settingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    apply(group, key, unwrap(value.variant()));
}

void DesktopPreferences::apply(const QString& group, const QString& key, const QVariant& value) {
    if (group == kAppearance && key == QLatin1String("color-scheme")) {
        colorScheme_ = colorSchemeFromPortal(value.toUInt());
    } else if (group == kAppearance && key == QLatin1String("contrast")) {
        // Any value but 1 stores false, which differs from the empty optional of a setting never
        // received.
        highContrast_ = value.toUInt() == 1;
    } else if (group == kInterfaceSettings && key == QLatin1String("enable-animations")) {
        animationsEnabled_ = value.toBool();
    } else {
        // Settings this class does not keep end here, so they never raise changed().
        return;
    }
    emit changed();
}

} // namespace corvane::ui
