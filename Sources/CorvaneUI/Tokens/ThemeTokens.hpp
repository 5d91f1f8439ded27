#pragma once

// The named design values of the interface: adaptive colours (light and dark), the two shadow
// colours, the gradients, spacing steps, corner radii and text styles. Plain data with no Qt, so the
// exact numbers are pinned by tests and shared by every program that draws the theme.

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace corvane::ui {

enum class ColorScheme { light, dark };

struct Rgba {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    bool operator==(const Rgba&) const = default;

    // The same colour with its alpha multiplied by `factor` ("colour at opacity x").
    Rgba withOpacity(double factor) const { return {red, green, blue, alpha * factor}; }
};

// A light/dark pair; one token serves both appearances.
struct AdaptiveColor {
    Rgba light;
    Rgba dark;
    bool operator==(const AdaptiveColor&) const = default;

    Rgba resolved(ColorScheme scheme) const { return scheme == ColorScheme::dark ? dark : light; }
};

struct ColorToken {
    std::string_view name;
    AdaptiveColor color;
};

enum class ColorGroup { palette, surface, ink, shadow };

// Every token of a group in table order. The aliases (`accent`, `success` of `brand`; `energy` of
// `warning`) are listed as tokens of their own carrying their source's values.
std::span<const ColorToken> colorTokens(ColorGroup group);
std::optional<AdaptiveColor> colorToken(ColorGroup group, std::string_view name);
std::string_view toString(ColorGroup group);
std::optional<ColorGroup> parseColorGroup(std::string_view text);

// A reference to a colour token, e.g. {palette, "brand"}; used by the tone tables of components.
struct ColorRef {
    ColorGroup group;
    std::string_view name;
    bool operator==(const ColorRef&) const = default;
};
AdaptiveColor resolve(ColorRef ref);

// Gradients. `brandGradient` runs top centre to bottom centre through `brand` then `brandMid`, per
// appearance; `heroGradient` runs top-leading to bottom-trailing through three fixed colours.
std::array<ColorRef, 2> brandGradientStops();
std::array<Rgba, 3> heroGradientColors();
// The heroes lie on `heroGradient`, which is dark in both appearances, so a palette colour drawn on
// a hero takes the token's dark value whatever the appearance (`Theme.hero.<token>` in QML): the
// light values are made for the pale surfaces and fall below 3:1 on the hero.
inline Rgba onHero(const AdaptiveColor& token) { return token.dark; }

struct LengthToken {
    std::string_view name;
    double points;
};
std::span<const LengthToken> spaceTokens();  // xs 4, s 8, m 12, l 16, xl 20, xxl 28, xxxl 40
std::span<const LengthToken> radiusTokens(); // panel 12, card 16, hero 20, control 8, tile 10, pill 999, inset 6

enum class FontFace { regular, medium, semibold };
// The face names the styles are built on; the product family stands in for them when it draws.
std::string_view faceName(FontFace face);

struct TextStyle {
    std::string_view name;
    FontFace face;
    double points;
    bool operator==(const TextStyle&) const = default;
};
std::span<const TextStyle> textStyles(); // the twenty styles, table order
std::optional<TextStyle> textStyle(std::string_view name);

} // namespace corvane::ui
