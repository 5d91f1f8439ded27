#pragma once

// The computations behind a metric's sparkline, shared by the menu-bar popover and the Monitor
// screen: screen points and paths (MonitorGraphPoints), the trend of a series (rising, falling or
// steady) and the spoken forms of a value and of a whole series (MonitorGraphFormat). All pure.
//
// Samples whose value is not a number (a failed reading) are dropped before points and trends are
// computed, so one bad reading neither breaks the drawing nor skews the trend; infinite values are
// dropped with them. The spoken value of such a sample reads as 0.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Monitoring/MonitorHistoryStore.hpp"

namespace corvane {

// How a metric is scaled vertically and spoken: percent (fixed ceiling 100), bytes or a byte rate
// (ceiling at 1.15 × the largest sample).
enum class MonitorGraphScale { percent, bytes, byteRate };
MonitorGraphScale graphScale(MonitorMetricKind metric);

struct MonitorGraphPoint {
    double x = 0;
    double y = 0;
    bool operator==(const MonitorGraphPoint&) const = default;
};

struct MonitorGraphSize {
    double width = 0;
    double height = 0;
    bool operator==(const MonitorGraphSize&) const = default;
};

// A path drawn as straight lines through its points in order; a closed path returns to its first
// point. No points: nothing to draw.
struct MonitorGraphPath {
    std::vector<MonitorGraphPoint> points;
    bool closed = false;
    bool operator==(const MonitorGraphPath&) const = default;
};

namespace MonitorGraphPoints {

// One point per (finite) sample, oldest at x = 0 and newest at x = width; the origin is the top
// left and larger values are drawn higher. Values are clamped to [0, ceiling], and y is kept within
// [0.5, height − 0.5] so a line at either limit is not cut in half. The ceiling is `fixedMax`
// when given, else 1.15 × the largest value; a ceiling below 0.0001 counts as 0.0001, and a given
// ceiling that is not a finite number counts as not given.
// Fewer than two samples, or an empty size, give no points.
std::vector<MonitorGraphPoint> points(const std::vector<MonitorSample>& samples, MonitorGraphSize size,
                                      std::optional<double> fixedMax);
// The open line through the points.
MonitorGraphPath linePath(const std::vector<MonitorGraphPoint>& points);
// The line, then down to (last x, height), across to (first x, height) and closed; empty for no points.
MonitorGraphPath areaPath(const std::vector<MonitorGraphPoint>& points, double height);

} // namespace MonitorGraphPoints

enum class MonitorGraphTrend { rising, falling, steady };
std::string_view toString(MonitorGraphTrend trend);  // "rising", "falling", "steady"

namespace MonitorGraphTrends {

// Compares the mean of the first third with the mean of the last third (n ÷ 3 samples each,
// whole-number division), relative to the largest absolute value: a change above 8 % of it is
// rising or falling. Fewer than four (finite) samples, or all zero, are steady.
MonitorGraphTrend evaluate(const std::vector<MonitorSample>& samples);
// The same comparison relative to the top of the scale the series is drawn on (when finite and
// above 0; else as above), so the word matches the line as drawn: a CPU load that eases from 4 %
// to 1 % on a 0–100 % graph is a flat line, and steady.
MonitorGraphTrend evaluate(const std::vector<MonitorSample>& samples, double scaleTop);

} // namespace MonitorGraphTrends

namespace MonitorGraphFormat {

// The value as a graph shows it: percent metrics as a whole number and "%"; byte metrics as a byte
// count in powers of 1,024 (KB to TB) of the value clamped at 0; byte rates the same and "/s".
// Rounded half away from zero; NaN reads as 0 and values beyond the 64-bit range saturate.
std::string value(double value, MonitorMetricKind metric);

// The value as it is read aloud: percent metrics as a whole number and " percent"; byte metrics as
// a byte count in powers of 1,024 (KB to TB, the system locale's digits); byte rates the same and
// " per second". Rounded half away from zero; NaN reads as 0, values beyond the 64-bit range
// saturate, and byte amounts below 0 read as 0.
std::string spokenValue(double value, MonitorMetricKind metric);

// What a sparkline says of itself: "Collecting first samples" with no samples, else the newest
// value spoken, the trend word and the number of samples ("42 percent, rising over 12 samples").
std::string accessibilitySummary(const std::vector<MonitorSample>& samples, MonitorMetricKind metric);

} // namespace MonitorGraphFormat

} // namespace corvane
