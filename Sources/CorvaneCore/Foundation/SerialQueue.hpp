#pragma once

// One worker thread that runs work items one at a time, in the order they were queued: the
// confinement a stateful service uses so that its fields are touched on a single thread.
//
//  - async(work) queues work and returns at once;
//  - sync(work) runs work on the queue and waits for it; called on the queue's own thread it
//    runs the work inline, so code already on the queue never waits for itself;
//  - asyncAfter(delay, work) runs work once the delay has passed, unless it was cancelled first;
//    items due at the same moment run in the order they were scheduled;
//  - isCurrent() tells whether the caller is on the queue's thread.
//
// Destruction drops what has not run yet and joins the thread. A queue destroyed on its own
// thread (the last owner let go inside a work item) lets the thread finish the current item and
// end by itself instead of waiting for itself. Work must not throw; an item that does ends the
// program (std::terminate), as an escaped exception anywhere on a thread would.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace corvane {

class SerialQueue {
public:
    using Work = std::function<void()>;
    using Clock = std::chrono::steady_clock;

    // A handle on one delayed item: cancel() makes sure it does not run (when it has not started).
    class DelayedItem {
    public:
        DelayedItem() = default;
        void cancel() const;
        bool isScheduled() const { return static_cast<bool>(state_); }

    private:
        friend class SerialQueue;
        struct State;
        explicit DelayedItem(std::shared_ptr<State> state) : state_(std::move(state)) {}
        std::shared_ptr<State> state_;
    };

    explicit SerialQueue(std::string label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }

    void async(Work work);
    void sync(const Work& work);
    DelayedItem asyncAfter(std::chrono::nanoseconds delay, Work work);
    bool isCurrent() const;

private:
    struct Shared;
    std::string label_;
    std::shared_ptr<Shared> shared_;
};

} // namespace corvane
