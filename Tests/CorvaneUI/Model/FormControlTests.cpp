/*
 * Checks the values that form controls are drawn and operated with: the colours of their looks,
 * their accessible texts, segment widths and stepper moves. The looks are gathered into one list
 * and each colour is looked up among the tokens, so a misspelt name fails here. The other tests
 * run tables through free functions that keep no state between calls. Unusable numbers must give a
 * usable width, or no move at all.
 */
#include "CorvaneUI/Tokens/ComponentStyles.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

namespace corvane::ui {
namespace {

constexpr double kFormNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kFormInfinity = std::numeric_limits<double>::infinity();

// The list of colours is written out by hand, so a colour added to a look is covered only once it
// is added here too.
TEST(FormControls, EveryLookNamesRealTokens) {
    std::vector<ColorRef> refs;
    const FocusRingLook ring = focusRingLook();
    refs.push_back(ring.color);
    const SwitchLook toggle = switchLook();
    refs.insert(refs.end(), {toggle.trackOn, toggle.trackOff, toggle.knobOutline, toggle.title, toggle.hint});
    const SegmentedLook segmented = segmentedLook();
    refs.insert(refs.end(), {segmented.trackFill, segmented.trackOutline, segmented.selectedFill, segmented.selectedOutline,
                             segmented.label, segmented.selectedLabel});
    const MenuLook menu = menuLook();
    refs.insert(refs.end(), {menu.indicator, menu.listFill, menu.listOutline, menu.rowHighlight, menu.rowText, menu.rowSymbol,
                             menu.checkmark});
    const StepperLook stepper = stepperLook();
    refs.insert(refs.end(), {stepper.glyph, stepper.valueText});
    const TextFieldLook field = textFieldLook();
    refs.insert(refs.end(), {field.fill, field.outline, field.text, field.placeholder, field.selection, field.symbol});
    const DisclosureLook disclosure = disclosureLook();
    refs.insert(refs.end(), {disclosure.chevron, disclosure.title});
    const SpinnerLook spinner = spinnerLook();
    refs.insert(refs.end(), {spinner.arc, spinner.track});
    const SheetLook sheet = sheetLook();
    refs.insert(refs.end(), {sheet.fill, sheet.outline, sheet.title, sheet.subtitle});
    for (const ColorRef& ref : refs) {
        // Names the group and token on failure, since the loop has lost track of which look the
        // colour came from.
        EXPECT_TRUE(colorToken(ref.group, ref.name).has_value()) << toString(ref.group) << "." << ref.name;
    }

    // What the looks promise their controls: the ring in the brand tint, the switch's 0.15 s slide,
    // a knob that fits its track, and a dim that darkens in both appearances.
    EXPECT_EQ(ring.color, (ColorRef{ColorGroup::palette, "focusRing"}));
    EXPECT_DOUBLE_EQ(toggle.animationSeconds, 0.15);
    // The inset applies above and below the knob, so what is left of the track's height is the
    // knob's room and must be positive.
    EXPECT_GT(toggle.trackHeight - 2 * toggle.knobInset, 0);
    // A track wider than it is tall gives the knob somewhere to slide.
    EXPECT_LT(toggle.trackHeight, toggle.trackWidth);
    EXPECT_GT(sheet.backdrop.light.alpha, 0);
    EXPECT_GT(sheet.backdrop.dark.alpha, sheet.backdrop.light.alpha);
}

TEST(FormControls, AccessibleDescriptionJoinsValueAndHint) {
    struct Case {
        const char* value;
        const char* hint;
        const char* expected;
    };
    // The ". " separator appears only when both parts have text, so a missing value or hint leaves
    // no stray punctuation.
    const Case cases[] = {
        {"On", "Toggles Sound.", "On. Toggles Sound."},
        {"On", "", "On"},
        {"", "Filters tools by name.", "Filters tools by name."},
        {"", "", ""},
        {"<b>x</b>", "h", "<b>x</b>. h"}, // texts pass through untouched
    };
    for (const auto& c : cases) EXPECT_EQ(controlAccessibleDescription(c.value, c.hint), c.expected);
    EXPECT_EQ(switchAccessibilityValue(true), "On");
    EXPECT_EQ(switchAccessibilityValue(false), "Off");
}

TEST(FormControls, SegmentWidthsShareOrFollowContent) {
    struct Case {
        std::vector<double> content;
        double available;
        bool equal;
        std::vector<double> expected;
    };
    // Equal segments take the larger of the widest label and an even share: 300 / 3 = 100 beats
    // 80, but 200 / 3 does not. By content, the labels total 180, so 360 doubles each one, while
    // 100 is too little and changes nothing. With no content to scale from, the space is split
    // evenly. Negative, NaN and infinite widths count as 0, so an infinite label cannot set the
    // common width.
    const Case cases[] = {
        {{40, 80, 60}, 0, true, {80, 80, 80}},       // equal: as wide as the widest
        {{40, 80, 60}, 300, true, {100, 100, 100}},  // spread over a wider picker
        {{40, 80, 60}, 200, true, {80, 80, 80}},     // never narrower than the widest label
        {{40, 80, 60}, 0, false, {40, 80, 60}},      // by content
        {{40, 80, 60}, 360, false, {80, 160, 120}},  // grown in proportion
        {{40, 80, 60}, 100, false, {40, 80, 60}},    // too narrow: content widths stand
        {{0, 0}, 100, false, {50, 50}},
        {{-5, kFormNaN, 30}, 0, false, {0, 0, 30}},
        {{20, kFormInfinity}, 0, true, {20, 20}},
        {{}, 100, true, {}},
    };
    for (const auto& c : cases) {
        const std::vector<double> widths = segmentWidths(c.content, c.available, c.equal);
        // Must hold before the loop, which indexes both lists by the same position.
        ASSERT_EQ(widths.size(), c.expected.size());
        for (std::size_t i = 0; i < widths.size(); ++i) EXPECT_NEAR(widths[i], c.expected[i], 1e-9) << "segment " << i;
    }
}

TEST(FormControls, StepperStaysInItsRange) {
    struct Case {
        double value, minimum, maximum, step;
        bool up;
        std::optional<double> expected;
    };
    // The target is the value plus or minus the step, held to the range: 97 + 5 = 102 becomes 99.
    // It must also lie in the direction pressed. Pressing down at 0 in 1...1000 gives nothing,
    // since moving to the bound would raise the value, while 2000 pressed down lands on 1000.
    const Case cases[] = {
        {85, 50, 99, 1, true, 86},
        {85, 50, 99, 1, false, 84},
        {99, 50, 99, 1, true, std::nullopt},  // at the top: a press does nothing
        {50, 50, 99, 1, false, std::nullopt}, // at the bottom
        {97, 50, 99, 5, true, 99},            // a long step stops at the bound
        {52, 50, 99, 5, false, 50},
        {0, 1, 1000, 1, true, 1},             // below the range: up enters it
        {0, 1, 1000, 1, false, std::nullopt}, // and down does nothing
        {2000, 1, 1000, 1, false, 1000},
        {-10, 1, 1000, 1, true, 1},
        {5, 0, 10, 0, true, std::nullopt},    // unusable step or bounds
        {5, 0, 10, -1, true, std::nullopt},
        {5, 10, 0, 1, true, std::nullopt},
        {kFormNaN, 0, 10, 1, true, std::nullopt},
        {5, 0, kFormInfinity, 1, true, std::nullopt},
    };
    // An empty result means that the press has no effect, which differs from a target equal to the
    // current value.
    for (const auto& c : cases) {
        EXPECT_EQ(stepperTarget(c.value, c.minimum, c.maximum, c.step, c.up), c.expected)
            << c.value << " in " << c.minimum << "..." << c.maximum << " by " << c.step << (c.up ? " up" : " down");
    }
}

} // namespace
} // namespace corvane::ui
