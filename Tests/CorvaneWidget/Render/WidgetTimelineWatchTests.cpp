// The window keeps its entry current: a snapshot renamed into the folder (or into a folder that
// did not exist yet) is drawn within a second, one rewritten in place is drawn too, and the next
// read is due 30 minutes after an entry.

#include <QtCore/QElapsedTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <fstream>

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

// Between entries the free space follows the volume on its own short interval; a reading that
// shows the same text redraws nothing.
TEST(WidgetTimelineWatchTest, TheFreeSpaceFollowsTheVolumeBetweenEntries) {
    const corvane::testing::TempDir folder;
    const Date now = dateFromUnixSeconds(kWidgetEntrySeconds + 60);
    WidgetSnapshotWriter(folder.path()).write(widgetFreshSnapshot());
    StorageMetric reading = widgetLiveStorage();
    WidgetModel::Options options{CorvaneWidgetProvider(folder.path(), [now] { return now; }, [&reading] { return reading; }),
                                 WidgetPresenter("en_US", "Europe/Berlin"), WidgetFamily::small, ColorScheme::light, 0.75,
                                 250};
    options.storageRefreshMilliseconds = 20;
    WidgetModel model(std::move(options));
    int redraws = 0;
    QObject::connect(&model, &WidgetModel::presentationChanged, [&redraws] { ++redraws; });
    model.start();
    ASSERT_TRUE(model.currentPresentation().data);
    EXPECT_EQ(model.currentPresentation().data->bar.caption, "182 GB free");
    const int afterStart = redraws;
    reading.availableBytes += 1'000;  // rounds to the same text
    QTest::qWait(100);
    EXPECT_EQ(redraws, afterStart);
    reading.availableBytes = 49'515'847'680;
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.currentPresentation().data->bar.caption == "49.52 GB free"; }, 2000));
    // The snapshot's own figure is left as the app wrote it.
    EXPECT_EQ(model.entry().read.snapshot->storageFreeBytes, 182'000'000'000);
}

// Until the window draws a reclaimed amount other than `shown`, or `limit` passes.
bool widgetWaitForReclaimedOtherThan(WidgetModel& model, const std::string& shown, int limit) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < limit) {
        const auto& data = model.currentPresentation().data;
        if (data && data->reclaimedText != shown) return true;
        QTest::qWait(10);
    }
    return false;
}

TEST(WidgetTimelineWatchTest, ASnapshotRewrittenInPlaceIsDrawn) {
    WidgetStage& stage = WidgetStage::shared();
    ASSERT_NE(stage.window(), nullptr);
    stage.now = dateFromUnixSeconds(kWidgetEntrySeconds + 60);
    WidgetSnapshotWriter(stage.folder()).write(widgetFreshSnapshot());
    stage.model().start();
    // The folder's change from that write is read first, so that what follows starts from rest.
    QTest::qWait(1000);
    ASSERT_TRUE(stage.model().currentPresentation().data);
    const std::string before = stage.model().currentPresentation().data->reclaimedText;
    const auto file = WidgetSnapshotWriter(stage.folder()).snapshotURL();
    EXPECT_EQ(stage.model().watchedFiles(), QStringList{QString::fromStdString(file.string())});

    // Truncated and written again where it stands: the folder does not change.
    auto changed = widgetFreshSnapshot();
    changed.reclaimedSpaceBytes = 7'000'000;
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << WidgetSnapshot::encodeJSON(changed);
    }
    EXPECT_TRUE(widgetWaitForReclaimedOtherThan(stage.model(), before, 5000)) << "an in-place rewrite was not drawn";
    // The file is still watched for the next one.
    EXPECT_EQ(stage.model().watchedFiles(), QStringList{QString::fromStdString(file.string())});

    // A snapshot renamed over it is a new file: watched in its turn.
    WidgetSnapshotWriter(stage.folder()).write(widgetFreshSnapshot());
    EXPECT_TRUE(widgetWaitForReclaimedOtherThan(stage.model(), "7 MB", 5000));
    EXPECT_EQ(stage.model().watchedFiles(), QStringList{QString::fromStdString(file.string())});
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << WidgetSnapshot::encodeJSON(changed);
    }
    EXPECT_TRUE(widgetWaitForReclaimedOtherThan(stage.model(), before, 5000)) << "a rewrite after a rename was not drawn";
}

} // namespace
} // namespace corvane::widget::testing
