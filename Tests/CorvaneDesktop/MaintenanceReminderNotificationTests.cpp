// The app's maintenance reminders in the store edition, through the schedule service's own
// configuration: they reach the desktop's notification server only from a bundle, with
// notifications on in the user's settings and a server answering; otherwise the task is withheld
// and stays due.

#include <chrono>
#include <string>
#include <thread>

#include <QDBusConnection>
#include <gtest/gtest.h>

#include "CorvaneApp/Model/MaintenanceScheduleService.hpp"
#include "CorvaneCore/Foundation/SettingsStore.hpp"
#include "CorvaneDesktop/DesktopNotifyClient.hpp"
#include "RecordingNotificationServer.hpp"
#include "Support/TempDir.hpp"

namespace corvane::app {
namespace {

using corvane::testing::RecordingNotificationServer;
using corvane::testing::TempDir;

const Date kReminderNow = Date(std::chrono::seconds(1'780'000'000));
constexpr std::chrono::seconds kReminderWeek{604'800};

class MaintenanceReminderNotificationTest : public ::testing::Test {
protected:
    TempDir home;
    CorvanePaths paths{home.path()};
    std::shared_ptr<desktop::DesktopNotifyClient> client =
        std::make_shared<desktop::DesktopNotifyClient>(QDBusConnection::sessionBus(), 300);

    std::shared_ptr<MaintenanceScheduleRunner> storeRunner(const std::filesystem::path& bundle) {
        auto config = MaintenanceScheduleService::configuration(paths, {bundle, client});
        config.distributionPolicy = CorvaneDistributionPolicy("mac-app-store-free");
        // The DNS cache's tool is taken as present: the one task a Linux desktop can schedule.
        config.scheduler = MaintenanceScheduler([](const std::string&) { return true; }, HomeLayout::processKind());
        return MaintenanceScheduleRunner::make(std::move(config));
    }

    void scheduleDNSFlushDueAt(Date dueAt) {
        MaintenanceScheduleStore::forUser(paths).save(
            {{MaintenanceTaskKey::flushDNS, MaintenanceScheduleFrequency::weekly, true, dueAt - kReminderWeek, dueAt}});
    }
};

TEST_F(MaintenanceReminderNotificationTest, ADueTaskBecomesADesktopNotificationThatTheNextReminderReplaces) {
    RecordingNotificationServer server;
    ASSERT_TRUE(server.registered());
    scheduleDNSFlushDueAt(kReminderNow - std::chrono::hours(2));
    const auto runner = storeRunner("/opt/Corvane/Corvane.app");

    // The runner ticks on a thread of its own, outside Qt's threads.
    MaintenanceScheduleTickSummary first;
    std::thread([&] { first = runner->tick(kReminderNow); }).join();
    auto second = runner->tick(kReminderNow + kReminderWeek);

    for (const auto* summary : {&first, &second}) {
        ASSERT_EQ(summary->records.size(), 1u);
        EXPECT_EQ(summary->records[0].outcome, MaintenanceScheduleRunOutcome::reminded);
        EXPECT_EQ(summary->suppressedReminderCount, 0);
    }
    const auto calls = server.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].appName, "Corvane");
    EXPECT_EQ(calls[0].summary, "Maintenance due: Flush DNS cache");
    EXPECT_EQ(calls[0].body, "Flush DNS cache is due (weekly). Open Corvane to run it — the App Store edition "
                             "reminds instead of running maintenance automatically.");
    EXPECT_EQ(calls[0].replacesId, 0u);
    EXPECT_EQ(calls[1].replacesId, calls[0].returnedId);
    EXPECT_EQ(client->lastNotificationId("corvane.maintenance.dns"), calls[0].returnedId);
}

TEST_F(MaintenanceReminderNotificationTest, RemindersAreOffUnlessBundleSettingsAndServerAllAllowThem) {
    const struct {
        const char* name;
        std::filesystem::path bundle;
        bool notificationsSetting;
        bool server;
        bool remindersOn;
    } cases[] = {
        {"all allow", "/opt/Corvane/Corvane.app", true, true, true},
        {"not run from a bundle", "/opt/Corvane/bin", true, true, false},
        {"notifications off in the settings", "/opt/Corvane/Corvane.app", false, true, false},
        {"no notification server", "/opt/Corvane/Corvane.app", true, false, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        std::optional<RecordingNotificationServer> server;
        if (row.server) server.emplace();
        CorvaneSettings settings;
        settings.notificationsEnabled = row.notificationsSetting;
        SettingsStore(paths.defaultSettingsURL()).save(settings);
        const Date dueAt = kReminderNow - std::chrono::hours(1);
        scheduleDNSFlushDueAt(dueAt);
        std::filesystem::remove(MaintenanceScheduleRunStore::forUser(paths).url());

        const auto summary = storeRunner(row.bundle)->tick(kReminderNow);

        EXPECT_EQ(summary.dueTaskKeys.size(), 1u);
        EXPECT_EQ(summary.remindedCount(), row.remindersOn ? 1 : 0);
        EXPECT_EQ(summary.suppressedReminderCount, row.remindersOn ? 0 : 1);
        EXPECT_EQ(MaintenanceScheduleStore::forUser(paths).load().at(0).nextRunAt,
                  row.remindersOn ? dueAt + kReminderWeek : dueAt);
        EXPECT_EQ(MaintenanceScheduleRunStore::forUser(paths).load().size(), row.remindersOn ? 1u : 0u);
        if (server) {
            EXPECT_EQ(server->calls().size(), row.remindersOn ? 1u : 0u);
        }
    }
}

} // namespace
} // namespace corvane::app
