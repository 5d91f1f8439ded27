#include "CorvaneMenu/Model/MenuRefreshPipeline.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Maintenance/MaintenanceScheduleStore.hpp"
#include "MenuAgentFixture.hpp"

namespace corvane::menu {
namespace {

using testing::kAgentNow;
using testing::MenuAgentFixture;

class MenuRefreshPipelineTest : public ::testing::Test {
protected:
    MenuAgentFixture fixture;
};

TEST_F(MenuRefreshPipelineTest, MonitorOffReadsAndDeliversNothingOptional) {
    CorvaneSettings settings;
    settings.menuMonitorEnabled = false;
    fixture.saveSettings(settings);
    MenuRefreshPipeline pipeline(fixture.environment());
    const auto result = pipeline.run(std::nullopt);

    EXPECT_TRUE(result.monitorDisabled);
    EXPECT_EQ(result.dashboard.statusItemTitle, "Corvane Off");
    EXPECT_EQ(result.dashboard.resourceMode, MenuMonitorResourceMode::paused);
    EXPECT_TRUE(result.dashboard.cards.empty());
    EXPECT_TRUE(result.monitorSamples.empty());
    EXPECT_EQ(result.readingTime, kAgentNow);
    // No interface was read: the throughput history holds nothing; no notification history either.
    EXPECT_TRUE(NetworkThroughputHistoryStore::agentStore(fixture.paths().defaultNetworkThroughputHistoryURL()).load().empty());
    EXPECT_FALSE(std::filesystem::exists(fixture.paths().defaultMenuNotificationHistoryURL()));
    EXPECT_TRUE(fixture.deliverer->deliveredPayloads().empty());
}

// A moment's disk wait is no hung app: the refreshes share what earlier ones saw, and only a
// wait that lasts 10 seconds raises the alert and enables the quit action.
TEST_F(MenuRefreshPipelineTest, OnlyAWaitSeenAcrossRefreshesTenSecondsApartIsAHungApp) {
    if (HomeLayout::processKind() != HomeLayoutKind::freedesktop) GTEST_SKIP() << "the layout as named reads once";
    fixture.writeProcess(4242, "D");
    MenuRefreshPipeline pipeline(fixture.environment());
    const auto hungAlert = [](const MenuRefreshResult& result) {
        return std::any_of(result.dashboard.alerts.begin(), result.dashboard.alerts.end(),
                           [](const auto& alert) { return alert.kind == MenuAlertKind::hungApps; });
    };
    const auto quitEnabled = [](const MenuRefreshResult& result) {
        for (const auto& item : result.dashboard.quickActions) {
            if (item.action == MenuQuickAction::quitHungApps) return item.enabled;
        }
        return false;
    };
    for (const int seconds : {0, 5}) {
        if (seconds > 0) fixture.advance(std::chrono::seconds(5));
        const auto early = pipeline.run(std::nullopt);
        EXPECT_FALSE(hungAlert(early)) << seconds;
        EXPECT_FALSE(quitEnabled(early)) << seconds;
    }
    fixture.advance(std::chrono::seconds(5));
    const auto lasting = pipeline.run(std::nullopt);
    EXPECT_TRUE(hungAlert(lasting));
    EXPECT_TRUE(quitEnabled(lasting));
}

TEST_F(MenuRefreshPipelineTest, SamplesGrowOneRefreshAtATime) {
    MenuRefreshPipeline pipeline(fixture.environment());
    const auto first = pipeline.run(std::nullopt);
    EXPECT_FALSE(first.monitorDisabled);
    EXPECT_FALSE(first.monitorSamples.contains(MonitorMetricKind::cpuLoadPercent));
    EXPECT_FALSE(first.monitorSamples.contains(MonitorMetricKind::networkReceiveBytesPerSecond));  // no base yet
    EXPECT_EQ(first.monitorSamples.at(MonitorMetricKind::memoryUsedBytes).size(), 1U);
    EXPECT_EQ(first.dashboard.statusItemTitle.rfind("Corvane ", 0), 0U);
    EXPECT_FALSE(first.dashboard.healthScore);  // the agent has not scanned yet

    fixture.advance(std::chrono::seconds(30));
    fixture.setTicks(200, 0, 200, 1'400);
    fixture.setNetwork(31'000, 5'000);
    const auto second = pipeline.run(std::nullopt);
    const auto& cpu = second.monitorSamples.at(MonitorMetricKind::cpuLoadPercent);
    ASSERT_EQ(cpu.size(), 1U);
    EXPECT_DOUBLE_EQ(cpu[0].value, 25);
    EXPECT_EQ(cpu[0].timestamp, kAgentNow + std::chrono::seconds(30));
    const auto& received = second.monitorSamples.at(MonitorMetricKind::networkReceiveBytesPerSecond);
    ASSERT_EQ(received.size(), 1U);
    EXPECT_DOUBLE_EQ(received[0].value, 1'000);
    EXPECT_EQ(second.monitorSamples.at(MonitorMetricKind::memoryUsedBytes).size(), 2U);
}

TEST_F(MenuRefreshPipelineTest, AScheduleAtTheReadingTimeIsDueButNotNext) {
    const auto later = kAgentNow + std::chrono::hours(1);
    MaintenanceScheduleStore(fixture.paths().defaultMaintenanceScheduleURL())
        .save({{MaintenanceTaskKey::memoryPressureReview, MaintenanceScheduleFrequency::daily, true, kAgentNow, kAgentNow},
               {MaintenanceTaskKey::periodicScripts, MaintenanceScheduleFrequency::daily, true, kAgentNow, later},
               {MaintenanceTaskKey::flushDNS, MaintenanceScheduleFrequency::daily, false, kAgentNow,
                kAgentNow + std::chrono::minutes(1)}});
    // The memory review runs nothing on a Linux desktop, so there it is never due.
    const std::int64_t due = HomeLayout::processKind() == HomeLayoutKind::freedesktop ? 0 : 1;
    const auto direct = MenuRefreshPipeline(fixture.environment()).run(std::nullopt).scheduleSummary;
    EXPECT_EQ(direct, (MenuScheduleSummary{later, due, true}));
    const auto store = MenuRefreshPipeline(fixture.environment("mac-app-store-free")).run(std::nullopt).scheduleSummary;
    EXPECT_EQ(store, (MenuScheduleSummary{later, due, false}));
}

TEST_F(MenuRefreshPipelineTest, NothingScheduled) {
    EXPECT_EQ(MenuRefreshPipeline(fixture.environment()).run(std::nullopt).scheduleSummary, MenuScheduleSummary::empty());
    EXPECT_EQ(MenuRefreshPipeline(fixture.environment("mac-app-store-free")).run(std::nullopt).scheduleSummary,
              (MenuScheduleSummary{std::nullopt, 0, false}));
}

// The home's volume and "/" where it is another: whichever is low raises low storage, and the
// storage card and the tray's sentence name that one.
TEST_F(MenuRefreshPipelineTest, LowStorageOnEitherWatchedVolumeAlertsAndNamesIt) {
    CorvaneSettings settings;
    settings.menuLowStorageBytesThreshold = std::int64_t{1} << 60;  // every readable volume is low
    fixture.saveSettings(settings);
    const auto volume = (fixture.paths().homeDirectory().parent_path() / "volume").string();
    const struct {
        const char* name;
        std::optional<std::string> measured;  // none: the fixture's volume
        std::optional<std::string> other;
        std::optional<std::string> shownVolume;  // none: no low storage alert
    } cases[] = {
        {"the home's volume alone", std::nullopt, std::nullopt, volume},
        {"the home's volume first", std::nullopt, "/", volume},
        {"the other when the home's cannot be read", "/nonexistent/volume", volume, volume},
        {"neither readable", "/nonexistent/volume", "/nonexistent/other", std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        auto environment = fixture.environment();
        if (row.measured) environment.readings.storageFolder = *row.measured;
        if (row.other) environment.otherVolume = *row.other;
        MenuRefreshPipeline pipeline(std::move(environment));
        const auto result = pipeline.run(std::nullopt);
        const auto alert = std::find_if(result.dashboard.alerts.begin(), result.dashboard.alerts.end(),
                                        [](const auto& item) { return item.kind == MenuAlertKind::lowStorage; });
        EXPECT_EQ(alert != result.dashboard.alerts.end(), row.shownVolume.has_value());
        if (!row.shownVolume) continue;
        // Named as the popover names a volume (its label where it has one).
        const auto name = menuVolumeLabel(*row.shownVolume);
        EXPECT_TRUE(alert->detail.ends_with(" on " + name + ".")) << alert->detail;
        EXPECT_EQ(result.statusSentence, "Low storage on " + name);
    }
}

TEST_F(MenuRefreshPipelineTest, TheFiveNewestEventsReachTheDashboard) {
    const ActivityStore activity(fixture.paths().defaultActivityURL());
    const auto messages = [&](int count) {
        activity.clear();
        for (int index = 0; index < count; ++index) {
            ActivityEvent event;
            event.date = kAgentNow + std::chrono::seconds(index);
            event.message = "Event " + std::to_string(index) + ".";
            activity.append(event);
        }
        return MenuRefreshPipeline(fixture.environment()).run(std::nullopt).dashboard.recentActivityMessages;
    };
    EXPECT_EQ(messages(12), (std::vector<std::string>{"Event 11.", "Event 10.", "Event 9.", "Event 8.", "Event 7."}));
    EXPECT_EQ(messages(3), (std::vector<std::string>{"Event 2.", "Event 1.", "Event 0."}));
}

TEST_F(MenuRefreshPipelineTest, AFailingThroughputWriteStillPublishesADashboard) {
    MenuRefreshPipeline pipeline(fixture.environment());
    (void)pipeline.run(std::nullopt);
    // A folder where the history file belongs: the next write cannot replace it.
    const auto history = fixture.paths().defaultNetworkThroughputHistoryURL();
    std::filesystem::remove(history);
    std::filesystem::create_directories(history / "blocked");
    fixture.advance(std::chrono::seconds(30));
    fixture.setNetwork(31'000, 5'000);
    const auto result = pipeline.run(std::nullopt);
    EXPECT_FALSE(result.monitorSamples.contains(MonitorMetricKind::networkReceiveBytesPerSecond));
    EXPECT_FALSE(result.dashboard.cards.empty());
    EXPECT_EQ(result.readingTime, kAgentNow + std::chrono::seconds(30));
}

// The agent reads the settings again at every refresh: Swap switched off while every other
// monitor is on stays off, refresh after refresh, and the file keeps the user's choice.
TEST_F(MenuRefreshPipelineTest, SwapSwitchedOffStaysOffAtEveryRefresh) {
    CorvaneSettings settings;
    settings.enabledMenuMonitors.erase(MenuMonitorKind::swapHealth);
    fixture.saveSettings(settings);
    const auto showsSwap = [](const MenuRefreshResult& result) {
        for (const auto& card : result.dashboard.cards) {
            if (card.kind == MenuMonitorKind::swapHealth) return true;
        }
        return false;
    };
    MenuRefreshPipeline pipeline(fixture.environment());
    for (int refresh = 0; refresh < 3; ++refresh) {
        const auto result = pipeline.run(std::nullopt);
        EXPECT_FALSE(result.dashboard.cards.empty()) << refresh;
        EXPECT_FALSE(showsSwap(result)) << refresh;
        fixture.advance(std::chrono::seconds(30));
    }
    EXPECT_EQ(SettingsStore(fixture.paths().defaultSettingsURL()).load().enabledMenuMonitors, settings.enabledMenuMonitors);

    // The same monitors with Swap on show its card: the check above can see it.
    fixture.saveSettings(CorvaneSettings{});
    EXPECT_TRUE(showsSwap(pipeline.run(std::nullopt)));
}

TEST_F(MenuRefreshPipelineTest, TheAgentsOwnReportGivesTheScoreTitle) {
    ScanReport report;
    report.startedAt = kAgentNow;
    const auto result = MenuRefreshPipeline(fixture.environment()).run(report);
    ASSERT_TRUE(result.dashboard.healthScore);
    EXPECT_EQ(result.dashboard.statusItemTitle, "Corvane " + std::to_string(*result.dashboard.healthScore));
}

} // namespace
} // namespace corvane::menu
