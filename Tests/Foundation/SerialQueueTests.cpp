// The one-thread work queue: order, waiting, delays, cancelling and its own thread.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "CorvaneCore/Foundation/SerialQueue.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

TEST(SerialQueue, RunsItemsOneAtATimeInOrderOnItsOwnThread) {
    SerialQueue queue("test.serial");
    std::vector<int> order;
    std::atomic<int> running{0};
    bool overlapped = false;
    std::thread::id worker;
    for (int i = 0; i < 50; ++i) {
        queue.async([&, i] {
            // The counter is above zero on entry only if another item is still running, so any
            // overlap leaves the flag set.
            if (running.fetch_add(1) != 0) overlapped = true;
            order.push_back(i);
            worker = std::this_thread::get_id();
            running.fetch_sub(1);
        });
    }
    bool onQueue = false;
    // This waits behind the fifty items queued before it. Once it returns they have finished, so
    // order, overlapped and worker can be read here without a lock.
    queue.sync([&] { onQueue = queue.isCurrent(); });
    EXPECT_TRUE(onQueue);
    EXPECT_FALSE(queue.isCurrent());
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
    EXPECT_NE(worker, std::this_thread::get_id());
}

// Waiting for its own thread would block forever, so a nested sync has to run its work at once.
// The order of the steps shows that it is neither postponed nor queued behind the outer item.
TEST(SerialQueue, SyncOnTheQueueItselfRunsInline) {
    SerialQueue queue("test.inline");
    std::vector<std::string> steps;
    queue.sync([&] {
        steps.push_back("outer");
        queue.sync([&] { steps.push_back("inner"); });
        steps.push_back("after");
    });
    EXPECT_EQ(steps, (std::vector<std::string>{"outer", "inner", "after"}));
}

TEST(SerialQueue, DelayedItemsRunInDueOrderUnlessCancelled) {
    SerialQueue queue("test.delayed");
    std::mutex mutex;
    std::vector<std::string> ran;
    std::promise<void> done;
    const auto record = [&](std::string name) {
        std::lock_guard lock(mutex);
        ran.push_back(std::move(name));
    };
    // Queued in a different order from their delays, so the expected result, now, early, late,
    // follows from the due times. The item at 100 ms comes after the rest and tells the test that
    // it can look.
    queue.asyncAfter(60ms, [&] { record("late"); });
    const SerialQueue::DelayedItem cancelled = queue.asyncAfter(20ms, [&] { record("cancelled"); });
    queue.asyncAfter(20ms, [&] { record("early"); });
    queue.asyncAfter(0ms, [&] { record("now"); });
    queue.asyncAfter(100ms, [&] { done.set_value(); });
    cancelled.cancel();
    done.get_future().wait();
    std::lock_guard lock(mutex);
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "early", "late"}));
}

TEST(SerialQueue, ACancelFromAnEarlierItemStopsAnItemDueAtTheSameMoment) {
    SerialQueue queue("test.same");
    std::atomic<bool> secondRan{false};
    SerialQueue::DelayedItem second;
    std::promise<void> done;
    // The outer sync keeps the queue's thread busy until all three items are queued and second
    // holds its handle. Without it the first item could come due and cancel a handle that is still
    // empty.
    queue.sync([&] {
        // Both come due together; the first cancels the second before it starts.
        queue.asyncAfter(10ms, [&] { second.cancel(); });
        second = queue.asyncAfter(10ms, [&] { secondRan = true; });
        queue.asyncAfter(40ms, [&] { done.set_value(); });
    });
    done.get_future().wait();
    EXPECT_FALSE(secondRan.load());
}

TEST(SerialQueue, DestructionDropsWhatHasNotRunAndReleasesItsCaptures) {
    auto captured = std::make_shared<int>(7);
    std::weak_ptr<int> watch = captured;
    std::atomic<bool> ran{false};
    {
        SerialQueue queue("test.drop");
        queue.asyncAfter(std::chrono::hours(1), [&ran, captured] { ran = true; });
        // Leaves the queued item as the sole owner of the number, so the weak pointer expires only
        // when the queue lets go of that item. The delay of an hour makes sure that it has not run
        // by then.
        captured.reset();
    }
    EXPECT_FALSE(ran.load());
    EXPECT_TRUE(watch.expired());
}

TEST(SerialQueue, AQueueReleasedByItsOwnItemEndsWithoutWaitingForItself) {
    // The item shares ownership of the pointer that holds the queue, so it can destroy the queue
    // while running on it. A destructor that waited for its own thread here would never finish.
    auto queue = std::make_shared<std::unique_ptr<SerialQueue>>(std::make_unique<SerialQueue>("test.self"));
    std::promise<void> released;
    (*queue)->async([queue, &released] {
        queue->reset(); // destroys the queue on its own thread
        // Runs after the queue is gone, so the running item and its captures must outlive the
        // queue.
        released.set_value();
    });
    // The wait has a limit, so a deadlock shows as a failed check here.
    EXPECT_EQ(released.get_future().wait_for(std::chrono::minutes(1)), std::future_status::ready);
}

} // namespace
} // namespace corvane
