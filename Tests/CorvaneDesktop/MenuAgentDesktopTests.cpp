// What the menu-bar agent needs of the desktop: finding and starting the main app (with a scripted
// starter), and its alert deliverer against a notification server on the private session bus,
// called from a worker thread as the agent's refresh calls it.

#include <chrono>
#include <filesystem>
#include <thread>

#include <QDBusConnection>
#include <gtest/gtest.h>

#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/MenuSupport/MenuNotifications.hpp"
#include "CorvaneDesktop/MainAppLocator.hpp"
#include "CorvaneDesktop/UserNotificationMenuDeliverer.hpp"
#include "RecordingNotificationServer.hpp"
#include "Support/TempDir.hpp"

namespace corvane::desktop {
namespace {

using corvane::testing::RecordingNotificationServer;
using corvane::testing::TempDir;
namespace fs = std::filesystem;

TEST(MainAppLocatorTest, FindsTheEnclosingAppNeverTheAgentItself) {
    const struct {
        const char* bundle;
        std::optional<fs::path> app;
    } cases[] = {
        {"/x/Corvane.app/Contents/Library/LoginItems/CorvaneMenu.app", "/x/Corvane.app"},
        {"/x/Corvane.app/Contents/Library/LoginItems/CorvaneMenu.app/", "/x/Corvane.app"},
        {"/x/Corvane.app/Contents/Library/LoginItems/./Other/../CorvaneMenu.app", "/x/Corvane.app"},
        {"/Applications/Corvane.app/Contents/PlugIns/CorvaneWidget.appex", "/Applications/Corvane.app"},
        {"/a/Corvane.app/b/Corvane.app/Contents/Library/LoginItems/CorvaneMenu.app", "/a/Corvane.app/b/Corvane.app"},
        // Only the exact name counts, and an agent named Corvane.app is never its own main app.
        {"/x/corvane.app/Contents/Library/LoginItems/CorvaneMenu.app", std::nullopt},
        {"/nonexistent-corvane-test/Corvane.app", std::nullopt},
        {"/nonexistent-corvane-test/Corvane.app/", std::nullopt},
        {"/nonexistent-corvane-test/CorvaneMenu.app", std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.bundle);
        EXPECT_EQ(MainAppLocator::mainAppLocation(row.bundle), row.app);
    }

    const struct {
        const char* executable;
        const char* bundle;
    } bundles[] = {
        {"/x/Corvane.app/Contents/Library/LoginItems/CorvaneMenu.app/Contents/MacOS/CorvaneMenu",
         "/x/Corvane.app/Contents/Library/LoginItems/CorvaneMenu.app"},
        {"/opt/build/CorvaneMenu", "/opt/build"},
        {"/opt/MacOS/CorvaneMenu", "/opt/MacOS"},
    };
    for (const auto& row : bundles) EXPECT_EQ(MainAppLocator::programBundle(row.executable), row.bundle);
}

TEST(MainAppLocatorTest, FallsBackToAnAppBesideTheAgentButNeverToTheWorkingFolder) {
    const TempDir root;
    const auto agent = root.mkdir("tools/CorvaneMenu.app");
    // What the working folder holds must not matter.
    const auto previous = fs::current_path();
    fs::current_path(root.path());
    root.write(".build/debug/CorvaneApp", "#!/bin/sh\n");
    root.write(".build/release/CorvaneApp", "#!/bin/sh\n");
    EXPECT_EQ(MainAppLocator::mainAppLocation(agent), std::nullopt);

    const auto bare = root.write("tools/CorvaneApp", "#!/bin/sh\n");
    EXPECT_EQ(MainAppLocator::mainAppLocation(agent), bare);
    const auto app = root.mkdir("tools/Corvane.app");
    EXPECT_EQ(MainAppLocator::mainAppLocation(agent), app);
    // The agent bundle named Corvane.app sits at exactly that place: not itself.
    fs::remove(bare);
    EXPECT_EQ(MainAppLocator::mainAppLocation(app), std::nullopt);
    fs::current_path(previous);

    EXPECT_EQ(MainAppLocator::executable("/x/Corvane.app"), "/x/Corvane.app/Contents/MacOS/Corvane");
    EXPECT_EQ(MainAppLocator::executable(bare), bare);
}

TEST(MainAppOpenerTest, StartsTheAppWithTheModuleLinkAsItsOnlyArgument) {
    QStringList started;
    const auto starter = [&started](const QString& program, const QStringList& arguments) {
        started << (QStringList{program} + arguments).join('|');
        return true;
    };
    const MainAppOpener opener("/x/Corvane.app/Contents/Library/LoginItems/CorvaneMenu.app", starter);
    EXPECT_TRUE(opener.openModule(CorvaneModule::siliconHealth));
    EXPECT_TRUE(opener.openMainApp());
    EXPECT_EQ(started, (QStringList{"/x/Corvane.app/Contents/MacOS/Corvane|corvane://module/siliconHealth",
                                    "/x/Corvane.app/Contents/MacOS/Corvane"}));

    // No main app: neither opening starts anything.
    started.clear();
    const MainAppOpener lost("/nonexistent-corvane-test/CorvaneMenu.app", starter);
    EXPECT_FALSE(lost.openModule(CorvaneModule::clean));
    EXPECT_FALSE(lost.openMainApp());
    EXPECT_TRUE(started.isEmpty());
}

MenuAlertItem agentAlert(MenuAlertKind kind, std::string title, std::string detail) {
    return MenuAlertItem::make(kind, std::move(title), std::move(detail), std::nullopt, MenuAlertSeverity::warning);
}

// Delivers on a thread of its own, as the agent's refresh worker does; rethrows what it threw.
std::vector<MenuNotificationDecision> deliverFromWorker(const MenuNotificationService& service,
                                                       const std::vector<MenuAlertItem>& alerts, Date now) {
    std::vector<MenuNotificationDecision> decisions;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            decisions = service.deliver(alerts, CorvaneSettings{}, now);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    worker.join();
    if (failure) std::rethrow_exception(failure);
    return decisions;
}

const Date kAgentNotifyNow = Date(std::chrono::seconds(1'790'000'000));

// The agent's service (its history in `home`) over the deliverer for the bundle.
MenuNotificationService agentNotifications(const TempDir& home, const fs::path& bundle,
                                           std::shared_ptr<DesktopNotifyClient> client =
                                               std::make_shared<DesktopNotifyClient>()) {
    return MenuNotificationService(MenuNotificationStore(home / "menu-notification-history.json"),
                                   std::make_shared<UserNotificationMenuDeliverer>(std::move(client), bundle));
}

TEST(UserNotificationMenuDelivererTest, InABundleEachAlertIsShownAndReplacesTheLastOfItsKind) {
    RecordingNotificationServer server;
    ASSERT_TRUE(server.registered());
    const TempDir home;
    const auto service = agentNotifications(home, "/opt/Corvane.app/Contents/Library/LoginItems/CorvaneMenu.app");
    deliverFromWorker(service, {agentAlert(MenuAlertKind::hungApps, "Unresponsive apps", "2 apps are not responding.")},
                      kAgentNotifyNow);
    deliverFromWorker(service, {agentAlert(MenuAlertKind::hungApps, "Unresponsive apps", "3 apps are not responding.")},
                      kAgentNotifyNow + std::chrono::seconds(3'600));
    const auto calls = server.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].summary, "Unresponsive apps");
    EXPECT_EQ(calls[0].body, "2 apps are not responding.");
    EXPECT_EQ(calls[0].replacesId, 0u);
    EXPECT_EQ(calls[1].body, "3 apps are not responding.");
    EXPECT_EQ(calls[1].replacesId, calls[0].returnedId);
}

TEST(UserNotificationMenuDelivererTest, ABareExecutableSendsNothingAndStillCountsTheAlert) {
    RecordingNotificationServer server;
    ASSERT_TRUE(server.registered());
    const TempDir home;
    const auto service = agentNotifications(home, "/opt/build");
    const auto decisions =
        deliverFromWorker(service, {agentAlert(MenuAlertKind::lowStorage, "Low storage", "9.8 GB free.")}, kAgentNotifyNow);
    ASSERT_EQ(decisions.size(), 1u);
    EXPECT_TRUE(decisions.front().delivered);
    EXPECT_TRUE(server.calls().empty());
}

TEST(UserNotificationMenuDelivererTest, ANotificationTheBusRefusedIsNotCountedSoTheNextRefreshTriesAgain) {
    const TempDir home;
    const auto history = home / "menu-notification-history.json";
    const auto service = agentNotifications(home, "/opt/Corvane.app",
                                            std::make_shared<DesktopNotifyClient>(QDBusConnection::sessionBus(), 300));
    const std::vector<MenuAlertItem> alerts{agentAlert(MenuAlertKind::lowStorage, "Low storage", "9.8 GB free.")};
    // No server on the bus: the error reaches the service, which records nothing.
    EXPECT_THROW(deliverFromWorker(service, alerts, kAgentNotifyNow), MenuNotificationPostError);
    EXPECT_TRUE(MenuNotificationStore(history).load().empty());

    // A minute later a server answers: no cooldown holds the alert back.
    RecordingNotificationServer server;
    ASSERT_TRUE(server.registered());
    const auto decisions = deliverFromWorker(service, alerts, kAgentNotifyNow + std::chrono::seconds(60));
    ASSERT_EQ(decisions.size(), 1u);
    EXPECT_EQ(decisions.front().reason, "delivered");
    EXPECT_EQ(server.calls().size(), 1u);
}

} // namespace
} // namespace corvane::desktop
