#pragma once

// Per-interface throughput from cumulative byte counters: each record() compares the counters of
// one snapshot with the newest earlier sample of the same interface in a persisted history, so
// the first refresh after a restart already yields rates. The menu-bar agent alone writes the
// file (network-throughput-history.json in the support folder); diagnostics only load() it.
//
// The file is a JSON array of samples, newest first, each with the five keys "capturedAt"
// (whole-second ISO 8601 UTC), "displayName", "interfaceName", "receivedBytes", "sentBytes".
// It is read through StoreFile with a 4 MiB cap: a missing, oversized or undecodable file reads as
// an empty history, and before a record() or clear() replaces a present but unusable file, that
// file is moved aside ("<name>.unreadable-<stamp>") rather than destroyed. Writes are atomic.
//
// record(): only active interfaces that report both counters give a sample. Rates are computed
// against the history as loaded (so a base older than the age limit still serves once), then the
// new and old samples are pruned by age (a sample exactly at the limit stays; one dated after the
// capture time stays) and by count (the newest kept), and written back newest first. A counter
// that went backwards gives no rate for that call; the new sample becomes the next base.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/SystemSnapshot.hpp"

namespace corvane {

struct NetworkThroughputSample {
    std::string interfaceName;  // compared exactly (case-sensitive)
    std::string displayName;
    Date capturedAt{};
    std::uint64_t receivedBytes = 0;
    std::uint64_t sentBytes = 0;
    bool operator==(const NetworkThroughputSample&) const = default;
};

struct NetworkThroughputRate {
    std::string interfaceName;
    std::string displayName;
    double intervalSeconds = 0;  // always above 0
    double receivedBytesPerSecond = 0;
    double sentBytesPerSecond = 0;
    Date calculatedAt{};  // the new sample's capture time
    bool operator==(const NetworkThroughputRate&) const = default;
};

struct NetworkThroughputHistoryStore {
    static constexpr std::int64_t maximumFileBytes = 4'194'304;

    std::filesystem::path url;
    double maximumSampleAge;        // seconds, measured from the capture time of each record()
    long long maximumSampleCount;   // a negative count keeps nothing

    // The agent's store: the default file, one day, 2,000 samples.
    static NetworkThroughputHistoryStore agentStore(const std::filesystem::path& url);

    // Newest first; never throws.
    std::vector<NetworkThroughputSample> load() const;
    // Throws FileOperationError (or CorvaneError when encoding fails); the old file then stays.
    std::vector<NetworkThroughputRate> record(const std::vector<NetworkInterfaceMetric>& interfaces, Date capturedAt) const;
    // The rates record() would give, measured against the history as loaded and the samples in
    // `unsaved`, writing nothing (for a reader that must leave the file as it is); this call's own
    // samples join `unsaved`, so the next call measures against them. Never throws.
    std::vector<NetworkThroughputRate> rates(const std::vector<NetworkInterfaceMetric>& interfaces, Date capturedAt,
                                             std::vector<NetworkThroughputSample>& unsaved) const;
    void clear() const;
};

void to_json(Json& json, const NetworkThroughputSample& sample);
void from_json(const Json& json, NetworkThroughputSample& sample);
void to_json(Json& json, const NetworkThroughputRate& rate);

} // namespace corvane
