/*
 * Turns metric samples into graph points, a trend and display text. Points and trends both discard
 * non-finite samples first and then work on the remaining values by position, not by capture time.
 * The metric's scale selects the unit for the text, and the accessibility summary joins the newest
 * value with the trend. No state is kept between calls.
 */
#include "CorvaneCore/Monitoring/MonitorGraph.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Monitoring/SaturatingConversion.hpp"

namespace corvane {

namespace {

// Room above the highest sample when no fixed maximum applies: a peak of 100 gives a ceiling of
// 115, so it is drawn at about 87 percent of the height.
constexpr double kGraphHeadroom = 1.15;
// Keeps the division defined when every sample is 0 or the maximum is not positive.
constexpr double kGraphMinimumDivisor = 0.0001;
constexpr double kGraphEdgeInset = 0.5;
// A fraction of the scale, so a change must exceed 8 percent of it to count as a trend.
constexpr double kGraphTrendThreshold = 0.08;

std::vector<double> graphFiniteValues(const std::vector<MonitorSample>& samples) {
    std::vector<double> values;
    values.reserve(samples.size());
    for (const auto& sample : samples) {
        if (std::isfinite(sample.value)) values.push_back(sample.value);
    }
    return values;
}

// The range must not be empty, or this divides 0 by 0. The trend code meets that by requiring four
// values, which makes a third at least one.
double graphMean(std::vector<double>::const_iterator first, std::vector<double>::const_iterator last) {
    double sum = 0;
    for (auto it = first; it != last; ++it) sum += *it;
    return sum / static_cast<double>(last - first);
}

} // namespace

MonitorGraphScale graphScale(MonitorMetricKind metric) {
    switch (metric) {
    case MonitorMetricKind::cpuLoadPercent:
    case MonitorMetricKind::memoryPressurePercent:
    case MonitorMetricKind::batteryPercent: return MonitorGraphScale::percent;
    case MonitorMetricKind::memoryUsedBytes:
    case MonitorMetricKind::swapUsedBytes:
    case MonitorMetricKind::storageFreeBytes: return MonitorGraphScale::bytes;
    case MonitorMetricKind::networkReceiveBytesPerSecond:
    case MonitorMetricKind::networkSendBytesPerSecond: return MonitorGraphScale::byteRate;
    }
    return MonitorGraphScale::bytes;
}

namespace MonitorGraphPoints {

std::vector<MonitorGraphPoint> points(const std::vector<MonitorSample>& samples, MonitorGraphSize size,
                                      std::optional<double> fixedMax) {
    const std::vector<double> values = graphFiniteValues(samples);
    const double width = size.width;
    const double height = size.height;
    // A single value would make the step below divide by zero. Written as negated comparisons, the
    // size tests reject NaN as well as 0 and negative sizes.
    if (values.size() <= 1 || !(width > 0) || !(height > 0)) return {};

    const bool usesFixedMax = fixedMax && std::isfinite(*fixedMax);
    const double ceiling = usesFixedMax ? *fixedMax : *std::max_element(values.begin(), values.end()) * kGraphHeadroom;
    const double divisor = std::max(ceiling, kGraphMinimumDivisor);
    // Points are spread evenly from 0 to the full width: five values across 200 give x of 0, 50,
    // 100, 150 and 200. A discarded sample leaves no gap.
    const double step = width / static_cast<double>(values.size() - 1);

    std::vector<MonitorGraphPoint> result;
    result.reserve(values.size());
    for (std::size_t k = 0; k < values.size(); ++k) {
        // Values outside the scale are drawn at its limits. Because y grows downward, 50 of 100 at
        // height 80 gives y 40, while 100 gives 0, which the inset moves to 0.5.
        const double clamped = values[k] <= 0 ? 0 : std::min(values[k], divisor);
        double y = height - clamped / divisor * height;
        // The outer max decides if the height is under 1 and the two limits cross; std::clamp
        // would be undefined there.
        y = std::max(std::min(y, height - kGraphEdgeInset), kGraphEdgeInset);
        result.push_back({step * static_cast<double>(k), y});
    }
    return result;
}

MonitorGraphPath linePath(const std::vector<MonitorGraphPoint>& points) { return {points, false}; }

MonitorGraphPath areaPath(const std::vector<MonitorGraphPoint>& points, double height) {
    if (points.empty()) return {};
    MonitorGraphPath path{points, true};
    // Drops from the last point to the bottom, then runs back beneath the first. Points (0, 40)
    // and (50, 20) with height 100 gain (50, 100) and (0, 100).
    path.points.push_back({points.back().x, height});
    path.points.push_back({points.front().x, height});
    return path;
}

} // namespace MonitorGraphPoints

std::string_view toString(MonitorGraphTrend trend) {
    switch (trend) {
    case MonitorGraphTrend::rising: return "rising";
    case MonitorGraphTrend::falling: return "falling";
    case MonitorGraphTrend::steady: return "steady";
    }
    return "steady";
}

namespace MonitorGraphTrends {

MonitorGraphTrend evaluate(const std::vector<MonitorSample>& samples) {
    // NaN stands for no given scale: it fails the finite test in the other overload, which then
    // measures against the largest magnitude among the samples.
    return evaluate(samples, std::numeric_limits<double>::quiet_NaN());
}

MonitorGraphTrend evaluate(const std::vector<MonitorSample>& samples, double scaleTop) {
    const std::vector<double> values = graphFiniteValues(samples);
    if (values.size() < 4) return MonitorGraphTrend::steady;
    // Compares the mean of the first third with that of the last, which damps single spikes.
    // Integer division leaves the middle out: ten values compare three with three and ignore four.
    const auto third = static_cast<std::ptrdiff_t>(values.size() / 3);
    const double early = graphMean(values.begin(), values.begin() + third);
    const double late = graphMean(values.end() - third, values.end());
    double scale = 0;
    for (double value : values) scale = std::max(scale, std::abs(value));
    // All samples are 0 here, and dividing by that scale would give NaN.
    if (!(scale > 0)) return MonitorGraphTrend::steady;
    if (std::isfinite(scaleTop) && scaleTop > 0) scale = scaleTop;
    // Means of 20 and 26 with a peak of 30 give 0.2, which is rising; against a scale top of 100
    // the same change is 0.06, which is steady.
    const double change = (late - early) / scale;
    if (change > kGraphTrendThreshold) return MonitorGraphTrend::rising;
    if (change < -kGraphTrendThreshold) return MonitorGraphTrend::falling;
    return MonitorGraphTrend::steady;
}

} // namespace MonitorGraphTrends

namespace MonitorGraphFormat {

namespace {
// Memory, swap and rates in binary units; a disk's free space in the decimal ones every other
// screen gives it, so one figure reads the same everywhere.
std::string graphByteText(std::int64_t bytes, MonitorMetricKind metric) {
    const auto clamped = std::max<std::int64_t>(bytes, 0);
    return metric == MonitorMetricKind::storageFreeBytes ? formatFileSize(clamped) : formatBinaryByteCount(clamped);
}
} // namespace

std::string value(double value, MonitorMetricKind metric) {
    // Rounding comes before the unit is chosen, so 42.5 percent reads as 43%, and byte amounts are
    // whole before formatting.
    const std::int64_t whole = saturatedInt64(std::round(value));
    switch (graphScale(metric)) {
    case MonitorGraphScale::percent: return std::to_string(whole) + "%";
    case MonitorGraphScale::bytes: return graphByteText(whole, metric);
    case MonitorGraphScale::byteRate: return formatBinaryByteCount(std::max<std::int64_t>(whole, 0)) + "/s";
    }
    return {};
}

// Uses the same rounding and units as value, so spoken and drawn figures agree; only the percent
// sign and the rate suffix become words.
std::string spokenValue(double value, MonitorMetricKind metric) {
    const std::int64_t whole = saturatedInt64(std::round(value));
    switch (graphScale(metric)) {
    case MonitorGraphScale::percent: return std::to_string(whole) + " percent";
    case MonitorGraphScale::bytes: return graphByteText(whole, metric);
    case MonitorGraphScale::byteRate: return formatBinaryByteCount(std::max<std::int64_t>(whole, 0)) + " per second";
    }
    return {};
}

std::string accessibilitySummary(const std::vector<MonitorSample>& samples, MonitorMetricKind metric) {
    if (samples.empty()) return "Collecting first samples";
    // Gives text such as "43 percent, rising over 12 samples". The trend is measured against the
    // samples' own peak, and with fewer than four finite ones it reads steady.
    return spokenValue(samples.back().value, metric) + ", " + std::string(toString(MonitorGraphTrends::evaluate(samples))) +
           " over " + std::to_string(samples.size()) + " samples";
}

} // namespace MonitorGraphFormat

} // namespace corvane
