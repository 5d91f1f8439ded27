#pragma once

// The brand mark: a lightning bolt of six corners, drawn as a shape, as a gradient tile and as a
// one-colour status image.

#include <array>

#include "CorvaneUI/Geometry/Primitives.hpp"

namespace corvane::ui {

// The six corners in the unit square (x to the right, y downwards), in drawing order; closing the
// outline joins the last back to the first. Four-decimal numbers exactly as designed.
const std::array<Point, 6>& brandMarkUnitPoints();

// The corners mapped into a rectangle; the axes scale independently.
std::array<Point, 6> brandMarkPoints(Rect rect);

// The bolt outline as a closed path in the rectangle.
Path brandMarkPath(Rect rect);

struct StatusImageMetrics {
    Size size;          // 0.7 h by h
    double strokeWidth; // 0.07 h, round joins and caps, drawn over the fill
};
StatusImageMetrics brandStatusImageMetrics(double height);

struct BrandTileMetrics {
    double cornerRadius; // 0.28 × size
    Size bolt;           // 0.42 × size by 0.6 × size, centred
    double strokeWidth;  // 1: white at 0.14 around the tile
};
BrandTileMetrics brandTileMetrics(double size);

} // namespace corvane::ui
