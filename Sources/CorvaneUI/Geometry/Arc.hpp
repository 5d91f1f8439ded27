#pragma once

// A thick circular arc with round ends as a closed outline, so it can be filled with a gradient
// that follows the angle (a stroke can only take one colour here).

#include "CorvaneUI/Geometry/Primitives.hpp"

namespace corvane::ui {

// The arc runs clockwise (y grows downwards) from the top of the circle over `fraction` of a turn
// (limited to 0...1), centred on `radius` and `lineWidth` thick. Empty for a fraction of 0.
Path ringArcPath(Point center, double radius, double lineWidth, double fraction);

} // namespace corvane::ui
