// The monitor screen's texts and the graph cards' states, values, trends, scales and summaries.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CorvaneApp/MonitorScreen/MonitorScreenPresenter.hpp"
#include "Support/ScopedEnvironment.hpp"

namespace corvane::app {
namespace {

// Feeds hand-built inputs to the monitor screen presenter and the graph card presenter and checks
// the plain values that come back, with no window involved. monitorSamples turns numbers into
// readings two seconds apart, so n readings cover (n - 1) * 2 seconds, and the expected footers
// and spoken spans rest on that spacing. monitorCard wraps such readings in a card with a single
// series, while the screen tests put them in the input's series map, keyed by metric. The screen's
// cards are read by position: memory pressure first, then CPU load, then swap.
std::vector<MonitorSample> monitorSamples(const std::vector<double>& values) {
    std::vector<MonitorSample> samples;
    for (std::size_t i = 0; i < values.size(); ++i) {
        samples.push_back({dateFromUnixSeconds(1'800'000'000 + static_cast<long long>(i) * 2), values[i]});
    }
    return samples;
}

// Builds a card with one series under a fixed title and accent. Without fixedMax the scale is
// worked out from the readings; unavailable is the sentence the card may show in place of a graph,
// and collecting holds that sentence back.
MonitorGraphCardInput monitorCard(MonitorMetricKind metric, const std::vector<double>& values,
                                  std::optional<double> fixedMax = std::nullopt,
                                  std::optional<std::string> unavailable = std::nullopt, bool collecting = false) {
    return {"Card", {{metric, monitorSamples(values), "brand"}}, fixedMax, std::move(unavailable), collecting};
}

class MonitorPresenterTest : public ::testing::Test {
protected:
    // The expected texts are English with a decimal point, so the locale is pinned before the test
    // body runs. The member keeps the setting in place as long as the fixture lives.
    void SetUp() override { environment_.set("LC_ALL", "en_US.UTF-8"); }
    corvane::testing::ScopedEnvironment environment_;
};

TEST_F(MonitorPresenterTest, BeforeTheFirstReading) {
    MonitorScreenInput input;
    const auto p = MonitorScreenPresenter::present(input);
    EXPECT_EQ(p.title, "Monitor");
    EXPECT_EQ(p.pauseText, "Pause");
    EXPECT_EQ(p.pauseSymbol, "pause.fill");
    EXPECT_EQ(p.livePillText, "Live");
    EXPECT_EQ(p.windowLabel, "Every 2 s");  // no time covered yet
    EXPECT_EQ(p.updatedText, "");
    ASSERT_EQ(p.tiles.size(), 4u);
    const std::vector<std::pair<std::string, std::string>> tiles{
        {"—", "Processor thermal pressure"}, {"—", "Reading power source…"},
        {"—", "Reading memory…"},            {"—", "Reading the home's disk…"}};
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        EXPECT_EQ(p.tiles[i].value, tiles[i].first) << i;
        EXPECT_EQ(p.tiles[i].detail, tiles[i].second) << i;
    }
    EXPECT_EQ(p.tiles[0].accent, "brand");
    ASSERT_EQ(p.cards.size(), 4u);
    // This includes the swap card, which has a sentence for missing readings: with no pass made
    // yet it still waits rather than saying swap is not reported.
    for (const auto& card : p.cards) EXPECT_EQ(card.state, MonitorGraphCardState::firstSample) << card.title;
}

TEST_F(MonitorPresenterTest, VitalsTiles) {
    MonitorScreenInput input;
    input.thermalState = "fair";
    input.battery = BatteryMetric{87, true, "AC Power"};
    // 6 and 16 times 1024^3, so the memory tile comes out as whole GiB. Memory is shown in binary
    // units, the disk below in decimal ones.
    input.memoryUsedBytes = 6'442'450'944;
    input.memoryPhysicalBytes = 17'179'869'184;
    // The two smaller sizes differ so the tile shows which one it uses: 99 GB is the last number,
    // not the 100 GB before it. The total, 500,107,862,016 bytes, is divided by 10^9 and rounded
    // to 500.11.
    input.storage = StorageMetric{"/home", 500'107'862'016, 100'000'000'000, 99'000'000'000};
    input.lastUpdated = dateFromUnixSeconds(1'800'000'000);  // 2027-01-15 08:00:00 UTC
    input.localeIdentifier = "en_US";
    // The time zone is given explicitly, so the expected 8:00 does not depend on the machine that
    // runs the test.
    input.formatting = {"en_US", "UTC"};
    auto p = MonitorScreenPresenter::present(input);
    EXPECT_EQ(p.tiles[0].value, "Fair");
    EXPECT_EQ(p.tiles[0].accent, "energy");
    EXPECT_EQ(p.tiles[1].value, "87%");
    EXPECT_EQ(p.tiles[1].detail, "Charging · AC Power");
    EXPECT_EQ(p.tiles[2].value, "6 GiB");
    EXPECT_EQ(p.tiles[2].detail, "of 16 GiB unified");
    // The disk in the file style, as Silicon Health shows it (it read 92.2 and 465.76 in binary
    // units under the same "GB").
    EXPECT_EQ(p.tiles[3].value, "99 GB");
    // The volume that holds the home, named as the popover and the widget name it.
    EXPECT_EQ(p.tiles[3].detail, "free of 500.11 GB on /home");
    // A volume name takes the place of the mount path in the detail. It is cleared again
    // afterwards so the later presentations fall back to the path.
    input.storageVolume = "Data";
    EXPECT_EQ(MonitorScreenPresenter::present(input).tiles[3].detail, "free of 500.11 GB on Data");
    input.storageVolume.clear();
    // The character between the time and AM is a narrow no-break space, U+202F; an ordinary space
    // would fail the comparison.
    EXPECT_EQ(p.updatedText, "Updated 8:00\u202FAM");

    struct Thermal { const char* state; const char* value; const char* accent; };
    // Serious and critical share the danger accent, and an unknown state keeps the brand accent
    // the tile has before the first reading.
    for (const auto& t : {Thermal{"nominal", "Nominal", "mint"}, Thermal{"critical", "Critical", "danger"},
                          Thermal{"serious", "Serious", "danger"}, Thermal{"unknown", "Unknown", "brand"}}) {
        input.thermalState = t.state;
        p = MonitorScreenPresenter::present(input);
        EXPECT_EQ(p.tiles[0].value, t.value);
        EXPECT_EQ(p.tiles[0].accent, t.accent);
    }

    struct Battery { std::optional<BatteryMetric> battery; const char* value; const char* detail; };
    // An unknown battery is a reading that found none, so its detail differs from the "Reading
    // power source…" of an input with no battery value at all. "Charging ·" needs a charging flag
    // that is true: with false or no value the detail is the power source alone.
    for (const auto& b : {Battery{BatteryMetric::unknown(), "—", "No battery on this Mac"},
                          Battery{BatteryMetric{64, false, "Battery Power"}, "64%", "Battery Power"},
                          Battery{BatteryMetric{100, std::nullopt, "AC Power"}, "100%", "AC Power"}}) {
        EXPECT_EQ(MonitorScreenPresenter::batteryValue(b.battery), b.value);
        EXPECT_EQ(MonitorScreenPresenter::batteryDetail(b.battery, HomeLayoutKind::macOS), b.detail);
    }
    // The layout changes just the word for the machine; the value and the rest of the sentence
    // stay.
    EXPECT_EQ(MonitorScreenPresenter::batteryDetail(BatteryMetric::unknown(), HomeLayoutKind::freedesktop),
              "No battery on this computer");

    input.memoryPhysicalBytes = 0;  // not known: still waiting for it
    input.memoryUsedBytes = -5;     // clamped before it is shown
    p = MonitorScreenPresenter::present(input);
    // The value and the detail are decided separately: a used amount of -5 becomes 0 and is shown,
    // while the missing physical size puts the detail back to its waiting text.
    EXPECT_EQ(p.tiles[2].value, "Zero KiB");
    EXPECT_EQ(p.tiles[2].detail, "Reading memory…");
}

TEST_F(MonitorPresenterTest, PausedScreen) {
    MonitorScreenInput input;
    input.isPaused = true;
    const auto p = MonitorScreenPresenter::present(input);
    EXPECT_EQ(p.pauseText, "Resume");
    EXPECT_EQ(p.pauseSymbol, "play.fill");
    EXPECT_EQ(p.pauseAccessibilityLabel, "Resume live sampling");
    EXPECT_EQ(p.livePillText, "Paused");
    EXPECT_EQ(p.livePillTone, "energy");
    EXPECT_EQ(p.graphsTrailing, "Sampling paused");
}

TEST_F(MonitorPresenterTest, SwapNotReportedAfterTwoPasses) {
    MonitorScreenInput input;
    // Two readings of another metric show that sampling has run twice. Swap has none by then, so
    // its card stops waiting and says so.
    input.series[MonitorMetricKind::memoryPressurePercent] = monitorSamples({30, 31});
    const auto p = MonitorScreenPresenter::present(input);
    const auto& swap = p.cards[2];
    EXPECT_EQ(swap.state, MonitorGraphCardState::unavailable);
    EXPECT_EQ(swap.unavailableMessage, "Swap usage is not reported by this Mac right now.");
    // The footer normally names the time covered; here it names the state, and the sentence itself
    // doubles as the accessibility summary.
    EXPECT_EQ(swap.footerLeading, "Unavailable");
    EXPECT_EQ(swap.values.front().text, "—");
    EXPECT_EQ(swap.trendText, "");
    EXPECT_EQ(swap.accessibilitySummary, "Swap usage is not reported by this Mac right now.");
    // Cards without a sentence never become unavailable.
    EXPECT_EQ(p.cards[1].state, MonitorGraphCardState::firstSample);
    EXPECT_EQ(p.cards[0].state, MonitorGraphCardState::graph);
    // Two readings, one gap of 2 s.
    EXPECT_EQ(p.cards[0].footerLeading, "–2 s");
}

TEST_F(MonitorPresenterTest, GraphCardStatesAndTexts) {
    using K = MonitorMetricKind;
    // A single reading is enough for the value, 42.4 rounded to 42, but not for a graph or a
    // visible trend. The spoken summary still says steady and leaves out the span.
    const auto one = MonitorGraphCardPresenter::present(monitorCard(K::cpuLoadPercent, {42.4}, 100.0));
    EXPECT_EQ(one.state, MonitorGraphCardState::firstSample);
    EXPECT_EQ(one.values.front().text, "42%");
    EXPECT_EQ(one.trendText, "");
    EXPECT_EQ(one.accessibilitySummary, "Currently 42 percent, steady");  // one reading covers no time

    struct Trend { std::vector<double> values; const char* text; const char* tone; };
    // Movement is judged against the 0–100 scale: a climb of 10 points counts as rising, a drop of
    // 4 does not count as falling. In {9, 1, 9} the line ends where it began, so the dip between
    // makes no trend. Rising has the energy tone; falling shares the soft tone with steady.
    for (const auto& t : {Trend{{10, 10, 10, 20, 20, 20}, "Rising", "energy"}, Trend{{9, 1, 9}, "Steady", "soft"},
                          Trend{{0, 0, 0, 0}, "Steady", "soft"}, Trend{{50, 50, 50, 10, 10, 10}, "Falling", "soft"},
                          // Easing from 5 % to 1 % on the 0–100 % scale is a flat line as drawn.
                          Trend{{5, 5, 5, 1, 1, 1}, "Steady", "soft"}}) {
        const auto card = MonitorGraphCardPresenter::present(monitorCard(K::cpuLoadPercent, t.values, 100.0));
        EXPECT_EQ(card.state, MonitorGraphCardState::graph);
        EXPECT_EQ(card.trendText, t.text);
        EXPECT_EQ(card.trendTone, t.tone);
    }

    // Ten readings have nine gaps of 2 s, hence 18 seconds.
    std::vector<double> steady(10, 42.4);
    EXPECT_EQ(MonitorGraphCardPresenter::present(monitorCard(K::cpuLoadPercent, steady, 100.0)).accessibilitySummary,
              "Currently 42 percent, steady over the last 18 seconds");
    EXPECT_EQ(MonitorGraphCardPresenter::present(monitorCard(K::cpuLoadPercent, {}, 100.0)).accessibilitySummary,
              "Collecting first samples");
    // Still collecting: a card with a sentence waits instead of saying it.
    const auto waiting = MonitorGraphCardPresenter::present(monitorCard(K::swapUsedBytes, {}, std::nullopt, "None.", true));
    EXPECT_EQ(waiting.state, MonitorGraphCardState::firstSample);
    EXPECT_EQ(waiting.footerLeading, "");

    // Two series in one card: receive comes first and send second, and the values, legend and
    // dashes below follow that order.
    MonitorGraphCardInput network{"Network throughput",
                                  {{K::networkReceiveBytesPerSecond, monitorSamples({1024, 2048}), "sky"},
                                   {K::networkSendBytesPerSecond, monitorSamples({1024, 1024}), "mint"}},
                                  std::nullopt,
                                  "No network.",
                                  false};
    const auto card = MonitorGraphCardPresenter::present(network);
    ASSERT_EQ(card.values.size(), 2u);
    EXPECT_TRUE(card.values[0].showsDot);
    // The header shows the latest reading, 2048 bytes, not the average or the peak of the series.
    EXPECT_EQ(card.values[0].text, "2 KiB/s");
    // Both series are spoken in one sentence with the units written out, and the span is said once
    // at the end. The down rate doubles from 1024 to 2048, yet with two readings it is still
    // called steady.
    EXPECT_EQ(card.accessibilitySummary,
              "Currently network down 2 KiB per second, steady; network up 1 KiB per second, steady over the last 2 seconds");
    // A dot ties a value to its line, which a card with one line does not need; the legend is left
    // out for the same reason.
    EXPECT_FALSE(MonitorGraphCardPresenter::present(monitorCard(K::cpuLoadPercent, {1, 2}, 100.0)).values[0].showsDot);
    // The two lines are named: each colour beside the title of its metric, in series order.
    EXPECT_EQ(card.legend, (std::vector<MonitorGraphLegendEntry>{{"Network down", "sky", false}, {"Network up", "mint", true}}));
    EXPECT_TRUE(MonitorGraphCardPresenter::present(monitorCard(K::cpuLoadPercent, {1, 2}, 100.0)).legend.empty());
}

TEST_F(MonitorPresenterTest, ScaleAxisAndPoints) {
    using K = MonitorMetricKind;
    // The second reading, 130, lies above the fixed maximum of 100 on purpose, to show that the
    // point is held at the edge and not drawn outside the plot.
    const auto percent = monitorCard(K::cpuLoadPercent, {50, 130}, 100.0);
    EXPECT_EQ(MonitorGraphCardPresenter::present(percent).axisLabel, "100%");
    const auto plot = MonitorGraphCardPresenter::plot(percent, {300, 128});
    ASSERT_EQ(plot.series.size(), 1u);
    EXPECT_DOUBLE_EQ(plot.series[0].endDot.y, 0.5);  // above the scale: the top edge
    // The newest reading sits on the right edge, x = 300 for a plot 300 wide.
    EXPECT_DOUBLE_EQ(plot.series[0].endDot.x, 300);
    // Four lines divide the height of 128 into thirds, each moved down by half a unit: 0.5, about
    // 43.17, about 85.83 and 128.5.
    EXPECT_EQ(plot.gridLines, (std::vector<double>{0.5, 128.0 / 3 + 0.5, 256.0 / 3 + 0.5, 128.5}));
    // Two points from the readings and two more that close the filled shape.
    EXPECT_EQ(plot.series[0].area.points.size(), 4u);

    const auto bytes = monitorCard(K::swapUsedBytes, {200, 1000});
    // Without a fixed maximum the top is the largest reading plus 15 %: 1000 * 1.15 = 1150. As a
    // label that is 1150 / 1024, about 1.12, shown as 1 KiB.
    EXPECT_DOUBLE_EQ(MonitorGraphCardPresenter::scaleMax(bytes), 1150);
    EXPECT_EQ(MonitorGraphCardPresenter::present(bytes).axisLabel, "1 KiB");
    // With no readings the top falls back to a floor that depends on the metric: 1024 for bytes,
    // and a tiny positive number for percent, so the scale is not zero in either case.
    EXPECT_DOUBLE_EQ(MonitorGraphCardPresenter::scaleMax(monitorCard(K::swapUsedBytes, {})), 1024);
    EXPECT_DOUBLE_EQ(MonitorGraphCardPresenter::scaleMax(monitorCard(K::cpuLoadPercent, {})), 0.0001);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A reading that is not a number is passed over when the largest is sought: 10,000 * 1.15 =
    // 11,500.
    EXPECT_DOUBLE_EQ(MonitorGraphCardPresenter::scaleMax(monitorCard(K::swapUsedBytes, {nan, 10'000})), 11'500);
    // One reading makes no line, so no series is plotted. A plot without width likewise gets no
    // grid lines.
    EXPECT_TRUE(MonitorGraphCardPresenter::plot(monitorCard(K::swapUsedBytes, {1}), {300, 128}).series.empty());
    EXPECT_TRUE(MonitorGraphCardPresenter::plot(bytes, {0, 128}).gridLines.empty());
}

// The axis spans the time the readings cover, growing to the window; the trend follows the line as
// drawn; an idle network graph is a flat line under a readable top; the two network series differ
// by a dash as well as by colour.
TEST_F(MonitorPresenterTest, TheAxisSpansTheReadingsAndTheNetworkLinesDifferByPattern) {
    using K = MonitorMetricKind;
    struct Span { std::size_t readings; const char* footer; const char* spoken; const char* window; };
    // The span is (readings - 1) * 2 seconds: 4 readings give 6 s and 31 give 60 s, written as 1
    // min. 240 readings cover 478 s, which is rounded to 8 min.
    for (const auto& span : {Span{2, "–2 s", "2 seconds", "Every 2 s · last 2 s"}, Span{4, "–6 s", "6 seconds", "Every 2 s · last 6 s"},
                             Span{31, "–1 min", "1 minute", "Every 2 s · last 1 min"},
                             Span{240, "–8 min", "8 minutes", "Every 2 s · last 8 min"}}) {
        SCOPED_TRACE(span.readings);
        MonitorScreenInput input;
        input.series[K::cpuLoadPercent] = monitorSamples(std::vector<double>(span.readings, 42));
        const auto p = MonitorScreenPresenter::present(input);
        EXPECT_EQ(p.windowLabel, span.window);
        EXPECT_EQ(p.cards[1].footerLeading, span.footer);
        EXPECT_EQ(p.cards[1].accessibilitySummary, std::string("Currently 42 percent, steady over the last ") + span.spoken);
        EXPECT_EQ(p.cards[1].trendText, span.readings >= 2 ? "Steady" : "");
    }

    // Idle: every reading 0 or a few bytes. The top reads 1 KiB/s, the line lies flat on the floor
    // and is steady.
    MonitorGraphCardInput idle{"Network throughput",
                               {{K::networkReceiveBytesPerSecond, monitorSamples({0, 3, 1, 0, 0, 0}), "sky"},
                                {K::networkSendBytesPerSecond, monitorSamples({0, 0, 0, 0, 0, 0}), "mint"}},
                               std::nullopt,
                               "No network.",
                               false};
    const auto card = MonitorGraphCardPresenter::present(idle);
    EXPECT_EQ(card.axisLabel, "1 KiB/s");
    EXPECT_EQ(card.trendText, "Steady");
    EXPECT_EQ(card.footerLeading, "–10 s");
    const auto plot = MonitorGraphCardPresenter::plot(idle, {300, 128});
    ASSERT_EQ(plot.series.size(), 2u);
    // On a scale of 1024 and a height of 128, 3 bytes rise by 3 / 1024 * 128, about 0.4 of a unit,
    // so every point stays within the last stretch above the bottom.
    for (const auto& point : plot.series[0].line.points) EXPECT_GE(point.y, 127.0) << "flat on the floor";
    // Down is drawn solid, up dashed, and the header and the legend say which is which.
    EXPECT_FALSE(plot.series[0].dashed);
    EXPECT_TRUE(plot.series[1].dashed);
    ASSERT_EQ(card.values.size(), 2u);
    // The header and the legend must carry the same dash flag as the plotted line, or a reader who
    // cannot tell the colours apart would match the wrong one.
    EXPECT_FALSE(card.values[0].dashed);
    EXPECT_TRUE(card.values[1].dashed);
    EXPECT_TRUE(card.legend[1].dashed);
    // A card with one series has nothing to tell apart and is drawn solid.
    EXPECT_FALSE(MonitorGraphCardPresenter::plot(monitorCard(K::cpuLoadPercent, {1, 2}, 100.0), {300, 128}).series[0].dashed);
}

} // namespace
} // namespace corvane::app
