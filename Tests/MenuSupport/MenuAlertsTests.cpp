// The menu alert policy: which readings raise which alert, in rule order, and that only the menu
// monitor switch (not the notification switch) empties the popover's list.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CorvaneCore/MenuSupport/MenuAlerts.hpp"
#include "CorvaneCore/MenuSupport/MenuDashboardRules.hpp"

namespace corvane {
namespace {

std::string menuAlertTestBytes(std::int64_t bytes) { return std::to_string(bytes) + " B"; }

SystemSnapshot menuAlertQuietSnapshot() {
    SystemSnapshot snapshot;
    snapshot.storage = StorageMetric{"/", 1000, 500, 500};
    snapshot.memory.thermalState = "nominal";
    return snapshot;
}

CorvaneSettings menuAlertSettings() {
    CorvaneSettings settings;
    settings.menuLowStorageBytesThreshold = 10;
    return settings;
}

std::vector<std::string> menuAlertTitles(const std::vector<MenuAlertItem>& alerts) {
    std::vector<std::string> titles;
    for (const auto& alert : alerts) titles.push_back(alert.title);
    return titles;
}

ScanCandidate menuAlertSilicon(CandidateKind kind, Metadata metadata = {},
                               SafetyClassification safety = SafetyClassification::reviewRecommended) {
    ScanCandidate candidate;
    candidate.module = CorvaneModule::siliconHealth;
    candidate.kind = kind;
    candidate.safety = safety;
    candidate.metadata = std::move(metadata);
    return candidate;
}

TEST(MenuAlertPolicyTest, StorageAtTruncatedPercent) {
    auto snapshot = menuAlertQuietSnapshot();
    const std::vector<std::pair<std::int64_t, bool>> cases = {{109, true}, {110, false}, {100, true}};
    for (const auto& [available, alert] : cases) {
        snapshot.storage = StorageMetric{"/", 1000, available, available};
        const auto alerts = MenuAlertPolicy::alerts(snapshot, std::nullopt, menuAlertSettings(), {},
                                                    CorvaneDistributionPolicy(), menuAlertTestBytes);
        EXPECT_EQ(menuAlertTitles(alerts), alert ? std::vector<std::string>{"Low storage"} : std::vector<std::string>{})
            << available;
    }
}

TEST(MenuAlertPolicyTest, SwapPressureLevels) {
    struct Case {
        const char* name;
        std::vector<ScanCandidate> candidates;
        std::optional<std::string> title;
        MenuAlertSeverity severity;
        std::string detail;
    };
    const std::vector<Case> cases = {
        {"two pressure sources",
         {menuAlertSilicon(CandidateKind::memoryPressure), menuAlertSilicon(CandidateKind::memoryPressure)},
         "Swap pressure rising", MenuAlertSeverity::warning, "2 memory source(s) may increase unified-memory swap writes."},
        {"write cycle high",
         {menuAlertSilicon(CandidateKind::ssdSwapWriteRisk, {{"trendSignal", "normal"}, {"writeCycleSignal", "high"}})},
         "High swap write pressure", MenuAlertSeverity::critical, "0 memory source(s) may increase unified-memory swap writes."},
        {"5 GiB per hour",
         {menuAlertSilicon(CandidateKind::ssdSwapWriteRisk, {{"swapWriteBytesPerHour", "5368709120"}})},
         "Swap pressure rising", MenuAlertSeverity::warning, "5368709120 B/hr swap write rate; 0 memory source(s) need review."},
        {"just under 5 GiB", {menuAlertSilicon(CandidateKind::ssdSwapWriteRisk, {{"swapWriteBytesPerHour", "5368709119"}})},
         std::nullopt, MenuAlertSeverity::warning, ""},
        {"20 GiB per hour",
         {menuAlertSilicon(CandidateKind::ssdSwapWriteRisk,
                           {{"trendSwapWriteBytesPerHour", "21474836480"}, {"projectedDailySwapWriteBytes", "7"}})},
         "High swap write pressure", MenuAlertSeverity::critical,
         "21474836480 B/hr swap write rate, projected 7 B/day; 0 memory source(s) need review."},
        {"swap in use, high risk",
         {menuAlertSilicon(CandidateKind::ssdSwapWriteRisk, {{"swapUsedBytes", "42"}}, SafetyClassification::highRisk)},
         "High swap write pressure", MenuAlertSeverity::critical, "42 B swap in use; 0 memory source(s) need review."},
    };
    for (const auto& testCase : cases) {
        const auto alert = MenuAlertPolicy::swapWritePressureAlert(ScanReport{.candidates = testCase.candidates},
                                                                    menuAlertTestBytes);
        ASSERT_EQ(alert.has_value(), testCase.title.has_value()) << testCase.name;
        if (!alert) continue;
        EXPECT_EQ(alert->title, *testCase.title) << testCase.name;
        EXPECT_EQ(alert->severity, testCase.severity) << testCase.name;
        EXPECT_EQ(alert->detail, testCase.detail) << testCase.name;
        EXPECT_EQ(alert->id, "swapWritePressure");
        EXPECT_EQ(alert->action, MenuQuickAction::reviewSwap);
    }
}

// A computer that is no Mac has no unified memory: the alert and the quick action say swap writes.
TEST(MenuAlertPolicyTest, SwapTextsOfTheFreedesktopLayoutNameNoUnifiedMemory) {
    const ScanReport report{.candidates = {menuAlertSilicon(CandidateKind::memoryPressure)}};
    const auto detailIn = [&](HomeLayoutKind layout) {
        return MenuAlertPolicy::swapWritePressureAlert(report, menuAlertTestBytes, layout)->detail;
    };
    EXPECT_EQ(detailIn(HomeLayoutKind::freedesktop), "1 memory source(s) may increase swap writes.");
    EXPECT_EQ(detailIn(HomeLayoutKind::macOS), "1 memory source(s) may increase unified-memory swap writes.");
    const auto hintIn = [&](HomeLayoutKind layout) {
        for (const auto& item : MenuQuickActionProvider::actions(report, {}, CorvaneDistributionPolicy(), layout)) {
            if (item.action == MenuQuickAction::reviewSwap) return item.reason;
        }
        return std::string();
    };
    EXPECT_EQ(hintIn(HomeLayoutKind::freedesktop), "Open Silicon Health to reduce SSD swap writes.");
    EXPECT_EQ(hintIn(HomeLayoutKind::macOS), "Open Silicon Health to reduce unified-memory SSD swap writes.");
}

TEST(MenuAlertPolicyTest, EveryRuleInOrderAndOnlyTheMonitorSwitchEmptiesTheList) {
    auto snapshot = menuAlertQuietSnapshot();
    snapshot.storage = StorageMetric{"/nonexistent-volume", 1000, 5, 5};
    snapshot.battery.percent = 20;
    snapshot.memory.thermalState = "serious";
    snapshot.protection.lastThreatCount = 1;
    ConnectedDeviceMetric driveA;
    driveA.kind = ConnectedDeviceKind::externalVolume;
    driveA.name = "DriveA";
    driveA.availableBytes = 1;
    auto driveB = driveA;
    driveB.name = "DriveB";
    ConnectedDeviceMetric mouse;
    mouse.kind = ConnectedDeviceKind::bluetooth;
    mouse.name = "Mouse";
    mouse.batteryPercent = 5;
    snapshot.connectedDevices = {driveA, driveB, mouse};
    ScanReport report;
    report.candidates = {menuAlertSilicon(CandidateKind::memoryPressure)};
    ScanCandidate update;
    update.behavior = RemovalBehavior::update;
    report.candidates.push_back(update);
    auto settings = menuAlertSettings();
    settings.malwareRealtimeMonitorEnabled = true;
    const std::vector<HungAppRecord> hung = {{10, "a", "U", 1}, {11, "b", "T", 1}, {12, "c", "U", 1}};

    const auto alerts = MenuAlertPolicy::alerts(snapshot, report, settings, hung, CorvaneDistributionPolicy(), menuAlertTestBytes);
    EXPECT_EQ(menuAlertTitles(alerts),
              (std::vector<std::string>{"Low storage", "Low battery", "Thermal pressure", "Swap pressure rising",
                                        "Malware needs review", "Real-time protection unavailable",
                                        "App update sources need review", "Hung apps detected", "Low external drive space",
                                        "Low Bluetooth battery"}));
    EXPECT_EQ(alerts[0].detail, "5 B available on /nonexistent-volume.");
    EXPECT_EQ(alerts[7].detail, "3 app(s) may need to be quit.");
    EXPECT_EQ(alerts[8].detail, "DriveA has 1 B available.");
    EXPECT_EQ(alerts[9].detail, "Mouse battery is at 5%.");

    const auto store = MenuAlertPolicy::alerts(snapshot, report, settings, hung,
                                               CorvaneDistributionPolicy("mac-app-store-free"), menuAlertTestBytes);
    EXPECT_EQ(store.size(), alerts.size() - 1);
    for (const auto& alert : store) EXPECT_NE(alert.kind, MenuAlertKind::hungApps);

    auto quiet = settings;
    quiet.notificationsEnabled = false;  // delivery only: the popover keeps every alert
    EXPECT_EQ(MenuAlertPolicy::alerts(snapshot, report, quiet, hung, CorvaneDistributionPolicy(), menuAlertTestBytes), alerts);
    quiet.menuMonitorEnabled = false;
    EXPECT_TRUE(MenuAlertPolicy::alerts(snapshot, report, quiet, hung, CorvaneDistributionPolicy()).empty());

    auto noMonitors = settings;
    noMonitors.enabledMenuMonitors.clear();
    snapshot.battery.isCharging = true;
    EXPECT_EQ(menuAlertTitles(MenuAlertPolicy::alerts(snapshot, report, noMonitors, hung, CorvaneDistributionPolicy())),
              (std::vector<std::string>{"App update sources need review", "Hung apps detected"}));

    const auto json = nlohmann::json(alerts[1]);
    EXPECT_FALSE(json.contains("action"));
    EXPECT_EQ(json.get<MenuAlertItem>(), alerts[1]);
    EXPECT_EQ(nlohmann::json(alerts[0]).get<MenuAlertItem>(), alerts[0]);
}

TEST(MenuAlertPolicyTest, DeduplicateKeepsTheFirstOfEachKind) {
    const auto first = MenuAlertItem::make(MenuAlertKind::lowBattery, "a", "", std::nullopt, MenuAlertSeverity::info);
    const auto second = MenuAlertItem::make(MenuAlertKind::lowBattery, "b", "", std::nullopt, MenuAlertSeverity::info);
    const auto other = MenuAlertItem::make(MenuAlertKind::hungApps, "c", "", std::nullopt, MenuAlertSeverity::info);
    EXPECT_EQ(MenuAlertPolicy::deduplicate({first, second, other}), (std::vector<MenuAlertItem>{first, other}));
}

} // namespace
} // namespace corvane
