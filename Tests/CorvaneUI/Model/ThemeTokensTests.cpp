/*
 * Holds the theme's designed values in tables written out by hand and compares the real tokens
 * with them, so changing a colour, spacing, radius or text style means changing it here too. The
 * colour table serves two tests: one looks up each row by group and name, the other rebuilds each
 * group's list of names from it and compares the order. The remaining tests cover what tables
 * don't show: aliases, failed lookups, gradients and opacity.
 */
#include "CorvaneUI/Tokens/ThemeTokens.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace corvane::ui {
namespace {

// One expected colour: the group and name form the lookup key, and light and dark are the values
// for the two appearances, alpha included.
struct TokenCase {
    ColorGroup group;
    const char* name;
    Rgba light;
    Rgba dark;
};

// Every colour token with its designed light and dark values.
const std::vector<TokenCase> kTokens = {
    {ColorGroup::palette, "brand", {0.173, 0.412, 0.353, 1}, {0.435, 0.839, 0.706, 1}},
    {ColorGroup::palette, "brandMid", {0.125, 0.333, 0.282, 1}, {0.376, 0.78, 0.651, 1}},
    {ColorGroup::palette, "brandDeep", {0.075, 0.22, 0.18, 1}, {0.071, 0.318, 0.263, 1}},
    {ColorGroup::palette, "brandSoft", {0.173, 0.412, 0.353, 0.11}, {0.435, 0.839, 0.706, 0.13}},
    {ColorGroup::palette, "accent", {0.173, 0.412, 0.353, 1}, {0.435, 0.839, 0.706, 1}},
    {ColorGroup::palette, "success", {0.173, 0.412, 0.353, 1}, {0.435, 0.839, 0.706, 1}},
    {ColorGroup::palette, "warning", {0.502, 0.334, 0.026, 1}, {0.91, 0.718, 0.353, 1}},
    {ColorGroup::palette, "danger", {0.639, 0.216, 0.192, 1}, {0.941, 0.541, 0.502, 1}},
    {ColorGroup::palette, "energy", {0.502, 0.334, 0.026, 1}, {0.91, 0.718, 0.353, 1}},
    {ColorGroup::palette, "energySoft", {0.502, 0.334, 0.026, 0.12}, {0.91, 0.718, 0.353, 0.14}},
    {ColorGroup::palette, "dangerSoft", {0.639, 0.216, 0.192, 0.1}, {0.941, 0.541, 0.502, 0.14}},
    {ColorGroup::palette, "purple", {0.365, 0.278, 0.702, 1}, {0.647, 0.573, 0.98, 1}},
    {ColorGroup::palette, "violet", {0.396, 0.29, 0.751, 1}, {0.706, 0.627, 1, 1}},
    {ColorGroup::palette, "pink", {0.64, 0.206, 0.444, 1}, {0.98, 0.545, 0.769, 1}},
    {ColorGroup::palette, "blue", {0.165, 0.357, 0.694, 1}, {0.392, 0.635, 1, 1}},
    {ColorGroup::palette, "sky", {0.065, 0.396, 0.563, 1}, {0.353, 0.78, 0.976, 1}},
    {ColorGroup::palette, "mint", {0.11, 0.42, 0.337, 1}, {0.435, 0.9, 0.714, 1}},
    {ColorGroup::palette, "coral", {0.667, 0.213, 0.188, 1}, {0.973, 0.541, 0.471, 1}},
    {ColorGroup::palette, "amber", {0.537, 0.318, 0.015, 1}, {0.98, 0.718, 0.278, 1}},
    {ColorGroup::palette, "auroraViolet", {0.42, 0.302, 0.82, 0.16}, {0.478, 0.361, 0.965, 0.3}},
    {ColorGroup::palette, "auroraMint", {0.173, 0.49, 0.396, 0.13}, {0.298, 0.839, 0.651, 0.2}},
    {ColorGroup::palette, "auroraSky", {0.18, 0.42, 0.69, 0.1}, {0.298, 0.6, 0.965, 0.18}},
    {ColorGroup::palette, "auroraPeach", {0.76, 0.48, 0.28, 0.1}, {0.941, 0.56, 0.353, 0.14}},
    {ColorGroup::palette, "focusRing", {0.075, 0.42, 0.341, 0.85}, {0.435, 0.839, 0.706, 0.65}},
    {ColorGroup::surface, "canvas", {0.933, 0.91, 0.859, 1}, {0.043, 0.047, 0.075, 1}},
    {ColorGroup::surface, "sidebar", {0.886, 0.925, 0.89, 1}, {0.063, 0.063, 0.104, 1}},
    {ColorGroup::surface, "panel", {0.98, 0.972, 0.949, 1}, {0.086, 0.086, 0.137, 1}},
    {ColorGroup::surface, "panelRaised", {0.996, 0.992, 0.98, 1}, {0.118, 0.118, 0.18, 1}},
    {ColorGroup::surface, "inset", {0.902, 0.874, 0.816, 1}, {0.027, 0.031, 0.055, 1}},
    {ColorGroup::surface, "hairline", {0.173, 0.412, 0.353, 0.16}, {1, 1, 1, 0.1}},
    {ColorGroup::surface, "hairlineStrong", {0.173, 0.412, 0.353, 0.26}, {1, 1, 1, 0.16}},
    {ColorGroup::surface, "control", {0.173, 0.412, 0.353, 0.055}, {1, 1, 1, 0.06}},
    {ColorGroup::surface, "controlHover", {0.173, 0.412, 0.353, 0.1}, {1, 1, 1, 0.1}},
    {ColorGroup::surface, "track", {0.173, 0.412, 0.353, 0.09}, {1, 1, 1, 0.09}},
    {ColorGroup::surface, "sheen", {1, 1, 1, 0}, {1, 1, 1, 0.02}},
    {ColorGroup::surface, "cardHighlight", {1, 1, 1, 0.55}, {1, 1, 1, 0.055}},
    {ColorGroup::ink, "primary", {0.071, 0.094, 0.082, 1}, {0.929, 0.925, 0.914, 1}},
    {ColorGroup::ink, "secondary", {0.071, 0.094, 0.082, 0.78}, {1, 1, 1, 0.74}},
    {ColorGroup::ink, "tertiary", {0.071, 0.094, 0.082, 0.72}, {1, 1, 1, 0.6}},
    {ColorGroup::ink, "quaternary", {0.071, 0.094, 0.082, 0.66}, {1, 1, 1, 0.54}},
    {ColorGroup::ink, "onBrand", {0.976, 0.984, 0.973, 1}, {0.043, 0.075, 0.063, 1}},
    {ColorGroup::shadow, "panelShadow", {0.071, 0.094, 0.082, 0.07}, {0, 0, 0, 0.24}},
    {ColorGroup::shadow, "cardShadow", {0.071, 0.094, 0.082, 0.1}, {0, 0, 0, 0.34}},
};

TEST(ThemeTokens, EveryColourTokenHasItsLightAndDarkValue) {
    // Runs from the table to the theme, so it finds missing or changed tokens; a token that exists
    // only in the theme is caught by the group test below.
    for (const auto& c : kTokens) {
        // Adds a label such as "palette.brand" to failures in this pass, since the colour values
        // alone wouldn't tell which row failed.
        SCOPED_TRACE(std::string(toString(c.group)) + "." + c.name);
        const auto token = colorToken(c.group, c.name);
        // The lines below dereference the token, so a missing one must end the test here; the rows
        // after it then go unchecked until it is fixed.
        ASSERT_TRUE(token.has_value());
        EXPECT_EQ(token->resolved(ColorScheme::light), c.light);
        EXPECT_EQ(token->resolved(ColorScheme::dark), c.dark);
    }
}

TEST(ThemeTokens, GroupsHoldExactlyTheDesignedTokensInOrder) {
    for (auto group : {ColorGroup::palette, ColorGroup::surface, ColorGroup::ink, ColorGroup::shadow}) {
        std::vector<std::string> expected;
        for (const auto& c : kTokens) {
            // Filtering keeps the table's order, so within a group the rows must stand in the
            // order colorTokens returns them. How the groups follow one another doesn't matter.
            if (c.group == group) expected.emplace_back(c.name);
        }
        std::vector<std::string> actual;
        for (const auto& token : colorTokens(group)) actual.emplace_back(token.name);
        // Comparing whole lists catches a missing, extra, renamed or moved token in one step.
        EXPECT_EQ(actual, expected) << toString(group);
    }
    // The comparison above still holds when a token is added to or dropped from both the theme and
    // the table; these fixed counts make such a change deliberate. The shadow group has no count
    // and relies on the list alone.
    EXPECT_EQ(colorTokens(ColorGroup::palette).size(), 24u);
    EXPECT_EQ(colorTokens(ColorGroup::surface).size(), 12u);
    EXPECT_EQ(colorTokens(ColorGroup::ink).size(), 5u);
}

TEST(ThemeTokens, AliasesEqualTheirSourcesAndUnknownNamesAreAbsent) {
    // Whole adaptive colours are compared, so an alias has to match in light and dark. Two empty
    // optionals are equal too, which means that the existence of these names is established by the
    // table test, not here.
    EXPECT_EQ(colorToken(ColorGroup::palette, "accent"), colorToken(ColorGroup::palette, "brand"));
    EXPECT_EQ(colorToken(ColorGroup::palette, "success"), colorToken(ColorGroup::palette, "brand"));
    EXPECT_EQ(colorToken(ColorGroup::palette, "energy"), colorToken(ColorGroup::palette, "warning"));
    // Names are case-sensitive, and a failed lookup gives an empty optional rather than a default
    // colour.
    EXPECT_FALSE(colorToken(ColorGroup::palette, "Brand"));
    EXPECT_FALSE(colorToken(ColorGroup::surface, "brand")); // tokens live in one group only
    EXPECT_EQ(parseColorGroup("ink"), ColorGroup::ink);
    EXPECT_FALSE(parseColorGroup("Ink"));
}

TEST(ThemeTokens, GradientsFollowTheirStops) {
    const auto brand = brandGradientStops();
    // Brand stops are references to tokens, so they are resolved first; the result carries both
    // appearances, and one comparison covers light and dark.
    EXPECT_EQ(resolve(brand[0]), *colorToken(ColorGroup::palette, "brand"));
    EXPECT_EQ(resolve(brand[1]), *colorToken(ColorGroup::palette, "brandMid"));
    const auto hero = heroGradientColors();
    // Hero stops are plain colours with no light and dark pair, so the gradient is the same in
    // both appearances, and no palette token is involved.
    EXPECT_EQ(hero[0], (Rgba{0.055, 0.169, 0.145, 1}));
    EXPECT_EQ(hero[1], (Rgba{0.118, 0.122, 0.267, 1}));
    EXPECT_EQ(hero[2], (Rgba{0.212, 0.157, 0.361, 1}));
}

TEST(ThemeTokens, SpacingRadiiAndTextStyles) {
    // Order is part of the expectation, because the lists are compared by index and not looked up
    // by name.
    const std::vector<std::pair<std::string, double>> space = {
        {"xs", 4}, {"s", 8}, {"m", 12}, {"l", 16}, {"xl", 20}, {"xxl", 28}, {"xxxl", 40}};
    // The pill's 999 isn't a size to be drawn as such: roundedRectPath cuts a radius that large to
    // half the shorter side, which gives a capsule at whatever height the pill has.
    const std::vector<std::pair<std::string, double>> radius = {
        {"panel", 12}, {"card", 16}, {"hero", 20}, {"control", 8}, {"tile", 10}, {"pill", 999}, {"inset", 6}};
    // The sizes must agree before the loop indexes both lists; a shorter token list would
    // otherwise be read past its end. The same guard stands before the radius and text style
    // loops.
    ASSERT_EQ(spaceTokens().size(), space.size());
    for (std::size_t i = 0; i < space.size(); ++i) {
        EXPECT_EQ(spaceTokens()[i].name, space[i].first);
        EXPECT_EQ(spaceTokens()[i].points, space[i].second);
    }
    ASSERT_EQ(radiusTokens().size(), radius.size());
    for (std::size_t i = 0; i < radius.size(); ++i) {
        EXPECT_EQ(radiusTokens()[i].name, radius[i].first);
        EXPECT_EQ(radiusTokens()[i].points, radius[i].second);
    }

    // A name doesn't settle the weight: labelStrong is medium, but bodyStrong and monoStrong have
    // the same face and size as body and mono. Take the face from the style, not from the "Strong"
    // in its name.
    const std::vector<TextStyle> styles = {
        {"eyebrow", FontFace::regular, 10.5},   {"label", FontFace::regular, 11.5},
        {"labelStrong", FontFace::medium, 11.5}, {"body", FontFace::regular, 13},
        {"bodyStrong", FontFace::regular, 13},  {"control", FontFace::medium, 12.5},
        {"title", FontFace::regular, 14},       {"wordmark", FontFace::medium, 14},
        {"section", FontFace::medium, 15.5},    {"headline", FontFace::regular, 17},
        {"metric", FontFace::regular, 19},      {"metricLarge", FontFace::regular, 23},
        {"display", FontFace::semibold, 26},    {"hero", FontFace::regular, 34},
        {"score", FontFace::regular, 38},       {"mosaicMetric", FontFace::regular, 30},
        {"mono", FontFace::regular, 12},        {"monoStrong", FontFace::regular, 12},
        {"monoMetric", FontFace::regular, 20},  {"monoHero", FontFace::regular, 54},
    };
    ASSERT_EQ(textStyles().size(), styles.size());
    for (std::size_t i = 0; i < styles.size(); ++i) {
        // Compares the style as a whole, so name, face and size must all match at the same
        // position.
        EXPECT_EQ(textStyles()[i], styles[i]) << styles[i].name;
    }
    // The style holds only a face value; faceName turns it into the font name, checked here for
    // the medium and semibold faces.
    EXPECT_EQ(faceName(textStyle("labelStrong")->face), "Graphik-Medium");
    EXPECT_EQ(faceName(textStyle("display")->face), "Graphik-Semibold");
    // Text style lookup is case-sensitive as well: "body" exists, "Body" finds nothing.
    EXPECT_FALSE(textStyle("Body"));
}

TEST(ThemeTokens, OpacityMultipliesAlpha) {
    // A token that is already translucent is needed here: on an opaque one, multiplying the alpha
    // and replacing it would give the same result.
    const Rgba brandSoftDark = colorToken(ColorGroup::palette, "brandSoft")->dark;
    // 0.13 * 0.5 = 0.065, where replacing the alpha would give 0.5. The product may be off in its
    // last bits, hence the comparison that allows for rounding.
    EXPECT_DOUBLE_EQ(brandSoftDark.withOpacity(0.5).alpha, 0.065);
    // The colour channels stay as they are and aren't scaled by the alpha, so opacity can be
    // applied without darkening the stored colour.
    EXPECT_EQ(brandSoftDark.withOpacity(0.5).red, brandSoftDark.red);
}

} // namespace
} // namespace corvane::ui
