// The main window's frame in the states a person meets: first run, after a scan, a requirement
// area, the store edition, onboarding and its skip, and the confirmation alerts with Escape.

#include <QtCore/QJsonObject>
#include <QtGui/QImage>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Foundation/UserDefaultsStore.hpp"
#include "CorvaneUI/Qt/Theme.hpp"
#include "ScreenStage.hpp"

namespace corvane::app::testing {
namespace {

QStringList screenTextsOf(const QJsonArray& texts) {
    QStringList list;
    for (const auto& entry : texts) list.append(entry.toObject().value(QStringLiteral("text")).toString());
    return list;
}

void screenClick(QQuickWindow* window, QQuickItem* item) {
    ASSERT_NE(item, nullptr);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

QQuickItem* screenVisibleNamed(ScreenStage& stage, const QString& objectName) {
    return stage.visibleItemWhere([&](QQuickItem* candidate) { return candidate->objectName() == objectName; });
}

// A finding a section's review batch may take.
ScanCandidate screenBatchCandidate() {
    auto candidate = screenCandidate(CorvaneModule::clean);
    candidate.safety = SafetyClassification::reviewRecommended;
    candidate.metadata = {{"batchCleanupEligible", "true"}};
    return candidate;
}

struct ScreenStateTest : ::testing::Test {
    void TearDown() override { ui::Theme::instance()->setAppearance(QStringLiteral("light")); }
};

TEST_F(ScreenStateTest, FirstRunWorkspaceInBothAppearances) {
    ScreenStage stage;
    ASSERT_TRUE(stage.loaded());
    stage.model().setSelectedModule(CorvaneModule::clean);
    for (const QString& appearance : {QStringLiteral("light"), QStringLiteral("dark")}) {
        ui::Theme::instance()->setAppearance(appearance);
        expectFixture(QStringLiteral("workspace-first-run-") + appearance,
                      stage.capture(QStringLiteral("workspace-first-run-") + appearance));
    }
    // Sidebar 228, divider 1, the detail pane takes the rest (at least 880).
    EXPECT_EQ(stage.item(QStringLiteral("sidebarColumn"))->width(), 228);
    EXPECT_EQ(stage.item(QStringLiteral("divider"))->width(), 1);
    EXPECT_EQ(stage.item(QStringLiteral("detailContainer"))->width(), 1440 - 229);
    EXPECT_EQ(stage.item(QStringLiteral("footerLabel"))->property("text").toString(), "Not scanned");
    EXPECT_EQ(stage.item(QStringLiteral("footerValue"))->property("text").toString(), "\u2013");
}

TEST_F(ScreenStateTest, AfterAScanRowsCarryTheirCountsAndTheFooterTheScore) {
    ScreenStage stage;
    ASSERT_TRUE(stage.loaded());
    ASSERT_TRUE(stage.runScan());
    stage.model().setSelectedModule(CorvaneModule::files);
    const auto texts = stage.capture(QStringLiteral("workspace-scanned-light"));
    expectFixture(QStringLiteral("workspace-scanned-light"), texts);
    EXPECT_EQ(stage.item(QStringLiteral("footerValue"))->property("text").toString(),
              QString::number(stage.model().health().score));
}

TEST_F(ScreenStateTest, RowClicksSelectAndCareModulesShareOneScreen) {
    ScreenStage stage;
    ASSERT_TRUE(stage.loaded());
    stage.model().setSelectedModule(CorvaneModule::clean);
    stage.settle();
    QQuickItem* moduleScreen = stage.item(QStringLiteral("detailScreen"))->childItems().value(0);
    ASSERT_NE(moduleScreen, nullptr);

    // A care row keeps the module screen; the settings row replaces it.
    screenClick(stage.window(), stage.visibleItemWhere([](QQuickItem* candidate) {
        return candidate->property("title").toString() == "Files" && candidate->property("isSelected").isValid();
    }));
    stage.settle();
    EXPECT_EQ(stage.model().selectedModule(), CorvaneModule::files);
    EXPECT_EQ(stage.item(QStringLiteral("detailScreen"))->childItems().value(0), moduleScreen);
    EXPECT_EQ(stage.item(QStringLiteral("screenTitle"))->property("text").toString(), "Files");

    screenClick(stage.window(), stage.item(QStringLiteral("settingsRow")));
    stage.settle();
    EXPECT_EQ(stage.model().selectedModule(), CorvaneModule::settings);

    // A requirement area, as a link could select it, shows only its title, centred.
    stage.model().setSelectedModule(CorvaneModule::safety);
    expectFixture(QStringLiteral("placeholder-safety-light"), stage.capture(QStringLiteral("placeholder-safety-light")));
    QQuickItem* placeholder = stage.item(QStringLiteral("placeholder"));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->width(), stage.item(QStringLiteral("detailContainer"))->width());
}

TEST_F(ScreenStateTest, StoreEditionCareHoldsTwoRows) {
    const auto previous = CorvaneDistributionPolicy::setCurrentSource(
        std::make_shared<FixedDistributionChannelSource>("mac-app-store-free"));
    {
        ScreenStage stage;
        ASSERT_TRUE(stage.loaded());
        // Silicon health: the monitor shows live readings of this machine, which no fixture can pin.
        stage.model().setSelectedModule(CorvaneModule::siliconHealth);
        expectFixture(QStringLiteral("workspace-store-edition-light"),
                      stage.capture(QStringLiteral("workspace-store-edition-light")));
    }
    CorvaneDistributionPolicy::setCurrentSource(previous);
}

TEST_F(ScreenStateTest, OnboardingUntilSkippedThenTheWorkspace) {
    ScreenStage stage(ScreenStageOptions{{}, false, std::nullopt});
    ASSERT_TRUE(stage.loaded());
    expectFixture(QStringLiteral("onboarding-first-run-light"), stage.capture(QStringLiteral("onboarding-first-run-light")));
    screenClick(stage.window(), stage.item(QStringLiteral("onboardingSkip")));
    stage.settle();
    EXPECT_EQ(stage.item(QStringLiteral("onboarding")), nullptr);
    EXPECT_NE(stage.item(QStringLiteral("workspace")), nullptr);
    EXPECT_EQ(UserDefaultsStore(stage.defaultsFile()).boolean(UserDefaultsStore::hasCompletedOnboardingKey), true);
}

TEST_F(ScreenStateTest, SnapshotVariablesDecideTheGateFirst) {
    struct Case {
        std::map<std::string, std::string> environment;
        bool completed;
        bool onboarding;
    };
    const Case cases[] = {
        {{{"CORVANE_SNAPSHOT_ONBOARDING", "1"}}, true, true},
        {{{"CORVANE_SNAPSHOT_DIR", ""}}, false, false},
    };
    for (const auto& c : cases) {
        ScreenStage stage(ScreenStageOptions{c.environment, c.completed, std::nullopt});
        ASSERT_TRUE(stage.loaded());
        EXPECT_EQ(stage.item(QStringLiteral("onboarding")) != nullptr, c.onboarding);
        EXPECT_EQ(stage.item(QStringLiteral("workspace")) != nullptr, !c.onboarding);
    }
}

TEST_F(ScreenStateTest, AlertsShowTheirTextsAndEscapeClearsThePendingValue) {
    ScreenStage stage;
    ASSERT_TRUE(stage.loaded());
    ASSERT_TRUE(stage.runScan());
    stage.model().setSelectedModule(CorvaneModule::clean);

    stage.model().requestBatchCleanup({screenBatchCandidate()}, "Caches");
    ASSERT_TRUE(stage.model().pendingBatchActionRequest());
    const auto batch = stage.capture(QStringLiteral("alert-batch-light"));
    expectFixture(QStringLiteral("alert-batch-light"), batch);
    EXPECT_TRUE(screenTextsOf(batch).contains("Clean 1 batch-safe item?"));
    EXPECT_TRUE(screenTextsOf(batch).contains("Move Batch to Trash"));
    QTest::keyClick(stage.window(), Qt::Key_Escape);
    stage.settle();
    EXPECT_FALSE(stage.model().pendingBatchActionRequest());
    EXPECT_FALSE(screenTextsOf(stage.capture(QStringLiteral("alert-batch-closed-light"))).contains("Clean 1 batch-safe item?"));

    // The same request can be made again, and Cancel clears it as Escape does.
    stage.model().requestBatchCleanup({screenBatchCandidate()}, "Caches");
    stage.settle();
    ASSERT_TRUE(stage.model().pendingBatchActionRequest());
    screenClick(stage.window(), screenVisibleNamed(stage, QStringLiteral("alertCancel")));
    stage.settle();
    EXPECT_FALSE(stage.model().pendingBatchActionRequest());

    // The row alert of a process without metadata.
    auto process = screenCandidate(CorvaneModule::tune, RemovalBehavior::terminateProcess);
    process.path.reset();
    stage.model().requestManualTrash(process);
    ASSERT_TRUE(stage.model().pendingManualActionCandidate());
    const auto row = screenTextsOf(stage.capture(QStringLiteral("alert-row-light")));
    EXPECT_TRUE(row.contains("Quit memory-heavy process?"));
    EXPECT_TRUE(row.contains("Rebuilt on demand.\n\nItem: Tune cache\nModule: Tune\nSize: 1 KB\nPath: No path "
                             "available\nProcess: unknown\nSignal: TERM"))
        << row.join("|").toStdString();
    QTest::keyClick(stage.window(), Qt::Key_Escape);
    stage.settle();
    EXPECT_FALSE(stage.model().pendingManualActionCandidate());

    // The account alert; Cancel sends nothing.
    stage.model().setPendingAccountConfirmationAction(AccountConfirmationAction::deleteAccountData);
    const auto account = screenTextsOf(stage.capture(QStringLiteral("alert-account-light")));
    EXPECT_TRUE(account.contains("Request account data deletion?"));
    EXPECT_TRUE(account.contains("Request Deletion"));
    screenClick(stage.window(), screenVisibleNamed(stage, QStringLiteral("alertCancel")));
    stage.settle();
    EXPECT_FALSE(stage.model().pendingAccountConfirmationAction());
    EXPECT_TRUE(stage.model().accountMessage().empty());
}

TEST_F(ScreenStateTest, ClearingActivityThroughItsAlertEmptiesTheHistory) {
    ScreenStage stage;
    ASSERT_TRUE(stage.loaded());
    ASSERT_TRUE(stage.runScan());
    ASSERT_FALSE(stage.model().activityEvents().empty());
    stage.model().setPendingClearActivityConfirmation(true);
    stage.settle();
    QQuickItem* confirm = screenVisibleNamed(stage, QStringLiteral("alertConfirm"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->property("text").toString(), "Clear Activity History");
    screenClick(stage.window(), confirm);
    stage.settle();
    EXPECT_FALSE(stage.model().pendingClearActivityConfirmation());
    EXPECT_TRUE(stage.model().activityEvents().empty());
    EXPECT_TRUE(stage.model().activityMessage().empty());
}

} // namespace
} // namespace corvane::app::testing
