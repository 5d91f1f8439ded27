// The Ridev Edoz dashboard inside the app's window, over the real view model: before the first
// scan and in the store edition (visible texts equal to their fixtures), and after a scan started
// from the hero's run button (light and dark, checked by its texts since it shows the scan's time).

#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneUI/Qt/Theme.hpp"
#include "ScreenStage.hpp"

namespace corvane::app::testing {
namespace {

struct DashboardScreenStateTest : ::testing::Test {
    void TearDown() override { ui::Theme::instance()->setAppearance(QStringLiteral("light")); }
};

QString dashboardStateText(ScreenStage& stage, const QString& objectName) {
    QQuickItem* item = stage.item(objectName);
    return item ? item->property("text").toString() : QString();
}

TEST_F(DashboardScreenStateTest, FirstRunThenAfterAScan) {
    ScreenStage stage;
    ASSERT_TRUE(stage.loaded());
    stage.model().setSelectedModule(CorvaneModule::dashboard);
    stage.settle();
    expectFixture(QStringLiteral("dashboard-first-run-light"), stage.capture(QStringLiteral("dashboard-first-run-light")));
    EXPECT_EQ(dashboardStateText(stage, QStringLiteral("heroHeadline")), "Ready for a first scan.");

    // The hero's run button starts the scan through the view model.
    QQuickItem* run = stage.item(QStringLiteral("heroButton_runScan"));
    ASSERT_NE(run, nullptr);
    const QPointF centre = run->mapToScene(QPointF(run->width() / 2, run->height() / 2));
    QTest::mouseClick(stage.window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    EXPECT_TRUE(stage.model().isScanning());
    ASSERT_TRUE(stage.runScan());
    stage.settle();
    // The report carries the time of the scan, so this state is checked by its texts, not a fixture.
    for (const QString& appearance : {QStringLiteral("light"), QStringLiteral("dark")}) {
        ui::Theme::instance()->setAppearance(appearance);
        stage.capture(QStringLiteral("dashboard-scanned-") + appearance);
        EXPECT_EQ(dashboardStateText(stage, QStringLiteral("heroEyebrow")), "RIDEV EDOZ");
        // The app names this desktop's computer (the freedesktop layout, the default here).
        EXPECT_EQ(dashboardStateText(stage, QStringLiteral("heroHeadline")), "This computer is in good shape.");
        EXPECT_TRUE(dashboardStateText(stage, QStringLiteral("heroTiming")).startsWith(QStringLiteral("Last scan ")));
        EXPECT_NE(stage.item(QStringLiteral("heroButton_reviewResults")), nullptr);
        EXPECT_NE(stage.item(QStringLiteral("heroButton_scanAgain")), nullptr);
    }
}

TEST_F(DashboardScreenStateTest, StoreEditionReadsReadOnly) {
    const auto previous = CorvaneDistributionPolicy::setCurrentSource(
        std::make_shared<FixedDistributionChannelSource>("mac-app-store-free"));
    {
        ScreenStage stage;
        ASSERT_TRUE(stage.loaded());
        stage.model().setSelectedModule(CorvaneModule::dashboard);
        stage.settle();
        expectFixture(QStringLiteral("dashboard-store-edition-light"),
                      stage.capture(QStringLiteral("dashboard-store-edition-light")));
        EXPECT_EQ(dashboardStateText(stage, QStringLiteral("careCount")), "2 modules");
    }
    CorvaneDistributionPolicy::setCurrentSource(previous);
}

} // namespace
} // namespace corvane::app::testing
