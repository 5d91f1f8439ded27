/*
 * Turns readings of the machine into timed samples per metric. A pass queries one source object,
 * backed either by the system monitor or by stored values behind a mutex, and packs the answers
 * into a single plain record. The history then takes that record and appends a sample for each
 * value that is present and finite. Two things outlive a pass: the CPU sampler the caller hands
 * in, and the network base inside the history. Records have to be ingested in capture order,
 * because a rate is the difference between two successive ones.
 */
#include "CorvaneCore/Monitoring/LiveMonitorSampling.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "CorvaneCore/Monitoring/SystemMonitor.hpp"

namespace corvane {

// ---- The running system.

SystemMonitorVitalsReading::SystemMonitorVitalsReading(std::shared_ptr<const SystemMonitor> monitor)
    : monitor_(std::move(monitor)) {}

MemoryMetric SystemMonitorVitalsReading::memoryMetric() const { return monitor_->memoryMetric(); }
std::vector<NetworkInterfaceMetric> SystemMonitorVitalsReading::networkInterfaces() const {
    return monitor_->networkInterfaceMetrics();
}
std::optional<MemoryUsage> SystemMonitorVitalsReading::memoryUsage() const { return monitor_->memoryUsage(); }
std::optional<SwapUsageSnapshot> SystemMonitorVitalsReading::swapUsage() const {
    const auto information =
        LinuxSystemReadings(monitor_->sources().procRoot, monitor_->sources().sysRoot).memoryInformation();
    // Both keys are required, since used swap is derived from the pair. A reported total of 0 is
    // still an answer and yields 0 for all three fields, unlike a missing key.
    if (!information || !information->contains("SwapTotal") || !information->contains("SwapFree")) return std::nullopt;
    // The total is floored at 0 first because clamp requires its lower bound not to exceed its
    // upper one. Free is then held within 0 to total, so used can't go negative: total 100 with
    // free 130 gives free 100 and used 0.
    const std::int64_t total = std::max<std::int64_t>(0, information->at("SwapTotal"));
    const std::int64_t free = std::clamp<std::int64_t>(information->at("SwapFree"), 0, total);
    return SwapUsageSnapshot{total, total - free, free};
}
BatteryMetric SystemMonitorVitalsReading::battery() const { return monitor_->batteryMetric(); }
std::optional<StorageMetric> SystemMonitorVitalsReading::storage() const {
    return monitor_->storageMetric(monitor_->sources().storageFolder);
}
// collectLiveMonitorReading doesn't call this; it goes through the sampler it is given. The roots
// are the same ones swapUsage reads.
std::optional<CPULoadTicks> SystemMonitorVitalsReading::cpuTicks() const {
    return CPULoadSampler::readHostTicksFrom(
        LinuxSystemReadings(monitor_->sources().procRoot, monitor_->sources().sysRoot));
}

// ---- In memory.

InMemoryMonitorVitalsReading::InMemoryMonitorVitalsReading(Values values) : values_(std::move(values)) {}

InMemoryMonitorVitalsReading::Values InMemoryMonitorVitalsReading::values() const {
    const std::lock_guard guard(lock_);
    return values_;
}

// The swap of values is atomic for a single getter, not for a whole pass: each getter takes the
// lock by itself, so a call made mid-pass can leave that pass with some old and some new values.
// The pass count carries on unchanged.
void InMemoryMonitorVitalsReading::setValues(Values values) {
    const std::lock_guard guard(lock_);
    values_ = std::move(values);
}

int InMemoryMonitorVitalsReading::passCount() const {
    const std::lock_guard guard(lock_);
    return passCount_;
}

MemoryMetric InMemoryMonitorVitalsReading::memoryMetric() const {
    const std::lock_guard guard(lock_);
    // This equals the number of passes only because collectLiveMonitorReading calls memoryMetric
    // exactly once; a second call there would count double.
    ++passCount_;
    return values_.memory;
}
std::vector<NetworkInterfaceMetric> InMemoryMonitorVitalsReading::networkInterfaces() const {
    const std::lock_guard guard(lock_);
    return values_.interfaces;
}
std::optional<MemoryUsage> InMemoryMonitorVitalsReading::memoryUsage() const {
    const std::lock_guard guard(lock_);
    return values_.memoryUsage;
}
std::optional<SwapUsageSnapshot> InMemoryMonitorVitalsReading::swapUsage() const {
    const std::lock_guard guard(lock_);
    return values_.swap;
}
BatteryMetric InMemoryMonitorVitalsReading::battery() const {
    const std::lock_guard guard(lock_);
    return values_.battery;
}
std::optional<StorageMetric> InMemoryMonitorVitalsReading::storage() const {
    const std::lock_guard guard(lock_);
    return values_.storage;
}
std::optional<CPULoadTicks> InMemoryMonitorVitalsReading::cpuTicks() const {
    const std::lock_guard guard(lock_);
    return values_.cpuTicks;
}

// ---- One pass.

std::optional<MonitorNetworkCounters> activeNetworkCounters(const std::vector<NetworkInterfaceMetric>& interfaces) {
    bool reporting = false;
    MonitorNetworkCounters sum;
    for (const auto& interface : interfaces) {
        if (!interface.isActive) continue;
        // One interface must have both counters for the sum to count as reporting, yet lone
        // counters are still added. Active interfaces with 500 received only and with 100
        // received, 40 sent give 600 and 40; the first alone gives no result.
        reporting = reporting || (interface.receivedBytes && interface.sentBytes);
        sum.received += interface.receivedBytes.value_or(0);
        sum.sent += interface.sentBytes.value_or(0);
    }
    if (!reporting) return std::nullopt;
    return sum;
}

MonitorRawReading collectLiveMonitorReading(const MonitorVitalsReading& source, CPULoadSampler& cpuSampler,
                                            Date capturedAt) {
    MonitorRawReading reading;
    reading.capturedAt = capturedAt;
    // Read once and used twice below, so installed memory and thermal state belong to the same
    // moment.
    const MemoryMetric memory = source.memoryMetric();
    const auto counters = activeNetworkCounters(source.networkInterfaces());
    reading.cpu = cpuSampler.sample(capturedAt);
    if (const auto usage = source.memoryUsage()) reading.memoryUsedBytes = std::max<std::int64_t>(0, usage->usedBytes);
    // Installed memory beyond the signed range saturates (no machine has it; a fixture might).
    reading.memoryPhysicalBytes = memory.physicalBytes > static_cast<std::uint64_t>(INT64_MAX)
                                      ? INT64_MAX
                                      : static_cast<std::int64_t>(memory.physicalBytes);
    if (counters) {
        reading.networkReceivedBytes = counters->received;
        reading.networkSentBytes = counters->sent;
    }
    if (auto swap = source.swapUsage()) {
        // Only the used amount is floored here; the other swap fields pass through as the source
        // gave them.
        swap->usedBytes = std::max<std::int64_t>(0, swap->usedBytes);
        reading.swap = swap;
    }
    reading.battery = source.battery();
    reading.storage = source.storage();
    reading.thermalState = memory.thermalState;
    return reading;
}

// ---- Ingest.

void LiveMonitorHistory::append(MonitorMetricKind kind, Date at, double value) {
    // Both ingest and ingestNetwork add samples through this check, so a bad value skips its own
    // metric and leaves the rest of the reading intact.
    if (!std::isfinite(value)) return;
    store_.append({at, value}, kind);
}

void LiveMonitorHistory::ingest(const MonitorRawReading& reading) {
    const Date at = reading.capturedAt;
    if (reading.cpu) append(MonitorMetricKind::cpuLoadPercent, at, reading.cpu->utilization * 100);
    if (reading.memoryUsedBytes) {
        const auto used = static_cast<double>(*reading.memoryUsedBytes);
        append(MonitorMetricKind::memoryUsedBytes, at, used);
        // Installed memory defaults to 0 in the record, and dividing by it would give no finite
        // percentage. With 8 GiB used of 32 GiB the sample is 25.
        if (reading.memoryPhysicalBytes > 0) {
            append(MonitorMetricKind::memoryPressurePercent, at,
                   used / static_cast<double>(reading.memoryPhysicalBytes) * 100);
        }
    }
    if (reading.swap) append(MonitorMetricKind::swapUsedBytes, at, static_cast<double>(reading.swap->usedBytes));
    // Called even when the counters are absent, because ingestNetwork must then drop its base.
    ingestNetwork(reading);
    if (reading.battery.percent) append(MonitorMetricKind::batteryPercent, at, *reading.battery.percent);
    if (reading.storage) {
        append(MonitorMetricKind::storageFreeBytes, at, static_cast<double>(reading.storage->availableBytes));
    }
}

void LiveMonitorHistory::ingestNetwork(const MonitorRawReading& reading) {
    if (!reading.networkReceivedBytes || !reading.networkSentBytes) {
        // Keeping the old base would make the next rate an average across the gap.
        previousNetwork_.reset();
        return;
    }
    const std::uint64_t received = *reading.networkReceivedBytes;
    const std::uint64_t sent = *reading.networkSentBytes;
    // The counters are unsigned, so subtracting a larger base would wrap to an enormous rate. Both
    // are tested together: a drop in either one suppresses both rates for this pass.
    if (previousNetwork_ && reading.capturedAt > previousNetwork_->at && received >= previousNetwork_->received &&
        sent >= previousNetwork_->sent) {
        // With a base of 1,000 received and 200 sent, a reading of 5,000 and 700 two seconds later
        // gives 2,000 and 250 bytes per second.
        const double elapsed = std::chrono::duration<double>(reading.capturedAt - previousNetwork_->at).count();
        if (elapsed > 0) {
            append(MonitorMetricKind::networkReceiveBytesPerSecond, reading.capturedAt,
                   static_cast<double>(received - previousNetwork_->received) / elapsed);
            append(MonitorMetricKind::networkSendBytesPerSecond, reading.capturedAt,
                   static_cast<double>(sent - previousNetwork_->sent) / elapsed);
        }
    }
    // The base moves even when no rate was appended. After a counter falls from 9,000 to 100, the
    // next pass measures from 100 and rates resume.
    previousNetwork_ = NetworkBase{received, sent, reading.capturedAt};
}

} // namespace corvane
