#include "CorvaneCore/Monitoring/CPULoadSampler.hpp"
#include "CorvaneCore/Monitoring/MonitorHistoryStore.hpp"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Platform/LinuxSystemReadings.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using corvane::testing::TempDir;

Date liveAt(long long seconds) { return dateFromUnixSeconds(1'800'000'000 + seconds); }

// Hands out the scripted counters one per call; nothing (a failed read) for an empty entry.
CPULoadSampler::TickProvider liveScript(std::deque<std::optional<CPULoadTicks>> script) {
    auto shared = std::make_shared<std::deque<std::optional<CPULoadTicks>>>(std::move(script));
    return [shared]() -> std::optional<CPULoadTicks> {
        if (shared->empty()) return std::nullopt;
        auto next = shared->front();
        shared->pop_front();
        return next;
    };
}

TEST(LiveMetricsCpu, PrimesThenMeasuresAndSurvivesFailuresAndResets) {
    const CPULoadTicks a{100, 50, 800, 50};
    const CPULoadTicks b{300, 100, 1000, 100};  // 300 busy of 500 elapsed
    CPULoadSampler sampler(liveScript({a, std::nullopt, b, b, a, b}));
    EXPECT_FALSE(sampler.sample(liveAt(0)));  // primes
    EXPECT_FALSE(sampler.sample(liveAt(2)));  // the read fails: A stays the base
    EXPECT_EQ(sampler.sample(liveAt(4)), (CPULoadReading{0.6, liveAt(4)}));
    EXPECT_FALSE(sampler.sample(liveAt(6)));  // no tick elapsed; B stays the base
    sampler.reset();
    EXPECT_FALSE(sampler.sample(liveAt(8)));  // primes again with A
    EXPECT_EQ(sampler.sample(liveAt(10))->utilization, 0.6);
}

TEST(LiveMetricsCpu, WrappedCountersAndTheBounds) {
    EXPECT_EQ(CPULoadSampler::tickDelta(4'294'967'290u, 5u), 11u);
    // 11 user ticks across the wrap, 11 idle ticks: half busy.
    EXPECT_EQ(CPULoadSampler::utilization({4'294'967'290u, 0, 0, 0}, {5, 0, 11, 0}), 0.5);
    EXPECT_EQ(CPULoadSampler::utilization({1, 1, 1, 1}, {1, 1, 9, 1}), 0.0);
    EXPECT_EQ(CPULoadSampler::utilization({1, 1, 1, 1}, {2, 3, 1, 4}), 1.0);
    EXPECT_FALSE(CPULoadSampler::utilization({1, 2, 3, 4}, {1, 2, 3, 4}));
    // Every counter wrapped by almost a whole turn: sums are 64-bit, the fraction stays in bounds.
    const auto wide = CPULoadSampler::utilization({1, 1, 1, 1}, {0, 0, 0, 0});
    ASSERT_TRUE(wide);
    EXPECT_GE(*wide, 0.0);
    EXPECT_LE(*wide, 1.0);
}

TEST(LiveMetricsCpu, HostTicksFoldTheKernelFieldsModulo32Bits) {
    TempDir proc;
    // user nice system idle iowait irq softirq steal
    proc.write("stat", "cpu  4294967301 7 100 1000 24 3 2 1\ncpu0 1 2 3 4 5 6 7 8\n");
    const auto ticks = CPULoadSampler::readHostTicksFrom(LinuxSystemReadings(proc.path(), proc.path()));
    EXPECT_EQ(ticks, (CPULoadTicks{5, 106, 1024, 7}));
    EXPECT_FALSE(CPULoadSampler::readHostTicksFrom(LinuxSystemReadings(proc / "missing", proc / "missing")));
}

// The ticks of the n-th reading: busy grows by one per reading and idle by ever more, so the
// fraction between two readings names both of them (see liveReadingBefore).
CPULoadTicks liveReading(std::uint32_t n) { return CPULoadTicks{n, 0, n * n, 0}; }

// The reading whose ticks, followed by reading `current`, give `fraction`; 0 when none or more
// than one of readings 1...count does (for a fixed later reading the fraction falls as the earlier
// one rises, and an earlier reading stored after the later one wraps to about one half).
std::uint32_t liveReadingBefore(std::uint32_t current, double fraction, std::uint32_t count) {
    std::uint32_t found = 0;
    int matches = 0;
    for (std::uint32_t n = 1; n <= count; ++n) {
        if (n == current) continue;
        if (CPULoadSampler::utilization(liveReading(n), liveReading(current)) == fraction) {
            found = n;
            ++matches;
        }
    }
    return matches == 1 ? found : 0;
}

// The reading the provider last handed to this thread.
thread_local std::uint32_t liveLastReading = 0;

TEST(LiveMetricsCpu, ConcurrentSamplesNeverUseOneReadingTwice) {
    // Four threads sample at once. Each reading is the `previous` of at most one later sample,
    // so exactly one sample primes and every other names a distinct earlier reading, whatever
    // the interleaving; a sampler that let two samples start from the same stored reading (or
    // both prime) fails here. The provider yields to let the threads overtake each other.
    constexpr int threadCount = 4;
    constexpr int samplesPerThread = 200;
    constexpr std::uint32_t readingCount = threadCount * samplesPerThread;
    auto counter = std::make_shared<std::atomic<std::uint32_t>>(0);
    CPULoadSampler sampler([counter]() -> std::optional<CPULoadTicks> {
        liveLastReading = counter->fetch_add(1) + 1;
        std::this_thread::yield();
        return liveReading(liveLastReading);
    });
    std::mutex mutex;
    std::vector<std::uint32_t> previousReadings;
    int primes = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < samplesPerThread; ++i) {
                const auto reading = sampler.sample(liveAt(i));
                const std::lock_guard guard(mutex);
                if (!reading) {
                    ++primes;
                    continue;
                }
                previousReadings.push_back(liveReadingBefore(liveLastReading, reading->utilization, readingCount));
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(primes, 1);
    ASSERT_EQ(previousReadings.size(), readingCount - 1);
    std::sort(previousReadings.begin(), previousReadings.end());
    EXPECT_NE(previousReadings.front(), 0u) << "a fraction that no single earlier reading gives";
    EXPECT_EQ(std::adjacent_find(previousReadings.begin(), previousReadings.end()), previousReadings.end())
        << "one reading was the start of two samples";
}

MonitorSample liveSample(long long seconds, double value) { return {liveAt(seconds), value}; }

TEST(LiveMetricsHistory, CapacitiesAndSlidingRings) {
    const struct {
        int requested;
        int effective;
    } capacities[] = {{0, 1}, {-5, 1}, {1, 1}, {2, 2}, {240, 240}};
    for (const auto& row : capacities) EXPECT_EQ(MonitorHistoryStore(row.requested).capacity(), row.effective) << row.requested;
    EXPECT_EQ(MonitorHistoryStore().capacity(), 240);

    MonitorHistoryStore store(3);
    const auto cpu = MonitorMetricKind::cpuLoadPercent;
    EXPECT_FALSE(store.latest(cpu));
    EXPECT_TRUE(store.exportSeries().empty());
    // a..e with decreasing timestamps: append order is kept, never re-sorted.
    for (int i = 0; i < 5; ++i) store.append(liveSample(100 - i, 'a' + i), cpu);
    EXPECT_EQ(store.series(cpu), (std::vector<MonitorSample>{liveSample(98, 'c'), liveSample(97, 'd'), liveSample(96, 'e')}));
    EXPECT_EQ(store.latest(cpu), liveSample(96, 'e'));
    EXPECT_EQ(store.count(cpu), 3);
    EXPECT_EQ(store.count(MonitorMetricKind::batteryPercent), 0);
    const auto exported = store.exportSeries();
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_EQ(exported.begin()->first, cpu);

    store.clear();
    for (const auto kind : allMonitorMetricKinds()) EXPECT_EQ(store.count(kind), 0);
    EXPECT_TRUE(store.exportSeries().empty());

    MonitorHistoryStore single(1);
    single.append(liveSample(1, 1), MonitorMetricKind::swapUsedBytes);
    single.append(liveSample(2, 2), MonitorMetricKind::swapUsedBytes);
    EXPECT_EQ(single.series(MonitorMetricKind::swapUsedBytes), std::vector<MonitorSample>{liveSample(2, 2)});
}

TEST(LiveMetricsHistory, KindsTitlesUnitsAndSampleJson) {
    const struct {
        MonitorMetricKind kind;
        const char* raw;
        const char* title;
        const char* unit;
    } kinds[] = {
        {MonitorMetricKind::cpuLoadPercent, "cpuLoadPercent", "CPU load", "%"},
        {MonitorMetricKind::memoryUsedBytes, "memoryUsedBytes", "Memory used", "B"},
        {MonitorMetricKind::memoryPressurePercent, "memoryPressurePercent", "Memory pressure", "%"},
        {MonitorMetricKind::swapUsedBytes, "swapUsedBytes", "Swap used", "B"},
        {MonitorMetricKind::networkReceiveBytesPerSecond, "networkReceiveBytesPerSecond", "Network down", "B/s"},
        {MonitorMetricKind::networkSendBytesPerSecond, "networkSendBytesPerSecond", "Network up", "B/s"},
        {MonitorMetricKind::batteryPercent, "batteryPercent", "Battery", "%"},
        {MonitorMetricKind::storageFreeBytes, "storageFreeBytes", "Storage free", "B"},
    };
    ASSERT_EQ(std::size(kinds), allMonitorMetricKinds().size());
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        EXPECT_EQ(allMonitorMetricKinds()[i], kinds[i].kind);
        EXPECT_EQ(toString(kinds[i].kind), kinds[i].raw);
        EXPECT_EQ(title(kinds[i].kind), kinds[i].title);
        EXPECT_EQ(unit(kinds[i].kind), kinds[i].unit);
        EXPECT_EQ(parseMonitorMetricKind(kinds[i].raw), kinds[i].kind);
    }
    EXPECT_FALSE(parseMonitorMetricKind("storageFree"));
    EXPECT_FALSE(parseMonitorMetricKind("StorageFreeBytes"));

    const Json json = liveSample(0, 12.5);
    EXPECT_EQ(json, (Json{{"timestamp", "2027-01-15T08:00:00Z"}, {"value", 12.5}}));
    EXPECT_EQ(json.get<MonitorSample>(), liveSample(0, 12.5));
    const Json withoutTimestamp{{"value", 1}};
    EXPECT_THROW((void)withoutTimestamp.get<MonitorSample>(), CorvaneError);
}

TEST(LiveMetricsHistory, ConcurrentAppendsAndReadsSeeWholeRings) {
    MonitorHistoryStore store(16);
    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t) {
        writers.emplace_back([&store, t] {
            for (int i = 0; i < 500; ++i) store.append(liveSample(i, t), MonitorMetricKind::memoryUsedBytes);
        });
    }
    for (int i = 0; i < 200; ++i) EXPECT_LE(store.series(MonitorMetricKind::memoryUsedBytes).size(), 16u);
    for (auto& writer : writers) writer.join();
    EXPECT_EQ(store.count(MonitorMetricKind::memoryUsedBytes), 16);
}

} // namespace
} // namespace corvane
