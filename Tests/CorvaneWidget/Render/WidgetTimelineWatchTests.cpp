// The window keeps its entry current: a snapshot renamed into the folder (or into a folder that
// did not exist yet) is drawn within a second, and the next read is due 30 minutes after an entry.

#include <QtCore/QElapsedTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "CorvaneCore/MenuSupport/WidgetSnapshotWriter.hpp"
#include "WidgetFixtures.hpp"
#include "WidgetStage.hpp"

namespace corvane::widget::testing {
namespace {

// Milliseconds until the window's model draws data, or -1 after `limit`.
qint64 widgetWaitForData(WidgetModel& model, int limit) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < limit) {
        if (model.currentPresentation().data) return elapsed.elapsed();
        QTest::qWait(10);
    }
    return -1;
}

TEST(WidgetTimelineWatchTest, ARenamedInSnapshotRedrawsWithinASecond) {
    WidgetStage& stage = WidgetStage::shared();
    ASSERT_NE(stage.window(), nullptr);
    stage.now = dateFromUnixSeconds(kWidgetEntrySeconds + 60);
    std::filesystem::remove_all(stage.folder() / "widget-snapshot.json");
    stage.model().start();
    EXPECT_EQ(stage.model().entry().read.state, WidgetSnapshotReadState::missing);
    EXPECT_EQ(stage.model().nextReloadAt(), stage.now + std::chrono::minutes(30));
    EXPECT_EQ(stage.model().reloadTimerInterval(), 30 * 60 * 1000);
    EXPECT_EQ(stage.model().watchedFolders(), QStringList{QString::fromStdString(stage.folder().string())});

    WidgetSnapshotWriter(stage.folder()).write(widgetFreshSnapshot());
    const auto waited = widgetWaitForData(stage.model(), 1000);
    EXPECT_GE(waited, 0) << "not redrawn within 1 s";
    EXPECT_EQ(stage.model().entry().read.state, WidgetSnapshotReadState::fresh);
}

TEST(WidgetTimelineWatchTest, AFolderThatAppearsLaterIsFound) {
    const corvane::testing::TempDir home;
    const auto folder = home.path() / ".local" / "share" / "Corvane";
    const Date now = dateFromUnixSeconds(kWidgetEntrySeconds + 60);
    WidgetModel model(WidgetModel::Options{CorvaneWidgetProvider(folder, [now] { return now; }),
                                           WidgetPresenter("en_US", "Europe/Berlin"), WidgetFamily::small,
                                           ColorScheme::light, 0.75, 250});
    model.start();
    EXPECT_EQ(model.watchedFolders(), QStringList{QString::fromStdString(home.path().string())});
    WidgetSnapshotWriter(folder).write(widgetFreshSnapshot());
    EXPECT_GE(widgetWaitForData(model, 1000), 0) << "not redrawn within 1 s";
    EXPECT_EQ(model.watchedFolders(), QStringList{QString::fromStdString(folder.string())});
}

} // namespace
} // namespace corvane::widget::testing
