#pragma once

// Outline of a rounded rectangle. "Continuous" corners blend into the straight edges with a
// curvature that grows gradually (a squircle-like corner, about 1.53 times the radius long), which
// reads softer than a quarter circle; circular corners are plain quarter circles.

#include "CorvaneUI/Geometry/Primitives.hpp"

namespace corvane::ui {

// The radius is limited to half the shorter side. Continuous corners need 1.53 × radius of edge on
// each side; where the rectangle is too small for that (capsules, radius 999) the corners fall back
// to quarter circles of the limited radius, which is what a fully rounded end looks like anyway.
Path roundedRectPath(Rect rect, double radius, bool continuous);

// Ellipse inscribed in the rectangle.
Path ellipsePath(Rect rect);

// The rectangle moved inwards by `inset` on every side (its size never below 0); an inner stroke of
// width w follows the outline inset by w / 2 with the radius reduced by the same amount.
Rect insetRect(Rect rect, double inset);

// Length of each straight edge that continuous corners consume, per point of radius.
inline constexpr double kContinuousCornerExtent = 1.52866483;

} // namespace corvane::ui
