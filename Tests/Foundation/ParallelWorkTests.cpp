#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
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

} // namespace
} // namespace corvane
