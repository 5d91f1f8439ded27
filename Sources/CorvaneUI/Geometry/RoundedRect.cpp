#include "CorvaneUI/Geometry/RoundedRect.hpp"

#include <algorithm>

namespace corvane::ui {
namespace {

using Kind = PathElement::Kind;

PathElement move(double x, double y) { return {Kind::moveTo, {}, {}, {x, y}}; }
PathElement line(double x, double y) { return {Kind::lineTo, {}, {}, {x, y}}; }
PathElement cubic(Point c1, Point c2, Point end) { return {Kind::cubicTo, c1, c2, end}; }
PathElement close() { return {Kind::close, {}, {}, {}}; }

// A corner described in a local frame: the corner point at the origin, `along` pointing back along
// the incoming edge, `across` pointing along the outgoing edge. Offsets are in units of the radius.
struct Frame {
    Point corner;
    Point along;  // unit vector from the corner towards the start of the curve
    Point across; // unit vector from the corner towards the end of the curve
    double r;
    Point at(double a, double b) const {
        return {corner.x + (along.x * a + across.x * b) * r, corner.y + (along.y * a + across.y * b) * r};
    }
};

void continuousCorner(Path& path, const Frame& f) {
    path.push_back(line(f.at(1.52866483, 0).x, f.at(1.52866483, 0).y));
    path.push_back(cubic(f.at(1.08849323, 0), f.at(0.86840689, 0), f.at(0.66993427, 0.06549600)));
    path.push_back(cubic(f.at(0.37282392, 0.16157552), f.at(0.16157552, 0.37282392), f.at(0.06549600, 0.66993427)));
    path.push_back(cubic(f.at(0, 0.86840689), f.at(0, 1.08849323), f.at(0, 1.52866483)));
}

void circularCorner(Path& path, const Frame& f) {
    constexpr double kappa = 0.5522847498;
    path.push_back(line(f.at(1, 0).x, f.at(1, 0).y));
    path.push_back(cubic(f.at(1 - kappa, 0), f.at(0, 1 - kappa), f.at(0, 1)));
}

} // namespace

Path roundedRectPath(Rect rect, double radius, bool continuous) {
    const double w = nonNegative(finiteOr(rect.width, 0));
    const double h = nonNegative(finiteOr(rect.height, 0));
    const double x = finiteOr(rect.x, 0);
    const double y = finiteOr(rect.y, 0);
    const double limit = std::min(w, h) / 2;
    const double r = std::min(nonNegative(finiteOr(radius, 0)), limit);
    const bool smooth = continuous && r * kContinuousCornerExtent <= limit;

    Path path;
    if (r <= 0) {
        path = {move(x, y), line(x + w, y), line(x + w, y + h), line(x, y + h), close()};
        return path;
    }
    // Clockwise from the top edge (y grows downwards): top-right, bottom-right, bottom-left, top-left.
    const Frame corners[4] = {
        {{x + w, y}, {-1, 0}, {0, 1}, r},
        {{x + w, y + h}, {0, -1}, {-1, 0}, r},
        {{x, y + h}, {1, 0}, {0, -1}, r},
        {{x, y}, {0, 1}, {1, 0}, r},
    };
    const double lead = smooth ? kContinuousCornerExtent : 1.0;
    path.push_back(move(x + lead * r, y));
    for (const auto& corner : corners) {
        smooth ? continuousCorner(path, corner) : circularCorner(path, corner);
    }
    path.push_back(close());
    return path;
}

Path ellipsePath(Rect rect) {
    constexpr double kappa = 0.5522847498;
    const double w = nonNegative(finiteOr(rect.width, 0));
    const double h = nonNegative(finiteOr(rect.height, 0));
    const double cx = finiteOr(rect.x, 0) + w / 2;
    const double cy = finiteOr(rect.y, 0) + h / 2;
    const double rx = w / 2;
    const double ry = h / 2;
    return {
        move(cx + rx, cy),
        cubic({cx + rx, cy + ry * kappa}, {cx + rx * kappa, cy + ry}, {cx, cy + ry}),
        cubic({cx - rx * kappa, cy + ry}, {cx - rx, cy + ry * kappa}, {cx - rx, cy}),
        cubic({cx - rx, cy - ry * kappa}, {cx - rx * kappa, cy - ry}, {cx, cy - ry}),
        cubic({cx + rx * kappa, cy - ry}, {cx + rx, cy - ry * kappa}, {cx + rx, cy}),
        close(),
    };
}

Rect insetRect(Rect rect, double inset) {
    const double d = finiteOr(inset, 0);
    return {rect.x + d, rect.y + d, std::max(0.0, rect.width - 2 * d), std::max(0.0, rect.height - 2 * d)};
}

} // namespace corvane::ui
