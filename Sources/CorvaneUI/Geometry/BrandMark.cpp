/*
 * Holds the bolt's corners in a unit square and scales them into a rectangle, from which the
 * closed outline is built; the two metrics functions derive sizes from a single length.
 */
#include "CorvaneUI/Geometry/BrandMark.hpp"

namespace corvane::ui {

const std::array<Point, 6>& brandMarkUnitPoints() {
    // Static storage keeps the returned reference valid after the call.
    static constexpr std::array<Point, 6> points{{
        {0.6429, 0}, {0, 0.6}, {0.4286, 0.6}, {0.3571, 1}, {1, 0.4}, {0.5714, 0.4},
    }};
    return points;
}

std::array<Point, 6> brandMarkPoints(Rect rect) {
    std::array<Point, 6> mapped{};
    const auto& unit = brandMarkUnitPoints();
    for (std::size_t i = 0; i < unit.size(); ++i) {
        // With a rectangle at (10, 20) sized 100 by 50, the first corner (0.6429, 0) lands at
        // (74.29, 20).
        mapped[i] = {rect.x + rect.width * unit[i].x, rect.y + rect.height * unit[i].y};
    }
    return mapped;
}

Path brandMarkPath(Rect rect) {
    const auto points = brandMarkPoints(rect);
    Path path;
    path.push_back({PathElement::Kind::moveTo, {}, {}, points[0]});
    for (std::size_t i = 1; i < points.size(); ++i) {
        path.push_back({PathElement::Kind::lineTo, {}, {}, points[i]});
    }
    path.push_back({PathElement::Kind::close, {}, {}, {}});
    return path;
}

StatusImageMetrics brandStatusImageMetrics(double height) {
    const double h = nonNegative(finiteOr(height, 0));
    return {{0.7 * h, h}, 0.07 * h};
}

BrandTileMetrics brandTileMetrics(double size) {
    const double s = nonNegative(finiteOr(size, 0));
    // The stroke does not scale: size 50 gives radius 14, a 21 by 30 bolt and still 1.
    return {0.28 * s, {0.42 * s, 0.6 * s}, 1};
}

} // namespace corvane::ui
