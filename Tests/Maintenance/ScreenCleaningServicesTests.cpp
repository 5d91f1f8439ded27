#include "CorvaneCore/Maintenance/ScreenCleaningServices.hpp"

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Counts handler calls and lets the test wait for a number of them.
class ScreenCleaningCallCounter {
public:
    std::function<void()> handler() {
        return [this] {
            std::lock_guard lock(mutex_);
            ++calls_;
            changed_.notify_all();
        };
    }
    bool waitFor(int calls) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return calls_ >= calls; });
    }
    int calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int calls_ = 0;
};

TEST(SystemScreenCleaningClock, TokensCountFromOneAndCancelIsIdempotent) {
    SystemScreenCleaningClock clock;
    ScreenCleaningCallCounter never;
    const auto first = clock.schedule(3600, false, never.handler());
    const auto second = clock.schedule(3600, true, never.handler());
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    clock.cancel(first);
    clock.cancel(first);
    clock.cancel(99);
    clock.cancel(second);
    EXPECT_EQ(clock.schedule(3600, false, never.handler()), 3u);
    EXPECT_EQ(never.calls(), 0);
}

TEST(SystemScreenCleaningClock, OneShotFiresOnceAndRepeatingFiresUntilCancelled) {
    SystemScreenCleaningClock clock;
    ScreenCleaningCallCounter once;
    ScreenCleaningCallCounter repeating;
    clock.schedule(0, false, once.handler());  // raised to the minimum, still fires
    const auto token = clock.schedule(0.01, true, repeating.handler());
    ASSERT_TRUE(once.waitFor(1));
    ASSERT_TRUE(repeating.waitFor(3));
    clock.cancel(token);
    const int afterCancel = repeating.calls();
    // A marker timer queued after the cancel runs after any tick that was already due.
    ScreenCleaningCallCounter marker;
    clock.schedule(0.05, false, marker.handler());
    ASSERT_TRUE(marker.waitFor(1));
    EXPECT_LE(repeating.calls(), afterCancel + 1);
    const int settled = repeating.calls();
    ScreenCleaningCallCounter secondMarker;
    clock.schedule(0.05, false, secondMarker.handler());
    ASSERT_TRUE(secondMarker.waitFor(1));
    EXPECT_EQ(repeating.calls(), settled);
    EXPECT_EQ(once.calls(), 1);
}

TEST(AppTerminationObserver, CallsObserversUntilTheyStop) {
    AppTerminationObserver observer;
    ScreenCleaningCallCounter kept;
    ScreenCleaningCallCounter stopped;
    EXPECT_EQ(observer.observeTermination(kept.handler()), 1u);
    const auto token = observer.observeTermination(stopped.handler());
    EXPECT_EQ(token, 2u);
    observer.stopObserving(token);
    observer.stopObserving(token);
    observer.applicationWillTerminate();
    EXPECT_EQ(kept.calls(), 1);
    EXPECT_EQ(stopped.calls(), 0);

    const SystemAccessibilityPermissionProvider accessibility;
    EXPECT_TRUE(accessibility.isAccessibilityTrusted());
    EXPECT_EQ(accessibility.accessibilitySettingsURL(),
              "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");
}

} // namespace
} // namespace corvane
