/*
 * Checks the path from an appearance's raw text to the colour scheme in effect, along with how
 * desktop settings are read. Parsing yields an appearance or nothing, an appearance may name a
 * scheme, and the desktop's scheme counts where it names none. Optionals carry "no answer" between
 * these steps, so the tests keep an empty result apart from a definite one.
 */
#include "CorvaneUI/Tokens/Appearance.hpp"

#include <gtest/gtest.h>

namespace corvane::ui {
namespace {

TEST(CorvaneAppearance, RawValuesAreExactAndTitlesAreNotRawValues) {
    struct Case {
        const char* text;
        std::optional<CorvaneAppearance> parsed;
    };
    // Matching is exact, with no case folding and no trimming. "Dark" and "Auto" are titles, so
    // they are refused although "dark" parses.
    const Case cases[] = {
        {"system", CorvaneAppearance::system}, {"light", CorvaneAppearance::light}, {"dark", CorvaneAppearance::dark},
        {"Dark", std::nullopt},  {"Auto", std::nullopt}, {"DARK", std::nullopt},
        {"", std::nullopt},      {" dark", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseCorvaneAppearance(c.text), c.parsed) << '"' << c.text << '"';
    }
}

TEST(CorvaneAppearance, CasesInOrderWithTitlesSymbolsAndSchemes) {
    const auto& all = allCorvaneAppearances();
    // Stops the test here on a wrong size, because the lines below index the list.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], CorvaneAppearance::system);
    EXPECT_EQ(all[1], CorvaneAppearance::light);
    EXPECT_EQ(all[2], CorvaneAppearance::dark);
    EXPECT_EQ(title(all[0]), "Auto");
    EXPECT_EQ(title(all[1]), "Light");
    EXPECT_EQ(title(all[2]), "Dark");
    EXPECT_EQ(symbol(all[0]), "circle.lefthalf.filled");
    EXPECT_EQ(symbol(all[1]), "sun.max");
    EXPECT_EQ(symbol(all[2]), "moon");
    EXPECT_FALSE(colorScheme(CorvaneAppearance::system));
    EXPECT_EQ(colorScheme(CorvaneAppearance::light), ColorScheme::light);
    EXPECT_EQ(colorScheme(CorvaneAppearance::dark), ColorScheme::dark);
    // Round trip: the text written for a case must parse back to that same case.
    for (auto a : all) {
        EXPECT_EQ(parseCorvaneAppearance(toString(a)), a);
    }
}

TEST(CorvaneAppearance, EffectiveSchemeFollowsChoiceThenDesktopThenLight) {
    struct Case {
        CorvaneAppearance choice;
        std::optional<ColorScheme> desktop;
        ColorScheme expected;
    };
    // A choice of light or dark wins over the desktop, so light on a dark desktop stays light. The
    // system choice takes the desktop's scheme, and falls to light when there is none.
    const Case cases[] = {
        {CorvaneAppearance::system, std::nullopt, ColorScheme::light},
        {CorvaneAppearance::system, ColorScheme::dark, ColorScheme::dark},
        {CorvaneAppearance::system, ColorScheme::light, ColorScheme::light},
        {CorvaneAppearance::light, ColorScheme::dark, ColorScheme::light},
        {CorvaneAppearance::dark, ColorScheme::light, ColorScheme::dark},
        {CorvaneAppearance::dark, std::nullopt, ColorScheme::dark},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(effectiveColorScheme(c.choice, c.desktop), c.expected) << toString(c.choice);
    }
}

TEST(DesktopPreferences, PortalColourSchemeValues) {
    EXPECT_EQ(colorSchemeFromPortal(1), ColorScheme::dark);
    EXPECT_EQ(colorSchemeFromPortal(2), ColorScheme::light);
    EXPECT_FALSE(colorSchemeFromPortal(0)); // no preference
    EXPECT_FALSE(colorSchemeFromPortal(7));
}

TEST(DesktopPreferences, SwitchOverridesAndReduceMotion) {
    // The result is an optional bool. Comparing with false passes only for a present false,
    // whereas EXPECT_FALSE below tests that no value is present.
    EXPECT_EQ(parseSwitchOverride("1"), true);
    EXPECT_EQ(parseSwitchOverride("On"), true);
    EXPECT_EQ(parseSwitchOverride("false"), false);
    EXPECT_EQ(parseSwitchOverride("0"), false);
    EXPECT_FALSE(parseSwitchOverride(nullptr));
    EXPECT_FALSE(parseSwitchOverride(""));
    EXPECT_FALSE(parseSwitchOverride("maybe"));

    struct Case {
        std::optional<bool> environment;
        std::optional<bool> desktopAnimations;
        bool reduce;
    };
    // The environment's answer wins when present: false keeps motion even with desktop animations
    // off. Otherwise motion is reduced only when the desktop says its animations are off.
    const Case cases[] = {
        {std::nullopt, std::nullopt, false}, {std::nullopt, true, false}, {std::nullopt, false, true},
        {true, true, true},                  {false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reduceMotionInEffect(c.environment, c.desktopAnimations), c.reduce);
    }
}

} // namespace
} // namespace corvane::ui
