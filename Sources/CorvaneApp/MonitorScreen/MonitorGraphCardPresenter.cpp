#include "CorvaneApp/MonitorScreen/MonitorGraphCardPresenter.hpp"

#include <algorithm>
#include <cmath>

#include "CorvaneCore/Foundation/AsciiText.hpp"

namespace corvane::app {
namespace {

constexpr double kGraphCardHeadroom = 1.15;
constexpr double kGraphCardMinimumScale = 0.0001;

bool graphCardHasAnySample(const MonitorGraphCardInput& card) {
    return std::any_of(card.series.begin(), card.series.end(), [](const auto& s) { return !s.samples.empty(); });
}

std::string graphCardCapitalised(std::string_view word) {
    std::string text(word);
    if (!text.empty()) text.front() = asciiUppercase(text.front());
    return text;
}

} // namespace

namespace MonitorGraphCardPresenter {

bool isUnavailable(const MonitorGraphCardInput& card) {
    return card.unavailableMessage && !card.unavailableMessage->empty() && !graphCardHasAnySample(card) &&
           !card.collecting;
}

double scaleMax(const MonitorGraphCardInput& card) {
    if (card.fixedMax && std::isfinite(*card.fixedMax)) return *card.fixedMax;
    double largest = 0;
    bool any = false;
    for (const auto& series : card.series) {
        for (const auto& sample : series.samples) {
            if (!std::isfinite(sample.value)) continue;
            largest = any ? std::max(largest, sample.value) : sample.value;
            any = true;
        }
    }
    if (!any) return kGraphCardMinimumScale;
    return std::max(kGraphCardMinimumScale, kGraphCardHeadroom * largest);
}

MonitorGraphCardPresentation present(const MonitorGraphCardInput& card) {
    MonitorGraphCardPresentation p;
    p.title = card.title;
    const bool unavailable = isUnavailable(card);
    const bool firstHasTwo = !card.series.empty() && card.series.front().samples.size() >= 2;
    p.state = unavailable ? MonitorGraphCardState::unavailable
              : firstHasTwo ? MonitorGraphCardState::graph
                            : MonitorGraphCardState::firstSample;

    const bool several = card.series.size() >= 2;
    for (const auto& series : card.series) {
        p.values.push_back({series.samples.empty() ? "—" : MonitorGraphFormat::value(series.samples.back().value, series.metric),
                            series.accent, several});
        if (several) p.legend.push_back({std::string(title(series.metric)), series.accent});
    }
    if (firstHasTwo) {
        const MonitorGraphTrend trend = MonitorGraphTrends::evaluate(card.series.front().samples);
        p.trendText = graphCardCapitalised(toString(trend));
        p.trendTone = trend == MonitorGraphTrend::rising ? "energy" : "soft";
    }
    if (!card.series.empty()) p.axisLabel = MonitorGraphFormat::value(scaleMax(card), card.series.front().metric);
    p.unavailableMessage = card.unavailableMessage.value_or("");
    p.collectingTitle = "Collecting first samples…";
    p.collectingDetail = "The graph draws as soon as two readings arrive.";
    p.footerLeading = unavailable ? "Unavailable" : "–" + std::to_string(kMonitorWindowMinutes) + " min";
    p.footerTrailing = "now";
    p.accessibilityLabel = card.title + " graph";

    if (unavailable) {
        p.accessibilitySummary = *card.unavailableMessage;
    } else if (!card.series.empty() && !card.series.front().samples.empty()) {
        std::string parts;
        for (const auto& series : card.series) {
            if (series.samples.empty()) continue;
            if (!parts.empty()) parts += "; ";
            if (several) parts += asciiLowercased(title(series.metric)) + " ";
            parts += MonitorGraphFormat::spokenValue(series.samples.back().value, series.metric) + ", " +
                     std::string(toString(MonitorGraphTrends::evaluate(series.samples)));
        }
        p.accessibilitySummary =
            "Currently " + parts + " over the last " + std::to_string(kMonitorWindowMinutes) + " minutes";
    } else {
        p.accessibilitySummary = "Collecting first samples";
    }
    return p;
}

MonitorGraphPlot plot(const MonitorGraphCardInput& card, MonitorGraphSize size) {
    MonitorGraphPlot result;
    result.size = size;
    if (!(size.width > 0) || !(size.height > 0)) return result;
    for (int line = 0; line < 4; ++line) result.gridLines.push_back(line * size.height / 3 + 0.5);
    const double top = scaleMax(card);
    for (const auto& series : card.series) {
        const auto points = MonitorGraphPoints::points(series.samples, size, top);
        if (points.size() < 2) continue;
        result.series.push_back({series.accent, MonitorGraphPoints::linePath(points),
                                 MonitorGraphPoints::areaPath(points, size.height), points.back()});
    }
    return result;
}

} // namespace MonitorGraphCardPresenter

} // namespace corvane::app
