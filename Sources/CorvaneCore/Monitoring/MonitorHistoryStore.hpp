#pragma once

// The recent values of the eight live metrics, one fixed-size ring per metric, so the monitor
// graphs draw the last few minutes without memory growing. Nothing is persisted and nothing here
// samples: the owner appends a sample per metric whenever it has one (the live monitor keeps 240
// every 2 s, the menu-bar agent 60 per refresh) and reads them back with exportSeries().
//
// A ring exists from its metric's first append; its slots are allocated then and never grow, and
// once full each append overwrites the oldest sample. Series come back in append order, oldest
// first, never re-sorted by timestamp. Every member takes the store's lock for its whole run, so
// the store may be shared between threads; returned series are independent copies.

#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

enum class MonitorMetricKind {
    cpuLoadPercent,
    memoryUsedBytes,
    memoryPressurePercent,
    swapUsedBytes,
    networkReceiveBytesPerSecond,
    networkSendBytesPerSecond,
    batteryPercent,
    storageFreeBytes,
};

inline constexpr EnumTable<MonitorMetricKind, 8> kMonitorMetricKindNames{{{
    {MonitorMetricKind::cpuLoadPercent, "cpuLoadPercent"},
    {MonitorMetricKind::memoryUsedBytes, "memoryUsedBytes"},
    {MonitorMetricKind::memoryPressurePercent, "memoryPressurePercent"},
    {MonitorMetricKind::swapUsedBytes, "swapUsedBytes"},
    {MonitorMetricKind::networkReceiveBytesPerSecond, "networkReceiveBytesPerSecond"},
    {MonitorMetricKind::networkSendBytesPerSecond, "networkSendBytesPerSecond"},
    {MonitorMetricKind::batteryPercent, "batteryPercent"},
    {MonitorMetricKind::storageFreeBytes, "storageFreeBytes"},
}}};

std::string_view toString(MonitorMetricKind kind);
// Exact raw values only: a prefix or another letter case gives nothing.
std::optional<MonitorMetricKind> parseMonitorMetricKind(std::string_view rawValue);
const std::array<MonitorMetricKind, 8>& allMonitorMetricKinds();
std::string_view title(MonitorMetricKind kind);  // "CPU load", "Memory used", ...
std::string_view unit(MonitorMetricKind kind);   // "%", "B" or "B/s"

CORVANE_JSON_ENUM(MonitorMetricKind, kMonitorMetricKindNames)

struct MonitorSample {
    Date timestamp{};
    double value = 0;  // in the metric's unit: percent 0-100, bytes, bytes per second
    bool operator==(const MonitorSample&) const = default;
};

// {"timestamp": ISO 8601, "value": number}; both required.
void to_json(Json& json, const MonitorSample& sample);
void from_json(const Json& json, MonitorSample& sample);

class MonitorHistoryStore {
public:
    static constexpr int defaultCapacity = 240;

    // A capacity below 1 (0 or negative) becomes 1.
    explicit MonitorHistoryStore(int capacity = defaultCapacity);

    int capacity() const { return capacity_; }

    void append(const MonitorSample& sample, MonitorMetricKind kind);
    std::vector<MonitorSample> series(MonitorMetricKind kind) const;
    std::optional<MonitorSample> latest(MonitorMetricKind kind) const;
    int count(MonitorMetricKind kind) const;
    // Every metric that has a ring, with its samples oldest first; metrics never appended are absent.
    std::map<MonitorMetricKind, std::vector<MonitorSample>> exportSeries() const;
    void clear();

private:
    struct Ring {
        // Not "slots": Qt programs include this header, and Qt defines that word as a macro.
        std::vector<std::optional<MonitorSample>> entries;  // exactly `capacity` entries
        int head = 0;   // oldest sample once full; 0 until then
        int count = 0;

        std::vector<MonitorSample> ordered() const;
    };

    const int capacity_;
    mutable std::mutex lock_;
    std::map<MonitorMetricKind, Ring> buffers_;
};

} // namespace corvane
