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

// The percentage is compared exactly (10.15 % free is not at 10 %), and the byte threshold in the
// decimal gigabytes Settings shows ("49 GB" is 49,000,000,000 bytes).
TEST(MenuAlertPolicyTest, StorageThresholdsAreComparedExactlyInTheirUnit) {
    const struct {
        const char* name;
        std::int64_t total;
        std::int64_t available;
        std::int64_t percent;
        std::int64_t bytes;
        bool alert;
    } cases[] = {
        {"exactly 10 %", 1000, 100, 10, 10, true},
        {"10.1 %", 1000, 101, 10, 10, false},
        {"10.9 %", 1000, 109, 10, 10, false},
        {"9.9 %", 1000, 99, 10, 10, true},
        {"10.15 % of a large disk", 500'000'000'000, 50'750'000'000, 10, 10, false},
        {"50.53 GB free over 49 GB", 500'000'000'000, 50'530'000'000, 1, 49'000'000'000, false},
        {"exactly 49 GB", 500'000'000'000, 49'000'000'000, 1, 49'000'000'000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto snapshot = menuAlertQuietSnapshot();
        snapshot.storage = StorageMetric{"/", c.total, c.available, c.available};
        auto settings = menuAlertSettings();
        settings.menuLowStoragePercentThreshold = c.percent;
        settings.menuLowStorageBytesThreshold = c.bytes;
        const auto alerts =
            MenuAlertPolicy::alerts(snapshot, std::nullopt, settings, {}, CorvaneDistributionPolicy(), menuAlertTestBytes);
        EXPECT_EQ(menuAlertTitles(alerts), c.alert ? std::vector<std::string>{"Low storage"} : std::vector<std::string>{});
    }
}

// The memory-pressure percentage raises its own alert once that share of memory is in use.
TEST(MenuAlertPolicyTest, MemoryInUseAtItsThresholdRaisesTheMemoryAlert) {
    const struct {
        const char* name;
        std::optional<std::int64_t> used;
        std::int64_t threshold;
        bool memoryMonitor;
        const char* detail;  // null: no alert
    } cases[] = {
        {"11 % over 10 %", 110, 10, true, "11% of memory is in use (alert at 10%). Quitting heavy apps frees it."},
        {"98 % over 50 %", 980, 50, true, "98% of memory is in use (alert at 50%). Quitting heavy apps frees it."},
        {"exactly 85 %", 850, 85, true, "85% of memory is in use (alert at 85%). Quitting heavy apps frees it."},
        {"84.9 % under 85 %", 849, 85, true, nullptr},
        {"not read", std::nullopt, 10, true, nullptr},
        {"memory monitor off", 980, 50, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto snapshot = menuAlertQuietSnapshot();
        snapshot.memory.physicalBytes = 1000;
        snapshot.memoryUsedBytes = c.used;
        auto settings = menuAlertSettings();
        settings.menuHeavyRAMPercentThreshold = c.threshold;
        if (!c.memoryMonitor) settings.enabledMenuMonitors.erase(MenuMonitorKind::memory);
        const auto alerts =
            MenuAlertPolicy::alerts(snapshot, std::nullopt, settings, {}, CorvaneDistributionPolicy(), menuAlertTestBytes);
        if (!c.detail) {
            EXPECT_TRUE(alerts.empty());
            continue;
        }
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].kind, MenuAlertKind::memoryPressure);
        EXPECT_EQ(alerts[0].title, "Memory pressure");
        EXPECT_EQ(alerts[0].detail, c.detail);
        EXPECT_EQ(alerts[0].severity, MenuAlertSeverity::warning);
        EXPECT_EQ(MenuDashboardRules::severity(MenuMonitorKind::memory, alerts), MenuAlertSeverity::warning);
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
    snapshot.memory.physicalBytes = 1000;
    snapshot.memoryUsedBytes = 990;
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
              (std::vector<std::string>{"Low storage", "Low battery", "Thermal pressure", "Memory pressure",
                                        "Swap pressure rising", "Malware needs review", "Real-time protection unavailable",
                                        "App update sources need review", "Hung apps detected", "Low external drive space",
                                        "Low Bluetooth battery"}));
    EXPECT_EQ(alerts[0].detail, "5 B available on /nonexistent-volume.");
    EXPECT_EQ(alerts[8].detail, "3 app(s) may need to be quit.");
    EXPECT_EQ(alerts[9].detail, "DriveA has 1 B available.");
    EXPECT_EQ(alerts[10].detail, "Mouse battery is at 5%.");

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
