/*
 * Follows one sampling pass from the raw sources to the stored history. collectLiveMonitorReading
 * combines an in-memory source and a CPU sampler into one MonitorRawReading, and
 * LiveMonitorHistory turns such readings into samples grouped by metric kind. The history tests
 * build their readings by hand, so the two halves are checked apart. Order matters in both: a
 * network rate needs the counters of an earlier ingest, and a CPU fraction needs the ticks of an
 * earlier pass.
 */
#include "CorvaneCore/Monitoring/LiveMonitorSampling.hpp"

#include <chrono>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Fixed offsets instead of the clock keep the elapsed time, and so every expected rate, exact.
Date liveAt(int seconds) { return dateFromUnixSeconds(1'800'000'000 + seconds); }

// Only the capture time is set. The "nothing read" case relies on such a reading giving no sample
// at all.
MonitorRawReading liveReading(int seconds) {
    MonitorRawReading reading;
    reading.capturedAt = liveAt(seconds);
    return reading;
}

// A counter passed as nullopt is missing, which is not the same as a counter of 0.
MonitorRawReading liveCounters(int seconds, std::optional<std::uint64_t> received, std::optional<std::uint64_t> sent) {
    MonitorRawReading reading = liveReading(seconds);
    reading.networkReceivedBytes = received;
    reading.networkSentBytes = sent;
    return reading;
}

// A kind absent from the export gives an empty vector, so callers can check "no sample yet"
// without a lookup of their own.
std::vector<double> liveValues(const LiveMonitorHistory& history, MonitorMetricKind kind) {
    const auto series = history.exportSeries();
    std::vector<double> values;
    if (const auto found = series.find(kind); found != series.end()) {
        for (const auto& sample : found->second) values.push_back(sample.value);
    }
    return values;
}

TEST(LiveMonitorHistory, NetworkRatesFollowTheirBase) {
    using K = MonitorMetricKind;
    LiveMonitorHistory history;
    history.ingest(liveCounters(0, 5'000'000, 1'000));
    EXPECT_TRUE(liveValues(history, K::networkReceiveBytesPerSecond).empty());  // the first pass only sets the base
    // Received: (7,000,000 - 5,000,000) / 2 s = 1,000,000 B/s. Sent: (3,000 - 1,000) / 2 s = 1,000
    // B/s.
    history.ingest(liveCounters(2, 7'000'000, 3'000));
    EXPECT_EQ(liveValues(history, K::networkReceiveBytesPerSecond), std::vector<double>{1'000'000});
    EXPECT_EQ(liveValues(history, K::networkSendBytesPerSecond), std::vector<double>{1'000});

    history.ingest(liveCounters(4, 100, 3'500));  // received went back: no rate, a new base
    EXPECT_EQ(liveValues(history, K::networkReceiveBytesPerSecond).size(), 1u);
    // Measured from the new base: (300 - 100) / 2 s = 100 B/s.
    history.ingest(liveCounters(6, 300, 3'700));
    EXPECT_EQ(liveValues(history, K::networkReceiveBytesPerSecond), (std::vector<double>{1'000'000, 100}));

    history.ingest(liveCounters(8, 500, std::nullopt));  // one counter missing clears the base
    // Both counters are back, but there is no base to compare with, so this pass only sets one and
    // the count stays at 2.
    history.ingest(liveCounters(10, 700, 4'000));
    EXPECT_EQ(liveValues(history, K::networkReceiveBytesPerSecond).size(), 2u);
    history.ingest(liveCounters(10, 900, 4'100));  // same capture time: no rate, yet a new base
    // (1,100 - 900) / 2 s = 100 shows that the pass without a rate did replace the base; from the
    // older 700 the result would be 200.
    history.ingest(liveCounters(12, 1'100, 4'300));
    EXPECT_EQ(liveValues(history, K::networkReceiveBytesPerSecond), (std::vector<double>{1'000'000, 100, 100}));
}

TEST(LiveMonitorHistory, EachSourceGivesItsOwnSamples) {
    using K = MonitorMetricKind;
    struct Case {
        const char* name;
        MonitorRawReading reading;
        std::map<K, double> expected;
    };
    MonitorRawReading full = liveReading(0);
    // The fraction 0.25 is stored as 25 percent.
    full.cpu = CPULoadReading{0.25, liveAt(0)};
    full.memoryUsedBytes = 4'000;
    // Memory pressure is derived from used over physical: 4,000 / 16,000 = 25 percent.
    full.memoryPhysicalBytes = 16'000;
    full.swap = SwapUsageSnapshot{2'048, 1'024, 1'024};
    full.battery.percent = 87;
    // The three sizes differ so that the expected 300 shows which of them becomes the free-storage
    // sample.
    full.storage = StorageMetric{"/", 500, 400, 300};
    // The variants are copied after `full` is complete, so each differs from it in one field only.
    // With 0 physical bytes there is no ratio to form: the pressure sample is left out while the
    // used bytes stay.
    MonitorRawReading noPhysical = full;
    noPhysical.memoryPhysicalBytes = 0;
    MonitorRawReading brokenCpu = full;
    // A NaN must not reach the history, and dropping it must not cost the other sources their
    // samples.
    brokenCpu.cpu->utilization = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases{
        {"full", full,
         {{K::cpuLoadPercent, 25}, {K::memoryUsedBytes, 4'000}, {K::memoryPressurePercent, 25},
          {K::swapUsedBytes, 1'024}, {K::batteryPercent, 87}, {K::storageFreeBytes, 300}}},
        {"physical memory 0", noPhysical,
         {{K::cpuLoadPercent, 25}, {K::memoryUsedBytes, 4'000}, {K::swapUsedBytes, 1'024}, {K::batteryPercent, 87},
          {K::storageFreeBytes, 300}}},
        {"CPU not a number", brokenCpu,
         {{K::memoryUsedBytes, 4'000}, {K::memoryPressurePercent, 25}, {K::swapUsedBytes, 1'024},
          {K::batteryPercent, 87}, {K::storageFreeBytes, 300}}},
        {"nothing read", liveReading(0), {}},
    };
    for (const auto& c : cases) {
        // A new history for each case keeps the samples of one case out of the next.
        LiveMonitorHistory history;
        history.ingest(c.reading);
        std::map<K, double> actual;
        for (const auto& [kind, samples] : history.exportSeries()) {
            ASSERT_EQ(samples.size(), 1u) << c.name;
            EXPECT_EQ(samples.front().timestamp, c.reading.capturedAt) << c.name;
            actual[kind] = samples.front().value;
        }
        // Comparing whole maps also catches a kind that should not have been stored.
        EXPECT_EQ(actual, c.expected) << c.name;
    }
}

TEST(LiveMonitorHistory, KeepsTheLast240Samples) {
    LiveMonitorHistory history;
    // One pass more than the history holds: the sample of pass 0 drops out, leaving 1 to 240. The
    // values also show that a percent above 100 is stored unchanged.
    for (int pass = 0; pass < 241; ++pass) {
        MonitorRawReading reading = liveReading(pass * 2);
        reading.battery.percent = pass;
        history.ingest(reading);
    }
    const auto values = liveValues(history, MonitorMetricKind::batteryPercent);
    ASSERT_EQ(values.size(), 240u);
    EXPECT_EQ(values.front(), 1);
    EXPECT_EQ(values.back(), 240);
}

TEST(LiveMonitorReading, OnePassReadsEverySourceOnItsOwn) {
    InMemoryMonitorVitalsReading::Values values;
    values.memory.physicalBytes = 8'192;
    values.memory.thermalState = "fair";
    NetworkInterfaceMetric wired{"eth0", "eth0", true, std::nullopt, "ethernet-or-wifi", 100, 50};
    NetworkInterfaceMetric silent{"wlan0", "wlan0", true, std::nullopt, "ethernet-or-wifi", 7, std::nullopt};
    // Its counters are large so that wrongly counting an inactive interface would show in the
    // totals.
    NetworkInterfaceMetric down{"eth1", "eth1", false, std::nullopt, "ethernet-or-wifi", 1'000, 1'000};
    values.interfaces = {wired, silent, down};
    // The negative used amounts here and in the swap snapshot are expected back as 0.
    values.memoryUsage = MemoryUsage{8'192, -5, 0, 0};
    values.swap = SwapUsageSnapshot{4'096, -1, 4'096};
    values.battery.percent = 64;
    values.storage = StorageMetric{"/", 10, 5, 4};
    values.cpuTicks = CPULoadTicks{10, 10, 80, 0};
    InMemoryMonitorVitalsReading source(values);
    // The lambda holds a reference, so the sampler reads whatever ticks the source has at that
    // moment, and the source must outlive it.
    CPULoadSampler sampler([&source] { return source.cpuTicks(); });

    const MonitorRawReading first = collectLiveMonitorReading(source, sampler, liveAt(0));
    EXPECT_FALSE(first.cpu);  // the sampler only primes
    EXPECT_EQ(first.memoryUsedBytes, 0);
    EXPECT_EQ(first.memoryPhysicalBytes, 8'192);
    EXPECT_EQ(first.swap, (SwapUsageSnapshot{4'096, 0, 4'096}));
    EXPECT_EQ(first.networkReceivedBytes, 107u);  // active interfaces only, a missing counter adds 0
    EXPECT_EQ(first.networkSentBytes, 50u);
    EXPECT_EQ(first.thermalState, "fair");
    EXPECT_EQ(first.battery.percent, 64);
    EXPECT_EQ(first.storage, values.storage);
    // Reading all the sources for one collection counts as a single pass.
    EXPECT_EQ(source.passCount(), 1);

    // Against the first pass, 20 + 20 busy ticks and 40 idle ones elapsed: 40 / 80 = 0.5.
    values.cpuTicks = CPULoadTicks{30, 30, 120, 0};
    // The active one still has 7 received bytes, yet both totals are expected to be missing rather
    // than 7 and 0.
    values.interfaces = {silent, down};  // no active interface with both counters
    values.memoryUsage.reset();
    values.swap.reset();
    values.storage.reset();
    source.setValues(values);
    // The same sampler must be used again, since it holds the ticks of the first pass as its base.
    const MonitorRawReading second = collectLiveMonitorReading(source, sampler, liveAt(2));
    ASSERT_TRUE(second.cpu);
    EXPECT_DOUBLE_EQ(second.cpu->utilization, 0.5);
    EXPECT_FALSE(second.memoryUsedBytes);
    EXPECT_FALSE(second.swap);
    EXPECT_FALSE(second.networkReceivedBytes);
    EXPECT_FALSE(second.networkSentBytes);
    EXPECT_FALSE(second.storage);
}

} // namespace
} // namespace corvane
