/*
 * Computes the sizes, positions and timings of the motion effects as pure functions of their
 * arguments. Lengths pass through finiteOr and nonNegative first, so NaN, infinite or negative
 * ones count as 0.
 */
#include "CorvaneUI/Geometry/Motion.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace corvane::ui {
namespace {

constexpr std::array<double, 6> kTravel{0.9, 0.45, 1.0, 0.6, 0.8, 0.5};

// A C++ remainder keeps the sign of the index, so n is added back: -1 with n = 6 gives 5, a valid
// table position.
int wrap(int index, int n) { return ((index % n) + n) % n; }

} // namespace

GlideBarHeights glideBarHeights(int index, double maxHeight) {
    const double top = nonNegative(finiteOr(maxHeight, 0));
    const double m = 0.35 * top;
    const double t = kTravel[static_cast<std::size_t>(wrap(index, 6))];
    // With maxHeight 20 and index 0, m is 7 and the pair is 18.7 and 9.6. Where t is below 0.55,
    // the resting height is the larger one.
    return {m + (top - m) * t, m + (top - m) * (1.1 - t)};
}

double glideBarDuration(int index) { return 0.55 + wrap(index, 3) * 0.06; }

double glideBarDelay(int index) { return std::max(index, 0) * 0.09; }

double glideBarSpacing(double barWidth) { return 0.9 * nonNegative(finiteOr(barWidth, 0)); }

double auraGlowDiameter(int index, double areaWidth) {
    const double base = std::max(nonNegative(finiteOr(areaWidth, 0)), 320.0);
    return base * (wrap(index, 2) == 0 ? 1.15 : 1.35);
}

Point auraGlowCenter(int index, Size area, bool drifted) {
    const double w = nonNegative(finiteOr(area.width, 0));
    const double h = nonNegative(finiteOr(area.height, 0));
    if (wrap(index, 2) == 0) {
        return drifted ? Point{0.16 * w, 0.90 * h} : Point{0.06 * w, 1.02 * h};
    }
    return drifted ? Point{0.86 * w, 0.08 * h} : Point{0.94 * w, -0.02 * h};
}

double ringTrimEnd(double progress) {
    // std::clamp would hand NaN back unchanged, so it is caught first.
    if (std::isnan(progress)) {
        return 0.02;
    }
    return std::clamp(progress, 0.02, 1.0);
}

double hoverLiftShadowRadius(double lift) { return nonNegative(finiteOr(lift, 0)) * 2.4; }

} // namespace corvane::ui
