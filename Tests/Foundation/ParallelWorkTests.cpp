#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "CorvaneCore/Foundation/ParallelWork.hpp"

namespace corvane {
namespace {

// Confines the calling thread to one processor for the test's lifetime, as taskset would.
class OneProcessorAffinity {
public:
    OneProcessorAffinity() {
        CPU_ZERO(&previous_);
        saved_ = ::sched_getaffinity(0, sizeof previous_, &previous_) == 0;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (saved_ && CPU_ISSET(cpu, &previous_)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        confined_ = saved_ && ::sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~OneProcessorAffinity() {
        if (confined_) ::sched_setaffinity(0, sizeof previous_, &previous_);
    }
    bool confined() const { return confined_; }

private:
    cpu_set_t previous_;
    bool saved_ = false;
    bool confined_ = false;
};

TEST(ParallelWork, WorkersFollowTheProcessorsTheProcessMayUse) {
    EXPECT_GE(usableProcessorCount(), 1u);
    EXPECT_LE(usableProcessorCount(), std::max(1u, std::thread::hardware_concurrency()));
    EXPECT_EQ(boundedWorkerCount(0), 1u);
    EXPECT_EQ(boundedWorkerCount(3, 2), std::min(2u, usableProcessorCount()));

    const OneProcessorAffinity affinity;
    if (!affinity.confined()) GTEST_SKIP() << "this system refuses to confine the thread";
    EXPECT_EQ(usableProcessorCount(), 1u);
    EXPECT_EQ(boundedWorkerCount(1000), 1u);

    // Confined to one processor, the work still runs whole, each task once.
    std::vector<std::atomic<int>> runs(200);
    runInParallel(runs.size(), [&](std::size_t index) { runs[index].fetch_add(1); });
    for (const auto& count : runs) EXPECT_EQ(count.load(), 1);
}


// Nice value of the calling thread (0 names it) or of the process's main thread (its identifier).
int parallelWorkNice(id_t thread) { return ::getpriority(PRIO_PROCESS, thread); }

// Background work yields to the main thread: the lowered thread and the workers it starts stand
// `steps` below the main thread, a second call lowers nothing further, the main thread is untouched.
TEST(ParallelWork, AThreadLoweredBelowTheMainThreadPassesItsLevelToItsWorkers) {
    const int main = parallelWorkNice(static_cast<id_t>(::getpid()));
    if (main > 19 - 3) GTEST_SKIP() << "the process already runs at the lowest levels";
    int lowered = 0;
    int again = 0;
    std::set<int> workers;
    std::thread background([&] {
        lowerCurrentThreadBelowMainThread(3);
        lowered = parallelWorkNice(0);
        lowerCurrentThreadBelowMainThread(3);
        again = parallelWorkNice(0);
        std::mutex mutex;
        runInParallel(8, [&](std::size_t) {
            const int nice = parallelWorkNice(0);
            const std::lock_guard lock(mutex);
            workers.insert(nice);
        }, {}, 4);
    });
    background.join();
    EXPECT_EQ(lowered, main + 3);
    EXPECT_EQ(again, main + 3);
    EXPECT_EQ(workers, std::set<int>{main + 3});
    EXPECT_EQ(parallelWorkNice(static_cast<id_t>(::getpid())), main);
    EXPECT_EQ(parallelWorkNice(0), main);
}

} // namespace
} // namespace corvane
