/*
 * Checks how a series of samples becomes a small graph and the text beside it. Values are scaled
 * into points, which are then joined into a line and a closed area; separately, the early and late
 * parts of the series give a trend, and the formatter writes values and a spoken summary that
 * includes that trend. A NaN is dropped before points and trends are worked out, while the
 * formatter writes it as zero. The tests share only constants and a series builder, and can run in
 * any order.
 */
#include "CorvaneCore/Monitoring/MonitorGraph.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Support/ScopedEnvironment.hpp"

namespace corvane {
namespace {

// Samples lie 30 seconds apart in the order of the values, so position in the vector and order in
// time agree.
std::vector<MonitorSample> graphSeries(const std::vector<double>& values) {
    std::vector<MonitorSample> samples;
    for (std::size_t i = 0; i < values.size(); ++i) {
        samples.push_back({dateFromUnixSeconds(1'800'000'000 + static_cast<long long>(i) * 30), values[i]});
    }
    return samples;
}

// The expected coordinates below are worked out for this width and height; y grows downwards, so 0
// is the top edge and 34 the bottom.
constexpr MonitorGraphSize kRowGraph{120, 34};
// Used only as input: NaN is unequal even to itself, so an expected value could not be compared
// with it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(MonitorGraphPoints, ScaleSpacingAndLimits) {
    // Without fixedMax the ceiling is taken from the series itself.
    struct Case { std::vector<double> values; std::optional<double> fixedMax; std::vector<double> ys; };
    // y = 34 - value / ceiling * 34, held between 0.5 and 33.5. With a ceiling of 100, the value
    // 10 gives 34 - 3.4 = 30.6 and 20 gives 27.2, while 130 is cut to 100, lands on 0 and is moved
    // to 0.5.
    const std::vector<Case> cases{
        {{50, 50, 50}, 100.0, {17, 17, 17}},         // half of the fixed percent ceiling
        {{130, 0, -5}, 100.0, {0.5, 33.5, 33.5}},    // clamped, then kept off both edges
        {{0, 0, 0}, std::nullopt, {33.5, 33.5, 33.5}},// all-zero bytes: divisor 0.0001
        {{-4, 100}, std::nullopt, {33.5, 34 - 100 / 115.0 * 34}}, // ceiling 1.15 x the largest
        {{10, kNaN, 20}, 100.0, {30.6, 27.2}},      // the failed reading is dropped
    };
    for (const auto& c : cases) {
        const auto points = MonitorGraphPoints::points(graphSeries(c.values), kRowGraph, c.fixedMax);
        // Must stop the test on a mismatch, because the loop indexes `ys` by the number of points.
        ASSERT_EQ(points.size(), c.ys.size()) << c.values.size();
        for (std::size_t k = 0; k < points.size(); ++k) {
            EXPECT_NEAR(points[k].y, c.ys[k], 1e-9) << k;
            // The points spread over the full width: three lie at 0, 60 and 120, two at 0 and 120.
            // The division needs at least two points, which each row leaves.
            EXPECT_NEAR(points[k].x, 120.0 / static_cast<double>(points.size() - 1) * static_cast<double>(k), 1e-9);
        }
    }
    // A ceiling that is not a number is no ceiling: 1.15 x the largest value.
    const auto unscaled = MonitorGraphPoints::points(graphSeries({-4, 100}), kRowGraph, kNaN);
    ASSERT_EQ(unscaled.size(), 2u);
    EXPECT_NEAR(unscaled[1].y, 34 - 100 / 115.0 * 34, 1e-9);
    // One point has no neighbour to be spaced from, so nothing is drawn. The next line shows that
    // the count is taken after NaN values are dropped.
    EXPECT_TRUE(MonitorGraphPoints::points(graphSeries({40}), kRowGraph, 100.0).empty());
    EXPECT_TRUE(MonitorGraphPoints::points(graphSeries({40, kNaN}), kRowGraph, 100.0).empty());
    // A width of 0 or a negative height leaves no area to draw in and gives no points.
    EXPECT_TRUE(MonitorGraphPoints::points(graphSeries({40, 50}), {0, 34}, 100.0).empty());
    EXPECT_TRUE(MonitorGraphPoints::points(graphSeries({40, 50}), {120, -1}, 100.0).empty());
}

TEST(MonitorGraphPoints, LineAndClosedArea) {
    const std::vector<MonitorGraphPoint> points{{0, 10}, {60, 5}, {120, 20}};
    EXPECT_EQ(MonitorGraphPoints::linePath(points), (MonitorGraphPath{points, false}));
    // The area follows the line, then runs down to the bottom at the last x and back to the first
    // x, so the fill ends at y = 34.
    EXPECT_EQ(MonitorGraphPoints::areaPath(points, 34),
              (MonitorGraphPath{{{0, 10}, {60, 5}, {120, 20}, {120, 34}, {0, 34}}, true}));
    // With no points there is no first or last x, so the area must not gain bottom corners either.
    EXPECT_TRUE(MonitorGraphPoints::linePath({}).points.empty());
    EXPECT_TRUE(MonitorGraphPoints::areaPath({}, 34).points.empty());
}

TEST(MonitorGraphTrends, EarlyAndLateThirds) {
    struct Case { std::vector<double> values; MonitorGraphTrend trend; };
    // d is the change from the first third to the last, divided by the largest absolute value. For
    // 10, 10, 10, 20, 20, 20 that is (20 - 10) / 20 = 0.5. The rows at -0.05 and -0.1 enclose the
    // limit between steady and falling. For -20, -20, -20, -10 the change is 10 / 20, a rise
    // although all values are negative.
    const std::vector<Case> cases{
        {{10, 10, 10, 20, 20, 20}, MonitorGraphTrend::rising},   // d = 0.5
        {{100, 100, 100, 95}, MonitorGraphTrend::steady},        // d = -0.05
        {{100, 100, 100, 90}, MonitorGraphTrend::falling},       // d = -0.1
        {{50, 50, 50, 50, 50, 50}, MonitorGraphTrend::steady},
        {{0, 0, 0, 0}, MonitorGraphTrend::steady},               // scale 0
        {{10, 90, 95}, MonitorGraphTrend::steady},               // fewer than four
        {{10, kNaN, 10, 20}, MonitorGraphTrend::steady},         // three left after the NaN
        {{10, 10, kNaN, 10, 20, 20, 20}, MonitorGraphTrend::rising},
        {{-20, -20, -20, -10}, MonitorGraphTrend::rising},       // scale of absolute values
    };
    for (const auto& c : cases) EXPECT_EQ(MonitorGraphTrends::evaluate(graphSeries(c.values)), c.trend) << c.values.size();
}

// Against the top of the drawn scale: the change must show on the graph to count.
TEST(MonitorGraphTrends, AgainstTheScaleTheLineIsDrawnOn) {
    struct Case { std::vector<double> values; double top; MonitorGraphTrend trend; };
    // The same values can give different trends: 4 down to 1 is 3 of 100 on the fixed scale, but 3
    // of 4 when the largest value is the scale. In the network row even the peak of 3 is only
    // about 0.003 of 1024, whereas without a top it would be the whole scale.
    const std::vector<Case> cases{
        {{4, 4, 3, 2, 1, 1}, 100, MonitorGraphTrend::steady},         // d = -0.03 of the 0-100 % graph
        {{4, 4, 3, 2, 1, 1}, kNaN, MonitorGraphTrend::falling},       // no scale: of the largest value
        {{40, 40, 30, 20, 10, 10}, 100, MonitorGraphTrend::falling},  // d = -0.3
        {{0, 3, 1, 0, 0, 0}, 1024, MonitorGraphTrend::steady},        // an idle network under 1 KiB/s
        {{10, 10, 10, 20, 20, 20}, 0, MonitorGraphTrend::rising},     // no usable top: as without
        {{0, 0, 0, 0}, 100, MonitorGraphTrend::steady},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MonitorGraphTrends::evaluate(graphSeries(c.values), c.top), c.trend) << c.values.size() << " " << c.top;
    }
}

TEST(MonitorGraphFormat, SpokenValues) {
    testing::ScopedEnvironment environment;
    // Pins the locale before any value is formatted, so the expected decimal points do not depend
    // on the machine.
    environment.set("LC_ALL", "en_US.UTF-8");
    struct Case { double value; MonitorMetricKind metric; const char* spoken; };
    // Memory, swap and network use steps of 1024: 6442450944 / 1024^3 = 6 GiB and 1572864 / 1024^2
    // = 1.5 MiB. Storage uses steps of 1000. Converting a double beyond the integer range is
    // undefined in C++, so huge values have to be limited first; 1e300 bytes therefore reads as
    // 9.22 EB, the largest signed 64-bit number.
    const std::vector<Case> cases{
        {41.6, MonitorMetricKind::cpuLoadPercent, "42 percent"},
        {2.5, MonitorMetricKind::batteryPercent, "3 percent"},            // halves away from zero
        {-2.5, MonitorMetricKind::memoryPressurePercent, "-3 percent"},
        {kNaN, MonitorMetricKind::cpuLoadPercent, "0 percent"},
        {1e30, MonitorMetricKind::cpuLoadPercent, "9223372036854775807 percent"},  // saturates
        {6442450944, MonitorMetricKind::memoryUsedBytes, "6 GiB"},
        {-512, MonitorMetricKind::swapUsedBytes, "Zero KiB"},              // negative reads as 0
        // A disk's free space in the decimal units every screen gives it.
        {70'890'000'000, MonitorMetricKind::storageFreeBytes, "70.89 GB"},
        {1e300, MonitorMetricKind::storageFreeBytes, "9.22 EB"},
        {1572864, MonitorMetricKind::networkReceiveBytesPerSecond, "1.5 MiB per second"},
        {kNaN, MonitorMetricKind::networkSendBytesPerSecond, "Zero KiB per second"},
    };
    for (const auto& c : cases) EXPECT_EQ(MonitorGraphFormat::spokenValue(c.value, c.metric), c.spoken) << c.value;
}

TEST(MonitorGraphFormat, ShownValues) {
    testing::ScopedEnvironment environment;
    environment.set("LC_ALL", "en_US.UTF-8");
    struct Case { double value; MonitorMetricKind metric; const char* shown; };
    // Same rounding and limits as the spoken form, with short units. 1150 / 1024 is about 1.12 and
    // appears as a whole KiB, while 1.5 MiB keeps its decimal.
    const std::vector<Case> cases{
        {42.4, MonitorMetricKind::cpuLoadPercent, "42%"},
        {99.5, MonitorMetricKind::memoryPressurePercent, "100%"},
        {kNaN, MonitorMetricKind::batteryPercent, "0%"},
        {1150, MonitorMetricKind::swapUsedBytes, "1 KiB"},
        {-1, MonitorMetricKind::memoryUsedBytes, "Zero KiB"},
        {70'890'000'000, MonitorMetricKind::storageFreeBytes, "70.89 GB"},
        {1e300, MonitorMetricKind::storageFreeBytes, "9.22 EB"},
        {1572864, MonitorMetricKind::networkSendBytesPerSecond, "1.5 MiB/s"},
    };
    for (const auto& c : cases) EXPECT_EQ(MonitorGraphFormat::value(c.value, c.metric), c.shown) << c.value;
}

TEST(MonitorGraphFormat, AccessibilitySummary) {
    std::vector<double> rising;
    // Values 10 to 20 followed by 41.6 make 12 samples. The last one supplies the spoken 42, and
    // the last four lie far enough above the first four to count as rising.
    for (int i = 0; i < 11; ++i) rising.push_back(10 + i);
    rising.push_back(41.6);
    EXPECT_EQ(MonitorGraphFormat::accessibilitySummary(graphSeries(rising), MonitorMetricKind::cpuLoadPercent),
              "42 percent, rising over 12 samples");
    // A single sample is too few for a trend, so the summary falls back to steady.
    EXPECT_EQ(MonitorGraphFormat::accessibilitySummary(graphSeries({64}), MonitorMetricKind::batteryPercent),
              "64 percent, steady over 1 samples");
    // An empty series has no last value to speak, so a fixed text takes the place of the whole
    // summary.
    EXPECT_EQ(MonitorGraphFormat::accessibilitySummary({}, MonitorMetricKind::cpuLoadPercent), "Collecting first samples");
}

} // namespace
} // namespace corvane
