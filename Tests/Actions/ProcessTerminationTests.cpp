/*
 * Follows the ending of a process from finding to signal: the policy turns a scan finding into a
 * plan or refuses it, the signaller delivers the plan, and the executor words the outcome. A pid
 * alone does not identify a process, so the start time travels with it and is compared both when
 * planning and when sending. Several tests run a real sleeping child that calls itself "ollama",
 * because the live command line is tested as well as the recorded one; others use an in-memory
 * process list.
 */
#include <csignal>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ActionExecutorFixture.hpp"

// POSIX leaves this declaration to the program; it is handed to posix_spawn so the child inherits
// the environment.
extern char** environ;

namespace corvane {
namespace {

using testing::ExecutorFixture;

// A child process "/bin/sleep 600" whose command line reads "<argv0> 600".
class SleepingChild {
public:
    // The program run is /bin/sleep, while argv0 is just the name it shows in its command line.
    // The string is taken by value because posix_spawn wants mutable char pointers. A failed spawn
    // leaves pid() at -1, which is why the tests assert a positive pid first.
    explicit SleepingChild(std::string argv0) {
        std::string duration = "600";
        char* argv[] = {argv0.data(), duration.data(), nullptr};
        if (::posix_spawn(&pid_, "/bin/sleep", nullptr, nullptr, argv, environ) != 0) {
            pid_ = -1;
            return;
        }
        // posix_spawn returns while the new program is still being set up, before the kernel
        // shows its command line; wait until it does (a readiness wait, nothing is timed).
        const ProcRunningProcesses processes;
        // 100,000 tries with 100 microseconds between them give the child at least 10 seconds.
        // Running out of tries raises no error here.
        for (int attempt = 0; attempt < 100'000; ++attempt) {
            const auto process = processes.process(pid_);
            if (process && !process->arguments.empty()) break;
            ::usleep(100);
        }
    }
    // A child already reaped by the test has pid_ at -1 and is left alone, since its old number
    // may belong to another process by now. Otherwise it is killed and waited for, so no zombie
    // stays behind.
    ~SleepingChild() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            reap();
        }
    }
    // A copy would be a second owner that kills and waits for the same pid.
    SleepingChild(const SleepingChild&) = delete;
    SleepingChild& operator=(const SleepingChild&) = delete;

    pid_t pid() const { return pid_; }
    // Waits for the child to end and returns its wait status; the pid is no longer ours after.
    int reap() {
        // waitpid blocks here, so the child must have been signalled before; otherwise the call
        // lasts until the 600 seconds are over.
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    // -1 means no child. It must not reach kill(), where -1 addresses every process the caller may
    // signal.
    pid_t pid_ = -1;
};

// A confirmed swap-pressure finding for the process `pid` that was started at `startTimeTicks`.
ScanCandidate swapPressureStartedAt(std::int64_t pid, std::uint64_t startTimeTicks, const std::string& name = "Ollama") {
    ScanCandidate candidate;
    candidate.module = CorvaneModule::siliconHealth;
    candidate.kind = CandidateKind::memoryPressure;
    candidate.displayName = name;
    candidate.behavior = RemovalBehavior::terminateProcess;
    candidate.safety = SafetyClassification::reviewRecommended;
    // Together these entries make a finding the policy accepts; the refusal tests start from this
    // set and spoil one entry. The recorded command is fixed text, independent of what the pid
    // really runs.
    candidate.metadata = {{"terminationEligible", "true"},
                          {"terminationPolicy", "local-ai-swap-pressure-confirmed"},
                          {"localAIWorkload", "true"},
                          {"terminationSignal", "TERM"},
                          {"pid", std::to_string(pid)},
                          {"processCommand", "/usr/local/bin/ollama serve"},
                          {"processStartTimeTicks", std::to_string(startTimeTicks)}};
    return candidate;
}

// The same for the live process `pid` as the scan saw it (its start time read from /proc now).
ScanCandidate swapPressure(std::int64_t pid, const std::string& name = "Ollama") {
    // For a pid that is not running, the 0 is a placeholder that goes away again: the key is
    // erased, leaving a finding with no recorded start time.
    const auto live = ProcRunningProcesses().process(static_cast<int>(pid));
    auto candidate = swapPressureStartedAt(pid, live ? live->startTimeTicks : 0, name);
    if (!live) candidate.metadata.erase("processStartTimeTicks");
    return candidate;
}

TEST(ProcessTerminationPolicy, PlansTermForALiveLocalAIProcessAndNothingOnceItHasEnded) {
    SleepingChild child("ollama");
    ASSERT_GT(child.pid(), 0);
    const MemoryPressureProcessTerminationPolicy policy;
    const auto plan = policy.plan(swapPressure(child.pid()));
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->pid, child.pid());
    EXPECT_EQ(plan->signal, "TERM");
    EXPECT_EQ(plan->displayName, "Ollama");
    EXPECT_EQ(plan->startTimeTicks, ProcRunningProcesses().process(child.pid())->startTimeTicks);

    // The pid is copied because reap() resets the child's to -1. Reaping has to come before the
    // next plan, as a killed child keeps its /proc entry until it is waited for.
    const auto pid = child.pid();
    ::kill(pid, SIGKILL);
    child.reap();
    EXPECT_FALSE(policy.plan(swapPressure(pid)));
}

TEST(ProcessTerminationPolicy, RefusesCandidatesThatAreNotConfirmedLocalAITargets) {
    SleepingChild child("ollama");
    ASSERT_GT(child.pid(), 0);
    const MemoryPressureProcessTerminationPolicy policy;
    const struct {
        const char* key;
        std::string value;
    } changes[] = {
        {"terminationSignal", "KILL"}, {"terminationEligible", "TRUE"},  {"terminationPolicy", "confirmed"},
        {"localAIWorkload", "false"},  {"pid", "1"},                     {"pid", "0"},
        {"pid", "-5"},                 {"pid", " " + std::to_string(child.pid())}, {"pid", std::to_string(::getpid())},
        {"pid", "12x"},                {"processCommand", "/usr/bin/python3 server.py"},
    };
    // The unaltered finding must be accepted first, or the refusals below would prove nothing
    // about the changed entry.
    ASSERT_TRUE(policy.plan(swapPressure(child.pid())));
    // Values are matched strictly: "TRUE" does not count as "true", and the child's own pid with a
    // leading space is refused.
    for (const auto& change : changes) {
        auto candidate = swapPressure(child.pid());
        candidate.metadata[change.key] = change.value;
        EXPECT_FALSE(policy.plan(candidate)) << change.key << "=" << change.value;
    }
    auto otherBehavior = swapPressure(child.pid());
    otherBehavior.behavior = RemovalBehavior::moveToTrash;
    EXPECT_FALSE(policy.plan(otherBehavior));

    // Without a recorded command line the display name is tested.
    auto byName = swapPressure(child.pid(), "LM Studio helper");
    // The live process remains the ollama child in both checks, so the display name decides: "LM
    // Studio helper" passes, "Helper" does not.
    byName.metadata.erase("processCommand");
    EXPECT_TRUE(policy.plan(byName));
    byName.displayName = "Helper";
    EXPECT_FALSE(policy.plan(byName));
}

TEST(ProcessTerminationPolicy, APidNowHeldByAnUnrelatedProcessGetsNoPlan) {
    const auto listing = std::make_shared<InMemoryRunningProcesses>(
        std::vector<RunningProcess>{{4242, "/usr/bin/vim", "vim", {"vim", "notes.txt"}, 99},
                                    {4243, "/usr/bin/ollama", "ollama", {"/usr/bin/ollama", "serve"}, 100}});
    const MemoryPressureProcessTerminationPolicy policy{listing};
    // The start time 99 matches and the recorded command names ollama, so the refusal comes from
    // the live process being vim.
    EXPECT_FALSE(policy.plan(swapPressureStartedAt(4242, 99)));
    const auto plan = policy.plan(swapPressureStartedAt(4243, 100));
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->startTimeTicks, 100u);
    // The match ignores case: "LM STUDIO" is accepted.
    EXPECT_TRUE(MemoryPressureProcessTerminationPolicy::isAllowedLocalAIProcessCommand("/Applications/LM STUDIO.app"));
    EXPECT_FALSE(MemoryPressureProcessTerminationPolicy::isAllowedLocalAIProcessCommand("/usr/bin/python3 app.py"));
}

// The pid of a finding may be taken by another process before the user confirms: the start
// time recorded at scan time must still be the live process's, or there is no plan.
TEST(ProcessTerminationPolicy, APidWhoseStartTimeChangedSinceTheScanGetsNoPlan) {
    const auto listing = std::make_shared<InMemoryRunningProcesses>(
        std::vector<RunningProcess>{{4243, "/usr/bin/ollama", "ollama", {"/usr/bin/ollama", "serve"}, 100}});
    const MemoryPressureProcessTerminationPolicy policy{listing};
    ASSERT_TRUE(policy.plan(swapPressureStartedAt(4243, 100)));

    const struct {
        const char* label;
        std::optional<std::string> recorded;
    } cases[] = {
        {"started later (reused pid)", "101"}, {"started earlier", "99"}, {"not recorded", std::nullopt},
        {"empty", ""},                          {"signed", "+100"},        {"not a number", "100 ticks"},
    };
    // Against a live start time of 100, both 99 and 101 are refused, so the test is equality, not
    // order. "+100" and "100 ticks" are refused too, although a lenient parser would read 100 from
    // them.
    for (const auto& c : cases) {
        auto candidate = swapPressureStartedAt(4243, 100);
        if (c.recorded) {
            candidate.metadata["processStartTimeTicks"] = *c.recorded;
        } else {
            candidate.metadata.erase("processStartTimeTicks");
        }
        EXPECT_FALSE(policy.plan(candidate)) << c.label;
    }

    // A real process: the plan is refused once the recorded time is not the live one.
    SleepingChild child("ollama");
    ASSERT_GT(child.pid(), 0);
    const MemoryPressureProcessTerminationPolicy livePolicy;
    auto candidate = swapPressure(child.pid());
    ASSERT_TRUE(livePolicy.plan(candidate));
    candidate.metadata["processStartTimeTicks"] =
        std::to_string(ProcRunningProcesses().process(child.pid())->startTimeTicks + 1);
    EXPECT_FALSE(livePolicy.plan(candidate));
}

TEST(ProcessSignaller, SignalsThePlannedProcessAndRefusesAnEndedOrReplacedOne) {
    SleepingChild child("ollama");
    ASSERT_GT(child.pid(), 0);
    const auto plan = MemoryPressureProcessTerminationPolicy().plan(swapPressure(child.pid()));
    ASSERT_TRUE(plan);
    const PidfdProcessSignaller signaller;

    // The altered plan goes first, while the child still runs, so its refusal can only come from
    // the start time.
    auto replaced = *plan;
    replaced.startTimeTicks += 1;  // what a reused pid looks like
    EXPECT_EQ(signaller.send(replaced), std::string(PidfdProcessSignaller::reusedProcessText));

    // An empty result means the signal was sent; a string carries the reason it was not.
    EXPECT_EQ(signaller.send(*plan), std::nullopt);
    // Waiting for the child both proves that TERM ended it and frees its pid, so the same plan
    // then finds no process.
    const int status = child.reap();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(signaller.send(*plan), std::string("No such process"));
}

TEST(ProcessTerminationExecution, WordsTheOutcomeAndSendsNothingForARejectedCandidate) {
    SleepingChild child("ollama");
    ASSERT_GT(child.pid(), 0);
    {
        // Each block has its own fixture, so the recorded plans start out empty. The fixture's
        // signaller notes plans and gives a preset answer, which lets the same child serve the
        // next block.
        ExecutorFixture fixture;
        const auto candidate = swapPressure(child.pid());
        const auto result = fixture.executor().execute(candidate, ExecutorFixture::tokenFor(candidate), false, false);
        EXPECT_EQ(result.status, ActionExecutionStatus::completed);
        EXPECT_EQ(result.message, "Sent TERM to Ollama to reduce swap pressure.");
        ASSERT_EQ(fixture.signaller->plans().size(), 1u);
        EXPECT_EQ(fixture.signaller->plans().front().pid, child.pid());
    }
    {
        ExecutorFixture fixture;
        // The trailing newline must not appear in the message expected below.
        fixture.signaller->answer = "No such process\n";
        const auto candidate = swapPressure(child.pid());
        const auto result = fixture.executor().execute(candidate, ExecutorFixture::tokenFor(candidate), false, false);
        EXPECT_EQ(result.status, ActionExecutionStatus::failed);
        EXPECT_EQ(result.message, "Could not quit Ollama: No such process");
    }
    {
        ExecutorFixture fixture;
        // The test's own process is alive and its start time is recorded correctly, yet it gets no
        // plan. The outcome is skipped rather than failed, and the signaller is never asked.
        const auto own = swapPressure(::getpid());
        const auto result = fixture.executor().execute(own, ExecutorFixture::tokenFor(own), false, false);
        EXPECT_EQ(result.status, ActionExecutionStatus::skipped);
        EXPECT_EQ(result.message, "Skipped because this process is not an approved local AI swap-pressure reduction target.");
        EXPECT_TRUE(fixture.signaller->plans().empty());
    }
}

} // namespace
} // namespace corvane
