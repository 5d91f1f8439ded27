#include "CorvaneCore/Foundation/ProcessRunner.hpp"
#include "CorvaneCore/Foundation/ScriptedProcessRunner.hpp"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "Support/TempDir.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// The UTF-8 bytes of U+FFFD, the replacement character.
constexpr const char* kReplacement = "\xEF\xBF\xBD";
// The cap is 4 × 1024 × 1024 bytes. The leading newline puts the notice on its own line after the
// cut output.
const std::string kTruncationLine = "\n[Corvane truncated process output after 4194304 byte(s)]";

// Every run gets its own temporary folder, so each test can check that no run folder is left.
class ProcessRunnerTest : public ::testing::Test {
protected:
    // Runs after every test of the fixture, so a test that puts its own files into the folder must
    // remove them before it ends.
    void TearDown() override {
        std::vector<std::string> leftovers;
        for (const auto& entry : fs::directory_iterator(temp.path())) leftovers.push_back(entry.path().string());
        // The message is built only when the expectation fails, so front() is not called on an
        // empty vector.
        EXPECT_TRUE(leftovers.empty()) << "left behind: " << leftovers.front();
    }

    // The default limit of 10 seconds keeps a hanging script from blocking the whole test run.
    ProcessOutput sh(const std::string& script, std::optional<double> timeout = 10.0) const {
        return runner.run("/bin/sh", {"-c", script}, timeout);
    }

    // Must be declared before the runner, whose initializer uses its path; members are built in
    // this order and destroyed in reverse.
    testing::TempDir temp;
    ProcessRunner runner{temp.path()};
};

struct RunCase {
    const char* name;
    std::string executable;
    std::vector<std::string> arguments;
    int status;
    std::string standardOutput;
    std::string standardError;
};

TEST_F(ProcessRunnerTest, ReportsStatusAndBothStreams) {
    // A signal is reported by its bare number, 9, not as the 137 a shell would show. With no
    // arguments cat reads standard input to its end, so it finishes only because that input is
    // empty. In the last row the stray byte \377 becomes one replacement, and the unfinished pair
    // \342\202 also becomes just one.
    const std::vector<RunCase> cases = {
        {"success", "/bin/sh", {"-c", "printf hello"}, 0, "hello", ""},
        {"exit code and both streams", "/bin/sh", {"-c", "echo out; echo err >&2; exit 3"}, 3, "out\n", "err\n"},
        {"ended by a signal reports the signal number", "/bin/sh", {"-c", "echo partial; kill -9 $$"}, 9, "partial\n", ""},
        {"standard input is empty, not the caller's", "/bin/cat", {}, 0, "", ""},
        {"invalid UTF-8 is replaced", "/usr/bin/printf", {"a\\377b\\342\\202"}, 0,
         std::string("a") + kReplacement + "b" + kReplacement, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto output = runner.run(c.executable, c.arguments, 10.0);
        EXPECT_EQ(output, (ProcessOutput{c.status, c.standardOutput, c.standardError}));
    }
}

TEST_F(ProcessRunnerTest, ArgumentsArriveUnchangedWithoutAShell) {
    const std::vector<std::string> arguments = {"a b", "$HOME", "; rm -rf /", "*", "\"quoted\" 'single'", "`id`", "", "tab\there"};
    // printf repeats its format until the arguments run out, so each argument comes back on its
    // own line. The bar marks where it ends and makes the empty argument visible.
    std::vector<std::string> printfArguments = {"%s|\\n"};
    printfArguments.insert(printfArguments.end(), arguments.begin(), arguments.end());
    const auto output = runner.run("/usr/bin/printf", printfArguments, 10.0);
    ASSERT_EQ(output.terminationStatus, 0) << output.standardError;
    std::string expected;
    for (const auto& argument : arguments) expected += argument + "|\n";
    EXPECT_EQ(output.standardOutput, expected);
}

TEST_F(ProcessRunnerTest, LaunchFailureIsStatusMinusOneWithADescription) {
    // Three ways to fail: no such file, a file without execute permission, and a bare name, which
    // is not searched for in PATH.
    const std::vector<std::string> paths = {"/nonexistent/tool", (temp.path() / "not-executable").string(), "sh"};
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // first run.
    std::ofstream(temp.path() / "not-executable") << "data";
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        const auto output = runner.run(path, {"x"}, 5.0);
        EXPECT_EQ(output.terminationStatus, -1);
        EXPECT_EQ(output.standardOutput, "");
        EXPECT_NE(output.standardError.find(path), std::string::npos) << output.standardError;
    }
    // Removed by hand because the fixture's check would count it as a leftover.
    fs::remove(temp.path() / "not-executable");
}

TEST_F(ProcessRunnerTest, MissingTemporaryFolderIsALaunchFailureNotAThrow) {
    // The runner cannot create its capture folder under a parent that does not exist, so it fails
    // before /bin/true can start.
    ProcessRunner misplaced(temp.path() / "missing");
    const auto output = misplaced.run("/bin/true", {}, 5.0);
    EXPECT_EQ(output.terminationStatus, -1);
    EXPECT_FALSE(output.standardError.empty());
}

TEST_F(ProcessRunnerTest, TimeOutStopsTheToolWithTheFixedMessage) {
    const auto output = runner.run("/bin/sleep", {"5"}, 1.0);
    // The limit is written with one decimal, followed by the full command. As sleep wrote no error
    // text, the message stands alone without a blank line before it.
    EXPECT_EQ(output, (ProcessOutput{-2, "", "Process timed out after 1.0 second(s): /bin/sleep 5"}));
}

TEST_F(ProcessRunnerTest, TimeOutKeepsPartialOutputAndPrependsItsStandardError) {
    // With exec the shell turns into sleep, so a single process has to be stopped, and its output
    // up to that point must survive.
    const auto output = sh("echo progress; echo warning >&2; exec /bin/sleep 5", 0.5);
    EXPECT_EQ(output.terminationStatus, -2);
    EXPECT_EQ(output.standardOutput, "progress\n");
    // The tool's own error text comes first, then one added newline. Since "warning" already ended
    // its line, a blank line separates the two.
    EXPECT_EQ(output.standardError,
              "warning\n\nProcess timed out after 0.5 second(s): /bin/sh -c echo progress; echo warning >&2; exec /bin/sleep 5");
}

TEST_F(ProcessRunnerTest, ZeroOrNegativeTimeOutStopsARunningTool) {
    // Zero and negative limits mean "already expired", not "no limit".
    for (double timeout : {0.0, -3.0}) {
        const auto output = runner.run("/bin/sleep", {"5"}, timeout);
        EXPECT_EQ(output.terminationStatus, -2) << timeout;
    }
}

// Reads the process state from /proc. A missing file means that the process is gone; Z means that
// it has ended and only waits for its parent to collect it.
bool processIsGoneOrZombie(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return true;
    std::string contents((std::istreambuf_iterator<char>(stat)), {});
    // The command name stands in parentheses and may itself contain one, so the search runs from
    // the end. In "12 (sleep) Z 1" the state letter is two places after the last parenthesis.
    const auto close = contents.rfind(')');
    return close != std::string::npos && close + 2 < contents.size() && contents[close + 2] == 'Z';
}

// A tool that ignores SIGTERM is killed, and so is everything it started: the stop goes to the
// tool's whole process group.
TEST_F(ProcessRunnerTest, ToolIgnoringTerminationIsKilledWithItsChildren) {
    // A signal ignored by the shell stays ignored in the programs it starts, so sleep resists
    // SIGTERM as well. The script prints the child's identifier first and its own second, the
    // order in which they are read below.
    const auto output = sh("trap '' TERM; /bin/sleep 60 & echo $!; echo $$; wait", 0.2);
    ASSERT_EQ(output.terminationStatus, -2);
    std::istringstream pids(output.standardOutput);
    pid_t child = 0;
    pid_t shell = 0;
    ASSERT_TRUE(pids >> child >> shell) << output.standardOutput;
    // Killed processes are reaped by their parents asynchronously; give them a moment.
    for (int attempt = 0; attempt < 100 && !processIsGoneOrZombie(child); ++attempt) {
        // At most 100 waits of 50 ms, so about five seconds before the child counts as still
        // alive.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(processIsGoneOrZombie(shell));
    EXPECT_TRUE(processIsGoneOrZombie(child));
}

TEST_F(ProcessRunnerTest, OutputIsCappedAtFourMebibytes) {
    struct CapCase {
        long long bytes;
        bool truncated;
    };
    // Exactly at the cap nothing is cut and no notice appears; one byte more brings the notice.
    for (const auto& c : {CapCase{4'194'304, false}, CapCase{4'194'305, true}, CapCase{5'000'000, true}}) {
        SCOPED_TRACE(c.bytes);
        // tr turns the zero bytes into letters. The status is that of tr, the last command of the
        // pipeline, and it must be 0: passing the cap does not stop the tool.
        const auto output = sh("/usr/bin/head -c " + std::to_string(c.bytes) + " /dev/zero | /usr/bin/tr '\\0' a");
        ASSERT_EQ(output.terminationStatus, 0);
        std::string expected(4'194'304, 'a');
        if (c.truncated) expected += kTruncationLine;
        // Comparing inside EXPECT_TRUE keeps a failure from printing four megabytes of text; the
        // size is shown instead.
        EXPECT_TRUE(output.standardOutput == expected) << "size " << output.standardOutput.size();
    }
}

TEST(ProcessRunnerCapturedText, CutMultiByteCharacterAtTheCapEndsWithOneReplacement) {
    // One byte short of the cap, so only the first of the euro sign's three bytes fits. That lone
    // byte becomes a single replacement, and the notice follows.
    std::string bytes(4'194'303, 'x');
    bytes += "\xE2\x82\xAC"; // the euro sign straddles the cap
    const auto text = ProcessRunner::capturedText(bytes);
    EXPECT_EQ(text, std::string(4'194'303, 'x') + kReplacement + kTruncationLine);
}

// The capture folder is private: a fresh mkdtemp folder (0700), not a shared fixed name that
// another user could prepare in advance.
TEST_F(ProcessRunnerTest, CapturesIntoAPrivateFreshFolder) {
    // Occupies the plain name beforehand; the run must neither use this folder nor fail because of
    // it.
    fs::create_directory(temp.path() / "CorvaneProcessRunner");
    // The script finds its capture folder by following its own standard output in /proc. Here $$
    // is still the main shell inside the substitutions, whose own output is a pipe and would lead
    // nowhere.
    const auto output = sh("d=$(dirname \"$(readlink /proc/$$/fd/1)\"); stat -c '%a' \"$d\"; basename \"$d\"");
    fs::remove(temp.path() / "CorvaneProcessRunner");
    ASSERT_EQ(output.terminationStatus, 0) << output.standardError;
    std::istringstream lines(output.standardOutput);
    std::string mode;
    std::string name;
    std::getline(lines, mode);
    std::getline(lines, name);
    EXPECT_EQ(mode, "700");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(name.rfind("CorvaneProcessRunner-", 0), 0u) << name;
    EXPECT_NE(name, "CorvaneProcessRunner");
}

TEST_F(ProcessRunnerTest, ConcurrentRunsKeepTheirOwnOutput) {
    std::vector<std::thread> threads;
    // Sized before the threads start, so each one writes its own element without a lock while all
    // of them share a single runner.
    std::vector<ProcessOutput> outputs(6);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        threads.emplace_back([&, i] { outputs[i] = runner.run("/usr/bin/printf", {"run %s", std::to_string(i)}, 10.0); });
    }
    for (auto& thread : threads) thread.join();
    for (std::size_t i = 0; i < outputs.size(); ++i) EXPECT_EQ(outputs[i].standardOutput, "run " + std::to_string(i));
}

TEST(ScriptedProcessRunner, AnswersExactCallsFirstAndRecordsEveryCall) {
    ScriptedProcessRunner runner;
    // The general answer is registered before the exact one, yet the exact one must win, so the
    // order of registration does not decide.
    runner.scriptAnyArguments("/usr/bin/tool", ProcessOutput{0, "any", ""});
    runner.script("/usr/bin/tool", {"--exact"}, ProcessOutput{4, "exact", "e"});

    EXPECT_EQ(runner.run("/usr/bin/tool", {"--exact"}, 3.0), (ProcessOutput{4, "exact", "e"}));
    EXPECT_EQ(runner.run("/usr/bin/tool", {"--other"}, std::nullopt), (ProcessOutput{0, "any", ""}));
    // A call without a prepared answer looks like a failed launch and names the command, so a
    // forgotten script shows up in the test's output.
    const auto unscripted = runner.run("/usr/bin/missing", {"a"}, 1.0);
    EXPECT_EQ(unscripted.terminationStatus, -1);
    EXPECT_NE(unscripted.standardError.find("/usr/bin/missing a"), std::string::npos);

    // Calls are kept in order with their time limits, including the one that had no answer.
    const std::vector<ProcessInvocation> expected = {
        {"/usr/bin/tool", {"--exact"}, 3.0}, {"/usr/bin/tool", {"--other"}, std::nullopt}, {"/usr/bin/missing", {"a"}, 1.0}};
    EXPECT_EQ(runner.invocations(), expected);

    // A handler is asked before the prepared answers and can pass a call on by returning nothing:
    // "--exact" now gives 7 instead of 4, while "--x" still reaches the general answer.
    runner.setHandler([](const ProcessInvocation& call) -> std::optional<ProcessOutput> {
        if (call.arguments == std::vector<std::string>{"--exact"}) return ProcessOutput{7, "handled", ""};
        return std::nullopt;
    });
    EXPECT_EQ(runner.run("/usr/bin/tool", {"--exact"}, 1.0).terminationStatus, 7);
    EXPECT_EQ(runner.run("/usr/bin/tool", {"--x"}, 1.0).standardOutput, "any");
}

} // namespace
} // namespace corvane
