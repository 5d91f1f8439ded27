/*
 * Filters numbers for the geometry code; NaN needs its own test because NaN < 0 is false.
 */
#include "CorvaneUI/Geometry/Primitives.hpp"

#include <cmath>

namespace corvane::ui {

double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

double nonNegative(double value) { return (std::isnan(value) || value < 0) ? 0 : value; }

} // namespace corvane::ui
