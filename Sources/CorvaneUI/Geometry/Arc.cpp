#include "CorvaneUI/Geometry/Arc.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvane::ui {
namespace {

using Kind = PathElement::Kind;

Point onCircle(Point c, double r, double angle) { return {c.x + r * std::cos(angle), c.y + r * std::sin(angle)}; }

// Appends a circular arc from angle a0 to a1 (either direction) as cubic pieces of at most 90°.
void appendArc(Path& path, Point c, double r, double a0, double a1) {
    const double sweep = a1 - a0;
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    const double step = sweep / pieces;
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    for (int i = 0; i < pieces; ++i) {
        const double s = a0 + i * step;
        const double e = s + step;
        const Point p0 = onCircle(c, r, s);
        const Point p3 = onCircle(c, r, e);
        const Point c1{p0.x - k * r * std::sin(s), p0.y + k * r * std::cos(s)};
        const Point c2{p3.x + k * r * std::sin(e), p3.y - k * r * std::cos(e)};
        path.push_back({Kind::cubicTo, c1, c2, p3});
    }
}

} // namespace

Path ringArcPath(Point center, double radius, double lineWidth, double fraction) {
    const double f = std::clamp(finiteOr(fraction, 0), 0.0, 1.0);
    const double r = nonNegative(finiteOr(radius, 0));
    const double half = nonNegative(finiteOr(lineWidth, 0)) / 2;
    if (f <= 0 || r <= 0 || half <= 0) {
        return {};
    }
    const double start = -std::numbers::pi / 2;
    const double end = start + f * 2 * std::numbers::pi;
    const double outer = r + half;
    const double inner = std::max(0.0, r - half);
    Path path;
    path.push_back({Kind::moveTo, {}, {}, onCircle(center, outer, start)});
    appendArc(path, center, outer, start, end);
    // Round end: half a circle around the arc's end point, from the outer edge to the inner one.
    appendArc(path, onCircle(center, r, end), half, end, end + std::numbers::pi);
    appendArc(path, center, inner, end, start);
    // Round start, from the inner edge back to the outer one.
    appendArc(path, onCircle(center, r, start), half, start + std::numbers::pi, start + 2 * std::numbers::pi);
    path.push_back({Kind::close, {}, {}, {}});
    return path;
}

} // namespace corvane::ui
