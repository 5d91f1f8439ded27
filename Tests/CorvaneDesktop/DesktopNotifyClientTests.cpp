// The notify client and the menu alerts' deliverer against a notification server registered on
// the private session bus: what arrives, what replaces what, who may post, and what happens when
// no server answers.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <QDBusConnection>
#include <gtest/gtest.h>

#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/MenuSupport/MenuNotifications.hpp"
#include "CorvaneDesktop/DesktopNotifyClient.hpp"
#include "CorvaneDesktop/FreedesktopMaintenanceReminderDeliverer.hpp"
#include "CorvaneDesktop/FreedesktopNotificationDeliverer.hpp"
#include "RecordingNotificationServer.hpp"
#include "Support/TempDir.hpp"

namespace corvane::desktop {
namespace {

using corvane::testing::RecordedNotification;
using corvane::testing::RecordingNotificationServer;
using corvane::testing::TempDir;

const std::filesystem::path kNotifyBundle = "/opt/Corvane/Corvane.app";
const Date kNotifyNow = Date(std::chrono::seconds(1'780'000'000));

MenuAlertItem notifyAlert(MenuAlertKind kind, std::string title, std::string detail) {
    return MenuAlertItem::make(kind, std::move(title), std::move(detail), std::nullopt, MenuAlertSeverity::warning);
}

MenuNotificationPayload notifyPayload(MenuAlertKind kind) {
    const auto alert = notifyAlert(kind, "Title", "Detail");
    return {"corvane.menu." + alert.id, alert, kNotifyNow};
}

TEST(DesktopNotifyTest, AlertsArriveAsCorvaneNotificationsAndANewOneReplacesTheLastOfItsKind) {
    RecordingNotificationServer server;
    ASSERT_TRUE(server.registered());
    TempDir home;
    auto client = std::make_shared<DesktopNotifyClient>();
    MenuNotificationService service(MenuNotificationStore(home / "menu-notification-history.json"),
                                    std::make_shared<FreedesktopNotificationDeliverer>(client, kNotifyBundle));
    const CorvaneSettings settings;

    service.deliver({notifyAlert(MenuAlertKind::lowStorage, "Low storage", "Macintosh HD has 9.8 GB free (9.8%)."),
                     notifyAlert(MenuAlertKind::lowBattery, "Low battery", "Battery is at 12%.")},
                    settings, kNotifyNow);
    // Within the hour the service holds the same kind back; after it the new one replaces the first.
    service.deliver({notifyAlert(MenuAlertKind::lowStorage, "Low storage", "Macintosh HD has 7.1 GB free (7.1%).")},
                    settings, kNotifyNow + std::chrono::seconds(60));
    service.deliver({notifyAlert(MenuAlertKind::lowStorage, "Low storage", "Macintosh HD has 5.0 GB free (5.0%).")},
                    settings, kNotifyNow + std::chrono::seconds(3'600));

    const auto calls = server.calls();
    ASSERT_EQ(calls.size(), 3u);
    for (const auto& call : calls) {
        EXPECT_EQ(call.appName, "Corvane");
        EXPECT_EQ(call.appIcon, "corvane");
        EXPECT_EQ(call.desktopEntry, "corvane");
    }
    EXPECT_EQ(calls[0].summary, "Low storage");
    EXPECT_EQ(calls[0].body, "Macintosh HD has 9.8 GB free (9.8%).");
    EXPECT_EQ(calls[0].replacesId, 0u);
    EXPECT_EQ(calls[1].summary, "Low battery");
    EXPECT_EQ(calls[1].replacesId, 0u);
    EXPECT_NE(calls[1].returnedId, calls[0].returnedId);
    EXPECT_EQ(calls[2].body, "Macintosh HD has 5.0 GB free (5.0%).");
    EXPECT_EQ(calls[2].replacesId, calls[0].returnedId);
    EXPECT_EQ(client->lastNotificationId("corvane.menu.lowStorage"), calls[0].returnedId);
    EXPECT_EQ(client->lastNotificationId("corvane.menu.lowBattery"), calls[1].returnedId);
    EXPECT_EQ(client->lastNotificationId("corvane.menu.hungApps"), std::nullopt);
}

TEST(DesktopNotifyTest, OnlyAProgramRunFromAnAppBundleTouchesTheBus) {
    RecordingNotificationServer server;
    ASSERT_TRUE(server.registered());
    const struct {
        std::filesystem::path bundle;
        bool posts;
    } cases[] = {
        {kNotifyBundle, true},
        {"/opt/Corvane/Corvane.app/", true},
        {"/opt/Corvane/Corvane", false},
        {"/opt/Corvane/Corvane.APP", false},
        {"/opt/Corvane/Corvane.app.d", false},
        {"", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.bundle.string());
        auto client = std::make_shared<DesktopNotifyClient>();
        const auto before = server.calls().size();
        FreedesktopNotificationDeliverer alerts(client, row.bundle);
        FreedesktopMaintenanceReminderDeliverer reminders(client, row.bundle);
        MaintenanceReminder reminder;
        reminder.title = "Maintenance due: Review memory pressure";

        EXPECT_EQ(alerts.post(notifyPayload(MenuAlertKind::hungApps)).posted, row.posts);
        EXPECT_EQ(reminders.post(reminder).posted, row.posts);
        EXPECT_EQ(client->isAuthorisedFor(row.bundle), row.posts);
        EXPECT_EQ(reminders.isAvailable(), row.posts);
        EXPECT_EQ(server.calls().size(), before + (row.posts ? 2u : 0u));
        if (!row.posts) {
            EXPECT_EQ(alerts.post(notifyPayload(MenuAlertKind::hungApps)).message,
                      "Notifications are used only by a program run from its application bundle.");
        }
    }
}

TEST(DesktopNotifyTest, WithoutAnAnsweringServerNothingIsPostedAndTheCallComesBack) {
    const QString noBusName = QStringLiteral("corvane-desktop-test-no-bus");
    const auto noBus = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/corvane-test-bus"), noBusName);
    const struct {
        const char* name;
        std::optional<RecordingNotificationServer::Mode> server;
        bool useNoBus;
        bool available;
        std::size_t callsReceived;
    } cases[] = {
        {"no notification server on the bus", std::nullopt, false, false, 0},
        {"no bus at all", std::nullopt, true, false, 0},
        {"a server that never answers", RecordingNotificationServer::Mode::silent, false, true, 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        std::optional<RecordingNotificationServer> server;
        if (row.server) server.emplace(*row.server);
        auto client = row.useNoBus ? std::make_shared<DesktopNotifyClient>(noBus, 300)
                                   : std::make_shared<DesktopNotifyClient>(QDBusConnection::sessionBus(), 300);
        FreedesktopNotificationDeliverer deliverer(client, kNotifyBundle);

        const auto outcome = deliverer.post(notifyPayload(MenuAlertKind::lowStorage));
        EXPECT_FALSE(outcome.posted);
        EXPECT_FALSE(outcome.message.empty());
        EXPECT_EQ(client->lastNotificationId("corvane.menu.lowStorage"), std::nullopt);
        EXPECT_EQ(client->isAvailable(), row.available);
        EXPECT_EQ(server ? server->calls().size() : 0u, row.callsReceived);
        // The interface the notification service calls cannot fail: it returns all the same.
        deliverer.deliver(notifyPayload(MenuAlertKind::lowStorage));
    }
    QDBusConnection::disconnectFromBus(noBusName);
}

} // namespace
} // namespace corvane::desktop
