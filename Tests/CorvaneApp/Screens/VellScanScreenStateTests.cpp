// The VellScan screen inside the app's window, over the real view model: before the first scan
// (visible texts equal to the fixture), then a scan started from the hero's toggle, after which
// the results list shows the report's findings through the report's index and the hero reads
// complete (checked by its texts: the report carries the scan's time).

#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "CorvaneUI/Qt/Theme.hpp"
#include "ScreenStage.hpp"

namespace corvane::app::testing {
namespace {

struct VellScanScreenStateTest : ::testing::Test {
    void TearDown() override { ui::Theme::instance()->setAppearance(QStringLiteral("light")); }
};

QString vellScreenText(ScreenStage& stage, const QString& objectName) {
    QQuickItem* item = stage.item(objectName);
    return item ? item->property("text").toString() : QString();
}

TEST_F(VellScanScreenStateTest, FirstRunThenAfterAScan) {
    ScreenStage stage;
    ASSERT_TRUE(stage.loaded());
    stage.model().setSelectedModule(CorvaneModule::vellScan);
    stage.settle();
    expectFixture(QStringLiteral("vellscan-first-run-light"), stage.capture(QStringLiteral("vellscan-first-run-light")));
    EXPECT_EQ(vellScreenText(stage, QStringLiteral("heroStatus")), "Ready");

    QQuickItem* toggle = stage.item(QStringLiteral("heroToggle"));
    ASSERT_NE(toggle, nullptr);
    const QPointF centre = toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2));
    QTest::mouseClick(stage.window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    EXPECT_TRUE(stage.model().isScanning());
    ASSERT_TRUE(stage.runScan());
    stage.settle();
    for (const QString& appearance : {QStringLiteral("light"), QStringLiteral("dark")}) {
        ui::Theme::instance()->setAppearance(appearance);
        stage.capture(QStringLiteral("vellscan-scanned-") + appearance);
        EXPECT_EQ(vellScreenText(stage, QStringLiteral("heroStatus")), "Complete");
        QQuickItem* list = stage.item(QStringLiteral("resultsList"));
        ASSERT_NE(list, nullptr);
        const auto rows = list->property("page").toMap().value(QStringLiteral("rows")).toList();
        EXPECT_EQ(rows.size(), static_cast<qsizetype>(stage.model().report()->candidates.size()));
    }
}

} // namespace
} // namespace corvane::app::testing
