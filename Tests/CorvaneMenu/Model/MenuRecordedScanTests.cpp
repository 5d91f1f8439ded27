// The newest scan on record in the shared activity log, and what the agent shows of a scan the
// app ran: whose it was, its score and its threats, never "nothing was scanned".

#include "CorvaneMenu/Model/MenuRecordedScan.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "CorvaneCore/Foundation/ActivityStore.hpp"
#include "CorvaneCore/Scan/HealthBand.hpp"
#include "CorvaneCore/Scan/HealthScorer.hpp"
#include "CorvaneMenu/Model/MenuPopoverPresenter.hpp"
#include "CorvaneMenu/Model/MenuRefreshPipeline.hpp"
#include "MenuAgentFixture.hpp"

namespace corvane::menu {
namespace {

using testing::kAgentNow;
using testing::MenuAgentFixture;

ActivityEvent recordedScanEvent(std::int64_t secondsAgo, std::map<std::string, std::string> metadata,
                                ActivityEventType type = ActivityEventType::scanCompleted) {
    ActivityEvent event;
    event.date = kAgentNow - std::chrono::seconds(secondsAgo);
    event.type = type;
    event.module = CorvaneModule::vellScan;
    event.metadata = std::move(metadata);
    return event;
}

TEST(MenuRecordedScan, NewestCompletedScanWithItsOwnerAndModules) {
    const std::vector<ActivityEvent> newestFirst{
        recordedScanEvent(10, {{"scanStatus", "completed"}, {"healthScore", "90"}},
                          ActivityEventType::actionCompleted),
        recordedScanEvent(20, {{"scanStatus", "cancelled"}, {"healthScore", "70"}, {"scannedBy", "app"}}),
        recordedScanEvent(30, {{"scanStatus", "completed"}, {"healthScore", "not a number"}}),
        recordedScanEvent(40, {{"scanStatus", "completed"}, {"healthScore", "88"}, {"threatCount", "0"},
                               {"scannedBy", "app"}, {"scannedModules", "clean,nonsense"}}),
        recordedScanEvent(50, {{"scanStatus", "completed"}, {"healthScore", "80"}, {"threatCount", "1"},
                               {"scannedBy", "app"}, {"scannedModules", "clean,guardModule,files"}}),
        recordedScanEvent(60, {{"scanStatus", "completed"}, {"healthScore", "75"}, {"scannedBy", "menu"}}),
        recordedScanEvent(70, {{"scanStatus", "completed"}, {"healthScore", "65"}}),
    };
    const auto latest = MenuRecordedScan::latest(newestFirst);
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->date, kAgentNow - std::chrono::seconds(40));
    EXPECT_EQ(latest->by, MenuRecordedScan::By::app);
    EXPECT_EQ(latest->healthScore, 88);
    EXPECT_EQ(latest->modules, std::set<CorvaneModule>{CorvaneModule::clean});

    // A Clean-only scan says nothing of threats: the Guard's count comes from the one before it.
    const auto guard = MenuRecordedScan::latest(newestFirst, CorvaneModule::guardModule);
    ASSERT_TRUE(guard);
    EXPECT_EQ(guard->healthScore, 80);
    EXPECT_EQ(guard->threatCount, 1);

    // A module's own scan is no one-pass scan: it never stands for the computer, but the Guard's
    // own scan counts the Guard's threats (a background scan, recorded by no program, does not).
    auto guardScan = recordedScanEvent(5, {{"scanStatus", "completed"}, {"threatCount", "3"}, {"scannedBy", "app"}});
    guardScan.module = CorvaneModule::guardModule;
    auto background = recordedScanEvent(1, {{"threatCount", "9"}});
    background.module = CorvaneModule::guardModule;
    auto withModuleScans = newestFirst;
    withModuleScans.insert(withModuleScans.begin(), guardScan);
    withModuleScans.insert(withModuleScans.begin(), background);
    EXPECT_EQ(MenuRecordedScan::latest(withModuleScans)->date, kAgentNow - std::chrono::seconds(40));
    const auto ownGuard = MenuRecordedScan::latest(withModuleScans, CorvaneModule::guardModule);
    ASSERT_TRUE(ownGuard);
    EXPECT_EQ(ownGuard->threatCount, 3);
    EXPECT_FALSE(ownGuard->healthScore);
    EXPECT_EQ(ownGuard->modules, std::set<CorvaneModule>{CorvaneModule::guardModule});

    const std::vector<ActivityEvent> older(newestFirst.begin() + 5, newestFirst.end());
    EXPECT_EQ(MenuRecordedScan::latest(older)->by, MenuRecordedScan::By::menu);
    EXPECT_EQ(MenuRecordedScan::latest({newestFirst.back()})->by, MenuRecordedScan::By::unknown);
    EXPECT_FALSE(MenuRecordedScan::latest(older, CorvaneModule::guardModule));
    EXPECT_FALSE(MenuRecordedScan::latest({}));
}

ScanReport recordedThreatReport() {
    ScanReport report;
    report.completedAt = kAgentNow - std::chrono::minutes(5);
    ScanCandidate threat;
    threat.module = CorvaneModule::guardModule;
    threat.kind = CandidateKind::malwareThreat;
    threat.path = "/home/u/Downloads/eicar.com";
    threat.sizeBytes = 68;
    report.candidates.push_back(threat);
    return report;
}

const MenuQuickActionItem* recordedAction(const MenuDashboardModel& dashboard, MenuQuickAction action) {
    const auto found = std::find_if(dashboard.quickActions.begin(), dashboard.quickActions.end(),
                                    [&](const auto& item) { return item.action == action; });
    return found == dashboard.quickActions.end() ? nullptr : &*found;
}

// After the app's scans the popover neither says nothing was scanned nor counts 0 threats beside
// the app's one: it shows the app's score in the app's words and says the count is the app's.
TEST(MenuRecordedScanAgent, AnAppScanOnRecordIsNamedAsTheApps) {
    if (CorvaneDistributionPolicy::current().isAppStoreFreeEdition()) GTEST_SKIP() << "no threat count in this edition";
    MenuAgentFixture fixture;
    const ScanReport report = recordedThreatReport();
    const auto health = HealthScorer(HomeLayout::processKind()).score(report, report.completedAt);
    ActivityStore(fixture.paths().defaultActivityURL(), [&] { return report.completedAt; })
        .recordScan(report, health, std::nullopt, std::nullopt, "completed", 1, 1,
                    {std::string(ScanRecordSource::app), {CorvaneModule::guardModule}, std::nullopt});

    MenuRefreshPipeline pipeline(fixture.environment());
    const auto result = pipeline.run(std::nullopt);
    ASSERT_TRUE(result.recordedScan);
    EXPECT_EQ(result.recordedScan->by, MenuRecordedScan::By::app);
    EXPECT_EQ(result.recordedScan->healthScore, health.score);
    EXPECT_FALSE(result.dashboard.healthScore);  // the agent's own score stays its own

    const auto protection = std::find_if(result.dashboard.cards.begin(), result.dashboard.cards.end(),
                                         [](const auto& card) { return card.kind == MenuMonitorKind::protection; });
    ASSERT_NE(protection, result.dashboard.cards.end());
    EXPECT_EQ(protection->value, "1 threats");
    EXPECT_EQ(protection->detail.rfind("The app's last scan. Signatures ", 0), 0U) << protection->detail;
    EXPECT_TRUE(std::any_of(result.dashboard.alerts.begin(), result.dashboard.alerts.end(),
                            [](const auto& alert) { return alert.kind == MenuAlertKind::malwareDetection; }));
    ASSERT_TRUE(recordedAction(result.dashboard, MenuQuickAction::reviewMalware));
    EXPECT_TRUE(recordedAction(result.dashboard, MenuQuickAction::reviewMalware)->enabled);

    MenuPopoverInput input;
    input.hasRefreshed = true;
    input.dashboard = result.dashboard;
    input.recordedScan = result.recordedScan;
    const auto unscored = MenuPopoverPresenter::present(input);
    EXPECT_FALSE(unscored.scoreText);  // the app shows no score of it (yet): neither does the popover
    EXPECT_NE(unscored.actionsHint.find("The app's last scan is on record"), std::string::npos) << unscored.actionsHint;

    // The score the app's dashboard shows, named as the app's, in the tone the app gives it.
    input.appHealthScore = health.score;
    const auto p = MenuPopoverPresenter::present(input);
    EXPECT_EQ(p.scoreText, std::to_string(health.score));
    EXPECT_EQ(p.scoreCaption, "app score");
    EXPECT_EQ(p.healthPill.text, title(healthBand(health.score)));  // "Healthy" at 85, as in the app
    EXPECT_EQ(p.actionsHint.find("Nothing to review until a scan has run."), std::string::npos) << p.actionsHint;
    EXPECT_NE(p.actionsHint.find("The app scores " + std::to_string(health.score)), std::string::npos) << p.actionsHint;

    // The agent's own later scan holds its own figures: its report, not the app's record.
    ScanReport own;
    own.completedAt = kAgentNow;
    const auto after = pipeline.run(own);
    const auto ownProtection = std::find_if(after.dashboard.cards.begin(), after.dashboard.cards.end(),
                                            [](const auto& card) { return card.kind == MenuMonitorKind::protection; });
    ASSERT_NE(ownProtection, after.dashboard.cards.end());
    EXPECT_EQ(ownProtection->value, "0 threats");
    EXPECT_EQ(ownProtection->detail.rfind("Signatures ", 0), 0U) << ownProtection->detail;
}

} // namespace
} // namespace corvane::menu
