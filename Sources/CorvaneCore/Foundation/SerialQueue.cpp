#include "CorvaneCore/Foundation/SerialQueue.hpp"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace corvane {

struct SerialQueue::DelayedItem::State {
    std::atomic<bool> cancelled{false};
    std::weak_ptr<SerialQueue::Shared> queue;
    std::uint64_t sequence = 0;
    Clock::time_point due;
};

// Everything the worker thread touches lives here, so a thread that outlives its queue object
// (destroyed on its own thread) still has valid state until it ends.
struct SerialQueue::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    // Items due now; a delayed item keeps its state so that a cancel before it starts still counts.
    std::deque<std::pair<std::shared_ptr<DelayedItem::State>, Work>> ready;
    // Delayed items by (due time, sequence): equal due times keep the order they were scheduled in.
    std::map<std::pair<Clock::time_point, std::uint64_t>, std::pair<std::shared_ptr<DelayedItem::State>, Work>> delayed;
    std::uint64_t nextSequence = 0;
    bool stopping = false;
    std::thread::id threadID;
    std::thread thread;

    void run() {
        std::unique_lock lock(mutex);
        while (true) {
            if (stopping) return;
            const auto now = Clock::now();
            while (!delayed.empty() && delayed.begin()->first.first <= now) {
                auto node = delayed.extract(delayed.begin());
                ready.push_back(std::move(node.mapped()));
            }
            if (!ready.empty()) {
                auto [state, work] = std::move(ready.front());
                ready.pop_front();
                if (state && state->cancelled.load()) continue;
                lock.unlock();
                work();
                state.reset();
                work = nullptr; // release what the item captured before taking the lock again
                lock.lock();
                continue;
            }
            if (delayed.empty()) {
                wake.wait(lock);
            } else {
                // A copy: a cancel may erase the earliest item (and its key) while this waits.
                const auto deadline = delayed.begin()->first.first;
                wake.wait_until(lock, deadline);
            }
        }
    }
};

void SerialQueue::DelayedItem::cancel() const {
    if (!state_) return;
    state_->cancelled.store(true);
    if (auto queue = state_->queue.lock()) {
        std::lock_guard lock(queue->mutex);
        queue->delayed.erase({state_->due, state_->sequence});
    }
}

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)), shared_(std::make_shared<Shared>()) {
    std::lock_guard lock(shared_->mutex);
    shared_->thread = std::thread([shared = shared_] { shared->run(); });
    shared_->threadID = shared_->thread.get_id();
    // The thread name shows in debuggers and /proc; the kernel keeps at most 15 characters.
    ::pthread_setname_np(shared_->thread.native_handle(), label_.substr(0, 15).c_str());
}

SerialQueue::~SerialQueue() {
    // Dropped items are destroyed outside the lock: what they captured may take locks of its own.
    decltype(shared_->ready) dropped;
    decltype(shared_->delayed) droppedDelayed;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        dropped.swap(shared_->ready);
        droppedDelayed.swap(shared_->delayed);
    }
    shared_->wake.notify_all();
    if (isCurrent()) {
        shared_->thread.detach();
    } else if (shared_->thread.joinable()) {
        shared_->thread.join();
    }
}

void SerialQueue::async(Work work) {
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->stopping) return;
        shared_->ready.emplace_back(nullptr, std::move(work));
    }
    shared_->wake.notify_one();
}

void SerialQueue::sync(const Work& work) {
    if (isCurrent()) {
        work();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->stopping) return;
        shared_->ready.emplace_back(nullptr, [&] {
            work();
            std::lock_guard doneLock(doneMutex);
            done = true;
            doneSignal.notify_all();
        });
    }
    shared_->wake.notify_one();
    std::unique_lock doneLock(doneMutex);
    doneSignal.wait(doneLock, [&] { return done; });
}

SerialQueue::DelayedItem SerialQueue::asyncAfter(std::chrono::nanoseconds delay, Work work) {
    auto state = std::make_shared<DelayedItem::State>();
    state->queue = shared_;
    state->due = Clock::now() + (delay.count() > 0 ? delay : std::chrono::nanoseconds(0));
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->stopping) return DelayedItem(state);
        state->sequence = shared_->nextSequence++;
        shared_->delayed.emplace(std::make_pair(state->due, state->sequence), std::make_pair(state, std::move(work)));
    }
    shared_->wake.notify_one();
    return DelayedItem(state);
}

bool SerialQueue::isCurrent() const { return std::this_thread::get_id() == shared_->threadID; }

} // namespace corvane
