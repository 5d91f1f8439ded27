/*
 * Turns sizes, percentages and weights into the numbers the interface draws with. Each function is
 * pure, so they can be called in any order.
 */
#include "CorvaneUI/Geometry/Metrics.hpp"

#include <algorithm>
#include <cmath>

namespace corvane::ui {

double progressFraction(double percent) {
    // std::clamp would pass NaN through, whereas infinities clamp to 0 or 1.
    if (std::isnan(percent)) {
        return 0;
    }
    return std::clamp(percent / 100.0, 0.0, 1.0);
}

double progressFillWidth(double percent, double trackWidth) {
    const double fraction = progressFraction(percent);
    // Zero progress returns early, so the minimum fill applies only once there is some progress.
    if (fraction <= 0) {
        return 0;
    }
    const double track = nonNegative(finiteOr(trackWidth, 0));
    return std::max(track * fraction, kProgressMinimumFill);
}

GlyphMetrics gradientGlyphMetrics(double size) {
    const double s = nonNegative(finiteOr(size, 0));
    // The floor of 8 takes over below a size of about 26.7: size 20 gives 8, size 40 gives 12.
    return {std::max(0.3 * s, 8.0), 0.42 * s, 0.14 * s, 0.05 * s};
}

GlyphMetrics moduleIconTileMetrics(double size) {
    const double s = nonNegative(finiteOr(size, 0));
    return {std::max(0.28 * s, 7.0), 0.44 * s, 0.16 * s, 0.06 * s};
}

RendererBlur rendererBlur(double shadowRadius) {
    const double r = nonNegative(finiteOr(shadowRadius, 0));
    if (r <= 0) {
        return {0, 0};
    }
    // The effect derives its deviation as (radius + 1) / 3.3333; aim it at r / 2.
    const double radius = std::max(1.0, 3.3333 * (r / 2) - 1);
    // Shadow radius 8 gives a radius of about 12.33 and 27 samples; shadow radius 12 would need 39
    // and is capped at 32.
    const int samples = std::min(32, static_cast<int>(std::ceil(radius)) * 2 + 1);
    return {radius, samples};
}

double symbolFrameForPointSize(double pointSize) { return nonNegative(finiteOr(pointSize, 0)) * 1.2; }

double symbolStrokeWidth(int weight) {
    // Clamping keeps the result between 1.25 and 3.25.
    const int w = std::clamp(weight, 100, 900);
    // 2 units at regular (400) on the 24 grid, 2.25 at medium, 2.5 at semibold; thinner below.
    return 2.0 + (w - 400) * 0.0025;
}

double rendererPointSize(double points, double logicalDpi) {
    // At 96 dpi, 12 points become 9.
    const double dpi = (std::isfinite(logicalDpi) && logicalDpi > 0) ? logicalDpi : 96.0;
    return nonNegative(finiteOr(points, 0)) * 72.0 / dpi;
}

} // namespace corvane::ui
