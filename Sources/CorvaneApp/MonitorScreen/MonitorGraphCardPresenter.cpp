#include "CorvaneApp/MonitorScreen/MonitorGraphCardPresenter.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "CorvaneCore/Foundation/AsciiText.hpp"

namespace corvane::app {
namespace {

constexpr double kGraphCardHeadroom = 1.15;
constexpr double kGraphCardMinimumScale = 0.0001;
constexpr double kGraphCardMinimumByteScale = 1024;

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

double coveredSeconds(const std::vector<const std::vector<MonitorSample>*>& series) {
    std::optional<Date> oldest;
    std::optional<Date> newest;
    for (const auto* samples : series) {
        for (const auto& sample : *samples) {
            if (!oldest || sample.timestamp < *oldest) oldest = sample.timestamp;
            if (!newest || sample.timestamp > *newest) newest = sample.timestamp;
        }
    }
    if (!oldest) return 0;
    return std::chrono::duration<double>(*newest - *oldest).count();
}

std::string spanText(double seconds) {
    const auto whole = static_cast<long long>(std::llround(std::max(0.0, seconds)));
    if (whole < 60) return std::to_string(whole) + " s";
    return std::to_string(std::llround(static_cast<double>(whole) / 60)) + " min";
}

std::string spokenSpan(double seconds) {
    const auto whole = static_cast<long long>(std::llround(std::max(0.0, seconds)));
    const bool minutes = whole >= 60;
    const long long count = minutes ? std::llround(static_cast<double>(whole) / 60) : whole;
    return std::to_string(count) + (minutes ? " minute" : " second") + (count == 1 ? "" : "s");
}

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
    const bool bytes = !card.series.empty() && graphScale(card.series.front().metric) != MonitorGraphScale::percent;
    const double floor = bytes ? kGraphCardMinimumByteScale : kGraphCardMinimumScale;
    if (!any) return floor;
    return std::max(floor, kGraphCardHeadroom * largest);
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
    const double top = scaleMax(card);
    for (std::size_t index = 0; index < card.series.size(); ++index) {
        const auto& series = card.series[index];
        const bool dashed = several && index > 0;
        p.values.push_back({series.samples.empty() ? "—" : MonitorGraphFormat::value(series.samples.back().value, series.metric),
                            series.accent, several, dashed});
        if (several) p.legend.push_back({std::string(title(series.metric)), series.accent, dashed});
    }
    if (firstHasTwo) {
        const MonitorGraphTrend trend = MonitorGraphTrends::evaluate(card.series.front().samples, top);
        p.trendText = graphCardCapitalised(toString(trend));
        p.trendTone = trend == MonitorGraphTrend::rising ? "energy" : "soft";
    }
    if (!card.series.empty()) p.axisLabel = MonitorGraphFormat::value(top, card.series.front().metric);
    std::vector<const std::vector<MonitorSample>*> all;
    for (const auto& series : card.series) all.push_back(&series.samples);
    const double covered = coveredSeconds(all);
    p.unavailableMessage = card.unavailableMessage.value_or("");
    p.collectingTitle = "Collecting first samples…";
    p.collectingDetail = "The graph draws as soon as two readings arrive.";
    p.footerLeading = unavailable ? "Unavailable" : covered > 0 ? "–" + spanText(covered) : "";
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
                     std::string(toString(MonitorGraphTrends::evaluate(series.samples, top)));
        }
        p.accessibilitySummary = "Currently " + parts + (covered > 0 ? " over the last " + spokenSpan(covered) : "");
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
    for (std::size_t index = 0; index < card.series.size(); ++index) {
        const auto& series = card.series[index];
        const auto points = MonitorGraphPoints::points(series.samples, size, top);
        if (points.size() < 2) continue;
        result.series.push_back({series.accent, card.series.size() >= 2 && index > 0, MonitorGraphPoints::linePath(points),
                                 MonitorGraphPoints::areaPath(points, size.height), points.back()});
    }
    return result;
}

} // namespace MonitorGraphCardPresenter

} // namespace corvane::app
