// The agent follows what the app did: a quarantine, a restore or a clean recorded in the shared
// stores changes the agent's threat count, alerts, tray sentence and score by its next refresh.

#include "CorvaneMenu/Model/MenuFollowedActions.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "CorvaneCore/Foundation/ActivityStore.hpp"
#include "CorvaneCore/MenuSupport/WidgetSnapshotWriter.hpp"
#include "CorvaneCore/Protection/ProtectionStateStore.hpp"
#include "CorvaneCore/Protection/QuarantineCatalog.hpp"
#include "CorvaneCore/Scan/HealthScorer.hpp"
#include "CorvaneMenu/Model/MenuPopoverPresenter.hpp"
#include "CorvaneMenu/Model/MenuRefreshPipeline.hpp"
#include "MenuAgentFixture.hpp"

namespace corvane::menu {
namespace {

using testing::kAgentNow;
using testing::MenuAgentFixture;

class MenuFollowedActionsTest : public ::testing::Test {
protected:
    MenuFollowedActionsTest() {
        // Storage, memory and the real-time watch depend on the machine running the test; the
        // threat is the one alert these tests are about.
        CorvaneSettings settings;
        settings.enabledMenuMonitors = {MenuMonitorKind::protection, MenuMonitorKind::cpu};
        settings.malwareRealtimeMonitorEnabled = false;
        fixture.saveSettings(settings);
    }

    ScanCandidate threat() const {
        ScanCandidate candidate;
        candidate.module = CorvaneModule::guardModule;
        candidate.kind = CandidateKind::malwareThreat;
        candidate.behavior = RemovalBehavior::quarantine;
        candidate.safety = SafetyClassification::safeDefault;
        candidate.path = (fixture.paths().homeDirectory() / "Downloads/eicar.com").string();
        candidate.displayName = "eicar.com";
        candidate.sizeBytes = 68;
        return candidate;
    }

    ActivityStore activityAt(Date date) const {
        return ActivityStore(fixture.paths().defaultActivityURL(), [date] { return date; });
    }

    // What the app writes when its one-pass scan finds the threat.
    void appScansTheThreat(Date at) const {
        ScanReport report;
        report.completedAt = at;
        report.candidates.push_back(threat());
        const auto health = HealthScorer(HomeLayout::processKind()).score(report, at);
        activityAt(at).recordScan(report, health, std::nullopt, std::nullopt, "completed", 1, 1,
                                  {std::string(ScanRecordSource::app), {CorvaneModule::guardModule}, std::nullopt});
    }

    // What the app writes when it quarantines the threat: the catalogue's record and the action's event.
    void appQuarantinesTheThreat(Date at) const {
        QuarantineRecord record;
        record.date = at;
        record.originalPath = *threat().path;
        record.quarantinePath = (fixture.paths().quarantineDirectory() / "eicar.com").string();
        record.displayName = "eicar.com";
        QuarantineStore(fixture.paths().defaultQuarantineCatalogURL(), fixture.paths().homeDirectory()).append(record);
        ActionExecutionResult result;
        result.candidateID = threat().id;
        result.displayName = "eicar.com";
        result.status = ActionExecutionStatus::completed;
        result.message = "Quarantined.";
        activityAt(at).recordAction(threat(), result);
    }

    // What the app writes when it puts the item back.
    void appRestoresTheThreat(Date at) const {
        ActivityEvent event;
        event.date = at;
        event.type = ActivityEventType::actionCompleted;
        event.module = CorvaneModule::guardModule;
        event.message = "eicar.com: restored. Restored to ~/Downloads/eicar.com.";
        event.candidateCount = 1;
        event.metadata = {{"quarantineRecordID", "1"},
                          {"originalPath", *threat().path},
                          {"status", std::string(ActivityStore::restoredStatus)},
                          {"behavior", std::string(ActivityStore::quarantineRestoreBehavior)}};
        activityAt(at).append(event);
    }

    static bool hasMalwareAlert(const MenuRefreshResult& result) {
        return std::any_of(result.dashboard.alerts.begin(), result.dashboard.alerts.end(),
                           [](const auto& alert) { return alert.kind == MenuAlertKind::malwareDetection; });
    }

    static std::string threatCard(const MenuRefreshResult& result) {
        for (const auto& card : result.dashboard.cards) {
            if (card.kind == MenuMonitorKind::protection) return card.value;
        }
        return "no card";
    }

    MenuAgentFixture fixture;
};

// The EICAR file quarantined in the app: the next refresh stands down (no alert, so the tray's
// status is Active again, "All clear", 0 threats); a restore brings the alert back.
TEST_F(MenuFollowedActionsTest, AQuarantineInTheAppClearsTheAgentByItsNextRefresh) {
    if (CorvaneDistributionPolicy::current().isAppStoreFreeEdition()) GTEST_SKIP() << "no threat count in this edition";
    appScansTheThreat(kAgentNow - std::chrono::minutes(10));
    MenuRefreshPipeline pipeline(fixture.environment());
    const auto before = pipeline.run(std::nullopt);
    EXPECT_TRUE(hasMalwareAlert(before));
    EXPECT_EQ(threatCard(before), "1 threats");
    EXPECT_EQ(before.statusSentence, "Malware needs review");

    appQuarantinesTheThreat(kAgentNow - std::chrono::minutes(8));
    fixture.advance(std::chrono::seconds(30));
    const auto after = pipeline.run(std::nullopt);
    EXPECT_TRUE(after.dashboard.alerts.empty()) << after.statusSentence;
    EXPECT_EQ(after.statusSentence, "All clear");
    EXPECT_EQ(threatCard(after), "0 threats");
    EXPECT_NE(after.dashboard.healthStatus, MenuHealthStatus::critical);

    appRestoresTheThreat(kAgentNow - std::chrono::minutes(2));
    fixture.advance(std::chrono::seconds(30));
    const auto restored = pipeline.run(std::nullopt);
    EXPECT_TRUE(hasMalwareAlert(restored));
    EXPECT_EQ(threatCard(restored), "1 threats");
}

// The agent's own scan found the threat; the app quarantined it since: the agent's report no
// longer holds it, so its alert, count and score follow.
TEST_F(MenuFollowedActionsTest, TheAgentsOwnReportLosesWhatTheAppHandled) {
    if (CorvaneDistributionPolicy::current().isAppStoreFreeEdition()) GTEST_SKIP() << "no threat count in this edition";
    ScanReport own;
    own.completedAt = kAgentNow - std::chrono::minutes(10);
    own.candidates.push_back(threat());
    MenuRefreshPipeline pipeline(fixture.environment());
    const auto before = pipeline.run(own);
    EXPECT_TRUE(hasMalwareAlert(before));
    ASSERT_TRUE(before.dashboard.healthScore);

    appQuarantinesTheThreat(kAgentNow - std::chrono::minutes(5));
    const auto after = pipeline.run(own);
    EXPECT_FALSE(hasMalwareAlert(after));
    EXPECT_EQ(threatCard(after), "0 threats");
    ASSERT_TRUE(after.dashboard.healthScore);
    EXPECT_GT(*after.dashboard.healthScore, *before.dashboard.healthScore);

    // An action older than the report was already behind what it found.
    const auto untouched = MenuFollowedActions::withoutHandled(own, {});
    EXPECT_EQ(untouched.candidates.size(), 1U);
}

// The background scan's count in protection-state.json follows a later quarantine as well.
TEST_F(MenuFollowedActionsTest, TheBackgroundCountFollowsAQuarantine) {
    if (CorvaneDistributionPolicy::current().isAppStoreFreeEdition()) GTEST_SKIP() << "no threat count in this edition";
    MalwareProtectionState state;
    state.lastBackgroundScanAt = kAgentNow - std::chrono::hours(1);
    state.lastBackgroundThreatCount = 1;
    ProtectionStateStore{fixture.paths().defaultProtectionStateURL()}.save(state);
    MenuRefreshPipeline pipeline(fixture.environment());
    EXPECT_TRUE(hasMalwareAlert(pipeline.run(std::nullopt)));

    appQuarantinesTheThreat(kAgentNow - std::chrono::minutes(30));
    const auto after = pipeline.run(std::nullopt);
    EXPECT_FALSE(hasMalwareAlert(after));
    EXPECT_EQ(threatCard(after), "0 threats");
}

TEST(MenuFollowedActions, ThreatsStandingInOrder) {
    const auto event = [](int minute, std::map<std::string, std::string> metadata, std::int64_t count = 1) {
        ActivityEvent e;
        e.date = kAgentNow + std::chrono::minutes(minute);
        e.type = ActivityEventType::actionCompleted;
        e.candidateCount = count;
        e.metadata = std::move(metadata);
        return e;
    };
    const std::map<std::string, std::string> quarantined{{"status", "completed"}, {"kind", "malwareThreat"}};
    const std::map<std::string, std::string> absent{{"status", "alreadyAbsent"}, {"kind", "malwareThreat"}};
    const std::map<std::string, std::string> failed{{"status", "failed"}, {"kind", "malwareThreat"}};
    const std::map<std::string, std::string> cache{{"status", "completed"}, {"kind", "userCache"}};
    const std::map<std::string, std::string> restored{{"status", "restored"}, {"behavior", "quarantineRestore"}};
    const std::map<std::string, std::string> notRestored{{"status", "failed"}, {"behavior", "quarantineRestore"}};
    const struct {
        const char* name;
        std::int64_t found;
        std::vector<ActivityEvent> newestFirst;
        std::int64_t standing;
    } cases[] = {
        {"nothing since", 2, {}, 2},
        {"one of two quarantined", 2, {event(1, quarantined)}, 1},
        {"a batch of three for two found", 2, {event(1, quarantined, 3)}, 0},
        {"gone before the action ran", 1, {event(1, absent)}, 0},
        {"failed and other kinds do not count", 1, {event(2, cache), event(1, failed)}, 1},
        {"before the scan does not count", 1, {event(-1, quarantined)}, 1},
        {"quarantined then restored", 1, {event(2, restored), event(1, quarantined)}, 1},
        {"restored then quarantined again", 1, {event(3, quarantined), event(2, restored), event(1, quarantined)}, 0},
        {"an older quarantine restored since", 0, {event(1, restored), event(-5, quarantined)}, 1},
        {"a refused restore", 0, {event(1, notRestored)}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MenuFollowedActions::threatsStanding(c.found, kAgentNow, c.newestFirst), c.standing) << c.name;
    }
}

// A Clean-only scan from the widget's row is Clean's scan: the popover shows no score of it (the
// app and the widget show none), and the Guard's count still comes from the scan that looked.
TEST_F(MenuFollowedActionsTest, AModuleScanIsNeverTheComputersScore) {
    if (CorvaneDistributionPolicy::current().isAppStoreFreeEdition()) GTEST_SKIP() << "no threat count in this edition";
    appScansTheThreat(kAgentNow - std::chrono::minutes(20));
    activityAt(kAgentNow - std::chrono::minutes(1))
        .recordScan(ScanReport{}, HealthSummary(100, {}, kAgentNow), std::nullopt, std::nullopt, "completed", 1, 1,
                    {std::string(ScanRecordSource::app), {CorvaneModule::clean}, CorvaneModule::clean});
    const auto result = MenuRefreshPipeline(fixture.environment()).run(std::nullopt);
    ASSERT_TRUE(result.recordedScan);
    EXPECT_EQ(result.recordedScan->date, kAgentNow - std::chrono::minutes(20));
    EXPECT_FALSE(result.appHealthScore);
    EXPECT_TRUE(hasMalwareAlert(result));

    MenuPopoverInput input;
    input.hasRefreshed = true;
    input.dashboard = result.dashboard;
    input.recordedScan = result.recordedScan;
    input.appHealthScore = result.appHealthScore;
    const auto p = MenuPopoverPresenter::present(input);
    EXPECT_FALSE(p.scoreText) << *p.scoreText;
    EXPECT_EQ(p.healthPill.text, "Critical");

    // Once the app's dashboard shows a score (its widget record), the popover shows that one.
    WidgetSnapshotWriter(fixture.paths().applicationSupportDirectory())
        .write(WidgetSnapshot::make(kAgentNow - std::chrono::minutes(1), 0, 72));
    const auto published = MenuRefreshPipeline(fixture.environment()).run(std::nullopt);
    ASSERT_TRUE(published.appHealthScore);
    input.appHealthScore = published.appHealthScore;
    const auto shown = MenuPopoverPresenter::present(input);
    ASSERT_TRUE(shown.scoreText);
    EXPECT_EQ(*shown.scoreText, "72");
    EXPECT_EQ(shown.scoreCaption, "app score");
}

} // namespace
} // namespace corvane::menu
