#pragma once

// The live monitor's sampling rules, without threads or timers: what one pass reads
// (collectLiveMonitorReading) and how a reading becomes history (LiveMonitorHistory). The screen's
// engine runs a pass on a worker and ingests its reading on the main thread.
//
// One pass reads, in order: the memory metric (installed memory, thermal state), the network
// interfaces, the CPU sampler, used memory and swap (MemTotal − MemAvailable and SwapTotal −
// SwapFree, no tool started), the battery and the measured volume. Every source may fail on its own
// and only removes its own value.
//
// Ingest appends, with the reading's capture time: CPU load (utilisation × 100), used memory,
// memory pressure (used ÷ installed × 100, only when installed memory is above 0), swap used,
// receive and send rates, battery percent and the volume's available bytes. Values that are not
// finite (a broken counter, a division gone wrong) are never appended. Network rates need both
// counters on this pass and the last: a missing counter clears the base and gives no rate; a
// counter lower than its base (an interface came or went) or a capture time not after the base's
// gives no rate; every pass with both counters becomes the next base.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/SystemSnapshot.hpp"
#include "CorvaneCore/Monitoring/CPULoadSampler.hpp"
#include "CorvaneCore/Monitoring/MonitorHistoryStore.hpp"
#include "CorvaneCore/Monitoring/SiliconHealthRecords.hpp"
#include "CorvaneCore/Platform/LinuxSystemReadings.hpp"

namespace corvane {

class SystemMonitor;

struct MonitorRawReading {
    Date capturedAt{};
    std::optional<CPULoadReading> cpu;
    std::optional<std::int64_t> memoryUsedBytes;
    std::int64_t memoryPhysicalBytes = 0;
    std::optional<SwapUsageSnapshot> swap;
    std::optional<std::uint64_t> networkReceivedBytes;
    std::optional<std::uint64_t> networkSentBytes;
    std::string thermalState = "unknown";
    BatteryMetric battery;
    std::optional<StorageMetric> storage;

    bool operator==(const MonitorRawReading&) const = default;
};

// Where a pass reads the machine. Called on the pass's worker: implementations must be safe to
// call from any thread and never throw.
class MonitorVitalsReading {
public:
    virtual ~MonitorVitalsReading() = default;
    virtual MemoryMetric memoryMetric() const = 0;
    virtual std::vector<NetworkInterfaceMetric> networkInterfaces() const = 0;
    // Used memory (its swap fields are not read); absent when the memory counters cannot be read.
    virtual std::optional<MemoryUsage> memoryUsage() const = 0;
    // Swap configured and in use; absent when the kernel does not report it.
    virtual std::optional<SwapUsageSnapshot> swapUsage() const = 0;
    virtual BatteryMetric battery() const = 0;
    // The measured volume (the system reading: its sources' storage folder, which the programs set
    // to the volume that holds the home); absent when it cannot be measured.
    virtual std::optional<StorageMetric> storage() const = 0;
    // The host's cumulative CPU ticks, for the engine's CPU sampler.
    virtual std::optional<CPULoadTicks> cpuTicks() const = 0;
};

// The running system through the system monitor (the /proc and /sys roots it was given).
class SystemMonitorVitalsReading final : public MonitorVitalsReading {
public:
    explicit SystemMonitorVitalsReading(std::shared_ptr<const SystemMonitor> monitor);

    MemoryMetric memoryMetric() const override;
    std::vector<NetworkInterfaceMetric> networkInterfaces() const override;
    std::optional<MemoryUsage> memoryUsage() const override;
    std::optional<SwapUsageSnapshot> swapUsage() const override;
    BatteryMetric battery() const override;
    std::optional<StorageMetric> storage() const override;
    std::optional<CPULoadTicks> cpuTicks() const override;

private:
    std::shared_ptr<const SystemMonitor> monitor_;
};

// Readings held in memory and changed by the test (or a snapshot) between passes; thread-safe.
class InMemoryMonitorVitalsReading final : public MonitorVitalsReading {
public:
    struct Values {
        MemoryMetric memory;
        std::vector<NetworkInterfaceMetric> interfaces;
        std::optional<MemoryUsage> memoryUsage;
        std::optional<SwapUsageSnapshot> swap;
        BatteryMetric battery;
        std::optional<StorageMetric> storage;
        std::optional<CPULoadTicks> cpuTicks;
    };

    explicit InMemoryMonitorVitalsReading(Values values = {});

    Values values() const;
    void setValues(Values values);
    // Counts every read of the memory metric: one per pass.
    int passCount() const;

    MemoryMetric memoryMetric() const override;
    std::vector<NetworkInterfaceMetric> networkInterfaces() const override;
    std::optional<MemoryUsage> memoryUsage() const override;
    std::optional<SwapUsageSnapshot> swapUsage() const override;
    BatteryMetric battery() const override;
    std::optional<StorageMetric> storage() const override;
    std::optional<CPULoadTicks> cpuTicks() const override;

private:
    mutable std::mutex lock_;
    Values values_;
    mutable int passCount_ = 0;
};

// The summed counters of the active interfaces; absent unless at least one active interface
// reports both counters (interfaces without a counter add 0; sums wrap as unsigned 64-bit).
struct MonitorNetworkCounters {
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
    bool operator==(const MonitorNetworkCounters&) const = default;
};
std::optional<MonitorNetworkCounters> activeNetworkCounters(const std::vector<NetworkInterfaceMetric>& interfaces);

// One pass: reads every source in the documented order and samples the CPU at `capturedAt`.
// Negative used amounts read as 0.
MonitorRawReading collectLiveMonitorReading(const MonitorVitalsReading& source, CPULoadSampler& cpuSampler,
                                            Date capturedAt);

// The history of the eight metrics and the network base. Not thread-safe on its own beyond the
// store's lock: the engine ingests on one thread.
class LiveMonitorHistory {
public:
    static constexpr int capacity = MonitorHistoryStore::defaultCapacity;

    LiveMonitorHistory() : store_(capacity) {}

    void ingest(const MonitorRawReading& reading);
    std::map<MonitorMetricKind, std::vector<MonitorSample>> exportSeries() const { return store_.exportSeries(); }

private:
    struct NetworkBase {
        std::uint64_t received = 0;
        std::uint64_t sent = 0;
        Date at{};
    };

    void append(MonitorMetricKind kind, Date at, double value);
    void ingestNetwork(const MonitorRawReading& reading);

    MonitorHistoryStore store_;
    std::optional<NetworkBase> previousNetwork_;
};

} // namespace corvane
