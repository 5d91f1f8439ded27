/*
 * Turns segment weights into drawn widths and spoken percentages. Both divide by treemapTotal, so
 * the bar and its summary follow the same shares until the minimum width applies.
 */
#include "CorvaneUI/Geometry/TreemapBar.hpp"

#include <algorithm>
#include <cmath>

#include "CorvaneUI/Geometry/Primitives.hpp"

namespace corvane::ui {
namespace {

// Positive infinity passes through and makes the total infinite, so finite weights beside it get a
// share of 0.
double counted(double weight) { return nonNegative(weight); }

} // namespace

double treemapTotal(const std::vector<TreemapSegment>& segments) {
    double total = 0;
    for (const auto& segment : segments) {
        total += counted(segment.weight);
    }
    return std::max(total, 0.0001);
}

std::vector<double> treemapSegmentWidths(const std::vector<TreemapSegment>& segments, double barWidth) {
    const double total = treemapTotal(segments);
    const double width = nonNegative(finiteOr(barWidth, 0));
    std::vector<double> widths;
    widths.reserve(segments.size());
    for (const auto& segment : segments) {
        // An infinite weight fills the bar rather than producing an unbounded width.
        const double share = std::isinf(segment.weight) && segment.weight > 0 ? 1.0 : segment.weight / total;
        // Negative and NaN weights also end at the minimum. Weights 99 and 1 in a bar of 200 give
        // 198 and 24, which is 22 too wide even before the gaps.
        widths.push_back(std::max(finiteOr(share, 0) * width, kTreemapMinimumSegment));
    }
    return widths;
}

std::string treemapSummary(const std::vector<TreemapSegment>& segments) {
    const double total = treemapTotal(segments);
    std::string summary;
    // The total still covers all segments, so with more than six the spoken percentages can add up
    // to less than 100.
    const std::size_t spoken = std::min<std::size_t>(segments.size(), 6);
    for (std::size_t i = 0; i < spoken; ++i) {
        const double share = counted(segments[i].weight) / total * 100;
        // Infinite weights are spoken as the whole bar.
        const long long percent = std::isfinite(share) ? std::llround(share) : 100;
        if (!summary.empty()) {
            summary += ", ";
        }
        summary += segments[i].label + " " + std::to_string(percent) + " percent";
    }
    return summary;
}

std::string treemapAccessibilityValue(const std::vector<TreemapSegment>& segments) {
    std::string summary = treemapSummary(segments);
    return summary.empty() ? "No segments" : summary;
}

} // namespace corvane::ui
