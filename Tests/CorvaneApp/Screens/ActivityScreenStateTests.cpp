// The activity screen inside the app's window, over the real view model: the detail pane shows it
// for the activity module; after a scan it lists the latest scan, its results and the scan's
// event, and its Clear button asks the root view, whose confirmation empties the history (the
// latest scan stays, with no empty state since a report exists).

#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "CorvaneUI/Qt/Theme.hpp"
#include "ScreenStage.hpp"

namespace corvane::app::testing {
namespace {

QQuickItem* activityVisible(ScreenStage& stage, const QString& objectName) {
    return stage.visibleItemWhere([&](QQuickItem* item) { return item->objectName() == objectName; });
}

void activityPress(ScreenStage& stage, QQuickItem* item) {
    ASSERT_NE(item, nullptr);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(stage.window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    stage.settle();
}

TEST(ActivityScreenStateTest, AfterAScanThenClearedThroughTheRootView) {
    ScreenStage stage;
    ASSERT_TRUE(stage.loaded());
    ASSERT_TRUE(stage.runScan());
    stage.model().setSelectedModule(CorvaneModule::activity);
    stage.settle();
    EXPECT_NE(activityVisible(stage, QStringLiteral("activityMetrics")), nullptr);
    EXPECT_NE(activityVisible(stage, QStringLiteral("latestScanSection")), nullptr);
    EXPECT_NE(activityVisible(stage, QStringLiteral("eventRow")), nullptr);
    EXPECT_EQ(activityVisible(stage, QStringLiteral("activityEmptyState")), nullptr);
    stage.capture(QStringLiteral("activity-window-light"));

    activityPress(stage, activityVisible(stage, QStringLiteral("clearButton")));
    EXPECT_TRUE(stage.model().pendingClearActivityConfirmation());
    EXPECT_FALSE(stage.model().activityEvents().empty()); // nothing cleared before the confirmation
    activityPress(stage, activityVisible(stage, QStringLiteral("alertConfirm")));
    EXPECT_TRUE(stage.model().activityEvents().empty());
    EXPECT_EQ(activityVisible(stage, QStringLiteral("eventRow")), nullptr);
    EXPECT_NE(activityVisible(stage, QStringLiteral("latestScanSection")), nullptr);
    EXPECT_EQ(activityVisible(stage, QStringLiteral("activityEmptyState")), nullptr);
}

} // namespace
} // namespace corvane::app::testing
