// Swap writes since the previous scan and over the retained trend, and how they are described.

#include <algorithm>
#include <cmath>
#include <limits>

#include "CorvaneCore/Foundation/MetadataText.hpp"
#include "CorvaneCore/Monitoring/AppleSiliconHealthScanner.hpp"
#include "CorvaneCore/Monitoring/SaturatingConversion.hpp"

namespace corvane {

namespace {

constexpr std::int64_t kTrendHighPerHour = 21'474'836'480;      // 20 GiB
constexpr std::int64_t kTrendHighPerDay = 322'122'547'200;      // 300 GiB
constexpr std::int64_t kTrendElevatedPerHour = 5'368'709'120;   // 5 GiB
constexpr std::int64_t kTrendElevatedPerDay = 80'530'636'800;   // 75 GiB

// w ÷ s × scale toward zero, 0 for no writes or no time, saturating at the largest value.
std::int64_t trendScaledRate(std::int64_t writeBytes, double seconds, double scale) {
    if (writeBytes <= 0 || !(seconds > 0)) return 0;
    const double rate = static_cast<double>(writeBytes) / seconds * scale;
    if (!std::isfinite(rate) || !(rate > 0)) return 0;
    return saturatedInt64(rate);
}

std::int64_t trendNonNegativeDifference(std::int64_t last, std::int64_t first) {
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(last, first, &difference)) {
        return last > first ? std::numeric_limits<std::int64_t>::max() : 0;
    }
    return std::max<std::int64_t>(0, difference);
}

std::string trendSummarySentence(const SwapHealthTrendSummary& summary) {
    switch (summary.signal) {
    case SwapHealthTrendSignal::needsMoreSamples:
        return "Corvane is collecting more swap samples before it labels sustained pressure.";
    case SwapHealthTrendSignal::normal: return "Swap writes are stable across the retained monitoring window.";
    case SwapHealthTrendSignal::elevated:
        return summary.sustainedPressure ? "Swap writes are elevated across a sustained monitoring window."
                                         : "Swap writes are elevated, but the monitoring window is still short.";
    case SwapHealthTrendSignal::high:
        return summary.sustainedPressure
                   ? "Swap writes are high across a sustained monitoring window."
                   : "Swap writes are high, but Corvane needs a longer window to confirm persistence.";
    }
    return {};
}

} // namespace

std::optional<SwapHealthDelta> AppleSiliconHealthScanner::swapDelta(const std::optional<SwapHealthBaseline>& previous,
                                                                    const std::optional<SwapHealthBaseline>& current) {
    if (!previous || !current) return std::nullopt;
    const double interval = secondsBetween(previous->collectedAt, current->collectedAt);
    if (!(interval > 0)) return std::nullopt;
    return SwapHealthDelta{interval,
                           trendNonNegativeDifference(current->estimatedSwapWriteBytes, previous->estimatedSwapWriteBytes)};
}

SwapHealthTrendSummary AppleSiliconHealthScanner::swapTrendSummary(std::vector<SwapHealthTrendSample> samples) {
    std::stable_sort(samples.begin(), samples.end(),
                     [](const auto& a, const auto& b) { return a.collectedAt < b.collectedAt; });
    SwapHealthTrendSummary summary;
    summary.sampleCount = static_cast<std::int64_t>(samples.size());
    if (samples.size() <= 1) return summary;

    // A counter that went down means the machine restarted: the window starts at the last such sample.
    std::size_t start = 0;
    for (std::size_t index = 1; index < samples.size(); ++index) {
        const auto& before = samples[index - 1];
        const auto& sample = samples[index];
        if (sample.estimatedSwapWriteBytes < before.estimatedSwapWriteBytes || sample.pageouts < before.pageouts ||
            sample.swapouts < before.swapouts) {
            start = index;
        }
    }
    const auto& first = samples[start];
    const auto& last = samples.back();
    summary.sampleCount = static_cast<std::int64_t>(samples.size() - start);
    if (summary.sampleCount <= 1) return summary;

    const double window = secondsBetween(first.collectedAt, last.collectedAt);
    if (!(window > 0)) return summary;
    summary.windowSeconds = window;
    summary.writeBytes = trendNonNegativeDifference(last.estimatedSwapWriteBytes, first.estimatedSwapWriteBytes);
    summary.writeBytesPerHour = trendScaledRate(summary.writeBytes, window, 3600);
    summary.projectedDailyWriteBytes = trendScaledRate(summary.writeBytes, window, 86'400);

    if (window < 60) {
        summary.signal = SwapHealthTrendSignal::needsMoreSamples;
    } else if (summary.writeBytesPerHour >= kTrendHighPerHour || summary.projectedDailyWriteBytes >= kTrendHighPerDay) {
        summary.signal = SwapHealthTrendSignal::high;
    } else if (summary.writeBytesPerHour >= kTrendElevatedPerHour ||
               summary.projectedDailyWriteBytes >= kTrendElevatedPerDay) {
        summary.signal = SwapHealthTrendSignal::elevated;
    } else {
        summary.signal = SwapHealthTrendSignal::normal;
    }
    summary.sustainedPressure = summary.sampleCount >= 3 && window >= 900 &&
                                (summary.signal == SwapHealthTrendSignal::elevated ||
                                 summary.signal == SwapHealthTrendSignal::high);
    return summary;
}

Metadata AppleSiliconHealthScanner::trendMetadata(const SwapHealthTrendSummary& summary) {
    return {
        {"trendSampleCount", std::to_string(summary.sampleCount)},
        {"trendWindowSeconds", std::to_string(saturatedInt64(summary.windowSeconds))},
        {"trendSwapWriteBytes", std::to_string(summary.writeBytes)},
        {"trendSwapWriteBytesPerHour", std::to_string(summary.writeBytesPerHour)},
        {"projectedDailySwapWriteBytes", std::to_string(summary.projectedDailyWriteBytes)},
        {"trendSignal", std::string(kSwapHealthTrendSignalNames.name(summary.signal))},
        {"sustainedSwapPressure", metadataFlag(summary.sustainedPressure)},
        {"trendSummary", trendSummarySentence(summary)},
    };
}

} // namespace corvane
