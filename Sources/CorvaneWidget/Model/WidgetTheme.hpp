#pragma once

// The desktop widget's own design values: eight colours for light and dark, the health tone of the
// ring, four spacings and two radii. The widget carries them itself rather than the app's theme;
// most equal the app's tokens of the same role, but its secondary and tertiary inks are its primary
// ink at reduced opacity and its track is its brand colour at 9 % in dark as well as in light.

#include <cstdint>

#include "CorvaneUI/Tokens/ThemeTokens.hpp"

namespace corvane::widget {

using ui::ColorScheme;
using ui::Rgba;

namespace WidgetTheme {

Rgba brand(ColorScheme scheme);
Rgba energy(ColorScheme scheme);
Rgba danger(ColorScheme scheme);
Rgba inkPrimary(ColorScheme scheme);
Rgba inkSecondary(ColorScheme scheme);
Rgba inkTertiary(ColorScheme scheme);
Rgba track(ColorScheme scheme);
Rgba canvas(ColorScheme scheme);

// 80 and above brand, 50 to 79 energy, below 50 danger; no clamp at either end.
Rgba healthTone(std::int64_t score, ColorScheme scheme);

namespace Space {
inline constexpr double xs = 4;
inline constexpr double s = 8;
inline constexpr double m = 12;
inline constexpr double l = 16;
} // namespace Space

// No current view draws a rounded rectangle with these; kept for the views to come.
namespace Radius {
inline constexpr double control = 8;
inline constexpr double panel = 12;
} // namespace Radius

} // namespace WidgetTheme
} // namespace corvane::widget
