#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Insights/PermissionReadinessEvaluator.hpp"
#include "CorvaneCore/Insights/PermissionRepairPlan.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

PermissionChecklistItem repairItem(PermissionRequirementID id, PermissionRepairAction action,
                                   std::optional<std::string> link = std::nullopt) {
    PermissionChecklistItem item;
    item.id = id;
    item.repairAction = action;
    item.recovery = "No action needed.";
    item.systemSettingsURL = std::move(link);
    return item;
}

TEST(PermissionRepairPlanner, EachActionGivesItsKindAndAvailability) {
    using A = PermissionRepairAction;
    using K = PermissionRepairPlanKind;
    using V = PermissionRepairAvailability;
    struct Case {
        PermissionRepairAction action;
        std::optional<std::string> menu;
        std::optional<std::string> helper;
        PermissionRepairPlanKind kind;
        PermissionRepairAvailability availability;
        std::string title;
    };
    const Case cases[] = {
        {A::none, "m", "h", K::none, V::manual, "No repair needed"},
        {A::openFullDiskAccessSettings, {}, {}, K::openSystemSettings, V::executable, "Open Full Disk Access"},
        {A::requestNotifications, {}, {}, K::requestNotificationAuthorization, V::executable, "Request Notifications"},
        {A::enableMenuBarLoginItem, "", {}, K::installMenuLoginItem, V::executable, "Enable Menu-Bar Login Item"},
        {A::enableMenuBarLoginItem, {}, {}, K::installMenuLoginItem, V::manual, "Enable Menu-Bar Login Item"},
        {A::installPrivilegedHelper, {}, {}, K::installPrivilegedHelper, V::unavailable, "Install Privileged Helper"},
        {A::requestEndpointSecurityEntitlement, "m", "h", K::requestEndpointSecurityEntitlement, V::unavailable,
         "Endpoint Security Entitlement Required"},
        {A::connectCloudProvider, {}, {}, K::openCloudStorage, V::executable, "Open Cloud Storage"},
    };
    for (const auto& testCase : cases) {
        const auto plan = PermissionRepairPlanner(HomeLayoutKind::macOS).plan(repairItem(PermissionRequirementID::notifications, testCase.action, "link"),
                                                         testCase.menu, testCase.helper);
        const std::string name(toString(testCase.action));
        EXPECT_EQ(plan.kind, testCase.kind) << name;
        EXPECT_EQ(plan.availability, testCase.availability) << name;
        EXPECT_EQ(plan.canExecuteInApp(), testCase.availability == V::executable) << name;
        EXPECT_EQ(plan.title, testCase.title) << name;
        EXPECT_EQ(plan.requirementID, PermissionRequirementID::notifications);
        EXPECT_FALSE(plan.helperInstallPlan) << name;
    }
}

TEST(PermissionRepairPlanner, LinksPreviewsAndMetadataFollowTheItem) {
    const PermissionRepairPlanner planner(HomeLayoutKind::macOS);
    const auto ready = planner.plan(repairItem(PermissionRequirementID::fullDiskAccess, PermissionRepairAction::none), {}, {});
    EXPECT_EQ(ready.detail, "No action needed.");

    const auto disk = planner.plan(repairItem(PermissionRequirementID::fullDiskAccess,
                                              PermissionRepairAction::openFullDiskAccessSettings, "x-link"),
                                   {}, {});
    EXPECT_EQ(disk.systemSettingsURL, "x-link");
    const auto unlinked = planner.plan(
        repairItem(PermissionRequirementID::fullDiskAccess, PermissionRepairAction::openFullDiskAccessSettings), {}, {});
    EXPECT_FALSE(unlinked.systemSettingsURL);

    const auto menuItem = repairItem(PermissionRequirementID::menuBarLoginItem, PermissionRepairAction::enableMenuBarLoginItem,
                                     "login-link");
    const auto withMenu = planner.plan(menuItem, "/opt/Corvane/CorvaneMenu", {});
    EXPECT_EQ(withMenu.commandLinePreview, "corvane menu login-item install /opt/Corvane/CorvaneMenu");
    EXPECT_EQ(withMenu.metadata.at("menuExecutablePath"), "/opt/Corvane/CorvaneMenu");
    const auto withoutMenu = planner.plan(menuItem, {}, {});
    EXPECT_FALSE(withoutMenu.commandLinePreview);
    EXPECT_TRUE(withoutMenu.metadata.empty());
    EXPECT_EQ(withoutMenu.systemSettingsURL, "login-link");

    // A cloud row from a machine without roots carries its provider lists over.
    PermissionReadinessInput input;
    input.settings.enabledModules.insert(CorvaneModule::cloud);
    const auto report = PermissionReadinessEvaluator(CorvaneDistributionPolicy("direct")).evaluate(input, Date{});
    for (const auto& item : report.items) {
        if (item.id != PermissionRequirementID::cloudProviderRoots) continue;
        const auto cloud = planner.plan(item, {}, {});
        EXPECT_EQ(cloud.metadata.at("detectedProviders"), "");
        EXPECT_EQ(cloud.metadata.at("missingProviders"), "iCloud Drive,Google Drive,Microsoft OneDrive,Dropbox");
    }
}

TEST(PermissionRepairPlanner, HelperPlanForAnExistingExecutableIsManualWithTheInstallPlan) {
    testing::TempDir folder;
    const auto helper = folder.write("com.brellix.helper", "#!/bin/sh\n");
    std::filesystem::permissions(helper, std::filesystem::perms::owner_all);
    const auto plan = PermissionRepairPlanner(HomeLayoutKind::macOS).plan(
        repairItem(PermissionRequirementID::privilegedHelper, PermissionRepairAction::installPrivilegedHelper), {},
        helper.string());
    EXPECT_EQ(plan.availability, PermissionRepairAvailability::manual);
    EXPECT_EQ(plan.commandLinePreview, "corvane helper install-plan " + helper.string() + " --json");
    ASSERT_TRUE(plan.helperInstallPlan);
    EXPECT_EQ(plan.metadata.at("remainingHelperRequirements"),
              "codeSigningRequirement,xpcTransport,smJobBlessAuthorizationReview");
    EXPECT_EQ(plan.metadata.at("helperExecutablePath"), helper.string());
    EXPECT_EQ(plan.metadata.at("helperInstallLabel"), plan.helperInstallPlan->label);
    EXPECT_EQ(plan.metadata.at("installedToolPath"), plan.helperInstallPlan->installedToolPath);
    EXPECT_FALSE(plan.metadata.contains("codeSigningRequirement"));

    // The plan survives a JSON round trip, with and without the install plan.
    EXPECT_EQ(Json(plan).get<PermissionRepairPlan>(), plan);
    const auto unavailable = PermissionRepairPlanner(HomeLayoutKind::macOS).plan(
        repairItem(PermissionRequirementID::privilegedHelper, PermissionRepairAction::installPrivilegedHelper), {}, {});
    const Json encoded = unavailable;
    EXPECT_FALSE(encoded.contains("helperInstallPlan"));
    EXPECT_EQ(encoded.get<PermissionRepairPlan>(), unavailable);
    EXPECT_TRUE(unavailable.metadata.empty());
}

TEST(PermissionRepairPlanner, DecodingRejectsUnknownValuesAndMissingKeys) {
    const Json good = PermissionRepairPlanner(HomeLayoutKind::macOS).plan(
        repairItem(PermissionRequirementID::notifications, PermissionRepairAction::requestNotifications, "l"), {}, {});
    auto badKind = good;
    badKind["kind"] = "openEverything";
    EXPECT_ANY_THROW((void)badKind.get<PermissionRepairPlan>());
    auto missing = good;
    missing.erase("primaryActionTitle");
    EXPECT_ANY_THROW((void)missing.get<PermissionRepairPlan>());
}

} // namespace
} // namespace corvane
