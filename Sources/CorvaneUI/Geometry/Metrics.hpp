#pragma once

// Numbers the shared components compute from their inputs: the progress fill, glyph and tile
// metrics, and the translation of a shadow's blur radius into the blur the renderer draws.

#include "CorvaneUI/Geometry/Primitives.hpp"

namespace corvane::ui {

// Progress in percent as a fraction: value / 100 limited to 0...1; NaN gives 0.
double progressFraction(double percent);

// Width of the progress fill inside a track of `trackWidth`: track × fraction, at least 4 so a
// small progress is visible, and 0 (nothing drawn) when the fraction is 0.
double progressFillWidth(double percent, double trackWidth);
inline constexpr double kProgressMinimumFill = 4;
inline constexpr double kProgressBarHeight = 5;

struct GlyphMetrics {
    double cornerRadius;
    double symbolPointSize;
    double shadowRadius;
    double shadowOffsetY;
    bool operator==(const GlyphMetrics&) const = default;
};

// The tinted symbol square of screens: radius max(0.3 s, 8), symbol 0.42 s, shadow 0.14 s, 0.05 s down.
GlyphMetrics gradientGlyphMetrics(double size);

// A module's symbol tile: radius max(0.28 s, 7), symbol 0.44 s, shadow 0.16 s, 0.06 s down.
GlyphMetrics moduleIconTileMetrics(double size);

// A shadow is specified by a blur radius in points (the Gaussian's standard deviation is half of it
// here). The graphical-effects blur takes a kernel radius and a sample count instead, and samples
// at most 32 taps; wider kernels spread the taps.
struct RendererBlur {
    double radius;
    int samples;
    bool operator==(const RendererBlur&) const = default;
};
RendererBlur rendererBlur(double shadowRadius);

// Symbols are line drawings on a 24-unit grid that leave about a sixth of the grid as margin; a
// symbol set "in a font of n points" is drawn in a square of this side so its ink matches the
// type size around it.
double symbolFrameForPointSize(double pointSize);

// Stroke width on the 24-unit grid of the symbols for a font weight (CSS scale 100...900).
double symbolStrokeWidth(int weight);

// Text sizes are in points of the interface (logical pixels). The renderer takes point sizes at
// the screen's logical resolution, so a style of `points` becomes this point size at `dpi`.
double rendererPointSize(double points, double logicalDpi);

} // namespace corvane::ui
