// Walks between the window's screens as a person does with the sidebar, after a scan has filled the
// module pages with results: a page whose lists change while the window lays itself out must
// neither crash nor loop in its layout (a layout loop prints a warning, which fails the test).

#include <QtCore/QCoreApplication>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "CorvaneUI/Qt/Theme.hpp"
#include "../SeededHomeFindings.hpp"
#include "ScreenStage.hpp"

namespace corvane::app::testing {
namespace {

struct ScreenWalkTest : ::testing::Test {
    void TearDown() override { ui::Theme::instance()->setAppearance(QStringLiteral("light")); }
};

bool screenWalkScanModule(ScreenStage& stage, CorvaneModule module) {
    stage.model().runModuleScan(module);
    const bool finished = QTest::qWaitFor([&] { return !stage.model().isScanning(); }, 60'000);
    stage.settle();
    return finished;
}

TEST_F(ScreenWalkTest, SidebarWalkAfterAFilesScanReachesFilesWithItsResults) {
    ScreenStageOptions options;
    options.cleanFindings = seededhome::cleanFindings();
    ScreenStage stage(options);
    ASSERT_TRUE(stage.loaded());
    stage.model().setSelectedModule(CorvaneModule::files);
    stage.settle();
    ASSERT_TRUE(screenWalkScanModule(stage, CorvaneModule::files));

    const CorvaneModule walk[] = {CorvaneModule::dashboard, CorvaneModule::clean, CorvaneModule::guardModule,
                                  CorvaneModule::tune,      CorvaneModule::apps,  CorvaneModule::files};
    for (const char* appearance : {"light", "dark"}) {
        SCOPED_TRACE(appearance);
        stage.preferences().setAppearance(QString::fromLatin1(appearance));
        // Each way: one step a frame apart, as quick clicks are, and one step after the page settled.
        for (const bool quick : {true, false}) {
            SCOPED_TRACE(quick ? "quick steps" : "settled steps");
            for (const auto module : walk) {
                stage.model().setSelectedModule(module);
                if (quick) {
                    QCoreApplication::processEvents();
                    QTest::qWait(16);
                } else {
                    stage.settle();
                }
            }
            stage.settle();
            QQuickItem* rows = stage.visibleItemWhere(
                [](QQuickItem* item) { return item->objectName() == QLatin1String("resultRow"); });
            ASSERT_NE(rows, nullptr) << "Files shows its results";
            EXPECT_GT(rows->width(), 0);
        }
    }
    // And a full scan watched from the dashboard, whose results fill every module page.
    stage.model().setSelectedModule(CorvaneModule::dashboard);
    stage.settle();
    ASSERT_TRUE(stage.runScan());
    for (const auto module : walk) {
        stage.model().setSelectedModule(module);
        stage.settle();
    }
    EXPECT_NE(stage.item(QStringLiteral("resultRow")), nullptr);
}

} // namespace
} // namespace corvane::app::testing
