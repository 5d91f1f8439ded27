#pragma once

// The one-row size bar: segments whose widths follow their weights, and its spoken summary.

#include <string>
#include <string_view>
#include <vector>

namespace corvane::ui {

struct TreemapSegment {
    std::string label;
    double weight = 0; // any unit shared by the bar's segments (byte counts)
};

// Sum of max(weight, 0) with NaN counting 0, never below 0.0001 (so an empty bar divides safely).
double treemapTotal(const std::vector<TreemapSegment>& segments);

// Width of each segment in a bar `barWidth` wide: weight / total × width, at least 24 so every
// part stays visible. Not rounded; the 2-point gaps and minimums may overrun the bar, whose clip cuts
// the overrun from the last segments.
std::vector<double> treemapSegmentWidths(const std::vector<TreemapSegment>& segments, double barWidth);
inline constexpr double kTreemapMinimumSegment = 24;
inline constexpr double kTreemapGap = 2;

// "a 75 percent, b 25 percent" over the first six segments; percentages are rounded to the nearest
// integer, halves away from zero. Empty without segments.
std::string treemapSummary(const std::vector<TreemapSegment>& segments);
// The summary, or "No segments" when it is empty.
std::string treemapAccessibilityValue(const std::vector<TreemapSegment>& segments);

} // namespace corvane::ui
