/*
 * Checks how running processes are read from a /proc tree: the parsing of single stat and statm
 * texts, the choice of a display name, and whole listings. Most listing tests build a small tree
 * in a temporary folder with writeEntry and point ProcRunningProcesses at it, so the contents are
 * fixed. Two tests also look at live processes through a listing made without a path. An in-memory
 * listing is held to the same pid order and lookup by pid.
 */
#include "CorvaneCore/Platform/RunningProcesses.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "Support/FixtureProcess.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using corvane::testing::FixtureProcess;
using corvane::testing::TempDir;
using namespace std::string_literals;

// A /proc entry as the kernel shows it; absent members are simply not written.
struct FakeProcEntry {
    // The pid is kept as text because it serves as the folder's name in the tree.
    std::string pid;
    std::optional<std::string> stat;
    std::optional<std::string> comm;
    std::optional<std::string> cmdline;
    std::optional<std::string> exeTarget;
};

void writeEntry(const TempDir& proc, const FakeProcEntry& entry) {
    proc.mkdir(entry.pid);
    if (entry.stat) proc.write(entry.pid + "/stat", *entry.stat);
    if (entry.comm) proc.write(entry.pid + "/comm", *entry.comm);
    if (entry.cmdline) proc.write(entry.pid + "/cmdline", *entry.cmdline);
    // The link's target need not exist, so a tree can name programs that aren't installed here.
    if (entry.exeTarget) std::filesystem::create_symlink(*entry.exeTarget, proc / (entry.pid + "/exe"));
}

std::string statLine(const std::string& pid, const std::string& comm, const std::string& startTime) {
    // Fields 3 to 21, then the start time (22), then a few more.
    return pid + " (" + comm + ") S 1 1 1 0 -1 4194560 100 0 0 0 1 2 0 0 20 0 1 0 " + startTime + " 1000 200\n";
}

TEST(ProcStatParsing, ReadsTheCommandNameBetweenTheOuterParenthesesAndTheStartTime) {
    struct Case {
        std::string text;
        std::optional<std::string> commandName;
        std::uint64_t startTime;
    };
    // A command name may itself hold parentheses and spaces, so it runs to the last closing one.
    // In "9 (a) S 1 2 3) S 1 ..." stopping at the first would give "a" and shift the later fields.
    // A line with too few fields, or a start time that is no number, gives nothing.
    const Case cases[] = {
        {statLine("7", "bash", "4242"), "bash", 4242},
        {statLine("8", "my (odd) name", "99"), "my (odd) name", 99},
        {statLine("9", "a) S 1 2 3", "17"), "a) S 1 2 3", 17},
        {"10 (short) S 1 2", std::nullopt, 0},
        {"no parentheses at all", std::nullopt, 0},
        {statLine("11", "x", "not-a-number"), std::nullopt, 0},
    };
    for (const auto& c : cases) {
        auto parsed = parseProcStat(c.text);
        ASSERT_EQ(parsed.has_value(), c.commandName.has_value()) << c.text;
        if (!parsed) continue;
        EXPECT_EQ(parsed->commandName, *c.commandName) << c.text;
        EXPECT_EQ(parsed->startTimeTicks, c.startTime) << c.text;
    }
}

TEST(RunningProcessName, PrefersTheExecutableThenAnUncutFirstArgumentThenTheCommandName) {
    struct Case {
        const char* label;
        RunningProcess process;
        std::string expected;
    };
    // Linux keeps 15 bytes of a command name, so only a name of that length may have been cut.
    // "Microsoft Outlo" has 15 and begins the file name in argv[0], which replaces it. "Mail" has
    // 4 and stays, though argv[0] begins with it too. "abcdefghijklmno" has 15, but "zzz" doesn't
    // continue it.
    const Case cases[] = {
        {"executable path", {1, "/opt/Google Chrome/chrome", "chrome", {"x"}, 0}, "chrome"},
        {"cut command name completed from argv[0]",
         {2, std::nullopt, "Microsoft Outlo", {"/opt/Microsoft Outlook Helper", "--flag"}, 0},
         "Microsoft Outlook Helper"},
        {"short command name stays", {3, std::nullopt, "Mail", {"/usr/bin/MailSomethingElse"}, 0}, "Mail"},
        {"cut name with unrelated argv[0]", {4, std::nullopt, "abcdefghijklmno", {"/bin/zzz"}, 0}, "abcdefghijklmno"},
        {"kernel thread", {5, std::nullopt, "kworker/0:1", {}, 0}, "kworker/0:1"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.process.name(), c.expected) << c.label;
}

TEST(ProcRunningProcesses, ReadsEveryNumericEntryOfAProcTreeInPidOrder) {
    TempDir proc;
    // The s suffix keeps the zero bytes that separate arguments; a plain literal would be cut at
    // the first one.
    writeEntry(proc, {"300", statLine("300", "Google Chrome", "555"), "Google Chrome\n",
                      "/opt/Google Chrome.app/Google Chrome\0--type=gpu\0"s,
                      "/opt/Google Chrome.app/Google Chrome"});
    writeEntry(proc, {"20", statLine("20", "kworker/0:1", "3"), "kworker/0:1\n", "", std::nullopt});
    // The kernel adds " (deleted)" to the link once the program's file is gone, for instance after
    // an update. The path checked below must come without it.
    writeEntry(proc, {"100", statLine("100", "updater", "77"), "updater\n", "/usr/bin/updater\0"s,
                      "/usr/bin/updater (deleted)"});
    writeEntry(proc, {"4000", std::nullopt, "gone\n", std::nullopt, std::nullopt});  // vanished mid-read
    proc.mkdir("self-like-folder");
    proc.write("uptime", "1 2\n");

    ProcRunningProcesses listing(proc.path());
    auto processes = listing.runningProcesses();
    // Six entries were made and three count: 4000 has no stat file, and the other two names aren't
    // numbers. The order is numeric; sorted as text, 100 would come before 20.
    ASSERT_EQ(processes.size(), 3u);
    EXPECT_EQ(processes[0].pid, 20);
    EXPECT_EQ(processes[0].name(), "kworker/0:1");
    EXPECT_FALSE(processes[0].executablePath);
    EXPECT_TRUE(processes[0].arguments.empty());

    EXPECT_EQ(processes[1].pid, 100);
    EXPECT_EQ(processes[1].executablePath, "/usr/bin/updater");
    EXPECT_EQ(processes[1].startTimeTicks, 77u);

    EXPECT_EQ(processes[2].pid, 300);
    EXPECT_EQ(processes[2].name(), "Google Chrome");
    EXPECT_EQ(processes[2].arguments, (std::vector<std::string>{"/opt/Google Chrome.app/Google Chrome", "--type=gpu"}));
    EXPECT_EQ(processes[2].startTimeTicks, 555u);

    EXPECT_FALSE(listing.process(4000));
    EXPECT_FALSE(listing.process(-1));
    EXPECT_EQ(listing.process(300), processes[2]);
}

TEST(ProcStatmParsing, ResidentPagesTimesThePageSizeSaturating) {
    // The second number is the resident page count: 4096 pages of 4096 bytes make 16777216. 2^52
    // pages of 2^12 bytes would be 2^64, past the signed 64-bit limit, so the result stops at the
    // maximum. So does a count too long for 64 bits, while a negative count or a page size of 0
    // gives nothing.
    const struct {
        const char* text;
        std::int64_t pageSize;
        std::optional<std::int64_t> bytes;
    } cases[] = {
        {"52837 4096 1020 200 0 3000 0\n", 4096, 4096LL * 4096},
        {"1 3 0 0 0 0 0", 16384, 3LL * 16384},
        {"1 99999999999999999999 0", 4096, std::numeric_limits<std::int64_t>::max()},
        {"1 4503599627370496 0", 4096, std::numeric_limits<std::int64_t>::max()},  // 2^52 pages of 4 KiB
        {"1", 4096, std::nullopt},
        {"1 x 0", 4096, std::nullopt},
        {"1 -3 0", 4096, std::nullopt},
        {"1 3 0", 0, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseProcStatmResidentBytes(c.text, c.pageSize), c.bytes) << c.text;
}

TEST(ProcRunningProcesses, ReadsResidentMemoryFromStatmWhenTheKernelShowsIt) {
    TempDir proc;
    writeEntry(proc, {"7", statLine("7", "ollama", "10"), "ollama\n", "/usr/bin/ollama\0serve\0"s, std::nullopt});
    writeEntry(proc, {"8", statLine("8", "quiet", "11"), "quiet\n", "/usr/bin/quiet\0"s, std::nullopt});
    proc.write("7/statm", "5000 256 10 1 0 100 0\n");
    // The listing multiplies by the running system's page size, so the expected value must too:
    // 256 pages are 1048576 bytes at 4 KiB but 4194304 at 16 KiB.
    const auto pageSize = ::sysconf(_SC_PAGESIZE);

    ProcRunningProcesses listing(proc.path());
    EXPECT_EQ(listing.process(7)->residentBytes, 256 * pageSize);
    // A missing statm file leaves just the size empty; the process itself is still found.
    EXPECT_FALSE(listing.process(8)->residentBytes);

    // A live process always has a resident size.
    const auto own = ProcRunningProcesses().process(::getpid());
    ASSERT_TRUE(own);
    ASSERT_TRUE(own->residentBytes);
    EXPECT_GT(*own->residentBytes, 0);
}

TEST(ProcRunningProcesses, AMissingProcTreeGivesNoProcesses) {
    TempDir folder;
    ProcRunningProcesses listing(folder / "nothing-here");
    EXPECT_TRUE(listing.runningProcesses().empty());
}

TEST(ProcRunningProcesses, SeesALiveProcessByItsFullExecutableNameAndLosesItOnceItEnds) {
    TempDir folder;
    const std::string longName = "Corvane Fixture Helper With A Long Name";
    FixtureProcess fixture(folder / "bin", longName);

    ProcRunningProcesses listing;
    auto processes = listing.runningProcesses();
    auto it = std::find_if(processes.begin(), processes.end(), [&](const auto& p) { return p.pid == fixture.pid(); });
    ASSERT_NE(it, processes.end());
    EXPECT_EQ(it->name(), longName);
    EXPECT_EQ(it->executablePath, fixture.executable().string());
    // The kernel's own name is cut to "Corvane Fixture", exactly 15 bytes, so the full name above
    // must have come from the executable.
    EXPECT_EQ(it->commandName, longName.substr(0, 15));
    ASSERT_FALSE(it->arguments.empty());
    EXPECT_EQ(it->arguments.back(), "600");
    EXPECT_GT(it->startTimeTicks, 0u);

    auto same = listing.process(fixture.pid());
    ASSERT_TRUE(same);
    // Pids are reused, so the start time is what shows that both lookups saw the same process.
    EXPECT_EQ(same->startTimeTicks, it->startTimeTicks);

    // The pid is taken before the stop, so the lookup doesn't depend on what the fixture reports
    // afterwards.
    int pid = fixture.pid();
    fixture.stop();
    EXPECT_FALSE(listing.process(pid));
}

TEST(InMemoryRunningProcesses, ListsItsProcessesInPidOrderAndFindsThemByPid) {
    InMemoryRunningProcesses listing({{9, "/bin/b", "b", {}, 1}, {2, "/bin/a", "a", {}, 1}});
    auto processes = listing.runningProcesses();
    ASSERT_EQ(processes.size(), 2u);
    EXPECT_EQ(processes[0].pid, 2);
    EXPECT_EQ(listing.process(9)->name(), "b");
    EXPECT_FALSE(listing.process(3));
}

} // namespace
} // namespace corvane
