#pragma once

// One live graph card of the monitor screen: from its series (one or two metrics with their
// samples), its fixed scale top, its unavailable sentence and the screen's "still collecting"
// flag, every text the card shows and speaks, and the geometry of its graph for a canvas size.
//
// The card is unavailable when it has a sentence for that, no series holds a sample and the
// screen is no longer collecting; it shows its first-sample state while its first series holds
// fewer than two samples; otherwise it draws. The scale top is the fixed one, else 1.15 × the
// largest finite sample of all series, at least 1 KiB for byte metrics (an idle network graph is a
// flat line under "1 KB/s", not a line of noise under "Zero KB/s") and 0.0001 otherwise. Values,
// trends and points are the shared graph routines of MonitorGraph; the trend is measured against
// the scale top, so the word matches the line as drawn.
//
// The footer and the summary name the time the samples cover (newest minus oldest reading), which
// grows to the sampler's window as readings arrive: four readings 2 s apart read "–6 s", not
// "–8 min". In a card of two series the second is drawn dashed, in the header, the legend and the
// graph, so the two can be told apart whatever their colours.

#include <optional>
#include <string>
#include <vector>

#include "CorvaneCore/Monitoring/MonitorGraph.hpp"

namespace corvane::app {

// The sampler's cadence, as the screen names it.
inline constexpr int kMonitorIntervalSeconds = 2;
inline constexpr int kMonitorWindowMinutes = MonitorHistoryStore::defaultCapacity * kMonitorIntervalSeconds / 60;

struct MonitorGraphSeriesSpec {
    MonitorMetricKind metric = MonitorMetricKind::cpuLoadPercent;
    std::vector<MonitorSample> samples;  // oldest first
    std::string accent;                  // a palette token name ("brand", "mint", "sky")
};

struct MonitorGraphCardInput {
    std::string title;
    std::vector<MonitorGraphSeriesSpec> series;
    std::optional<double> fixedMax;
    std::optional<std::string> unavailableMessage;
    bool collecting = false;
};

enum class MonitorGraphCardState { graph, firstSample, unavailable };

struct MonitorGraphHeaderValue {
    std::string text;    // the latest value, or "—"
    std::string accent;
    bool showsDot = false;  // cards of two or more series mark each value with its colour
    bool dashed = false;    // and the second and later series with a dash
    bool operator==(const MonitorGraphHeaderValue&) const = default;
};

// The colour key of a card of two or more series: each series' colour beside its metric's title
// ("Network down", "Network up"), so the two lines and the header's two values can be told apart.
struct MonitorGraphLegendEntry {
    std::string label;
    std::string accent;
    bool dashed = false;
    bool operator==(const MonitorGraphLegendEntry&) const = default;
};

struct MonitorGraphCardPresentation {
    std::string title;
    MonitorGraphCardState state = MonitorGraphCardState::firstSample;
    std::vector<MonitorGraphHeaderValue> values;
    std::string trendText;  // "Rising", "Falling", "Steady"; empty: no pill
    std::string trendTone;  // "energy" or "soft"
    std::string axisLabel;
    std::string unavailableMessage;
    std::string collectingTitle;
    std::string collectingDetail;
    std::vector<MonitorGraphLegendEntry> legend;  // empty for a card of one series
    std::string footerLeading;  // the time covered ("–6 s", "–8 min"), "Unavailable", or empty before two readings
    std::string footerTrailing;
    std::string accessibilityLabel;
    std::string accessibilitySummary;
    bool operator==(const MonitorGraphCardPresentation&) const = default;
};

// What the canvas draws for one size: four grid lines (the last one stronger), then per series
// with at least two points its filled area, its line and the dot on its newest point.
struct MonitorGraphSeriesPlot {
    std::string accent;
    bool dashed = false;
    MonitorGraphPath line;
    MonitorGraphPath area;
    MonitorGraphPoint endDot;
    bool operator==(const MonitorGraphSeriesPlot&) const = default;
};

struct MonitorGraphPlot {
    MonitorGraphSize size;
    std::vector<double> gridLines;  // y of each line, top first
    std::vector<MonitorGraphSeriesPlot> series;
    bool operator==(const MonitorGraphPlot&) const = default;
};

namespace MonitorGraphCardPresenter {

// The seconds between the oldest and the newest reading of the series (0 for fewer than two).
double coveredSeconds(const std::vector<const std::vector<MonitorSample>*>& series);
// "6 s" below a minute, else whole minutes ("3 min"); and spoken ("6 seconds", "1 minute").
std::string spanText(double seconds);
std::string spokenSpan(double seconds);

bool isUnavailable(const MonitorGraphCardInput& card);
double scaleMax(const MonitorGraphCardInput& card);
MonitorGraphCardPresentation present(const MonitorGraphCardInput& card);
MonitorGraphPlot plot(const MonitorGraphCardInput& card, MonitorGraphSize size);

} // namespace MonitorGraphCardPresenter

} // namespace corvane::app
