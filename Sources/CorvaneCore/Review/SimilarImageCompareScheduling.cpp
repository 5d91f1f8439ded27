/*
 * Implements two schedulers over mutex-guarded queues: one runs a job only when its caller steps
 * it, the other starts a thread for each background job and drains the posted jobs on the thread
 * that calls runUntil. Both move a job out of its queue and run it after releasing the lock, so a
 * job can itself post or start more work without deadlock.
 */
#include "CorvaneCore/Review/SimilarImageCompareScheduling.hpp"

#include <utility>

namespace corvane {

void ManualCompareScheduler::post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(work));
}

void ManualCompareScheduler::runInBackground(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    background_.push_back(std::move(work));
}

std::size_t ManualCompareScheduler::pendingBackgroundWork() const {
    std::lock_guard lock(mutex_);
    return background_.size();
}

std::size_t ManualCompareScheduler::pendingPostedWork() const {
    std::lock_guard lock(mutex_);
    return posted_.size();
}

bool ManualCompareScheduler::runNextBackgroundWork() {
    std::function<void()> work;
    {
        std::lock_guard lock(mutex_);
        if (background_.empty()) return false;
        work = std::move(background_.front());
        background_.pop_front();
    }
    work();
    return true;
}

std::size_t ManualCompareScheduler::runPostedWork() {
    std::size_t count = 0;
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(mutex_);
            if (posted_.empty()) return count;
            work = std::move(posted_.front());
            posted_.pop_front();
        }
        work();
        ++count;
    }
}

void ManualCompareScheduler::runAll() {
    for (;;) {
        // Each round runs one background job and then all posted work, so a job's results are
        // delivered before the next job starts.
        const bool ranBackground = runNextBackgroundWork();
        const bool ranPosted = runPostedWork() > 0;
        if (!ranBackground && !ranPosted) return;
    }
}

CompareEventLoop::CompareEventLoop() : state_(std::make_shared<State>()) {}

CompareEventLoop::~CompareEventLoop() {
    std::vector<std::jthread> workers;
    {
        std::lock_guard lock(workersMutex_);
        // Taken out under the lock but joined without it, so the wait below holds no mutex.
        workers.swap(workers_);
    }
    for (auto& worker : workers) {
        // A thread cannot join itself.
        if (worker.get_id() == std::this_thread::get_id()) {
            worker.detach();  // it holds the state it still touches
        } else if (worker.joinable()) {
            worker.join();
        }
    }
}

void CompareEventLoop::post(std::function<void()> work) {
    {
        std::lock_guard lock(state_->mutex);
        state_->posted.push_back(std::move(work));
    }
    state_->changed.notify_all();
}

void CompareEventLoop::runInBackground(std::function<void()> work) {
    {
        std::lock_guard lock(state_->mutex);
        // Counted before the thread starts; otherwise runUntil could see no workers and an empty
        // queue, and return too early.
        ++state_->runningWorkers;
    }
    std::lock_guard lock(workersMutex_);
    workers_.emplace_back([state = state_, work = std::move(work)]() mutable {
        work();
        work = nullptr;  // what the work held goes before the count says it is done
        {
            std::lock_guard finished(state->mutex);
            --state->runningWorkers;
        }
        state->changed.notify_all();
    });
}

void CompareEventLoop::runUntil(const std::function<bool()>& done) {
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(state_->mutex);
            // A worker's count drops only after its job has run, so whatever the job posted is
            // already queued when the count reaches zero.
            state_->changed.wait(lock, [&] { return !state_->posted.empty() || state_->runningWorkers == 0; });
            if (state_->posted.empty()) return;
            work = std::move(state_->posted.front());
            state_->posted.pop_front();
        }
        work();
        // Checked only after a job, so a condition that is already true at the call still lets one
        // job run.
        if (done && done()) return;
    }
}

} // namespace corvane
