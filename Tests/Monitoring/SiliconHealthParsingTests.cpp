/*
 * Checks the pure text side of the health scanner: literal tool output and command lines go in,
 * and snapshots, names or categories come out, so no process is started and the tests do not
 * depend on the host. Numbers too large for a signed 64-bit integer saturate at its maximum. Swap
 * usage is all or nothing, whereas paging counters fall back to defaults and process lists skip
 * the lines they cannot read.
 */
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "CorvaneCore/Monitoring/AppleSiliconHealthScanner.hpp"

namespace corvane {
namespace {

using Scanner = AppleSiliconHealthScanner;
constexpr std::int64_t kParsingTestMax = std::numeric_limits<std::int64_t>::max();

TEST(SiliconHealthParsing, SwapUsageFromTheSysctlLine) {
    // Figures are scaled by 1024: 1239.50M is 1239.5 × 1,048,576 = 1,299,709,952. The prefix, the
    // spaces around the equals sign and the unit are optional. All three figures must be present,
    // and a key must match as a whole word, so totally does not count as total.
    const struct {
        const char* text;
        std::optional<SwapUsageSnapshot> expected;
    } cases[] = {
        {"vm.swapusage: total = 2048.00M  used = 1239.50M  free = 808.50M  (encrypted)\n",
         SwapUsageSnapshot{2147483648, 1299709952, 847773696}},
        {"total = 0.00M  used = 0.00M  free = 0.00M", SwapUsageSnapshot{0, 0, 0}},
        {"total = 2G used = 512M free = 1.5G", SwapUsageSnapshot{2147483648, 536870912, 1610612736}},
        {"total = 1024 used = 0 free = 1024", SwapUsageSnapshot{1024, 0, 1024}},
        {"noise first\nvm.swapusage: total=4.00G used=1.00G free=3.00G", SwapUsageSnapshot{4294967296, 1073741824, 3221225472}},
        {"vm.swapusage: total = 2048.00M  used = 1239.50M", std::nullopt},
        {"", std::nullopt},
        {"totally = 5 used = 1 free = 4", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Scanner::parseSwapUsage(c.text), c.expected) << c.text;
}

TEST(SiliconHealthParsing, ByteTokensInPowersOf1024TowardZeroAndSaturating) {
    // Fractions are cut, not rounded, so 1.9 becomes 1. An unknown unit is ignored and leaves the
    // plain number, as with 12X, while text without a leading number gives 0. Negative values are
    // kept and scaled like others.
    const struct {
        const char* token;
        std::int64_t bytes;
    } cases[] = {
        {"1239.50M", 1299709952},
        {"0.00M", 0},
        {" 2k\n", 2048},
        {"1.5G", 1610612736},
        {"1T", 1099511627776},
        {"2P", 2251799813685248},
        {"1.9", 1},
        {"12X", 12},
        {"abc", 0},
        {"", 0},
        {"M", 0},
        {"99999999P", kParsingTestMax},
        {"1e300", kParsingTestMax},
        {"-3K", -3072},
    };
    for (const auto& c : cases) EXPECT_EQ(Scanner::parseByteToken(c.token), c.bytes) << c.token;
}

TEST(SiliconHealthParsing, VMStatPageSizeAndCounters) {
    const auto snapshot = Scanner::parseVMStat(
        "Mach Virtual Memory Statistics: (page size of 16384 bytes)\n"
        "Pages free:                               12345.\n"
        "Swapins:                                      9.\n"
        "Swapouts:                                    56.\n"
        "  Pageouts:                                1234.\n");
    EXPECT_EQ(snapshot, (VMStatSnapshot{16384, 1234, 56}));
    // Pageouts and swapouts are added and multiplied by the page size: (1234 + 56) × 16384 =
    // 21,135,360.
    EXPECT_EQ(snapshot.estimatedSwapWriteBytes(), 21135360);

    // Without a header the page size falls back to 4096, so an estimate can still be made.
    EXPECT_EQ(Scanner::parseVMStat(""), (VMStatSnapshot{4096, 0, 0}));
    // Swapins is never taken for Swapouts; a counter without a number reads 0.
    EXPECT_EQ(Scanner::parseVMStat("Swapins: 77.\nPageouts: n/a\n"), (VMStatSnapshot{4096, 0, 0}));
    EXPECT_EQ(Scanner::parseVMStat("Swapouts: 99999999999999999999999.\n").swapouts, kParsingTestMax);
    // Both the sum and the product would overflow here, so the result has to stop at the maximum.
    EXPECT_EQ((VMStatSnapshot{16384, kParsingTestMax, 5}).estimatedSwapWriteBytes(), kParsingTestMax);
    // The counters add up to -7; a negative estimate is reported as 0.
    EXPECT_EQ((VMStatSnapshot{4096, -10, 3}).estimatedSwapWriteBytes(), 0);
}

TEST(SiliconHealthParsing, ProcessListLargestFirstSkippingUnreadableLines) {
    // The first field is the process id, the last the size in units of 1024 bytes, and what lies
    // between is the command, which may contain spaces. A line with only two fields, or with a
    // non-numeric id or size, is skipped.
    const auto processes = Scanner::parseMemoryProcesses(
        "  612 /usr/local/bin/ollama serve 2097152\n"
        "  88 /bin/zsh 4096\n"
        "77 two-words\n"
        "x /bin/bad 100\n"
        "90 /bin/bad rss\n"
        "\t\n"
        "  5 /Applications/LM Studio.app/Contents/MacOS/LM   Studio 4096\n"
        "6 /huge 99999999999999999999\n");
    ASSERT_EQ(processes.size(), 4u);
    // An oversized number is not treated as unreadable: it saturates and therefore sorts first.
    EXPECT_EQ(processes[0], (MemoryProcessSnapshot{6, "/huge", kParsingTestMax}));
    EXPECT_EQ(processes[1], (MemoryProcessSnapshot{612, "/usr/local/bin/ollama serve", 2147483648}));
    // Equal sizes keep the tool's order; runs of blanks collapse.
    EXPECT_EQ(processes[2], (MemoryProcessSnapshot{88, "/bin/zsh", 4194304}));
    EXPECT_EQ(processes[3], (MemoryProcessSnapshot{5, "/Applications/LM Studio.app/Contents/MacOS/LM Studio", 4194304}));
    EXPECT_TRUE(Scanner::parseMemoryProcesses("").empty());
}

TEST(SiliconHealthParsing, WorkloadClassification) {
    // Terminable is narrower than likely. The llama path alone marks a command as local AI but
    // does not allow ending it, whereas python together with vllm or mlx does both. Python alone
    // is an ordinary process, so a script is not ended just for its interpreter.
    const struct {
        const char* command;
        bool likelyLocalAI;
        bool terminable;
        const char* kind;
    } cases[] = {
        {"/usr/local/bin/ollama serve", true, true, "local-ai"},
        {"/usr/bin/python3 main.py --listen", false, false, "process"},
        {"/usr/bin/python3 -m vllm.entrypoints.api_server", true, true, "local-ai"},
        {"/opt/llama/bin/main -m model.gguf", true, false, "local-ai"},     // "llama" without python
        {"/usr/bin/Python3 run_mlx.py", true, true, "local-ai"},              // python + mlx, any case
        {"/Applications/LM Studio.app/Contents/MacOS/LM Studio", true, true, "local-ai"},
        {"/usr/bin/qemu-system-aarch64 -m 8G", false, false, "virtualization"},
        {"/opt/google/chrome/chrome --type=renderer", false, false, "browser"},
        {"/usr/bin/swift-frontend -c", false, false, "developer"},
        {"/bin/zsh", false, false, "process"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Scanner::isLikelyLocalAIWorkload(c.command), c.likelyLocalAI) << c.command;
        EXPECT_EQ(Scanner::isTerminableLocalAIWorkload(c.command), c.terminable) << c.command;
        EXPECT_EQ(Scanner::workloadKind(c.command), c.kind) << c.command;
    }
    EXPECT_EQ(Scanner::recommendedControl("browser"), "Close memory-heavy tabs and web apps while local models are running.");
    // A kind without advice of its own gets the general sentence, so callers need not check the
    // kind first.
    EXPECT_EQ(Scanner::recommendedControl("anything"),
              "Quit or reconfigure this workload if it is idle and swap pressure is sustained.");
}

TEST(SiliconHealthParsing, DisplayNames) {
    // Special cases come before the plain file name. Inside a framework the name is the folder in
    // front of .framework, and the word framework without such a folder gives a generic label.
    // Spaces within an app path do not cut the name, while arguments after a bare command do. A
    // path with no last part is returned as it is.
    const struct {
        const char* command;
        const char* name;
    } cases[] = {
        {"node /app/node_modules/.bin/next-server", "Next.js dev server"},
        {"/bin/zsh", "zsh"},
        {"/Applications/LM Studio.app/Contents/MacOS/LM Studio", "LM Studio"},
        {"/System/Library/Frameworks/Virtualization.framework/Versions/A/XPCServices/x", "Virtualization"},
        {"/System/Library/Frameworks/WebKit.framework/Versions/A/X --flag", "WebKit"},
        {"/X framework", "Framework process"},
        {"ollama serve", "ollama"},
        {"/", "/"},
    };
    for (const auto& c : cases) EXPECT_EQ(Scanner::processDisplayName(c.command), c.name) << c.command;
}

TEST(SiliconHealthParsing, OwnProcesses) {
    // Having corvane somewhere in the path or name is not enough, as the last three rows show. A
    // test binary in the debug build folder counts as the program's own, but the same name under
    // arm64 does not.
    const struct {
        const char* command;
        bool own;
    } cases[] = {
        {"/Applications/Corvane.app/Contents/MacOS/Corvane", true},
        {"/opt/corvane/bin/CorvaneMenu --agent", true},
        {"corvanehelper", true},
        {"/Users/dev/corvane/.build/debug/corvane-tests", true},
        {"/Users/dev/corvane/.build/arm64/corvane-tests", false},
        {"/usr/bin/corvane-like-tool", false},
        {"/usr/local/bin/ollama serve", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Scanner::isCorvaneProcess(c.command), c.own) << c.command;
}

} // namespace
} // namespace corvane
