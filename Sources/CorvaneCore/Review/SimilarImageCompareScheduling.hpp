#pragma once

// Where the similar-image compare model's work runs. The model lives on one thread (the screen's
// UI thread); its thumbnail and hash loads run on workers, and their results come back to the
// model's thread through post(). The screen's wrapper posts into Qt's event loop; tests step a
// ManualCompareScheduler by hand, so every interleaving of paging and loading can be set up
// without timing; command-line tools use CompareEventLoop.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace corvane {

class SimilarImageCompareScheduling {
public:
    virtual ~SimilarImageCompareScheduling() = default;
    // Runs `work` later on the model's thread, in posting order. Callable from any thread.
    virtual void post(std::function<void()> work) = 0;
    // Runs `work` on a worker thread.
    virtual void runInBackground(std::function<void()> work) = 0;
};

// Runs nothing by itself: background work and posted work wait in two queues until the test
// runs them, one at a time or all.
class ManualCompareScheduler final : public SimilarImageCompareScheduling {
public:
    void post(std::function<void()> work) override;
    void runInBackground(std::function<void()> work) override;

    std::size_t pendingBackgroundWork() const;
    std::size_t pendingPostedWork() const;
    // Runs the oldest background job on the calling thread; false when there is none.
    bool runNextBackgroundWork();
    // Runs posted work (including what it posts) until none is left; returns how many ran.
    std::size_t runPostedWork();
    // Both queues until both are empty.
    void runAll();

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> background_;
    std::deque<std::function<void()>> posted_;
};

// A loop on the calling thread with one worker thread per background job. The destructor waits
// for the workers, except the one it may run on (work that held the last reference to the loop);
// workers keep the loop's queue alive by themselves. For command-line tools.
class CompareEventLoop final : public SimilarImageCompareScheduling {
public:
    CompareEventLoop();
    ~CompareEventLoop() override;

    void post(std::function<void()> work) override;
    void runInBackground(std::function<void()> work) override;

    // Runs posted work on the calling thread until `done()` is true after a posted job, or until
    // no worker is running and nothing is posted.
    void runUntil(const std::function<bool()>& done);

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<std::function<void()>> posted;
        std::size_t runningWorkers = 0;
    };
    std::shared_ptr<State> state_;
    std::mutex workersMutex_;
    std::vector<std::jthread> workers_;
};

} // namespace corvane
