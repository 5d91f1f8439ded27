#include <gtest/gtest.h>

#include <stdexcept>

#include "CorvaneCore/Insights/PermissionReadinessEvaluator.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

CorvaneSettings readinessAllSwitchesOn() {
    CorvaneSettings settings;
    settings.notificationsEnabled = true;
    settings.menuMonitorEnabled = true;
    settings.malwareRealtimeMonitorEnabled = true;
    settings.enabledModules.insert(CorvaneModule::cloud);
    return settings;
}

std::vector<std::string> readinessTitles(const PermissionReadinessReport& report) {
    std::vector<std::string> titles;
    for (const auto& item : report.items) titles.push_back(item.title);
    return titles;
}

const PermissionChecklistItem& readinessRow(const PermissionReadinessReport& report, PermissionRequirementID id) {
    for (const auto& item : report.items) {
        if (item.id == id) return item;
    }
    throw std::runtime_error("row missing");
}

TEST(PermissionReadinessEvaluator, FullEditionWithNothingGrantedNeedsActionEverywhere) {
    PermissionReadinessInput input;
    input.settings = readinessAllSwitchesOn();
    const auto report = PermissionReadinessEvaluator(CorvaneDistributionPolicy("direct")).evaluate(input, Date{});

    EXPECT_EQ(readinessTitles(report),
              (std::vector<std::string>{"Full Disk Access", "Privileged helper", "Cloud provider roots", "Menu-bar monitor",
                                        "Notifications", "Real-time malware monitor"}));
    EXPECT_EQ(report.completionPercent(), 0);
    EXPECT_EQ(report.actionRequiredCount(), 5);
    EXPECT_EQ(report.overallStatus(), PermissionReadinessStatus::needsAction);
    ASSERT_EQ(report.blockingItems().size(), 2U);
    EXPECT_EQ(report.blockingItems()[1].id, PermissionRequirementID::privilegedHelper);

    const auto& cloud = readinessRow(report, PermissionRequirementID::cloudProviderRoots);
    EXPECT_EQ(cloud.metadata.at("missingProviders"), "iCloud Drive,Google Drive,Microsoft OneDrive,Dropbox");
    EXPECT_EQ(cloud.metadata.at("detectedProviders"), "");
    EXPECT_EQ(cloud.repairAction, PermissionRepairAction::connectCloudProvider);

    const auto& disk = readinessRow(report, PermissionRequirementID::fullDiskAccess);
    EXPECT_EQ(disk.systemSettingsURL, std::string(PermissionReadinessEvaluator::fullDiskAccessSettingsURL));
    const auto& realtime = readinessRow(report, PermissionRequirementID::realtimeMalwareMonitor);
    EXPECT_EQ(realtime.status, PermissionReadinessStatus::unavailable);
    EXPECT_FALSE(realtime.blocksParity());
    EXPECT_EQ(readinessRow(report, PermissionRequirementID::notifications).message,
              "Alerts for malware, low storage, app updates, and hung apps may not appear.");
}

TEST(PermissionReadinessEvaluator, EverythingGrantedIsReadyAndSortedBySeverityThenTitle) {
    PermissionReadinessInput input;
    input.settings = readinessAllSwitchesOn();
    input.fullDiskAccessGranted = input.notificationsAuthorized = input.menuBarLoginItemEnabled = true;
    input.privilegedHelperInstalled = input.endpointSecurityEntitled = true;
    input.cloudRoots = {CloudRoot{CloudProvider::dropbox, "/h/Dropbox", {}}, CloudRoot{CloudProvider::dropbox, "/h/Dropbox (Work)", {}}};
    const auto report = PermissionReadinessEvaluator(CorvaneDistributionPolicy("direct")).evaluate(input, Date{});

    EXPECT_EQ(readinessTitles(report),
              (std::vector<std::string>{"Full Disk Access", "Privileged helper", "Cloud provider roots", "Menu-bar monitor",
                                        "Notifications", "Real-time malware monitor"}));
    for (const auto& item : report.items) {
        EXPECT_EQ(item.status, PermissionReadinessStatus::ready) << item.title;
        // The cloud row keeps inviting more providers even when ready.
        if (item.id != PermissionRequirementID::cloudProviderRoots) {
            EXPECT_EQ(item.recovery, "No action needed.");
        }
        EXPECT_FALSE(item.systemSettingsURL);
    }
    EXPECT_EQ(report.completionPercent(), 100);
    EXPECT_EQ(report.overallStatus(), PermissionReadinessStatus::ready);
    const auto& cloud = readinessRow(report, PermissionRequirementID::cloudProviderRoots);
    EXPECT_EQ(cloud.message, "Detected 2 local cloud sync root(s).");
    EXPECT_EQ(cloud.metadata.at("detectedProviders"), "Dropbox");
    EXPECT_EQ(cloud.metadata.at("missingProviders"), "iCloud Drive,Google Drive,Microsoft OneDrive");
}

TEST(PermissionReadinessEvaluator, AppStoreEditionListsOnlyMenuAndNotifications) {
    PermissionReadinessInput input;
    input.settings = readinessAllSwitchesOn();
    input.fullDiskAccessGranted = true;
    const auto report = PermissionReadinessEvaluator(CorvaneDistributionPolicy("mac-app-store-free")).evaluate(input, Date{});
    EXPECT_EQ(readinessTitles(report), (std::vector<std::string>{"Menu-bar monitor", "Notifications"}));
    EXPECT_EQ(readinessRow(report, PermissionRequirementID::notifications).message,
              "Alerts for low storage, app updates, and hung apps may not appear.");
}

TEST(PermissionReadinessEvaluator, SwitchedOffRowsAreNotRequiredAndCountAsDone) {
    PermissionReadinessInput input;
    input.settings.notificationsEnabled = false;
    input.settings.menuMonitorEnabled = false;
    input.settings.malwareRealtimeMonitorEnabled = false;
    input.settings.enabledModules.erase(CorvaneModule::cloud);
    input.fullDiskAccessGranted = true;
    const auto report = PermissionReadinessEvaluator(CorvaneDistributionPolicy("direct")).evaluate(input, Date{});
    ASSERT_EQ(report.items.size(), 6U);
    const auto& cloud = report.items.back();
    EXPECT_EQ(cloud.id, PermissionRequirementID::cloudProviderRoots);
    EXPECT_EQ(cloud.status, PermissionReadinessStatus::notRequired);
    EXPECT_EQ(cloud.severity, PermissionReadinessSeverity::optional);
    EXPECT_TRUE(cloud.metadata.empty());
    // Five of six done: only the helper needs action.
    EXPECT_EQ(report.completionPercent(), 83);
}

TEST(PermissionReadinessEvaluator, CurrentReadsHomeHelperAndEntitlementVariable) {
    testing::TempDir home;
    testing::TempDir root;
    ScanContext context;
    context.homeDirectory = home.path();
    context.systemRoot = root.path();
    context.maximumTraversalDepth = 4;
    const PermissionReadinessEvaluator evaluator(CorvaneDistributionPolicy("direct"));
    const auto settings = readinessAllSwitchesOn();

    struct Case {
        const char* name;
        std::map<std::string, std::string> environment;
        PermissionReadinessStatus realtime;
    };
    const Case cases[] = {
        {"missing", {}, PermissionReadinessStatus::unavailable},
        {"true is not 1", {{"BRLX_ENDPOINT_SECURITY_ENTITLED", "true"}}, PermissionReadinessStatus::unavailable},
        {"exactly 1", {{"BRLX_ENDPOINT_SECURITY_ENTITLED", "1"}}, PermissionReadinessStatus::ready},
    };
    for (const auto& testCase : cases) {
        const auto report = evaluator.current(settings, context, testCase.environment);
        EXPECT_EQ(readinessRow(report, PermissionRequirementID::realtimeMalwareMonitor).status, testCase.realtime)
            << testCase.name;
    }

    // An empty home: no protected data readable, no helper, no cloud roots.
    auto report = evaluator.current(settings, context, {});
    EXPECT_EQ(readinessRow(report, PermissionRequirementID::fullDiskAccess).status, PermissionReadinessStatus::needsAction);
    EXPECT_EQ(readinessRow(report, PermissionRequirementID::privilegedHelper).status, PermissionReadinessStatus::needsAction);

    home.mkdir(".config");
    root.write("Library/PrivilegedHelperTools/com.brellix.helper", "x");
    home.mkdir("Dropbox");
    report = evaluator.current(settings, context, {});
    EXPECT_EQ(readinessRow(report, PermissionRequirementID::fullDiskAccess).status, PermissionReadinessStatus::ready);
    EXPECT_EQ(readinessRow(report, PermissionRequirementID::privilegedHelper).status, PermissionReadinessStatus::ready);
    EXPECT_EQ(readinessRow(report, PermissionRequirementID::cloudProviderRoots).metadata.at("detectedProviders"), "Dropbox");
}

TEST(PermissionReadinessEvaluator, FullDiskAccessNeedsAReadableProtectedPlace) {
    testing::TempDir home;
    EXPECT_FALSE(PermissionReadinessEvaluator::inferFullDiskAccess(home.path(), HomeLayout::macOS()));
    home.write("Library/Safari/History.db", "db");
    EXPECT_TRUE(PermissionReadinessEvaluator::inferFullDiskAccess(home.path(), HomeLayout::macOS()));
}

// Folder access reads the configuration and data folders where XDG_CONFIG_HOME and XDG_DATA_HOME put
// them, and names those folders when they cannot be read.
TEST(PermissionReadinessEvaluator, FolderAccessReadsTheBaseFoldersWhereTheyAreSet) {
    testing::TempDir home;
    testing::TempDir root;
    home.mkdir(".xdgconfig/google-chrome");
    home.mkdir(".xdgdata/applications");
    ScanContext context;
    context.homeDirectory = home.path();
    context.systemRoot = root.path();
    context.homeLayout = HomeLayout::freedesktop(home.path(), {{"XDG_CONFIG_HOME", (home.path() / ".xdgconfig").string()},
                                                               {"XDG_DATA_HOME", (home.path() / ".xdgdata").string()}});
    const PermissionReadinessEvaluator evaluator(CorvaneDistributionPolicy("direct"));

    auto report = evaluator.current(CorvaneSettings{}, context, {});
    const auto& access = readinessRow(report, PermissionRequirementID::fullDiskAccess);
    EXPECT_EQ(access.title, "Folder access");
    EXPECT_EQ(access.status, PermissionReadinessStatus::ready) << access.message;

    auto input = PermissionReadinessEvaluator::gatheredInput(CorvaneSettings{}, context, {});
    EXPECT_EQ(input.folderAccessPlaces, (std::vector<std::string>{"~/.xdgconfig", "~/.xdgdata"}));
    input.fullDiskAccessGranted = false;
    report = evaluator.evaluate(input, Date{});
    EXPECT_EQ(readinessRow(report, PermissionRequirementID::fullDiskAccess).message,
              "Your configuration and data folders (~/.xdgconfig, ~/.xdgdata) cannot be read, so scans will be incomplete.");
}

} // namespace
} // namespace corvane
