#include "CorvaneCore/Monitoring/DiskHealthReport.hpp"

#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/ScriptedProcessRunner.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using corvane::testing::TempDir;

const std::string& notReportableText() { return DiskHealthReport::notReportableExplanation(); }

TEST(DiskHealthParsing, ByteValuesFromTheDiskUtility) {
    const struct {
        const char* value;
        std::optional<std::int64_t> bytes;
    } cases[] = {
        {"500.1 GB (500107862016 Bytes) (exactly 976773168 512-Byte-Units)", 500107862016},
        {"12.5 GB", std::nullopt},
        {"123456789", 123456789},
        {"1234", 1234},
        {"123", std::nullopt},
        {"about (12 Bytes)", 12},
        {"(99999999999999999999999 Bytes)", std::numeric_limits<std::int64_t>::max()},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(DiskHealthCollector::parseByteToken(c.value), c.bytes) << c.value;
}

TEST(DiskHealthParsing, DiskutilReportLines) {
    const auto info = DiskHealthCollector::parseDiskutilInfo(
        "   Device Identifier:         disk3s1\n"
        "   SMART Status:              Verified\n"
        "   Disk Size:                 500.1 GB (500107862016 Bytes) (exactly 976773168 512-Byte-Units)\n"
        "   Free Space:                12.5 GB\n"
        "   Volume Free Space:         200.0 GB (200000000000 Bytes)\n"
        "   Mount Point:               /Volumes/a:b\n"
        "no colon here\n"
        "   Empty:\n");
    ASSERT_TRUE(info);
    EXPECT_EQ(*info, (DiskutilInfo{"Verified", 500107862016, 200000000000}));

    EXPECT_FALSE(DiskHealthCollector::parseDiskutilInfo(""));
    EXPECT_FALSE(DiskHealthCollector::parseDiskutilInfo("Device Node: /dev/disk3\n"));
    EXPECT_EQ(DiskHealthCollector::parseDiskutilInfo("Total Space: 1000000 \n"), (DiskutilInfo{std::nullopt, 1000000, std::nullopt}));
}

TEST(DiskHealthParsing, VerdictsAndCapacities) {
    EXPECT_EQ(DiskHealthReport::evaluateSMARTStatus(std::string(" verified\n")), DiskSMARTHealth::verified());
    EXPECT_EQ(DiskHealthReport::evaluateSMARTStatus(std::string("FAILING")), DiskSMARTHealth::failing());
    EXPECT_EQ(DiskHealthReport::evaluateSMARTStatus(std::string("Not Supported")),
              DiskSMARTHealth::notReportable(notReportableText()));
    EXPECT_EQ(DiskHealthReport::evaluateSMARTStatus(std::nullopt), DiskSMARTHealth::notReportable(notReportableText()));

    EXPECT_EQ(DiskHealthReport::evaluateCapacity(1000, 2000), (DiskCapacitySnapshot{1000, 1000, 0, 0, 1000}));
    EXPECT_EQ(DiskHealthReport::evaluateCapacity(1000, -5), (DiskCapacitySnapshot{1000, 0, 1000, 100, 0}));
    EXPECT_EQ(DiskHealthReport::evaluateCapacity(1000, 995), (DiskCapacitySnapshot{1000, 995, 5, 1, 995}));  // half away from zero
    EXPECT_FALSE(DiskHealthReport::evaluateCapacity(0, 0));
    EXPECT_EQ(DiskCapacitySnapshot::make(0, 10), (DiskCapacitySnapshot{0, 0, 0, 0, 0}));
    EXPECT_EQ(DiskCapacitySnapshot::make(-4, 10), (DiskCapacitySnapshot{0, 0, 0, 0, 0}));
}

// Used is total less free, as df counts it: the blocks reserved for the administrator are neither
// used nor available, and the share used is of what the user can reach.
TEST(DiskHealthParsing, UsedLeavesOutTheReservedBlocksAsDfDoes) {
    const struct {
        const char* name;
        std::int64_t total, free, available;
        DiskCapacitySnapshot expected;
    } cases[] = {
        // statvfs of an ext4 root: df -B1 prints 53229432832 used, 49515847680 available, 52 %.
        {"reserved blocks", 270'553'174'016, 53'057'554LL * 4096, 12'088'830LL * 4096,
         {270'553'174'016, 12'088'830LL * 4096, 53'229'432'832, 52, 53'057'554LL * 4096}},
        {"no reservation", 1000, 400, 400, {1000, 400, 600, 60, 400}},
        {"available above free", 1000, 100, 300, {1000, 300, 700, 70, 300}},
        {"free above total", 1000, 5000, 200, {1000, 200, 0, 0, 1000}},
        {"all reserved", 1000, 100, 0, {1000, 0, 900, 100, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DiskCapacitySnapshot::make(c.total, c.free, c.available), c.expected);
        const Json json = c.expected;
        EXPECT_EQ(json.get<DiskCapacitySnapshot>(), c.expected);
    }
    // A snapshot stored before free space had its own figure reads free as total less used.
    const auto stored = Json::parse(R"({"totalBytes":1000,"availableBytes":300,"usedBytes":600,"usedPercent":67})");
    EXPECT_EQ(stored.get<DiskCapacitySnapshot>().freeBytes, 400);
}

TEST(DiskHealthParsing, SmartctlVerdicts) {
    EXPECT_EQ(DiskHealthCollector::parseSmartctlStatus(R"({"smart_status":{"passed":true}})"), "Verified");
    EXPECT_EQ(DiskHealthCollector::parseSmartctlStatus(R"({"smart_status":{"passed":false},"x":1})"), "Failing");
    EXPECT_FALSE(DiskHealthCollector::parseSmartctlStatus(R"({"smartctl":{"exit_status":2}})"));
    EXPECT_FALSE(DiskHealthCollector::parseSmartctlStatus(R"({"smart_status":{"passed":"yes"}})"));
    EXPECT_FALSE(DiskHealthCollector::parseSmartctlStatus("not json"));
}

TEST(SwapWriteRiskSignalTest, ReadFromTheSwapFinding) {
    EXPECT_FALSE(SwapWriteRiskSignal::fromSwapCandidate(std::nullopt));
    ScanCandidate other;
    other.kind = CandidateKind::memoryPressure;
    EXPECT_FALSE(SwapWriteRiskSignal::fromSwapCandidate(other));

    ScanCandidate swap;
    swap.kind = CandidateKind::ssdSwapWriteRisk;
    swap.reason = "Swap writes consume internal SSD write cycles.";
    EXPECT_EQ(SwapWriteRiskSignal::fromSwapCandidate(swap),
              (SwapWriteRiskSignal{"unknown", 0, 0, 0, "Swap writes consume internal SSD write cycles."}));
    swap.metadata = {{"writeCycleSignal", "high"},
                     {"swapUsedBytes", "+1024"},
                     {"estimatedSwapWriteBytes", "12.5"},
                     {"swapWriteBytesPerHour", "99999999999999999999"},
                     {"trendSummary", "Swap writes are high."}};
    EXPECT_EQ(SwapWriteRiskSignal::fromSwapCandidate(swap), (SwapWriteRiskSignal{"high", 1024, 0, 0, "Swap writes are high."}));
}

// A collector whose tools are scripted and whose volume is a temporary folder.
class DiskHealthCollection : public ::testing::Test {
protected:
    DiskHealthCollector collector() const {
        DiskHealthCollector collector;
        collector.volumePath = volume.path().string();
        collector.smartctlPath.reset();
        collector.runProcess = [runner = runner](const std::string& path, const std::vector<std::string>& arguments) {
            return runner->run(path, arguments, DiskHealthCollector::processTimeoutSeconds);
        };
        return collector;
    }

    TempDir volume;
    std::shared_ptr<ScriptedProcessRunner> runner = std::make_shared<ScriptedProcessRunner>();
    Date now = dateFromUnixSeconds(1'800'000'000);
};

TEST_F(DiskHealthCollection, TheDiskUtilityVerdictAndItsFailures) {
    const std::vector<std::string> arguments = {"info", volume.path().string()};
    const struct {
        const char* label;
        ProcessOutput output;
        DiskSMARTHealth health;
        DiskSMARTSource source;
        std::optional<std::string> raw;
    } cases[] = {
        {"failing", {0, "SMART Status: Failing\n", ""}, DiskSMARTHealth::failing(), DiskSMARTSource::diskutil, "Failing"},
        {"not supported", {0, "   SMART Status:   Not Supported\n", ""}, DiskSMARTHealth::notReportable(notReportableText()),
         DiskSMARTSource::diskutil, "Not Supported"},
        {"no status line", {0, "Disk Size: 500.1 GB (500107862016 Bytes)\n", ""},
         DiskSMARTHealth::notReportable(notReportableText()), DiskSMARTSource::unavailable, std::nullopt},
        {"exit 1", {1, "SMART Status: Verified\n", "error"}, DiskSMARTHealth::notReportable(notReportableText()),
         DiskSMARTSource::unavailable, std::nullopt},
        {"time-out", {ProcessRunner::timeoutTerminationStatus, "", ""}, DiskSMARTHealth::notReportable(notReportableText()),
         DiskSMARTSource::unavailable, std::nullopt},
    };
    for (const auto& c : cases) {
        runner->script("/usr/sbin/diskutil", arguments, c.output);
        const auto report = collector().collect(std::nullopt, now);
        EXPECT_EQ(report.smartHealth, c.health) << c.label;
        EXPECT_EQ(report.smartSource, c.source) << c.label;
        EXPECT_EQ(report.rawSMARTStatus, c.raw) << c.label;
        EXPECT_EQ(report.collectedAt, now) << c.label;
        ASSERT_TRUE(report.capacity) << c.label;  // from the volume itself, never from the tool's numbers
        EXPECT_GT(report.capacity->totalBytes, 0) << c.label;
        EXPECT_NE(report.capacity->totalBytes, 500107862016) << c.label;
    }
}

TEST_F(DiskHealthCollection, WithoutAnyToolTheVerdictIsNotReportableFromUnavailable) {
    const auto report = collector().collect(std::nullopt, now);  // unscripted: the tool cannot start
    EXPECT_EQ(report.smartHealth, DiskSMARTHealth::notReportable(notReportableText()));
    EXPECT_EQ(report.smartSource, DiskSMARTSource::unavailable);
    EXPECT_FALSE(report.rawSMARTStatus);
    EXPECT_FALSE(report.swapWriteRisk);

    auto missing = collector();
    missing.volumePath = (volume / "no-such-volume").string();
    EXPECT_FALSE(missing.collect(std::nullopt, now).capacity);
}

TEST_F(DiskHealthCollection, SmartctlAsksTheDiskBehindTheVolumeAndOnlyItsJsonDecides) {
    // The volume's mount and its disk, as /proc and /sys describe them.
    const TempDir tree;
    tree.write("proc/self/mountinfo", "22 1 259:2 / " + volume.path().string() + " rw - ext4 /dev/nvme0n1p2 rw\n");
    tree.write("sys/devices/pci/nvme0n1/nvme0n1p2/partition", "2\n");
    tree.mkdir("sys/dev/block");
    std::filesystem::create_symlink("../../devices/pci/nvme0n1/nvme0n1p2", tree / "sys/dev/block/259:2");

    auto smart = collector();
    smart.smartctlPath = "/usr/sbin/smartctl";
    smart.procRoot = tree / "proc";
    smart.sysRoot = tree / "sys";
    const std::vector<std::string> arguments = {"-j", "-H", "/dev/nvme0n1"};

    // A failing disk makes smartctl exit with a non-zero bit mask; the JSON still decides.
    runner->script("/usr/sbin/smartctl", arguments, {8, R"({"smart_status":{"passed":false}})", ""});
    auto report = smart.collect(std::nullopt, now);
    EXPECT_EQ(report.smartHealth, DiskSMARTHealth::failing());
    EXPECT_EQ(report.smartSource, DiskSMARTSource::smartctl);
    EXPECT_EQ(report.rawSMARTStatus, "Failing");

    runner->script("/usr/sbin/smartctl", arguments, {0, R"({"smart_status":{"passed":true}})", ""});
    EXPECT_EQ(smart.collect(std::nullopt, now).smartHealth, DiskSMARTHealth::verified());

    // No permission to open the device: no status, so the disk utility is asked (absent here).
    runner->script("/usr/sbin/smartctl", arguments, {2, R"({"smartctl":{"exit_status":2}})", ""});
    report = smart.collect(std::nullopt, now);
    EXPECT_EQ(report.smartSource, DiskSMARTSource::unavailable);
    const auto calls = runner->invocations();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().executablePath, "/usr/sbin/diskutil");
    EXPECT_EQ(calls.front().timeoutSeconds, 30);
}

TEST_F(DiskHealthCollection, TheReportCarriesTheSwapSignalAndItsJsonForm) {
    ScanCandidate swap;
    swap.kind = CandidateKind::ssdSwapWriteRisk;
    swap.metadata = {{"writeCycleSignal", "elevated"}, {"swapUsedBytes", "3221225472"}, {"trendSummary", "Trend."}};
    const auto report = collector().collect(swap, now);
    ASSERT_TRUE(report.swapWriteRisk);
    EXPECT_EQ(report.swapWriteRisk->signal, "elevated");
    EXPECT_EQ(report.swapWriteRisk->swapUsedBytes, 3221225472);

    const Json json = report;
    EXPECT_EQ(json.at("smartHealth"), (Json{{"kind", "notReportable"}, {"explanation", notReportableText()}}));
    EXPECT_EQ(json.at("smartSource"), "unavailable");
    EXPECT_FALSE(json.contains("rawSMARTStatus"));
    EXPECT_EQ(json.at("swapWriteRisk").get<SwapWriteRiskSignal>(), *report.swapWriteRisk);
    EXPECT_EQ(json.at("capacity").get<DiskCapacitySnapshot>(), *report.capacity);
    EXPECT_EQ(json.at("collectedAt"), "2027-01-15T08:00:00Z");
    EXPECT_THROW(Json({{"totalBytes", 1}, {"availableBytes", 1}, {"usedBytes", 0}}).get<DiskCapacitySnapshot>(), CorvaneError);
}

} // namespace
} // namespace corvane
