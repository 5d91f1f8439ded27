#include "CorvaneCore/Foundation/CorvanePaths.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Support/TempDir.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

TEST(CorvanePaths, EveryStoreFileLiesInTheSupportFolderOfTheGivenHome) {
    const CorvanePaths paths("/home/ada");
    const fs::path support = "/home/ada/Library/Application Support/Corvane";
    EXPECT_EQ(paths.applicationSupportDirectory(), support);

    const struct {
        fs::path actual;
        const char* name;
    } files[] = {
        {paths.defaultSettingsURL(), "settings.json"},
        {paths.defaultActivityURL(), "activity.json"},
        {paths.defaultActionAuditURL(), "action-audit.json"},
        {paths.defaultProtectionStateURL(), "protection-state.json"},
        {paths.defaultMalwareDatabaseURL(), "malware-db.signed.json"},
        {paths.defaultMalwareDatabaseHistoryURL(), "malware-db-history.json"},
        {paths.defaultSafetyRulesURL(), "safety-rules.signed.json"},
        {paths.defaultSafetyRulesHistoryURL(), "safety-rules-history.json"},
        {paths.defaultMaintenanceScheduleURL(), "maintenance-schedules.json"},
        {paths.defaultToolUsageURL(), "tool-usage.json"},
        {paths.defaultSiliconHealthBaselineURL(), "silicon-health-baseline.json"},
        {paths.defaultSiliconHealthTrendURL(), "silicon-health-trend.json"},
        {paths.defaultNetworkThroughputHistoryURL(), "network-throughput-history.json"},
        {paths.defaultMenuNotificationHistoryURL(), "menu-notification-history.json"},
        {paths.defaultMenuLogsDirectory(), "Logs"},
        {paths.quarantineDirectory(), "Quarantine"},
        {paths.permissionGrantsURL(), "permission-grants.json"},
        {paths.cloudConnectionsURL(), "cloud-connections.json"},
        {paths.maintenanceScheduleRunsURL(), "maintenance-schedule-runs.json"},
        {paths.activityExportURL(), "Corvane-activity-export.json"},
        {paths.widgetSnapshotFallbackURL(), "widget-snapshot.json"},
        {paths.accountSessionURL(), "account-session.json"},
    };
    std::set<fs::path> distinct;
    for (const auto& f : files) {
        EXPECT_EQ(f.actual, support / f.name);
        distinct.insert(f.actual);
    }
    EXPECT_EQ(distinct.size(), std::size(files));  // no two entries share a name

    EXPECT_EQ(paths.defaultQuarantineCatalogURL(), support / "Quarantine" / "catalog.json");
    EXPECT_EQ(paths.defaultQuarantineCatalogURL().parent_path(), paths.quarantineDirectory());
    EXPECT_EQ(paths.defaultMenuLaunchAgentURL(), fs::path("/home/ada/Library/LaunchAgents/com.corvane.menu.plist"));
    EXPECT_EQ(paths.defaultMenuAutostartURL(), fs::path("/home/ada/.config/autostart/com.corvane.menu.desktop"));
}

TEST(CorvanePaths, ComputingPathsNeverTouchesTheDisk) {
    testing::TempDir dir;
    const CorvanePaths paths(dir.path());
    EXPECT_EQ(paths.defaultSettingsURL(), paths.defaultSettingsURL());
    (void)paths.defaultActivityURL();
    (void)paths.defaultMenuLaunchAgentURL();
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(CorvanePaths, CurrentUserFollowsHomeAndIgnoresARelativeValue) {
    testing::TempDir dir;
    const char* saved = std::getenv("HOME");
    const std::string original = saved ? saved : "";
    ::setenv("HOME", dir.path().c_str(), 1);
    EXPECT_EQ(CorvanePaths::currentUser().homeDirectory(), dir.path());
    ::setenv("HOME", "relative/home", 1);
    EXPECT_TRUE(CorvanePaths::currentHomeDirectory().is_absolute());
    if (saved) ::setenv("HOME", original.c_str(), 1); else ::unsetenv("HOME");
}

TEST(CorvanePaths, TheFreedesktopLayoutKeepsTheStoresInTheDataFolder) {
    struct Case {
        HomeLayout::Environment environment;
        fs::path support;
    };
    const Case cases[] = {
        {{}, "/home/ada/.local/share/Corvane"},
        {{{"XDG_DATA_HOME", "/data/ada/"}}, "/data/ada/Corvane"},
        {{{"XDG_DATA_HOME", "relative/data"}}, "/home/ada/.local/share/Corvane"}, // only absolute values count
    };
    for (const auto& c : cases) {
        const CorvanePaths paths("/home/ada", HomeLayout::freedesktop("/home/ada", c.environment));
        EXPECT_EQ(paths.applicationSupportDirectory(), c.support);
        EXPECT_EQ(paths.defaultSettingsURL(), c.support / "settings.json");
        EXPECT_EQ(paths.defaultQuarantineCatalogURL(), c.support / "Quarantine" / "catalog.json");
        EXPECT_EQ(paths.macApplicationSupportDirectory(), fs::path("/home/ada/Library/Application Support/Corvane"));
        // The launch agent and the autostart entry do not move with the stores.
        EXPECT_EQ(paths.defaultMenuLaunchAgentURL(), fs::path("/home/ada/Library/LaunchAgents/com.corvane.menu.plist"));
        EXPECT_EQ(paths.defaultMenuAutostartURL(), fs::path("/home/ada/.config/autostart/com.corvane.menu.desktop"));
    }
    const CorvanePaths mac("/home/ada", HomeLayout::macOS());
    EXPECT_EQ(mac, CorvanePaths("/home/ada"));
    EXPECT_EQ(mac.applicationSupportDirectory(), mac.macApplicationSupportDirectory());
}

TEST(CorvanePaths, CurrentUserTakesTheLayoutOfTheEnvironment) {
    testing::TempDir dir;
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"HOME", "XDG_DATA_HOME", "CORVANE_HOME_LAYOUT"}) {
        const char* value = std::getenv(name);
        saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    ::setenv("HOME", dir.path().c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("CORVANE_HOME_LAYOUT");
    EXPECT_EQ(CorvanePaths::currentUser().applicationSupportDirectory(), dir.path() / ".local/share/Corvane");
    ::setenv("XDG_DATA_HOME", (dir.path() / "data").c_str(), 1);
    EXPECT_EQ(CorvanePaths::currentUser().applicationSupportDirectory(), dir.path() / "data/Corvane");
    ::setenv("CORVANE_HOME_LAYOUT", "macos", 1);
    EXPECT_EQ(CorvanePaths::currentUser().applicationSupportDirectory(),
              dir.path() / "Library/Application Support/Corvane");
    for (const auto& entry : saved) {
        if (entry.value) ::setenv(entry.name, entry.value->c_str(), 1); else ::unsetenv(entry.name);
    }
}

} // namespace
} // namespace corvane
