#include "CorvaneCore/Monitoring/AppleSiliconHealthScanner.hpp"

#include <algorithm>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/ScriptedProcessRunner.hpp"
#include "CorvaneCore/Platform/LinuxSystemReadings.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using corvane::testing::TempDir;
using namespace std::string_literals;

constexpr std::int64_t kScanGiB = 1'073'741'824;
constexpr std::int64_t kScanMiB = 1'048'576;

class FixedSiliconHealthReadings final : public SiliconHealthReading {
public:
    explicit FixedSiliconHealthReadings(SiliconHealthReadings value) : value(std::move(value)) {}
    SiliconHealthReadings read() const override { return value; }
    SiliconHealthReadings value;
};

// An Apple-silicon machine with 16 GiB, the given swap in use and a few pages written.
SiliconHealthReadings scanReadings(std::int64_t swapUsed, std::vector<MemoryProcessSnapshot> processes = {}) {
    SiliconHealthReadings readings;
    readings.isAppleSilicon = true;
    readings.swapUsage = SwapUsageSnapshot{4 * kScanGiB, swapUsed, 4 * kScanGiB - swapUsed};
    readings.vmStat = VMStatSnapshot{16384, 0, 10};
    readings.processes = std::move(processes);
    readings.physicalMemoryBytes = 16 * kScanGiB;
    return readings;
}

class SiliconHealthScan : public ::testing::Test {
protected:
    SiliconHealthScanResult scan(const SiliconHealthReadings& readings, long long secondsLater = 0,
                                 HomeLayoutKind layout = HomeLayoutKind::macOS) const {
        ScanContext context;
        context.homeDirectory = home.path();
        if (layout == HomeLayoutKind::freedesktop) context.homeLayout = HomeLayout::freedesktop(home.path(), {});
        context.now = dateFromUnixSeconds(1'800'000'000 + secondsLater);
        return AppleSiliconHealthScanner(std::make_shared<FixedSiliconHealthReadings>(readings)).scan(context);
    }

    TempDir home;
};

const ScanCandidate* findByKind(const SiliconHealthScanResult& result, CandidateKind kind) {
    const auto found = std::find_if(result.candidates.begin(), result.candidates.end(),
                                    [&](const ScanCandidate& c) { return c.kind == kind; });
    return found == result.candidates.end() ? nullptr : &*found;
}

TEST_F(SiliconHealthScan, TheFirstSwapFindingIsModerateUntilTheTrendHasSamples) {
    const auto result = scan(scanReadings(kScanGiB));
    ASSERT_EQ(result.candidates.size(), 1u);
    EXPECT_TRUE(result.issues.empty());
    const auto& swap = result.candidates.front();
    EXPECT_EQ(swap.module, CorvaneModule::siliconHealth);
    EXPECT_EQ(swap.kind, CandidateKind::ssdSwapWriteRisk);
    EXPECT_EQ(swap.displayName, "Unified memory SSD swap writes");
    EXPECT_FALSE(swap.path);
    EXPECT_EQ(swap.sizeBytes, kScanGiB);  // in use exceeds the 163,840 bytes written
    EXPECT_EQ(swap.safety, SafetyClassification::reviewRecommended);
    EXPECT_EQ(swap.behavior, RemovalBehavior::revealOnly);
    EXPECT_EQ(swap.metadata.size(), 20u);
    EXPECT_EQ(swap.metadata.at("writeCycleSignal"), "moderate");
    EXPECT_EQ(swap.metadata.at("deltaSwapWriteBytes"), "0");
    EXPECT_EQ(swap.metadata.at("monitoringWindowSeconds"), "0");
    EXPECT_EQ(swap.metadata.at("estimatedSwapWriteBytes"), "163840");
    EXPECT_EQ(swap.metadata.at("swapTotalBytes"), std::to_string(4 * kScanGiB));
    EXPECT_EQ(swap.metadata.at("appleSilicon"), "true");
    EXPECT_EQ(swap.metadata.at("trendSignal"), "needsMoreSamples");

    // Both stores now hold this scan.
    const CorvanePaths paths(home.path());
    EXPECT_TRUE(std::filesystem::exists(paths.defaultSiliconHealthBaselineURL()));
    EXPECT_EQ(SwapHealthTrendStore(paths.defaultSiliconHealthTrendURL()).load().size(), 1u);
}

TEST_F(SiliconHealthScan, WriteCycleSignalBySwapInUse) {
    const struct {
        std::int64_t used;
        const char* signal;
        SafetyClassification safety;
    } cases[] = {
        {3 * kScanGiB, "elevated", SafetyClassification::reviewRecommended},
        {9 * kScanGiB, "high", SafetyClassification::highRisk},
    };
    for (const auto& c : cases) {
        const TempDir freshHome;
        ScanContext context;
        context.homeDirectory = freshHome.path();
        context.now = dateFromUnixSeconds(1'800'000'000);
        const auto result = AppleSiliconHealthScanner(std::make_shared<FixedSiliconHealthReadings>(scanReadings(c.used)))
                                .scan(context);
        ASSERT_FALSE(result.candidates.empty());
        EXPECT_EQ(result.candidates.front().metadata.at("writeCycleSignal"), c.signal) << c.used;
        EXPECT_EQ(result.candidates.front().safety, c.safety) << c.used;
    }
}

TEST_F(SiliconHealthScan, ASecondScanMeasuresTheDeltaAndAnElevatedTrendWins) {
    auto first = scanReadings(9 * kScanGiB);
    first.vmStat = VMStatSnapshot{4096, 0, 0};
    scan(first);
    // An hour later 6 GiB more were written: the trend is elevated, which wins over 9 GiB in use.
    auto later = first;
    later.vmStat = VMStatSnapshot{4096, 0, 6 * kScanGiB / 4096};
    const auto result = scan(later, 3600);
    const auto& swap = result.candidates.front();
    EXPECT_EQ(swap.metadata.at("deltaSwapWriteBytes"), std::to_string(6 * kScanGiB));
    EXPECT_EQ(swap.metadata.at("swapWriteBytesPerHour"), std::to_string(6 * kScanGiB));
    EXPECT_EQ(swap.metadata.at("monitoringWindowSeconds"), "3600");
    EXPECT_EQ(swap.metadata.at("trendSignal"), "elevated");
    EXPECT_EQ(swap.metadata.at("writeCycleSignal"), "elevated");
    EXPECT_EQ(swap.safety, SafetyClassification::reviewRecommended);
    EXPECT_EQ(swap.sizeBytes, 9 * kScanGiB);
}

TEST_F(SiliconHealthScan, AnIdleMachineGetsOnlyTheBaselineCard) {
    auto idle = scanReadings(0);
    idle.vmStat = VMStatSnapshot{16384, 0, 0};
    idle.processes = {{40, "/usr/bin/small", 100 * kScanMiB}};
    const auto result = scan(idle);
    ASSERT_EQ(result.candidates.size(), 1u);
    const auto& card = result.candidates.front();
    EXPECT_EQ(card.displayName, "Swap write baseline");
    EXPECT_EQ(card.kind, CandidateKind::ssdSwapWriteRisk);
    EXPECT_EQ(card.safety, SafetyClassification::safeDefault);
    EXPECT_EQ(card.sizeBytes, 0);
    EXPECT_EQ(card.metadata.size(), 16u);
    EXPECT_EQ(card.metadata.at("writeCycleSignal"), "normal");
    EXPECT_EQ(card.metadata.at("swapUsedBytes"), "0");

    // Without a swap reading there is no swap finding even with page-outs counted.
    auto unreadable = idle;
    unreadable.swapUsage.reset();
    unreadable.vmStat = VMStatSnapshot{4096, 100, 0};
    const auto noSwap = scan(unreadable, 60);
    ASSERT_EQ(noSwap.candidates.size(), 1u);
    EXPECT_EQ(noSwap.candidates.front().displayName, "Swap write baseline");
}

TEST_F(SiliconHealthScan, AMachineWithoutAnAppleProcessorIsToldTheChecksAreLimited) {
    auto readings = scanReadings(kScanGiB);
    readings.isAppleSilicon = false;
    const auto result = scan(readings);
    ASSERT_EQ(result.issues.size(), 1u);
    EXPECT_EQ(result.issues[0].module, CorvaneModule::siliconHealth);
    EXPECT_EQ(result.issues[0].message, "Apple Silicon health checks are limited on this Mac.");
    EXPECT_EQ(result.issues[0].recovery,
              "Corvane still reports swap usage when available, but soldered unified-memory SSD protection is designed "
              "for Apple Silicon Macs.");
    EXPECT_EQ(result.candidates.front().displayName, "Swap writes");
    EXPECT_EQ(result.candidates.front().metadata.at("appleSilicon"), "false");

    // A computer that is no Mac is told what does not apply to it, in its own words.
    const auto desktop = scan(readings, 0, HomeLayoutKind::freedesktop);
    ASSERT_EQ(desktop.issues.size(), 1u);
    EXPECT_EQ(desktop.issues[0].message, "Checks made for Apple processors do not apply to this computer.");
    EXPECT_EQ(desktop.issues[0].recovery, "Corvane still reports swap usage and swap writes when available.");
    // Its swap finding speaks of the disk that holds the swap and of startup entries, not of a
    // soldered internal SSD and login items; an Apple processor keeps those words.
    const auto& swap = desktop.candidates.front();
    EXPECT_EQ(swap.reason, "Swap writes add wear to the disk that holds the swap. Reduce concurrent local AI jobs, "
                           "browser tabs, VM workloads, and memory-heavy startup entries when swap stays elevated.");
    EXPECT_EQ(swap.metadata.at("reductionPlan"),
              "Close idle local AI servers; reduce context length, batch size, and parallel workers; quit memory-heavy "
              "browsers or VMs; remove model servers from startup entries.");
    const auto apple = scan(scanReadings(kScanGiB), 0, HomeLayoutKind::freedesktop);
    EXPECT_NE(apple.candidates.front().reason.find("internal SSD"), std::string::npos);
}

TEST_F(SiliconHealthScan, MemoryHeavyProcessesAndWhichMayBeQuit) {
    const auto result = scan(scanReadings(0, {
                                                 {612, "/usr/local/bin/ollama serve", 600 * kScanMiB, 4242},
                                                 {700, "/opt/google/chrome/chrome --type=renderer", 2 * kScanGiB},
                                                 {800, "/usr/bin/qemu-system-x86_64 -m 8G", 4 * kScanGiB},
                                             }));
    EXPECT_FALSE(findByKind(result, CandidateKind::ssdSwapWriteRisk) == nullptr);  // 163,840 bytes were written
    ASSERT_EQ(result.candidates.size(), 4u);
    const auto& vm = result.candidates[1];
    const auto& browser = result.candidates[2];
    const auto& ollama = result.candidates[3];

    EXPECT_EQ(ollama.kind, CandidateKind::memoryPressure);
    EXPECT_EQ(ollama.displayName, "ollama");
    EXPECT_EQ(ollama.path, "/usr/local/bin/ollama serve");
    EXPECT_EQ(ollama.behavior, RemovalBehavior::terminateProcess);
    EXPECT_EQ(ollama.safety, SafetyClassification::safeWithAppClosed);
    EXPECT_EQ(ollama.metadata, (Metadata{
                                   {"pid", "612"},
                                   {"processCommand", "/usr/local/bin/ollama serve"},
                                   {"residentBytes", std::to_string(600 * kScanMiB)},
                                   {"physicalMemoryPercent", "3"},
                                   {"workloadKind", "local-ai"},
                                   {"localAIWorkload", "true"},
                                   {"swapReductionWorkflow", "quit-confirmed-local-ai-workload"},
                                   {"recommendedControl", AppleSiliconHealthScanner::recommendedControl("local-ai")},
                                   {"terminationEligible", "true"},
                                   {"terminationSignal", "TERM"},
                                   {"terminationPolicy", "local-ai-swap-pressure-confirmed"},
                                   {"reductionActionTitle", "Quit model server"},
                                   {"managementAction", "Confirm before quitting this local AI process with SIGTERM. "
                                                        "Save active generations or chats first."},
                                   {"processStartTimeTicks", "4242"},
                               }));

    EXPECT_EQ(browser.behavior, RemovalBehavior::revealOnly);
    EXPECT_EQ(browser.metadata.at("workloadKind"), "browser");
    EXPECT_EQ(browser.metadata.at("terminationSignal"), "none");
    EXPECT_EQ(browser.metadata.at("terminationPolicy"), "review-only");
    EXPECT_EQ(browser.metadata.at("reductionActionTitle"), "Review workload");
    EXPECT_FALSE(browser.metadata.contains("processStartTimeTicks"));

    // 4 GiB of 16 GiB is a quarter of the machine's memory.
    EXPECT_EQ(vm.metadata.at("physicalMemoryPercent"), "25");
    EXPECT_EQ(vm.safety, SafetyClassification::reviewRecommended);
    EXPECT_EQ(AppleSiliconHealthScanner::memoryPressureCandidate({1, "/bin/x", 4 * kScanGiB - kScanMiB}, 16 * kScanGiB).safety,
              SafetyClassification::safeWithAppClosed);
    EXPECT_EQ(AppleSiliconHealthScanner::memoryPressureCandidate({1, "/bin/x", kScanGiB}, 0).metadata.at("physicalMemoryPercent"),
              "0");
}

TEST(SiliconHealthSelection, HeavyProcessesOtherThanOursLargestFirst) {
    const auto mib = [](std::int64_t count) { return count * kScanMiB; };
    const std::int64_t ownPID = 4000;
    const std::vector<MemoryProcessSnapshot> processes = {
        {1, "/bin/a", mib(1500)},
        {2, "/bin/b", mib(1499)},
        {3, "/usr/bin/ollama runner", mib(512)},
        {4, "/usr/bin/ollama runner", mib(511)},
        {ownPID, "/bin/self", mib(9000)},
        {5, "/Applications/Corvane.app/Contents/MacOS/Corvane", mib(9000)},
        {6, "/opt/corvane/CorvaneHelper", mib(9000)},
        {7, "/bin/c", mib(3000)},
        {8, "/bin/d", mib(3000)},
    };
    const auto kept = AppleSiliconHealthScanner::actionableMemoryProcesses(processes, ownPID);
    std::vector<std::int64_t> pids;
    for (const auto& process : kept) pids.push_back(process.pid);
    EXPECT_EQ(pids, (std::vector<std::int64_t>{7, 8, 1, 3}));
}

TEST_F(SiliconHealthScan, AtMostFiveMemoryFindings) {
    std::vector<MemoryProcessSnapshot> processes;
    for (int index = 0; index < 7; ++index) processes.push_back({100 + index, "/bin/p" + std::to_string(index), (2 + index) * kScanGiB});
    auto readings = scanReadings(0, processes);
    readings.vmStat = VMStatSnapshot{4096, 0, 0};
    const auto result = scan(readings);
    ASSERT_EQ(result.candidates.size(), 5u);
    EXPECT_EQ(result.candidates.front().metadata.at("pid"), "106");
    EXPECT_EQ(result.candidates.back().metadata.at("pid"), "102");
}

TEST_F(SiliconHealthScan, SecretsOnTheCommandLineNeverReachTheFinding) {
    const auto result = scan(scanReadings(0, {{612, "ollama serve --api-key=SECRET --token HIDDEN", 600 * kScanMiB, 1}}));
    const auto* process = findByKind(result, CandidateKind::memoryPressure);
    ASSERT_NE(process, nullptr);
    const std::string json = Json(result.candidates).dump();
    EXPECT_EQ(json.find("SECRET"), std::string::npos) << json;
    EXPECT_EQ(json.find("HIDDEN"), std::string::npos) << json;
    EXPECT_EQ(process->path, "ollama serve --api-key=<redacted> --token <redacted>");
    EXPECT_EQ(process->metadata.at("processCommand"), *process->path);
    // Classification saw the whole line.
    EXPECT_EQ(process->behavior, RemovalBehavior::terminateProcess);

    // A secret in the first word never becomes the display name either.
    const auto named = AppleSiliconHealthScanner::memoryPressureCandidate({9, "HF_TOKEN=hf_secret ollama serve", 1}, 1);
    EXPECT_EQ(Json(named).dump().find("hf_secret"), std::string::npos) << Json(named).dump();
}

// Stores kept apart from the scanned home (a snapshot run's private copy, a bench's generated
// home): both scans read and write them there, and the scanned home gets nothing.
TEST_F(SiliconHealthScan, StoresGivenApartFromTheScannedHomeHoldTheBaselineAndTrend) {
    const TempDir stores;
    const CorvanePaths storePaths(stores.path(), HomeLayout::freedesktop(stores.path(), {}));
    const AppleSiliconHealthScanner scanner =
        AppleSiliconHealthScanner(std::make_shared<FixedSiliconHealthReadings>(scanReadings(kScanGiB)))
            .withStoresIn(storePaths);
    ScanContext context;
    context.homeDirectory = home.path();
    context.now = dateFromUnixSeconds(1'800'000'000);
    (void)scanner.scan(context);
    context.now = dateFromUnixSeconds(1'800'000'600);
    const auto second = scanner.scan(context);

    ASSERT_EQ(second.candidates.size(), 1u);
    EXPECT_EQ(second.candidates.front().metadata.at("monitoringWindowSeconds"), "600");
    EXPECT_EQ(SwapHealthTrendStore(storePaths.defaultSiliconHealthTrendURL()).load().size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(storePaths.defaultSiliconHealthBaselineURL()));
    EXPECT_TRUE(std::filesystem::is_empty(home.path()));
}

TEST_F(SiliconHealthScan, AStoreFolderThatCannotBeWrittenStillGivesAResult) {
    home.write("Library/Application Support/Corvane", "a file where the folder should be");
    const auto result = scan(scanReadings(kScanGiB));
    ASSERT_EQ(result.candidates.size(), 1u);
    EXPECT_EQ(result.candidates.front().metadata.at("trendSampleCount"), "1");
    EXPECT_EQ(result.candidates.front().metadata.at("writeCycleSignal"), "moderate");
}

// The platform tools' output as macOS prints it.
TEST(SiliconHealthToolReadings, ReadsTheToolsOutputThroughTheProcessRunner) {
    auto runner = std::make_shared<ScriptedProcessRunner>();
    runner->script("/usr/sbin/sysctl", {"-n", "hw.optional.arm64"}, {0, "1\n", ""});
    runner->script("/usr/sbin/sysctl", {"vm.swapusage"},
                   {0, "vm.swapusage: total = 2048.00M  used = 1239.50M  free = 808.50M  (encrypted)\n", ""});
    runner->script("/usr/bin/vm_stat", {},
                   {0, "Mach Virtual Memory Statistics: (page size of 16384 bytes)\nPageouts: 1234.\nSwapouts: 56.\n", ""});
    runner->script("/bin/ps", {"-axww", "-o", "pid=,args=,rss="}, {0, "  612 /usr/local/bin/ollama serve 2097152\n", ""});
    const ToolSiliconHealthReadings tools(runner, 16 * kScanGiB);
    const auto readings = tools.read();
    EXPECT_TRUE(readings.isAppleSilicon);
    EXPECT_EQ(readings.swapUsage->usedBytes, 1299709952);
    EXPECT_EQ(readings.vmStat, (VMStatSnapshot{16384, 1234, 56}));
    EXPECT_EQ(readings.vmStat.estimatedSwapWriteBytes(), 21135360);
    EXPECT_EQ(readings.processes, (std::vector<MemoryProcessSnapshot>{{612, "/usr/local/bin/ollama serve", 2147483648}}));
    EXPECT_EQ(readings.physicalMemoryBytes, 16 * kScanGiB);
    for (const auto& call : runner->invocations()) {
        EXPECT_NE(call.executablePath, "/usr/bin/uname");  // asked only when the first test fails
        EXPECT_EQ(call.timeoutSeconds, 60);
    }

    // The second processor test; a tool that cannot start contributes nothing.
    auto intel = std::make_shared<ScriptedProcessRunner>();
    intel->script("/usr/sbin/sysctl", {"-n", "hw.optional.arm64"}, {1, "", "unknown oid"});
    intel->script("/usr/bin/uname", {"-m"}, {0, "x86_64\n", ""});
    EXPECT_FALSE(ToolSiliconHealthReadings(intel, 0).isAppleSiliconMac());
    intel->script("/usr/bin/uname", {"-m"}, {0, " arm64\n", ""});
    EXPECT_TRUE(ToolSiliconHealthReadings(intel, 0).isAppleSiliconMac());
    const auto nothing = ToolSiliconHealthReadings(intel, 0).read();
    EXPECT_FALSE(nothing.swapUsage);
    EXPECT_EQ(nothing.vmStat, (VMStatSnapshot{4096, 0, 0}));
    EXPECT_TRUE(nothing.processes.empty());
}

// The kernel's view, from a fixture /proc and /sys.
TEST(SiliconHealthProcReadings, ReadsSwapPagingProcessesAndTheChip) {
    const TempDir tree;
    tree.write("proc/meminfo", "MemTotal: 16777216 kB\nSwapTotal: 2097152 kB\nSwapFree: 1048576 kB\n");
    tree.write("proc/vmstat", "pswpin 3\npswpout 1234\n");
    tree.write("proc/612/stat", "612 (ollama) S 1 1 1 0 -1 4194560 100 0 0 0 1 2 0 0 20 0 1 0 4242 1000 200\n");
    tree.write("proc/612/cmdline", "ollama\0serve\0--api-key=SECRET\0"s);
    tree.write("proc/612/statm", "900000 153600 10 1 0 100 0\n");
    tree.write("proc/2/stat", "2 (kthreadd) S 0 0 0 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 1 0 0\n");
    tree.write("proc/2/statm", "0 0 0 0 0 0 0\n");

    const auto readings = ProcSiliconHealthReadings(tree / "proc", tree / "sys").read();
    EXPECT_FALSE(readings.isAppleSilicon);
    EXPECT_EQ(readings.swapUsage, (SwapUsageSnapshot{2 * kScanGiB, kScanGiB, kScanGiB}));
    EXPECT_EQ(readings.vmStat, (VMStatSnapshot{LinuxSystemReadings::pageSize(), 0, 1234}));
    EXPECT_EQ(readings.physicalMemoryBytes, 16 * kScanGiB);
    ASSERT_EQ(readings.processes.size(), 1u);  // the kernel thread has no command line
    EXPECT_EQ(readings.processes[0],
              (MemoryProcessSnapshot{612, "ollama serve --api-key=SECRET", 153600 * LinuxSystemReadings::pageSize(), 4242}));

    tree.write("proc/device-tree/compatible", "apple,j274\0apple,t8103\0"s);
    EXPECT_TRUE(ProcSiliconHealthReadings(tree / "proc", tree / "sys").read().isAppleSilicon);
    tree.write("proc/device-tree/compatible", "raspberrypi,4-model-b\0brcm,bcm2711\0"s);
    EXPECT_FALSE(ProcSiliconHealthReadings(tree / "proc", tree / "sys").read().isAppleSilicon);

    // Scanning that machine: the finding keeps the start time and none of the secret.
    const TempDir home;
    ScanContext context;
    context.homeDirectory = home.path();
    context.now = dateFromUnixSeconds(1'800'000'000);
    const auto result =
        AppleSiliconHealthScanner(std::make_shared<ProcSiliconHealthReadings>(tree / "proc", tree / "sys")).scan(context);
    const auto* process = findByKind(result, CandidateKind::memoryPressure);
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(process->metadata.at("processStartTimeTicks"), "4242");
    EXPECT_EQ(Json(result.candidates).dump().find("SECRET"), std::string::npos);
    EXPECT_EQ(findByKind(result, CandidateKind::ssdSwapWriteRisk)->metadata.at("swapouts"), "1234");
}

} // namespace
} // namespace corvane
