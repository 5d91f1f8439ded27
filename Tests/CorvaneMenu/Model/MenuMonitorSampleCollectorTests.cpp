#include "CorvaneMenu/Model/MenuMonitorSampleCollector.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "CorvaneCore/Foundation/ScriptedProcessRunner.hpp"
#include "Support/TempDir.hpp"

namespace corvane::menu {
namespace {

constexpr std::int64_t kGiB = 1'073'741'824;
const Date kCollectorStart = dateFromUnixSeconds(1'900'000'000);
const std::set<MenuMonitorKind> kAllMonitors(allMenuMonitorKinds().begin(), allMenuMonitorKinds().end());

NetworkThroughputRate collectorRate(const std::string& name, double received, double sent = 1) {
    return {name, name, 30, received, sent, kCollectorStart};
}

NetworkInterfaceMetric collectorInterface(const std::string& name, bool active) {
    NetworkInterfaceMetric metric;
    metric.name = name;
    metric.isActive = active;
    return metric;
}

// /proc/meminfo under a temporary root, ticks from a queue and a scripted swap query.
class SampleCollectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeMemory("MemTotal: 8388608 kB\nMemAvailable: 2097152 kB\nSwapTotal: 2097152 kB\nSwapFree: 1572864 kB\n");
        snapshot.memory.physicalBytes = 8 * kGiB;
        snapshot.storage = StorageMetric{"/", 500 * kGiB, 120 * kGiB, 100 * kGiB};
        snapshot.battery.percent = 76;
        snapshot.networkInterfaces = {collectorInterface("en0", true)};
    }

    void writeMemory(const std::string& text) { dir.write("proc/meminfo", text); }

    MenuMonitorSampleCollector collector() {
        return MenuMonitorSampleCollector(LinuxSystemReadings(dir.path() / "proc", dir.path() / "sys"), runner, [this] {
            std::optional<CPULoadTicks> next;
            if (!ticks.empty()) {
                next = ticks.front();
                ticks.pop_front();
            }
            return next;
        });
    }

    corvane::testing::TempDir dir;
    std::shared_ptr<ScriptedProcessRunner> runner = std::make_shared<ScriptedProcessRunner>();
    std::deque<CPULoadTicks> ticks{{100, 100, 800, 0}, {200, 200, 1'400, 0}, {300, 300, 2'000, 0}};
    SystemSnapshot snapshot;
    std::vector<NetworkThroughputRate> rates{collectorRate("en0", 5'000, 700)};
};

TEST_F(SampleCollectorTest, RecordsEveryMetricOnceTheSamplerIsPrimed) {
    auto samples = collector();
    samples.record(snapshot, kAllMonitors, rates, kCollectorStart);
    const auto first = samples.exportSeries();
    EXPECT_FALSE(first.contains(MonitorMetricKind::cpuLoadPercent));  // the first call only primes

    const Date later = kCollectorStart + std::chrono::seconds(30);
    samples.record(snapshot, kAllMonitors, rates, later);
    const auto series = samples.exportSeries();
    const std::map<MonitorMetricKind, double> expected{
        {MonitorMetricKind::cpuLoadPercent, 25},  // 200 busy of 800 elapsed
        {MonitorMetricKind::memoryUsedBytes, 6.0 * kGiB},
        {MonitorMetricKind::memoryPressurePercent, 75},
        {MonitorMetricKind::swapUsedBytes, 0.5 * kGiB},
        {MonitorMetricKind::networkReceiveBytesPerSecond, 5'000},
        {MonitorMetricKind::networkSendBytesPerSecond, 700},
        {MonitorMetricKind::batteryPercent, 76},
        {MonitorMetricKind::storageFreeBytes, 100.0 * kGiB},  // available, not free
    };
    ASSERT_EQ(series.size(), expected.size());
    for (const auto& [metric, value] : expected) {
        const auto& metricSeries = series.at(metric);
        ASSERT_FALSE(metricSeries.empty()) << toString(metric);
        EXPECT_DOUBLE_EQ(metricSeries.back().value, value) << toString(metric);
        EXPECT_EQ(metricSeries.back().timestamp, later) << toString(metric);
    }
    EXPECT_TRUE(runner->invocations().empty());  // the readings had swap: no tool asked
}

TEST_F(SampleCollectorTest, NoMonitorRecordsNothingAndKeepsWhatItHas) {
    auto samples = collector();
    samples.record(snapshot, kAllMonitors, rates, kCollectorStart);
    const auto before = samples.exportSeries();
    samples.record(snapshot, {}, rates, kCollectorStart + std::chrono::seconds(30));
    EXPECT_EQ(samples.exportSeries(), before);
    EXPECT_EQ(ticks.size(), 2U);  // not even the sampler was asked

    // A monitor switched off stops its metrics only.
    samples.record(snapshot, {MenuMonitorKind::battery}, rates, kCollectorStart + std::chrono::seconds(60));
    EXPECT_EQ(samples.store().count(MonitorMetricKind::batteryPercent), 2);
    EXPECT_EQ(samples.store().count(MonitorMetricKind::storageFreeBytes), 1);
}

TEST_F(SampleCollectorTest, MissingReadingsSkipOnlyTheirMetric) {
    snapshot.memory.physicalBytes = 0;
    snapshot.storage.reset();
    snapshot.battery.percent.reset();
    rates.clear();
    auto samples = collector();
    samples.record(snapshot, kAllMonitors, rates, kCollectorStart);
    const auto series = samples.exportSeries();
    EXPECT_TRUE(series.contains(MonitorMetricKind::memoryUsedBytes));  // used memory without a pressure
    EXPECT_TRUE(series.contains(MonitorMetricKind::swapUsedBytes));
    for (auto metric : {MonitorMetricKind::memoryPressurePercent, MonitorMetricKind::storageFreeBytes,
                        MonitorMetricKind::batteryPercent, MonitorMetricKind::networkReceiveBytesPerSecond,
                        MonitorMetricKind::networkSendBytesPerSecond, MonitorMetricKind::cpuLoadPercent}) {
        EXPECT_FALSE(series.contains(metric)) << toString(metric);
    }
}

TEST_F(SampleCollectorTest, SwapFromTheQueryWhereTheReadingsHaveNone) {
    writeMemory("MemTotal: 8388608 kB\nMemAvailable: 2097152 kB\n");
    runner->script("/usr/sbin/sysctl", {"vm.swapusage"}, {1, "", "sysctl: unknown oid 'vm.swapusage'\n"});
    auto samples = collector();
    samples.record(snapshot, {MenuMonitorKind::memory, MenuMonitorKind::swapHealth}, rates, kCollectorStart);
    EXPECT_FALSE(samples.exportSeries().contains(MonitorMetricKind::swapUsedBytes));
    EXPECT_EQ(samples.store().count(MonitorMetricKind::memoryUsedBytes), 1);  // the rest of the call still counts
    ASSERT_EQ(runner->invocations().size(), 1U);
    EXPECT_EQ(runner->invocations()[0].timeoutSeconds, 5);

    runner->script("/usr/sbin/sysctl", {"vm.swapusage"},
                   {0, "vm.swapusage: total = 2048.00M  used = 1239.50M  free = 808.50M  (encrypted)\n", ""});
    samples.record(snapshot, {MenuMonitorKind::swapHealth}, rates, kCollectorStart + std::chrono::seconds(30));
    ASSERT_EQ(samples.store().count(MonitorMetricKind::swapUsedBytes), 1);
    EXPECT_DOUBLE_EQ(samples.store().latest(MonitorMetricKind::swapUsedBytes)->value, 1239.5 * 1'048'576);

    runner->script("/usr/sbin/sysctl", {"vm.swapusage"}, {0, "nothing to read\n", ""});
    samples.record(snapshot, {MenuMonitorKind::swapHealth}, rates, kCollectorStart + std::chrono::seconds(60));
    EXPECT_EQ(samples.store().count(MonitorMetricKind::swapUsedBytes), 1);
}

TEST_F(SampleCollectorTest, KeepsTheNewestSixtyPerMetric) {
    auto samples = collector();
    for (int refresh = 0; refresh < 61; ++refresh) {
        samples.record(snapshot, {MenuMonitorKind::battery}, rates, kCollectorStart + std::chrono::seconds(refresh));
    }
    const auto series = samples.store().series(MonitorMetricKind::batteryPercent);
    ASSERT_EQ(series.size(), 60U);
    EXPECT_EQ(series.front().timestamp, kCollectorStart + std::chrono::seconds(1));
    EXPECT_EQ(series.back().timestamp, kCollectorStart + std::chrono::seconds(60));
}

TEST(MenuMonitorSampleCollector, PrimaryRate) {
    struct Case {
        const char* name;
        std::vector<NetworkInterfaceMetric> interfaces;
        std::vector<NetworkThroughputRate> rates;
        std::optional<double> received;  // of the rate chosen
    };
    const auto en0 = collectorRate("en0", 10);
    const auto en1 = collectorRate("en1", 20);
    const std::vector<Case> cases{
        {"first active interface, wherever its rate stands", {collectorInterface("en0", true), collectorInterface("en1", true)},
         {en1, en0}, 10},
        {"no rate for the first active: the first rate", {collectorInterface("en0", true), collectorInterface("en1", true)},
         {en1}, 20},
        {"an inactive interface does not count", {collectorInterface("en0", false), collectorInterface("en1", true)},
         {en0, en1}, 20},
        {"no active interface: the first rate", {collectorInterface("en0", false)}, {en1, en0}, 20},
        {"no rates: none", {collectorInterface("en0", true)}, {}, std::nullopt},
    };
    for (const auto& test : cases) {
        const auto rate = MenuMonitorSampleCollector::primaryRate(test.rates, test.interfaces);
        ASSERT_EQ(rate.has_value(), test.received.has_value()) << test.name;
        if (rate) {
            EXPECT_EQ(rate->receivedBytesPerSecond, *test.received) << test.name;
        }
    }
}

} // namespace
} // namespace corvane::menu
