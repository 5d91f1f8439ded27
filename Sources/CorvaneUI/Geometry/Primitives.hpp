#pragma once

// Plain geometry values shared by the drawing helpers (points, rectangles, path elements).

#include <vector>

namespace corvane::ui {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const Rect&) const = default;
};

struct PathElement {
    enum class Kind { moveTo, lineTo, cubicTo, close };
    Kind kind = Kind::close;
    Point control1{}; // cubicTo only
    Point control2{}; // cubicTo only
    Point end{};      // moveTo, lineTo, cubicTo
    bool operator==(const PathElement&) const = default;
};

using Path = std::vector<PathElement>;

// Numbers that come from callers (layout widths, progress values) may be NaN or infinite; these
// make them safe before any arithmetic that feeds a drawing.
double finiteOr(double value, double fallback);
double nonNegative(double value); // NaN and negatives give 0, +infinity stays

} // namespace corvane::ui
