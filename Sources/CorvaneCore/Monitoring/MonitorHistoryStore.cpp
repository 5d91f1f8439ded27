/*
 * Holds the ring-buffer arithmetic behind the per-metric sample history, plus the name, title,
 * unit and JSON conversions that go with it. A sample enters through append(), which creates the
 * metric's ring on first use, and leaves as a copy through series(), latest() or exportSeries().
 * Readers take the store's mutex and then call Ring::ordered(), which does no locking of its own
 * because the mutex is not recursive. Clearing drops the rings themselves, so the next append
 * allocates again.
 */
#include "CorvaneCore/Monitoring/MonitorHistoryStore.hpp"

#include <nlohmann/json.hpp>

namespace corvane {

std::string_view toString(MonitorMetricKind kind) { return kMonitorMetricKindNames.name(kind); }

std::optional<MonitorMetricKind> parseMonitorMetricKind(std::string_view rawValue) {
    return kMonitorMetricKindNames.parse(rawValue);
}

// The static local gives the returned reference something that outlives the call.
const std::array<MonitorMetricKind, 8>& allMonitorMetricKinds() {
    static constexpr auto cases = kMonitorMetricKindNames.allCases();
    return cases;
}

std::string_view title(MonitorMetricKind kind) {
    switch (kind) {
    case MonitorMetricKind::cpuLoadPercent: return "CPU load";
    case MonitorMetricKind::memoryUsedBytes: return "Memory used";
    case MonitorMetricKind::memoryPressurePercent: return "Memory pressure";
    case MonitorMetricKind::swapUsedBytes: return "Swap used";
    case MonitorMetricKind::networkReceiveBytesPerSecond: return "Network down";
    case MonitorMetricKind::networkSendBytesPerSecond: return "Network up";
    case MonitorMetricKind::batteryPercent: return "Battery";
    case MonitorMetricKind::storageFreeBytes: return "Storage free";
    }
    // Reached only by a value outside the enumerators, for instance one made by a cast; it gives
    // an empty view.
    return {};
}

std::string_view unit(MonitorMetricKind kind) {
    switch (kind) {
    case MonitorMetricKind::cpuLoadPercent:
    case MonitorMetricKind::memoryPressurePercent:
    case MonitorMetricKind::batteryPercent: return "%";
    case MonitorMetricKind::memoryUsedBytes:
    case MonitorMetricKind::swapUsedBytes:
    case MonitorMetricKind::storageFreeBytes: return "B";
    case MonitorMetricKind::networkReceiveBytesPerSecond:
    case MonitorMetricKind::networkSendBytesPerSecond: return "B/s";
    }
    return {};
}

void to_json(Json& json, const MonitorSample& sample) {
    json = Json{{"timestamp", dateJson(sample.timestamp)}, {"value", sample.value}};
}

void from_json(const Json& json, MonitorSample& sample) {
    sample = MonitorSample{requireDate(json, "timestamp"), requireMember<double>(json, "value")};
}

// At least one slot must exist, because append() takes remainders by the capacity and writes into
// the ring unconditionally.
MonitorHistoryStore::MonitorHistoryStore(int capacity) : capacity_(capacity >= 2 ? capacity : 1) {}

// Walks count slots from head and wraps at the end: with 3 slots, head 1 and count 3 it visits
// slots 1, 2, 0. The caller must hold the store's lock.
std::vector<MonitorSample> MonitorHistoryStore::Ring::ordered() const {
    std::vector<MonitorSample> samples;
    if (count <= 0) return samples;
    samples.reserve(static_cast<std::size_t>(count));
    const auto size = static_cast<int>(entries.size());
    for (int index = 0; index < count; ++index) {
        if (const auto& slot = entries[static_cast<std::size_t>((head + index) % size)]) samples.push_back(*slot);
    }
    return samples;
}

void MonitorHistoryStore::append(const MonitorSample& sample, MonitorMetricKind kind) {
    const std::lock_guard guard(lock_);
    auto found = buffers_.find(kind);
    if (found == buffers_.end()) {
        Ring ring;
        ring.entries.resize(static_cast<std::size_t>(capacity_));
        found = buffers_.emplace(kind, std::move(ring)).first;
    }
    Ring& ring = found->second;
    // While filling, head stays 0 and the next free slot is head + count. Once full, head is the
    // oldest slot, so it is overwritten and head moves on: with capacity 3, a fourth sample lands
    // in slot 0 and head becomes 1.
    if (ring.count < capacity_) {
        ring.entries[static_cast<std::size_t>((ring.head + ring.count) % capacity_)] = sample;
        ++ring.count;
    } else {
        ring.entries[static_cast<std::size_t>(ring.head)] = sample;
        ring.head = (ring.head + 1) % capacity_;
    }
}

std::vector<MonitorSample> MonitorHistoryStore::series(MonitorMetricKind kind) const {
    const std::lock_guard guard(lock_);
    const auto found = buffers_.find(kind);
    return found == buffers_.end() ? std::vector<MonitorSample>{} : found->second.ordered();
}

std::optional<MonitorSample> MonitorHistoryStore::latest(MonitorMetricKind kind) const {
    const std::lock_guard guard(lock_);
    const auto found = buffers_.find(kind);
    if (found == buffers_.end() || found->second.count <= 0) return std::nullopt;
    const Ring& ring = found->second;
    // The newest sample sits count - 1 places after head: a full ring of 3 with head 1 gives (1 +
    // 3 - 1) % 3 = slot 0.
    return ring.entries[static_cast<std::size_t>((ring.head + ring.count - 1) % capacity_)];
}

int MonitorHistoryStore::count(MonitorMetricKind kind) const {
    const std::lock_guard guard(lock_);
    const auto found = buffers_.find(kind);
    return found == buffers_.end() ? 0 : found->second.count;
}

std::map<MonitorMetricKind, std::vector<MonitorSample>> MonitorHistoryStore::exportSeries() const {
    const std::lock_guard guard(lock_);
    std::map<MonitorMetricKind, std::vector<MonitorSample>> result;
    for (const auto& [kind, ring] : buffers_) result.emplace(kind, ring.ordered());
    return result;
}

void MonitorHistoryStore::clear() {
    const std::lock_guard guard(lock_);
    buffers_.clear();
}

} // namespace corvane
