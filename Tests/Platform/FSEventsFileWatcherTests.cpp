// The inotify watch behind real-time protection, on temporary folders.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "CorvaneCore/Platform/FSEventsFileWatcher.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using corvane::testing::TempDir;
using namespace std::chrono_literals;

// Collects deliveries and notices; waits for a path or a notice (at most a minute).
class WatcherRecorder {
public:
    RealtimeFileWatching::Handler handler() {
        return [this](const std::vector<std::string>& paths) {
            std::lock_guard lock(mutex_);
            deliveries_.push_back(paths);
            changed_.notify_all();
        };
    }
    RealtimeFileWatching::NoticeHandler noticeHandler() {
        return [this](RealtimeWatchNotice notice) {
            std::lock_guard lock(mutex_);
            notices_.push_back(notice);
            changed_.notify_all();
        };
    }
    bool waitForPaths(const std::set<std::string>& wanted) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 1min, [&] {
            const auto seen = seenLocked();
            return std::includes(seen.begin(), seen.end(), wanted.begin(), wanted.end());
        });
    }
    bool waitForNotice(RealtimeWatchNotice notice) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 1min, [&] {
            return std::find(notices_.begin(), notices_.end(), notice) != notices_.end();
        });
    }
    std::size_t deliveryCount() const {
        std::lock_guard lock(mutex_);
        return deliveries_.size();
    }
    std::set<std::string> seen() const {
        std::lock_guard lock(mutex_);
        return seenLocked();
    }

private:
    std::set<std::string> seenLocked() const {
        std::set<std::string> all;
        for (const auto& delivery : deliveries_) all.insert(delivery.begin(), delivery.end());
        return all;
    }
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::vector<std::string>> deliveries_;
    std::vector<RealtimeWatchNotice> notices_;
};

void watcherWrite(const std::filesystem::path& file, const std::string& text = "x") {
    std::ofstream(file, std::ios::binary) << text;
}

TEST(FSEventsFileWatcher, LatencyBelowATenthOfASecondBecomesATenth) {
    const std::vector<std::pair<double, double>> rows = {
        {0, 0.1}, {-1, 0.1}, {std::numeric_limits<double>::quiet_NaN(), 0.1}, {0.25, 0.25}, {1.0, 1.0}};
    for (const auto& [given, kept] : rows) EXPECT_EQ(FSEventsFileWatcher(given).latency(), kept) << given;
}

TEST(FSEventsFileWatcher, WatchesOnlyRootsThatExist) {
    TempDir temp;
    FSEventsFileWatcher watcher(0.1);
    WatcherRecorder recorder;
    watcher.start({(temp / "missing").string()}, recorder.handler());
    EXPECT_FALSE(watcher.isRunning());

    const auto a = temp.mkdir("a");
    const auto b = temp.mkdir("b");
    watcher.start({a.string(), (temp / "missing").string(), b.string()}, recorder.handler());
    EXPECT_TRUE(watcher.isRunning());
    watcherWrite(a / "one.sh");
    watcherWrite(b / "two.sh");
    EXPECT_TRUE(recorder.waitForPaths({(a / "one.sh").string(), (b / "two.sh").string()}));

    watcher.start({(temp / "missing").string()}, recorder.handler());
    EXPECT_FALSE(watcher.isRunning()) << "a start with nothing to watch still ends the previous watch";
    watcher.stop();
    EXPECT_FALSE(watcher.isRunning());
}

TEST(FSEventsFileWatcher, SeesFilesInFoldersMadeOrMovedInAfterTheStart) {
    TempDir temp;
    const auto root = temp.mkdir("root");
    const auto outside = temp.mkdir("outside/kit/bin");
    watcherWrite(outside / "payload.sh");
    FSEventsFileWatcher watcher(0.1);
    WatcherRecorder recorder;
    watcher.start({root.string()}, recorder.handler());

    std::filesystem::create_directories(root / "new/deeper");
    watcherWrite(root / "new/deeper/later.sh");
    std::filesystem::rename(temp / "outside/kit", root / "kit");
    EXPECT_TRUE(recorder.waitForPaths({(root / "new/deeper/later.sh").string(), (root / "kit/bin/payload.sh").string()}));

    // A folder moved in keeps being watched under its new name.
    watcherWrite(root / "kit/bin/second.sh");
    EXPECT_TRUE(recorder.waitForPaths({(root / "kit/bin/second.sh").string()}));
}

// A watched folder renamed and a link to somewhere else put under its old name: changes in the
// renamed folder must not come out under the old path (which now leads elsewhere), and a root
// replaced by a real folder is watched again.
TEST(FSEventsFileWatcher, AWatchedFolderThatMovesAwayStopsReportingUnderItsOldPath) {
    TempDir temp;
    const auto downloads = temp.mkdir("home/Downloads");
    const auto desktop = temp.mkdir("home/Desktop");
    std::filesystem::create_directories(downloads / "inner");
    const auto outside = temp.mkdir("outside");
    FSEventsFileWatcher watcher(0.1);
    WatcherRecorder recorder;
    watcher.start({downloads.string(), desktop.string()}, recorder.handler());

    std::filesystem::rename(downloads, temp / "home/Moved");
    std::filesystem::create_directory_symlink(outside, downloads);
    watcherWrite(temp / "home/Moved/evil.sh");
    watcherWrite(temp / "home/Moved/inner/evil.sh");
    // Events of one watch arrive in order: once this one is seen, the ones above were handled.
    watcherWrite(desktop / "sentinel.sh");
    ASSERT_TRUE(recorder.waitForPaths({(desktop / "sentinel.sh").string()}));
    for (const auto& path : recorder.seen()) {
        EXPECT_FALSE(path.starts_with(downloads.string() + "/")) << path;
    }

    // A root swapped for another real folder in one step: the folder now at its path is watched
    // (what it holds is reported), the one moved away is not.
    const auto music = temp.mkdir("home/Music");
    const auto replacement = temp.mkdir("home/Replacement");
    watcherWrite(replacement / "held.sh");
    watcher.start({music.string(), desktop.string()}, recorder.handler());
    ASSERT_EQ(::renameat2(AT_FDCWD, music.c_str(), AT_FDCWD, replacement.c_str(), RENAME_EXCHANGE), 0);
    watcherWrite(replacement / "old-folder.sh");
    watcherWrite(music / "fresh.sh");
    EXPECT_TRUE(recorder.waitForPaths({(music / "held.sh").string(), (music / "fresh.sh").string()}));
    watcherWrite(desktop / "second-sentinel.sh");
    ASSERT_TRUE(recorder.waitForPaths({(desktop / "second-sentinel.sh").string()}));
    EXPECT_EQ(recorder.seen().count((music / "old-folder.sh").string()), 0u);
}

TEST(FSEventsFileWatcher, ReportsCreationsWritesMovesAttributesAndRemovals) {
    TempDir temp;
    const auto root = temp.mkdir("root");
    watcherWrite(root / "old.sh");
    watcherWrite(root / "mode.sh");
    watcherWrite(root / "gone.sh");
    FSEventsFileWatcher watcher(0.1);
    WatcherRecorder recorder;
    watcher.start({root.string()}, recorder.handler());
    std::filesystem::rename(root / "old.sh", root / "new.sh");
    ::chmod((root / "mode.sh").c_str(), 0700);
    std::filesystem::remove(root / "gone.sh");
    watcherWrite(root / ".hidden");
    EXPECT_TRUE(recorder.waitForPaths({(root / "old.sh").string(), (root / "new.sh").string(),
                                       (root / "mode.sh").string(), (root / "gone.sh").string(),
                                       (root / ".hidden").string()}));
}

TEST(FSEventsFileWatcher, ABurstIsCoalesced) {
    TempDir temp;
    const auto root = temp.mkdir("root");
    FSEventsFileWatcher watcher(0.5);
    WatcherRecorder recorder;
    watcher.start({root.string()}, recorder.handler());
    std::set<std::string> written;
    for (int i = 0; i < 40; ++i) {
        const auto file = root / ("f" + std::to_string(i) + ".sh");
        watcherWrite(file);
        written.insert(file.string());
    }
    EXPECT_TRUE(recorder.waitForPaths(written));
    // Each file gave at least two reports (creation, closed write); they came in far fewer calls.
    EXPECT_LT(recorder.deliveryCount(), written.size());
}

TEST(FSEventsFileWatcher, AfterTwoStartsOnlyTheSecondHandlerRuns) {
    TempDir temp;
    const auto root = temp.mkdir("root");
    FSEventsFileWatcher watcher(0.1);
    WatcherRecorder first;
    WatcherRecorder second;
    watcher.start({root.string()}, first.handler());
    watcher.start({root.string()}, second.handler());
    watcherWrite(root / "x.sh");
    EXPECT_TRUE(second.waitForPaths({(root / "x.sh").string()}));
    EXPECT_EQ(first.deliveryCount(), 0u);
}

TEST(FSEventsFileWatcher, StopFromTheHandlerReturns) {
    TempDir temp;
    const auto root = temp.mkdir("root");
    FSEventsFileWatcher watcher(0.1);
    std::promise<void> stopped;
    bool once = false;
    watcher.start({root.string()}, [&](const std::vector<std::string>&) {
        if (once) return;
        once = true;
        watcher.stop();
        stopped.set_value();
    });
    watcherWrite(root / "x.sh");
    EXPECT_EQ(stopped.get_future().wait_for(1min), std::future_status::ready);
    EXPECT_FALSE(watcher.isRunning());
}

TEST(FSEventsFileWatcher, OutOfWatchesTheRestStayWatchedAndANoticeSaysSo) {
    TempDir temp;
    const auto root = temp.mkdir("root");
    temp.mkdir("root/sub");
    FSEventsFileWatcher watcher(0.1, 1);
    WatcherRecorder recorder;
    watcher.start({root.string()}, recorder.handler(), recorder.noticeHandler());
    EXPECT_TRUE(recorder.waitForNotice(RealtimeWatchNotice::watchLimitReached));
    watcherWrite(root / "top.sh");
    EXPECT_TRUE(recorder.waitForPaths({(root / "top.sh").string()}));
}

TEST(FSEventsFileWatcher, AnOverflowIsANoticeAndTheWatchGoesOn) {
    TempDir temp;
    const auto root = temp.mkdir("root");
    // Two files in turn: the kernel merges an event identical to the one queued just before it.
    const std::filesystem::path files[2] = {root / "a.txt", root / "b.txt"};
    for (const auto& file : files) watcherWrite(file);
    FSEventsFileWatcher watcher(0.1);
    WatcherRecorder recorder;
    std::mutex gate;
    std::unique_lock closed(gate);
    std::promise<void> entered;
    bool first = true;
    // The first delivery holds the reading thread until the kernel's queue has overflowed.
    watcher.start(
        {root.string()},
        [&](const std::vector<std::string>& paths) {
            if (first) {
                first = false;
                entered.set_value();
                std::lock_guard wait(gate);
            }
            recorder.handler()(paths);
        },
        recorder.noticeHandler());
    watcherWrite(root / "first.sh");
    ASSERT_EQ(entered.get_future().wait_for(1min), std::future_status::ready);
    long limit = 16384;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> limit;
    for (long i = 0; i <= limit; ++i) ::chmod(files[i % 2].c_str(), (i / 2) % 2 ? 0600 : 0644);
    closed.unlock();
    EXPECT_TRUE(recorder.waitForNotice(RealtimeWatchNotice::eventsLost));
    watcherWrite(root / "after.sh");
    EXPECT_TRUE(recorder.waitForPaths({(root / "after.sh").string()}));
}

} // namespace
} // namespace corvane
