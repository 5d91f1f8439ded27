#include "CorvaneUI/Tokens/ThemeTokens.hpp"

#include <algorithm>

namespace corvane::ui {
namespace {

constexpr AdaptiveColor pair(double lr, double lg, double lb, double la, double dr, double dg, double db, double da) {
    return {{lr, lg, lb, la}, {dr, dg, db, da}};
}

constexpr AdaptiveColor kBrand = pair(0.173, 0.412, 0.353, 1, 0.435, 0.839, 0.706, 1);
// The light values of the hues and inks are dark enough for text on every surface and fill the
// screens lay them on (at least 4.5:1, checked pair by pair by the theme contrast test).
constexpr AdaptiveColor kWarning = pair(0.502, 0.334, 0.026, 1, 0.91, 0.718, 0.353, 1);

constexpr std::array<ColorToken, 24> kPalette{{
    {"brand", kBrand},
    {"brandMid", pair(0.125, 0.333, 0.282, 1, 0.376, 0.78, 0.651, 1)},
    {"brandDeep", pair(0.075, 0.22, 0.18, 1, 0.071, 0.318, 0.263, 1)},
    {"brandSoft", pair(0.173, 0.412, 0.353, 0.11, 0.435, 0.839, 0.706, 0.13)},
    {"accent", kBrand},
    {"success", kBrand},
    {"warning", kWarning},
    {"danger", pair(0.639, 0.216, 0.192, 1, 0.941, 0.541, 0.502, 1)},
    {"energy", kWarning},
    {"energySoft", pair(0.502, 0.334, 0.026, 0.12, 0.91, 0.718, 0.353, 0.14)},
    {"dangerSoft", pair(0.639, 0.216, 0.192, 0.1, 0.941, 0.541, 0.502, 0.14)},
    {"purple", pair(0.365, 0.278, 0.702, 1, 0.647, 0.573, 0.98, 1)},
    {"violet", pair(0.396, 0.29, 0.751, 1, 0.706, 0.627, 1, 1)},
    {"pink", pair(0.64, 0.206, 0.444, 1, 0.98, 0.545, 0.769, 1)},
    {"blue", pair(0.165, 0.357, 0.694, 1, 0.392, 0.635, 1, 1)},
    {"sky", pair(0.065, 0.396, 0.563, 1, 0.353, 0.78, 0.976, 1)},
    {"mint", pair(0.11, 0.42, 0.337, 1, 0.435, 0.9, 0.714, 1)},
    {"coral", pair(0.667, 0.213, 0.188, 1, 0.973, 0.541, 0.471, 1)},
    {"amber", pair(0.537, 0.318, 0.015, 1, 0.98, 0.718, 0.278, 1)},
    {"auroraViolet", pair(0.42, 0.302, 0.82, 0.16, 0.478, 0.361, 0.965, 0.3)},
    {"auroraMint", pair(0.173, 0.49, 0.396, 0.13, 0.298, 0.839, 0.651, 0.2)},
    {"auroraSky", pair(0.18, 0.42, 0.69, 0.1, 0.298, 0.6, 0.965, 0.18)},
    {"auroraPeach", pair(0.76, 0.48, 0.28, 0.1, 0.941, 0.56, 0.353, 0.14)},
    {"focusRing", pair(0.075, 0.42, 0.341, 0.85, 0.435, 0.839, 0.706, 0.65)},
}};

constexpr std::array<ColorToken, 12> kSurface{{
    {"canvas", pair(0.933, 0.91, 0.859, 1, 0.043, 0.047, 0.075, 1)},
    {"sidebar", pair(0.886, 0.925, 0.89, 1, 0.063, 0.063, 0.104, 1)},
    {"panel", pair(0.98, 0.972, 0.949, 1, 0.086, 0.086, 0.137, 1)},
    {"panelRaised", pair(0.996, 0.992, 0.98, 1, 0.118, 0.118, 0.18, 1)},
    {"inset", pair(0.902, 0.874, 0.816, 1, 0.027, 0.031, 0.055, 1)},
    {"hairline", pair(0.173, 0.412, 0.353, 0.16, 1, 1, 1, 0.1)},
    {"hairlineStrong", pair(0.173, 0.412, 0.353, 0.26, 1, 1, 1, 0.16)},
    {"control", pair(0.173, 0.412, 0.353, 0.055, 1, 1, 1, 0.06)},
    {"controlHover", pair(0.173, 0.412, 0.353, 0.1, 1, 1, 1, 0.1)},
    {"track", pair(0.173, 0.412, 0.353, 0.09, 1, 1, 1, 0.09)},
    {"sheen", pair(1, 1, 1, 0, 1, 1, 1, 0.02)},
    {"cardHighlight", pair(1, 1, 1, 0.55, 1, 1, 1, 0.055)},
}};

constexpr std::array<ColorToken, 5> kInk{{
    {"primary", pair(0.071, 0.094, 0.082, 1, 0.929, 0.925, 0.914, 1)},
    {"secondary", pair(0.071, 0.094, 0.082, 0.78, 1, 1, 1, 0.74)},
    {"tertiary", pair(0.071, 0.094, 0.082, 0.72, 1, 1, 1, 0.6)},
    {"quaternary", pair(0.071, 0.094, 0.082, 0.66, 1, 1, 1, 0.54)},
    {"onBrand", pair(0.976, 0.984, 0.973, 1, 0.043, 0.075, 0.063, 1)},
}};

constexpr std::array<ColorToken, 2> kShadow{{
    {"panelShadow", pair(0.071, 0.094, 0.082, 0.07, 0, 0, 0, 0.24)},
    {"cardShadow", pair(0.071, 0.094, 0.082, 0.1, 0, 0, 0, 0.34)},
}};

constexpr std::array<LengthToken, 7> kSpace{{
    {"xs", 4}, {"s", 8}, {"m", 12}, {"l", 16}, {"xl", 20}, {"xxl", 28}, {"xxxl", 40},
}};

constexpr std::array<LengthToken, 7> kRadius{{
    {"panel", 12}, {"card", 16}, {"hero", 20}, {"control", 8}, {"tile", 10}, {"pill", 999}, {"inset", 6},
}};

constexpr std::array<TextStyle, 20> kTextStyles{{
    {"eyebrow", FontFace::regular, 10.5},
    {"label", FontFace::regular, 11.5},
    {"labelStrong", FontFace::medium, 11.5},
    {"body", FontFace::regular, 13},
    {"bodyStrong", FontFace::regular, 13},
    {"control", FontFace::medium, 12.5},
    {"title", FontFace::regular, 14},
    {"wordmark", FontFace::medium, 14},
    {"section", FontFace::medium, 15.5},
    {"headline", FontFace::regular, 17},
    {"metric", FontFace::regular, 19},
    {"metricLarge", FontFace::regular, 23},
    {"display", FontFace::semibold, 26},
    {"hero", FontFace::regular, 34},
    {"score", FontFace::regular, 38},
    {"mosaicMetric", FontFace::regular, 30},
    {"mono", FontFace::regular, 12},
    {"monoStrong", FontFace::regular, 12},
    {"monoMetric", FontFace::regular, 20},
    {"monoHero", FontFace::regular, 54},
}};

template <typename Token>
const Token* findByName(std::span<const Token> tokens, std::string_view name) {
    auto it = std::find_if(tokens.begin(), tokens.end(), [&](const Token& t) { return t.name == name; });
    return it == tokens.end() ? nullptr : &*it;
}

} // namespace

std::span<const ColorToken> colorTokens(ColorGroup group) {
    switch (group) {
    case ColorGroup::palette: return kPalette;
    case ColorGroup::surface: return kSurface;
    case ColorGroup::ink: return kInk;
    case ColorGroup::shadow: return kShadow;
    }
    return {};
}

std::optional<AdaptiveColor> colorToken(ColorGroup group, std::string_view name) {
    if (const auto* token = findByName(colorTokens(group), name)) {
        return token->color;
    }
    return std::nullopt;
}

std::string_view toString(ColorGroup group) {
    switch (group) {
    case ColorGroup::palette: return "palette";
    case ColorGroup::surface: return "surface";
    case ColorGroup::ink: return "ink";
    case ColorGroup::shadow: return "shadow";
    }
    return {};
}

std::optional<ColorGroup> parseColorGroup(std::string_view text) {
    for (auto group : {ColorGroup::palette, ColorGroup::surface, ColorGroup::ink, ColorGroup::shadow}) {
        if (toString(group) == text) {
            return group;
        }
    }
    return std::nullopt;
}

AdaptiveColor resolve(ColorRef ref) {
    // Component tables only name tokens that exist; an unknown name draws as the primary ink so a
    // typo stays visible instead of vanishing.
    return colorToken(ref.group, ref.name).value_or(kInk[0].color);
}

std::array<ColorRef, 2> brandGradientStops() {
    return {ColorRef{ColorGroup::palette, "brand"}, ColorRef{ColorGroup::palette, "brandMid"}};
}

std::array<Rgba, 3> heroGradientColors() {
    return {Rgba{0.055, 0.169, 0.145, 1}, Rgba{0.118, 0.122, 0.267, 1}, Rgba{0.212, 0.157, 0.361, 1}};
}

std::span<const LengthToken> spaceTokens() { return kSpace; }
std::span<const LengthToken> radiusTokens() { return kRadius; }

std::string_view faceName(FontFace face) {
    switch (face) {
    case FontFace::regular: return "Graphik-Regular";
    case FontFace::medium: return "Graphik-Medium";
    case FontFace::semibold: return "Graphik-Semibold";
    }
    return {};
}

std::span<const TextStyle> textStyles() { return kTextStyles; }

std::optional<TextStyle> textStyle(std::string_view name) {
    if (const auto* style = findByName(textStyles(), name)) {
        return *style;
    }
    return std::nullopt;
}

} // namespace corvane::ui
