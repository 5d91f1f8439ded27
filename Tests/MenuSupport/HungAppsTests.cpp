// Hung and stopped processes (parsed rows, /proc, a real stopped child quit through its pidfd) and
// application bundles left in the Trash.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Actions/ProcessSignalling.hpp"
#include "CorvaneCore/MenuSupport/HungApps.hpp"
#include "CorvaneCore/Platform/RunningProcesses.hpp"
#include "Support/TempDir.hpp"

extern char** environ;

namespace corvane {
namespace {

using testing::TempDir;

TEST(HungAppRowsTest, ParsesQualifyingRowsOnly) {
    const std::vector<std::string> rows = {
        "  123  U   /usr/libexec/foo",
        "200 Ss /sbin/launchd",
        "201 R+ /bin/zsh",
        "202 t /usr/bin/traced",
        "203 T /Applications/My Tool.app/Contents/MacOS/My Tool",
        "204 U+ bare",
        "205 D /usr/bin/disk",
        "abc U /bin/x",
        "206 U",
        "2147483648 U /bin/big",
    };
    const std::vector<HungAppRecord> expected = {
        {123, "foo", "U", std::nullopt},
        {203, "My Tool", "T", std::nullopt},
        {204, "bare", "U+", std::nullopt},
        {205, "disk", "D", std::nullopt},
    };
    EXPECT_EQ(HungAppDetector::detect(rows), expected);
}

TEST(HungAppRowsTest, ProcListingKeepsUninterruptibleAndStoppedUserProcesses) {
    auto processes = std::make_shared<InMemoryRunningProcesses>();
    const auto add = [&](int pid, std::string state, std::vector<std::string> arguments) {
        RunningProcess process;
        process.pid = pid;
        process.executablePath = "/usr/bin/p" + std::to_string(pid);
        process.commandName = "p" + std::to_string(pid);
        process.arguments = std::move(arguments);
        process.startTimeTicks = 1000 + pid;
        process.state = std::move(state);
        processes->processes.push_back(process);
    };
    add(10, "D", {"p10"});
    add(11, "T", {"p11"});
    add(12, "t", {"p12"});
    add(13, "S", {"p13"});
    add(14, "D", {});  // a kernel thread
    const std::vector<HungAppRecord> expected = {{10, "p10", "U", 1010}, {11, "p11", "T", 1011}};
    EXPECT_EQ(HungAppDetector(processes, HomeLayoutKind::macOS).detect(), expected);

    const auto json = nlohmann::json(HungAppQuitResult{expected[0], ActionExecutionStatus::completed, "Quit request sent."});
    EXPECT_EQ(json.dump(), R"({"message":"Quit request sent.","record":{"name":"p10","pid":10,"startTimeTicks":1010,"state":"U"},"status":"completed"})");
    EXPECT_EQ(json.get<HungAppQuitResult>().record, expected[0]);
}

// A /proc tree whose processes the test puts in a state at each reading, read at times the test
// chooses.
class HungAppReadingsTest : public ::testing::Test {
protected:
    TempDir proc;
    const Date start = dateFromUnixSeconds(1'900'000'000);

    // `state` for pid with the given start time; no command line makes it a kernel thread.
    void set(int pid, const std::string& state, std::uint64_t startTime = 500, bool kernelThread = false) {
        const auto id = std::to_string(pid);
        proc.write(id + "/stat", id + " (p" + id + ") " + state + " 1 1 1 0 -1 4194560 100 0 0 0 1 2 0 0 20 0 1 0 " +
                                     std::to_string(startTime) + " 1000 200\n");
        proc.write(id + "/cmdline", kernelThread ? std::string() : "/usr/bin/p" + id + std::string(1, '\0'));
    }
    std::vector<int> hungPids(HungAppDetector& detector, int secondsLater) const {
        std::vector<int> pids;
        for (const auto& record : detector.detect(start + std::chrono::seconds(secondsLater))) pids.push_back(record.pid);
        return pids;
    }
};

TEST_F(HungAppReadingsTest, HereOnlyAWaitThatLastsOrAStopSeenTwiceIsHung) {
    HungAppDetector here(std::make_shared<ProcRunningProcesses>(proc.path()), HomeLayoutKind::freedesktop, ::getuid());
    set(1, "D");                           // PID 1: never
    set(2, "D", 10, true);                 // a kernel thread: never
    set(100, "D");                         // waits on and on
    set(101, "D");                         // waits a moment, runs, waits again
    set(102, "T");                         // stopped
    set(103, "D");                         // its pid is taken by a new process later
    EXPECT_EQ(hungPids(here, 0), std::vector<int>{});
    set(101, "S");
    EXPECT_EQ(hungPids(here, 5), std::vector<int>{102});   // stopped at two readings
    set(101, "D");
    set(103, "D", 900);
    EXPECT_EQ(hungPids(here, 10), (std::vector<int>{100, 102}));  // 10 s in "D" at consecutive readings
    EXPECT_EQ(hungPids(here, 19), (std::vector<int>{100, 102}));
    EXPECT_EQ(hungPids(here, 20), (std::vector<int>{100, 101, 102, 103}));
    set(100, "R");
    set(102, "S");
    EXPECT_EQ(hungPids(here, 21), (std::vector<int>{101, 103}));
    set(100, "D");
    EXPECT_EQ(hungPids(here, 30), (std::vector<int>{101, 103}));  // 100 starts over

    // A clock set back before the waits began measures none of them.
    EXPECT_EQ(hungPids(here, 5), std::vector<int>{});

    // Another user's processes are never listed; the layout as named lists every wait and stop at once.
    HungAppDetector otherUser(std::make_shared<ProcRunningProcesses>(proc.path()), HomeLayoutKind::freedesktop,
                              ::getuid() + 1);
    EXPECT_EQ(hungPids(otherUser, 0), std::vector<int>{});
    EXPECT_EQ(hungPids(otherUser, 60), std::vector<int>{});
    HungAppDetector mac(std::make_shared<ProcRunningProcesses>(proc.path()), HomeLayoutKind::macOS, ::getuid() + 1);
    EXPECT_EQ(hungPids(mac, 0), (std::vector<int>{1, 100, 101, 103}));
}

TEST(HungAppQuitTest, RefusalsComeBeforeAnySignal) {
    const HungAppQuitter quitter;
    struct Case {
        HungAppRecord record;
        bool dryRun;
        bool confirmed;
        ActionExecutionStatus status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{1, "launchd", "U", 5}, true, true, ActionExecutionStatus::skipped, HungAppQuitter::invalidPidMessage},
        {{4242, "foo", "U", 5}, true, false, ActionExecutionStatus::completed, "Dry run: /bin/kill -TERM 4242"},
        {{4242, "foo", "U", 5}, false, false, ActionExecutionStatus::skipped, HungAppQuitter::confirmationMessage},
        {{4242, "foo", "U", std::nullopt}, false, true, ActionExecutionStatus::skipped, HungAppQuitter::goneMessage},
    };
    for (const auto& testCase : cases) {
        const auto result = quitter.forceQuit(testCase.record, testCase.dryRun, testCase.confirmed);
        EXPECT_EQ(result, (HungAppQuitResult{testCase.record, testCase.status, testCase.message})) << testCase.message;
    }
}

// A real `sleep` child, stopped with SIGSTOP, reaped by the fixture.
class HungAppStoppedChildTest : public ::testing::Test {
protected:
    pid_t child = -1;

    void SetUp() override {
        char sleepPath[] = "/bin/sleep";
        char seconds[] = "300";
        char* argv[] = {sleepPath, seconds, nullptr};
        ASSERT_EQ(::posix_spawn(&child, "/bin/sleep", nullptr, nullptr, argv, environ), 0);
        ::kill(child, SIGSTOP);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
        ASSERT_TRUE(WIFSTOPPED(status));
    }
    void TearDown() override {
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    }
    // Read twice: a stop counts once two readings see it.
    std::optional<HungAppRecord> found() const {
        HungAppDetector detector;
        (void)detector.detect();
        for (const auto& record : detector.detect()) {
            if (record.pid == child) return record;
        }
        return std::nullopt;
    }
};

TEST_F(HungAppStoppedChildTest, FoundStoppedAndQuitBySigterm) {
    const auto record = found();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->state, "T");
    EXPECT_EQ(record->name, "sleep");

    const auto result = HungAppQuitter().forceQuit(*record, false, true);
    EXPECT_EQ(result.status, ActionExecutionStatus::completed);
    EXPECT_EQ(result.message, "Quit request sent.");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    child = -1;
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

TEST_F(HungAppStoppedChildTest, NotTheProcessThatWasFoundIsLeftAlone) {
    const auto record = found();
    ASSERT_TRUE(record);
    auto otherStart = *record;
    otherStart.startTimeTicks = *record->startTimeTicks + 1;
    auto otherName = *record;
    otherName.name = "other";
    for (const auto& changed : {otherStart, otherName}) {
        EXPECT_EQ(HungAppQuitter().forceQuit(changed, false, true),
                  (HungAppQuitResult{changed, ActionExecutionStatus::skipped, HungAppQuitter::goneMessage}));
    }
    // Running again: no longer stopped, so no longer the hung process that was found.
    ::kill(child, SIGCONT);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, WCONTINUED), child);
    ASSERT_NE(ProcRunningProcesses().process(child)->state, "T");
    EXPECT_EQ(HungAppQuitter().forceQuit(*record, false, true).message, HungAppQuitter::goneMessage);
    EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0);  // still alive
}

TEST(RecentlyTrashedAppTest, OneFindingPerVisibleBundle) {
    TempDir home;
    home.write(".local/share/Trash/files/Tool.app/Contents/MacOS/Tool", std::string(4096, 'x'));
    home.write(".local/share/Trash/files/notes.txt", "n");
    home.mkdir(".local/share/Trash/files/.x.app");
    const Date now = dateFromUnixSeconds(1779264000);
    const auto findings = RecentlyTrashedAppDetector(home.path(), home / ".local/share/Trash/files").detect(now);
    ASSERT_EQ(findings.size(), 1u);
    const auto& finding = findings.front();
    EXPECT_EQ(finding.displayName, "Tool");
    EXPECT_EQ(finding.path, "~/.local/share/Trash/files/Tool.app");
    EXPECT_EQ(finding.module, CorvaneModule::apps);
    EXPECT_EQ(finding.kind, CandidateKind::appBundle);
    EXPECT_EQ(finding.behavior, RemovalBehavior::revealOnly);
    EXPECT_EQ(finding.safety, SafetyClassification::reviewRecommended);
    EXPECT_EQ(finding.reason, RecentlyTrashedAppDetector::reason);
    EXPECT_EQ(finding.metadata, (Metadata{{"source", "recently-trashed-app"}}));
    EXPECT_GT(finding.sizeBytes, 0);
    EXPECT_EQ(finding.detectedAt, now);

    EXPECT_TRUE(RecentlyTrashedAppDetector(home.path(), home / "no/Trash/files").detect(now).empty());
}

} // namespace
} // namespace corvane
