// The timeline: one fresh read per entry, the six-hour edge, the 30-minute reload, the one kind,
// and the folder the window watches.

#include <gtest/gtest.h>

#include "CorvaneCore/MenuSupport/WidgetSnapshotWriter.hpp"
#include "CorvaneCore/Monitoring/WatchedVolumes.hpp"
#include "CorvaneWidget/Model/CorvaneWidgetTimeline.hpp"
#include "Support/TempDir.hpp"
#include "WidgetFixtures.hpp"

namespace corvane::widget {
namespace {

using namespace testing;
using corvane::testing::TempDir;

TEST(WidgetTimelineTest, EachEntryReadsTheFileAfresh) {
    const TempDir folder;
    Date now = dateFromUnixSeconds(kWidgetEntrySeconds);
    const CorvaneWidgetProvider provider(folder.path(), [&now] { return now; });

    // No file: missing, exactly the placeholder's read.
    EXPECT_EQ(provider.snapshot().read, provider.placeholder().read);
    EXPECT_EQ(provider.snapshot().date, now);

    WidgetSnapshotWriter(folder.path()).write(widgetFreshSnapshot());
    struct Case {
        long long offset;
        WidgetSnapshotReadState state;
        double age;
    };
    const Case cases[] = {
        {21'600, WidgetSnapshotReadState::fresh, 21'600},
        {21'601, WidgetSnapshotReadState::stale, 21'601},
        {-3'600, WidgetSnapshotReadState::fresh, 0},  // dated in the future: age 0
    };
    for (const auto& c : cases) {
        now = dateFromUnixSeconds(kWidgetEntrySeconds + c.offset);
        const auto timeline = provider.timeline();
        EXPECT_EQ(timeline.entry.date, now) << c.offset;
        EXPECT_EQ(timeline.entry.read.state, c.state) << c.offset;
        EXPECT_EQ(timeline.entry.read.age, c.age) << c.offset;
        EXPECT_EQ(timeline.entry.read.snapshot, widgetFreshSnapshot());
        EXPECT_EQ(timeline.reloadAfter, now + std::chrono::minutes(30)) << c.offset;
    }

    std::filesystem::remove(folder.path() / "widget-snapshot.json");
    EXPECT_EQ(provider.snapshot().read.state, WidgetSnapshotReadState::missing);
    folder.write("widget-snapshot.json", "{");
    EXPECT_EQ(provider.snapshot().read.state, WidgetSnapshotReadState::unreadable);
}

// Every entry reads the free space again (a fake reading here), and the placeholder reads none.
TEST(WidgetTimelineTest, EachEntryReadsTheFreeSpaceAfresh) {
    const TempDir folder;
    std::optional<StorageMetric> reading = widgetLiveStorage();
    int reads = 0;
    const CorvaneWidgetProvider provider(folder.path(), [] { return dateFromUnixSeconds(kWidgetEntrySeconds); }, [&] {
        ++reads;
        return reading;
    });
    EXPECT_EQ(provider.snapshot().storage, widgetLiveStorage());
    reading->availableBytes = 1'000;
    EXPECT_EQ(provider.timeline().entry.storage->availableBytes, 1'000);
    reading.reset();
    EXPECT_EQ(provider.storage(), std::nullopt);
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(provider.placeholder().storage, std::nullopt);
    EXPECT_EQ(reads, 3);
    // Without a reader nothing is read live.
    EXPECT_EQ(CorvaneWidgetProvider(folder.path()).snapshot().storage, std::nullopt);
}

// The real reader measures the volume that holds the home, as the Monitor does.
TEST(WidgetTimelineTest, TheHomeVolumeReaderMeasuresTheHomesVolume) {
    const TempDir home;
    const auto storage = CorvaneWidgetProvider::homeVolumeStorage(home.path())();
    ASSERT_TRUE(storage);
    EXPECT_EQ(storage->mountPath, watchedVolumes(home.path()).front().string());
    EXPECT_GT(storage->totalBytes, 0);
    EXPECT_LE(storage->availableBytes, storage->freeBytes);
    EXPECT_LE(storage->freeBytes, storage->totalBytes);
}

TEST(WidgetTimelineTest, OneKindShortOfTheAppsAndTwoFamilies) {
    EXPECT_EQ(CorvaneStatusWidget::kind, WidgetSnapshotWriter::widgetKind);
    EXPECT_EQ(CorvaneStatusWidget::displayName, "Corvane Status");
    EXPECT_EQ(CorvaneStatusWidget::supportedFamilies,
              (std::array<WidgetFamily, 2>{WidgetFamily::small, WidgetFamily::medium}));
    EXPECT_EQ(CorvaneWidgetProvider::nextRefreshDate(dateFromUnixSeconds(100)), dateFromUnixSeconds(1900));
}

TEST(WidgetTimelineTest, WatchesTheNearestExistingFolder) {
    const TempDir home;
    const auto folder = home.path() / ".local" / "share" / "Corvane";
    EXPECT_EQ(CorvaneWidgetProvider::watchedFolder(folder), home.path());
    std::filesystem::create_directories(home.path() / ".local");
    EXPECT_EQ(CorvaneWidgetProvider::watchedFolder(folder), home.path() / ".local");
    std::filesystem::create_directories(folder);
    EXPECT_EQ(CorvaneWidgetProvider::watchedFolder(folder), folder);
    // A file where the folder should be is not a folder to watch.
    const TempDir other;
    other.write("Corvane", "x");
    EXPECT_EQ(CorvaneWidgetProvider::watchedFolder(other.path() / "Corvane"), other.path());
}

} // namespace
} // namespace corvane::widget
