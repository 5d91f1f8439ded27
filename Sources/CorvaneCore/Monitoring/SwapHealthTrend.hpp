#pragma once

// The swap counters only grow until the machine restarts, so one reading says little about how
// fast swap is written now. Two small JSON stores keep what the scans saw: the baseline (the last
// scan's counters, for the writes since the previous scan) and the trend (up to 96 samples over at
// most seven days, for rates per hour and per day and whether pressure is sustained).
//
// Files: pretty-printed JSON with sorted keys, whole-second ISO 8601 UTC dates, every key
// required when read; at most 512 KiB is read, anything larger, unreadable or malformed reads as
// no baseline or no samples. Writes replace the file atomically; a present file that cannot be
// read is renamed aside before it is replaced.
//
// The app and the menu-bar agent both scan and so both write these files. The trend is
// read-change-written under the store's lock (StoreFileLock), so two scans at once never lose
// each other's sample; the baseline is a single value and the last writer wins.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

struct SwapHealthBaseline {
    Date collectedAt{};
    std::int64_t pageouts = 0;
    std::int64_t swapouts = 0;
    std::int64_t estimatedSwapWriteBytes = 0;

    bool operator==(const SwapHealthBaseline&) const = default;
};

struct SwapHealthDelta {
    double intervalSeconds = 0;  // always > 0 when made by swapDelta
    std::int64_t writeBytes = 0; // never negative

    bool operator==(const SwapHealthDelta&) const = default;

    // writeBytes ÷ intervalSeconds × 3600, toward zero, saturating; 0 without an interval.
    std::int64_t writeBytesPerHour() const;
};

enum class SwapHealthTrendSignal { needsMoreSamples, normal, elevated, high };

inline constexpr EnumTable<SwapHealthTrendSignal, 4> kSwapHealthTrendSignalNames{{{
    {SwapHealthTrendSignal::needsMoreSamples, "needsMoreSamples"},
    {SwapHealthTrendSignal::normal, "normal"},
    {SwapHealthTrendSignal::elevated, "elevated"},
    {SwapHealthTrendSignal::high, "high"},
}}};
CORVANE_JSON_ENUM(SwapHealthTrendSignal, kSwapHealthTrendSignalNames)

struct SwapHealthTrendSample {
    Date collectedAt{};
    std::int64_t swapUsedBytes = 0;   // 0 when the swap reading failed
    std::int64_t swapTotalBytes = 0;  // 0 when the swap reading failed
    std::int64_t pageouts = 0;
    std::int64_t swapouts = 0;
    std::int64_t estimatedSwapWriteBytes = 0;

    bool operator==(const SwapHealthTrendSample&) const = default;
};

struct SwapHealthTrendSummary {
    std::int64_t sampleCount = 0;
    double windowSeconds = 0;
    std::int64_t writeBytes = 0;
    std::int64_t writeBytesPerHour = 0;
    std::int64_t projectedDailyWriteBytes = 0;
    SwapHealthTrendSignal signal = SwapHealthTrendSignal::needsMoreSamples;
    bool sustainedPressure = false;

    bool operator==(const SwapHealthTrendSummary&) const = default;
};

void to_json(Json& json, const SwapHealthBaseline& baseline);
void from_json(const Json& json, SwapHealthBaseline& baseline);
void to_json(Json& json, const SwapHealthTrendSample& sample);
void from_json(const Json& json, SwapHealthTrendSample& sample);

inline constexpr std::int64_t swapHealthStoreMaximumBytes = 524'288;

class SwapHealthBaselineStore {
public:
    explicit SwapHealthBaselineStore(std::filesystem::path url) : url(std::move(url)) {}

    // Nothing for a missing, oversized, unreadable or malformed file. Never throws.
    std::optional<SwapHealthBaseline> load() const;
    // Creates the folder and replaces the file atomically. Throws FileOperationError.
    void save(const SwapHealthBaseline& baseline) const;

    std::filesystem::path url;
};

class SwapHealthTrendStore {
public:
    static constexpr std::int64_t defaultMaxSamples = 96;
    static constexpr double defaultRetentionInterval = 604'800;  // seven days

    explicit SwapHealthTrendStore(std::filesystem::path url, std::int64_t maxSamples = defaultMaxSamples,
                                  double retentionInterval = defaultRetentionInterval)
        : url(std::move(url)), maxSamples(maxSamples), retentionInterval(retentionInterval) {}

    // The stored samples as stored (not sorted or pruned); empty on any failure. Never throws.
    std::vector<SwapHealthTrendSample> load() const;
    // Replaces the whole list. Throws FileOperationError.
    void save(const std::vector<SwapHealthTrendSample>& samples) const;
    // Oldest first (stable); when retentionInterval > 0 only samples at or after now − retention;
    // when maxSamples > 0 only the newest maxSamples. Pure.
    std::vector<SwapHealthTrendSample> pruned(std::vector<SwapHealthTrendSample> samples, Date now) const;
    // Under the store's lock: loads, adds the sample at the end, prunes at the sample's date,
    // saves and returns the pruned list. Throws what the lock or the save throws (nothing saved).
    std::vector<SwapHealthTrendSample> append(const SwapHealthTrendSample& sample) const;

    std::filesystem::path url;
    std::int64_t maxSamples = defaultMaxSamples;   // 0 or less: no count limit
    double retentionInterval = defaultRetentionInterval;  // 0 or less: no age limit
};

// Seconds from `from` to `to` (negative when `to` is earlier).
double secondsBetween(Date from, Date to);

} // namespace corvane
