#include "CorvaneWidget/Model/WidgetTheme.hpp"

namespace corvane::widget::WidgetTheme {
namespace {

Rgba widgetThemePick(ColorScheme scheme, Rgba light, Rgba dark) { return scheme == ColorScheme::dark ? dark : light; }

} // namespace

Rgba brand(ColorScheme scheme) { return widgetThemePick(scheme, {0.173, 0.412, 0.353}, {0.435, 0.839, 0.706}); }
Rgba energy(ColorScheme scheme) { return widgetThemePick(scheme, {0.541, 0.361, 0.031}, {0.91, 0.718, 0.353}); }
Rgba danger(ColorScheme scheme) { return widgetThemePick(scheme, {0.639, 0.216, 0.192}, {0.941, 0.541, 0.502}); }
Rgba inkPrimary(ColorScheme scheme) { return widgetThemePick(scheme, {0.071, 0.094, 0.082}, {0.929, 0.925, 0.914}); }

Rgba inkSecondary(ColorScheme scheme) {
    return inkPrimary(scheme).withOpacity(scheme == ColorScheme::dark ? 0.74 : 0.72);
}

Rgba inkTertiary(ColorScheme scheme) {
    return inkPrimary(scheme).withOpacity(scheme == ColorScheme::dark ? 0.60 : 0.66);
}

Rgba track(ColorScheme scheme) { return brand(scheme).withOpacity(0.09); }
Rgba canvas(ColorScheme scheme) { return widgetThemePick(scheme, {0.933, 0.91, 0.859}, {0.043, 0.047, 0.075}); }

Rgba healthTone(std::int64_t score, ColorScheme scheme) {
    if (score >= 80) return brand(scheme);
    if (score >= 50) return energy(scheme);
    return danger(scheme);
}

} // namespace corvane::widget::WidgetTheme
