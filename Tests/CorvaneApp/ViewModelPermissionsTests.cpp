// The permission checklist with the app's own facts (the desktop's notification answer, the login
// item of the agent packaged with this app) and the repairs of its rows.

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtDBus/QDBusConnection>

#include <sys/stat.h>

#include <future>

#include "CorvaneApp/Model/DesktopNotificationAuthorization.hpp"
#include "CorvaneApp/Model/InsightsServices.hpp"
#include "CorvaneDesktop/DesktopNotifyClient.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"
#include "ViewModelOperationsFixture.hpp"

namespace corvane::app {
namespace {

// Answers every request with the answer it holds and counts them.
class PermissionsScriptedNotifications final : public NotificationAuthorizing {
public:
    void requestAuthorization(std::function<void(Answer)> completion) override {
        ++requests;
        completion(answer);
    }
    Answer answer;
    int requests = 0;
};

struct PermissionsRoadTest : vmtest::OperationsFixture {
    std::shared_ptr<PermissionsScriptedNotifications> notifications = std::make_shared<PermissionsScriptedNotifications>();

    void SetUp() override { services.notifications = notifications; }

    // The checklist of the direct edition over the temporary home, with the app's facts.
    std::unique_ptr<CorvaneViewModel> makePermissionsModel(const std::filesystem::path& bundle,
                                                           std::map<std::string, std::string> variables = {}) {
        services.permissions =
            std::make_shared<InsightsPermissionReadiness>(std::move(variables), CorvaneDistributionPolicy("direct"));
        ViewModelContext context;
        context.applicationBundle = bundle;
        return makeModel(std::move(context));
    }

    // An executable file at `relative` under the temporary home.
    std::filesystem::path executable(const std::string& relative) const {
        const auto file = home.write(relative, "#!/bin/sh\n");
        ::chmod(file.c_str(), 0755);
        return file;
    }

    static const PermissionChecklistItem& row(const CorvaneViewModel& model, PermissionRequirementID id) {
        for (const auto& item : model.permissionReport().items) {
            if (item.id == id) return item;
        }
        throw CorvaneError("no checklist row " + std::string(toString(id)));
    }

    // Runs queued main-thread work (the desktop's answers) until `done`.
    static bool settle(CorvaneViewModel& model, const std::function<bool()>& done) {
        return waitFor(model, &CorvaneViewModel::readinessChanged, done);
    }
};

TEST_F(PermissionsRoadTest, NotificationAnswersArePublishedAndOnlyAPackagedAppAsks) {
    // A bare executable never asks: the row needs action and the repair says why.
    auto bare = makePermissionsModel(home.path() / "build/Corvane");
    EXPECT_EQ(notifications->requests, 0);
    EXPECT_EQ(row(*bare, PermissionRequirementID::notifications).status, PermissionReadinessStatus::needsAction);
    bare->repairPermission(row(*bare, PermissionRequirementID::notifications));
    EXPECT_EQ(bare->permissionRepairMessage(), "Notification authorization requires a packaged app bundle.");
    EXPECT_EQ(notifications->requests, 0);

    const struct {
        const char* label;
        NotificationAuthorizing::Answer answer;
        const char* message;
        PermissionReadinessStatus status;
    } cases[] = {
        {"the service answers", {true, std::nullopt}, "Notifications authorized.", PermissionReadinessStatus::ready},
        {"a plain no", {false, std::nullopt}, "Notifications were not authorized.", PermissionReadinessStatus::needsAction},
        {"no service", {false, std::string("The name org.freedesktop.Notifications was not provided.")},
         "Notification authorization failed: The name org.freedesktop.Notifications was not provided.",
         PermissionReadinessStatus::needsAction},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        notifications->answer = {false, std::nullopt};
        notifications->requests = 0;
        auto model = makePermissionsModel(home.path() / "Applications/Corvane.app/");
        ASSERT_TRUE(settle(*model, [&] { return !model->permissionReport().items.empty(); }));
        EXPECT_EQ(notifications->requests, 1) << "the start-up refresh asks once";

        notifications->answer = c.answer;
        const auto item = row(*model, PermissionRequirementID::notifications);
        const auto plan = model->repairPlan(item);
        EXPECT_EQ(plan.kind, PermissionRepairPlanKind::requestNotificationAuthorization);
        model->repairPermission(item);
        // The plan's detail shows until the answer has come back to the main thread.
        EXPECT_EQ(model->permissionRepairMessage(), plan.detail);
        ASSERT_TRUE(settle(*model, [&] { return model->permissionRepairMessage() == c.message; }))
            << model->permissionRepairMessage();
        ASSERT_TRUE(settle(*model, [&] { return notifications->requests == 3 && row(*model, PermissionRequirementID::notifications).status == c.status; }))
            << "the repair's answer and the refresh after it";
    }
}

TEST_F(PermissionsRoadTest, AnAnswerThatArrivesAfterTheViewModelIsGoneIsDropped) {
    class LateNotifications final : public NotificationAuthorizing {
    public:
        void requestAuthorization(std::function<void(Answer)> completion) override { pending.push_back(std::move(completion)); }
        std::vector<std::function<void(Answer)>> pending;
    };
    auto late = std::make_shared<LateNotifications>();
    services.notifications = late;
    awaitReadiness = false;
    {
        auto model = makePermissionsModel(home.path() / "Corvane.app");
        ASSERT_EQ(late->pending.size(), 1u);
    }
    late->pending.front()({true, std::nullopt});
    QCoreApplication::processEvents();
    SUCCEED() << "nothing ran on the destroyed view model (the sanitizers watch)";
}

TEST_F(PermissionsRoadTest, TheLoginItemRepairInstallsThePackagedAgentAndTheChecklistFollows) {
    const auto bundle = home.path() / "Corvane.app";
    const auto agent = executable("Corvane.app/Contents/Library/LoginItems/CorvaneMenu.app/Contents/MacOS/CorvaneMenu");
    auto model = makePermissionsModel(bundle);
    ASSERT_TRUE(settle(*model, [&] { return !model->permissionReport().items.empty(); }));
    EXPECT_EQ(model->menuExecutableURL(), agent);
    const auto item = row(*model, PermissionRequirementID::menuBarLoginItem);
    ASSERT_EQ(item.status, PermissionReadinessStatus::needsAction);
    EXPECT_EQ(model->repairPlan(item).kind, PermissionRepairPlanKind::installMenuLoginItem);

    model->repairPermission(item);
    EXPECT_EQ(model->permissionRepairMessage(), model->menuLoginItemState().message);
    EXPECT_TRUE(model->menuLoginItemState().matchesExpectedProgram);
    EXPECT_EQ(model->menuLoginItemState().programPath, agent.string());
    EXPECT_TRUE(model->settings().menuLaunchAtLoginEnabled);
    EXPECT_TRUE(makeModel()->settings().menuLaunchAtLoginEnabled) << "written to disk";
    ASSERT_TRUE(settle(*model, [&] {
        return row(*model, PermissionRequirementID::menuBarLoginItem).status == PermissionReadinessStatus::ready;
    }));
    EXPECT_TRUE(model->activityEvents().empty() ||
                model->activityEvents().front().type != ActivityEventType::settingsChanged)
        << "a repair is not a settings save";
}

TEST_F(PermissionsRoadTest, TheLoginItemRepairReportsAMissingAgentAndAFailedSettingsWrite) {
    // No agent anywhere: the setting is written and the install's failure becomes the message.
    auto model = makePermissionsModel(home.path() / "Corvane.app");
    ASSERT_TRUE(settle(*model, [&] { return !model->permissionReport().items.empty(); }));
    model->repairPermission(row(*model, PermissionRequirementID::menuBarLoginItem));
    EXPECT_TRUE(model->permissionRepairMessage().starts_with("Menu login item update failed: "))
        << model->permissionRepairMessage();
    EXPECT_EQ(model->permissionRepairMessage(), model->menuLoginItemMessage().toStdString());
    EXPECT_FALSE(model->menuLoginItemState().isInstalled);
    EXPECT_TRUE(makeModel()->settings().menuLaunchAtLoginEnabled);

    // The settings cannot be written: the launch agent is not touched.
    executable("Corvane.app/Contents/MacOS/CorvaneMenu");
    StoreFile::testing::ScopedBeforeRenameHook refuse([](const std::filesystem::path&, const std::filesystem::path& target) {
        if (target.filename() == "settings.json") throw CorvaneError("The disk is full.");
    });
    auto failing = makePermissionsModel(home.path() / "Corvane.app");
    ASSERT_TRUE(settle(*failing, [&] { return !failing->permissionReport().items.empty(); }));
    failing->repairPermission(row(*failing, PermissionRequirementID::menuBarLoginItem));
    EXPECT_EQ(failing->permissionRepairMessage(), "Menu login item repair failed: The disk is full.");
    EXPECT_TRUE(failing->settings().menuLaunchAtLoginEnabled);
    EXPECT_FALSE(std::filesystem::exists(CorvanePaths(home.path()).defaultMenuLaunchAgentURL()));
}

TEST_F(PermissionsRoadTest, SettingsLinksHelperAndCloudRepairsSayWhatHappened) {
    executable("Corvane.app/Contents/MacOS/CorvaneHelper");
    auto model = makePermissionsModel(home.path() / "Corvane.app");
    PermissionChecklistItem disk;
    disk.id = PermissionRequirementID::fullDiskAccess;
    disk.repairAction = PermissionRepairAction::openFullDiskAccessSettings;
    disk.systemSettingsURL = "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles";
    const auto diskPlan = model->repairPlan(disk);
    ASSERT_EQ(diskPlan.kind, PermissionRepairPlanKind::openSystemSettings);

    // Full Disk Access: "Opened <title>." only when the desktop opened the link.
    model->repairPermission(disk);
    EXPECT_EQ(model->permissionRepairMessage(), "Opened " + diskPlan.title + ".");
    EXPECT_EQ(workspace->openedURLs, std::vector<std::string>{*disk.systemSettingsURL});
    workspace->accepts = false;
    model->repairPermission(disk);
    EXPECT_EQ(model->permissionRepairMessage(), "Could not open " + diskPlan.title + ". " + diskPlan.detail);
    workspace->accepts = true;

    // Links that are no address are never handed to the desktop.
    const std::optional<std::string> links[] = {std::nullopt, "", "no address", "x-apple.systempreferences:", ":x",
                                                "1x:y", "x-apple.systempreferences:a b"};
    for (const auto& link : links) EXPECT_FALSE(model->openSystemSettings(link)) << link.value_or("(none)");
    EXPECT_EQ(workspace->openedURLs.size(), 2u);

    // The helper is only shown in the file manager; the message stays the plan's detail.
    PermissionChecklistItem helperItem;
    helperItem.id = PermissionRequirementID::privilegedHelper;
    helperItem.repairAction = PermissionRepairAction::installPrivilegedHelper;
    model->repairPermission(helperItem);
    EXPECT_EQ(workspace->revealed, std::vector<std::filesystem::path>{home.path() / "Corvane.app/Contents/MacOS/CorvaneHelper"});
    EXPECT_EQ(model->permissionRepairMessage(), model->repairPlan(helperItem).detail);

    // Cloud storage, as named: the Library folder when there is no CloudStorage folder, else that
    // one. On a Linux desktop the sync clients' folders sit in the home itself, which has no Library.
    const bool desktop = HomeLayout::processKind() == HomeLayoutKind::freedesktop;
    PermissionChecklistItem cloud;
    cloud.id = PermissionRequirementID::cloudProviderRoots;
    cloud.repairAction = PermissionRepairAction::connectCloudProvider;
    model->repairPermission(cloud);
    const auto first = desktop ? home.path() : home.path() / "Library";
    EXPECT_EQ(model->permissionRepairMessage(), "Opened " + first.string() + ".");
    home.mkdir("Library/CloudStorage");
    workspace->accepts = false;
    model->repairPermission(cloud);
    const auto second = desktop ? home.path() : home.path() / "Library/CloudStorage";
    EXPECT_EQ(model->permissionRepairMessage(), "Could not open " + second.string() + ". " + model->repairPlan(cloud).detail);
    EXPECT_EQ(workspace->openedFolders, (std::vector<std::filesystem::path>{first, second}));
    if (desktop) {
        EXPECT_EQ(model->repairPlan(cloud).detail.find("iCloud"), std::string::npos);
        EXPECT_EQ(model->repairPlan(cloud).detail.find("CloudStorage"), std::string::npos);
    }

    // The entitlement request only explains.
    PermissionChecklistItem entitlement;
    entitlement.id = PermissionRequirementID::realtimeMalwareMonitor;
    entitlement.repairAction = PermissionRepairAction::requestEndpointSecurityEntitlement;
    model->repairPermission(entitlement);
    EXPECT_EQ(model->permissionRepairMessage(), model->repairPlan(entitlement).detail);
}

TEST_F(PermissionsRoadTest, TheEntitlementCountsOnlyWhenTheVariableIsExactlyOne) {
    const struct {
        std::optional<std::string> value;
        bool ready;
    } cases[] = {{"1", true}, {"true", false}, {" 1", false}, {std::nullopt, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.value_or("(absent)"));
        std::map<std::string, std::string> variables;
        if (c.value) variables["BRLX_ENDPOINT_SECURITY_ENTITLED"] = *c.value;
        CorvaneSettings settings;
        settings.malwareRealtimeMonitorEnabled = true;
        auto model = makePermissionsModel(home.path() / "build/Corvane", variables);
        model->setSettings(settings);
        model->refreshReadinessAndRecommendations(std::nullopt, std::nullopt);
        ASSERT_TRUE(waitForReadiness(*model));
        EXPECT_EQ(row(*model, PermissionRequirementID::realtimeMalwareMonitor).status == PermissionReadinessStatus::ready,
                  c.ready);
    }
}

TEST(DesktopNotificationAuthorizationTest, ABusWithNoServerIsAnswerNotAuthorisedWithItsReason) {
    const QString name = QStringLiteral("corvane-vm-permissions-no-bus");
    {
        const auto noBus = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/corvane-vm-bus"), name);
        DesktopNotificationAuthorization authorization(std::make_shared<desktop::DesktopNotifyClient>(noBus, 200));
        std::promise<NotificationAuthorizing::Answer> answered;
        authorization.requestAuthorization(
            [&answered](NotificationAuthorizing::Answer answer) { answered.set_value(std::move(answer)); });
        auto future = answered.get_future();
        ASSERT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        const auto answer = future.get();
        EXPECT_FALSE(answer.authorized);
        EXPECT_EQ(answer.error, std::string(DesktopNotificationAuthorization::noServerMessage));
    }
    QDBusConnection::disconnectFromBus(name);
}

} // namespace
} // namespace corvane::app
