// The memory finding the scanner writes is the one the action executor's termination policy
// accepts: read a live local AI process from /proc, build its finding, and plan its termination.

#include <gtest/gtest.h>

#include <unistd.h>

#include "CorvaneCore/Actions/ProcessTerminationPolicy.hpp"
#include "CorvaneCore/Monitoring/AppleSiliconHealthScanner.hpp"
#include "Support/FixtureProcess.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using corvane::testing::FixtureProcess;
using corvane::testing::TempDir;

// The live process's reading, once the kernel shows its command line (a readiness wait).
std::optional<MemoryProcessSnapshot> terminationLiveSnapshot(int pid) {
    for (int attempt = 0; attempt < 100'000; ++attempt) {
        for (const auto& process : ProcSiliconHealthReadings().read().processes) {
            if (process.pid == pid && process.command.ends_with(" 600")) return process;
        }
        ::usleep(100);
    }
    return std::nullopt;
}

TEST(SiliconHealthTermination, TheScannersFindingIsPlannedUntilItsPidNamesAnotherProcess) {
    const TempDir folder;
    FixtureProcess server(folder / "bin", "ollama");
    const auto snapshot = terminationLiveSnapshot(server.pid());
    ASSERT_TRUE(snapshot);
    ASSERT_TRUE(snapshot->startTimeTicks);

    const auto candidate = AppleSiliconHealthScanner::memoryPressureCandidate(*snapshot, 16LL << 30);
    ASSERT_EQ(candidate.behavior, RemovalBehavior::terminateProcess);
    const MemoryPressureProcessTerminationPolicy policy;
    const auto plan = policy.plan(candidate);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->pid, server.pid());
    EXPECT_EQ(plan->startTimeTicks, *snapshot->startTimeTicks);

    // What the policy sees when the pid has been reused: a process started at another time.
    auto reused = candidate;
    reused.metadata["processStartTimeTicks"] = std::to_string(*snapshot->startTimeTicks + 1);
    EXPECT_FALSE(policy.plan(reused));

    server.stop();
    EXPECT_FALSE(policy.plan(candidate));
}

} // namespace
} // namespace corvane
