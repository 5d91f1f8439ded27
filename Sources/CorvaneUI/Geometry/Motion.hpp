#pragma once

// Numbers of the motion primitives: the busy bars' heights, periods and delays, the aura's glow
// sizes and positions, the ring gauge's minimum arc and the hover lift's shadow.

#include "CorvaneUI/Geometry/Primitives.hpp"

namespace corvane::ui {

struct GlideBarHeights {
    double animating; // m + (max − m) × t, the height the bar rises to (held under reduced motion)
    double resting;   // m + (max − m) × (1.1 − t), the other end of its travel
};
// m = 0.35 × max and t = (0.9, 0.45, 1.0, 0.6, 0.8, 0.5)[i mod 6].
GlideBarHeights glideBarHeights(int index, double maxHeight);
double glideBarDuration(int index); // seconds: 0.55 + (i mod 3) × 0.06
double glideBarDelay(int index);    // seconds: i × 0.09
double glideBarSpacing(double barWidth); // 0.9 × bar width

// Glow i of an aura in an area W × H: diameter B × 1.15 (even i) or B × 1.35 (odd i), B = max(W, 320).
double auraGlowDiameter(int index, double areaWidth);
// Centre of glow i, at rest or drifted, as a point in the area.
Point auraGlowCenter(int index, Size area, bool drifted);
inline constexpr double kAuraGradientRadius = 240;
inline constexpr double kAuraBlurRadius = 6;
inline constexpr double kAuraDriftSeconds = 11;

// The ring's arc runs from the top clockwise over progress limited to 0.02...1, so an empty gauge
// still shows a short arc; NaN counts as empty.
double ringTrimEnd(double progress);

// Hover lift: the shadow's blur radius is 2.4 × lift.
double hoverLiftShadowRadius(double lift);

} // namespace corvane::ui
