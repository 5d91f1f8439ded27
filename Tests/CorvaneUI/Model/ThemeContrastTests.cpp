// Every text and symbol colour of the theme against every surface it is drawn on, in both
// appearances: text at least 4.5:1, symbols and the focus ring at least 3:1 (WCAG AA). Translucent
// tokens are laid over the surface beneath them, as the screens draw them; the heroes' palette is
// measured on each colour of the hero gradient.

#include "CorvaneUI/Tokens/ComponentStyles.hpp"
#include "CorvaneUI/Tokens/ModuleStyle.hpp"
#include "CorvaneUI/Tokens/ThemeTokens.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace corvane::ui {
namespace {

constexpr double kText = 4.5;
constexpr double kSymbol = 3.0;

double linearChannel(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double luminance(const Rgba& c) {
    return 0.2126 * linearChannel(c.red) + 0.7152 * linearChannel(c.green) + 0.0722 * linearChannel(c.blue);
}

// `top` drawn over the opaque `bottom`.
Rgba over(const Rgba& top, const Rgba& bottom) {
    const double a = top.alpha;
    return {top.red * a + bottom.red * (1 - a), top.green * a + bottom.green * (1 - a),
            top.blue * a + bottom.blue * (1 - a), 1};
}

double contrast(const Rgba& foreground, const Rgba& opaqueBackground) {
    const double a = luminance(over(foreground, opaqueBackground));
    const double b = luminance(opaqueBackground);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

Rgba token(ColorGroup group, std::string_view name, ColorScheme scheme) {
    const auto color = colorToken(group, name);
    EXPECT_TRUE(color.has_value()) << name;
    return color ? color->resolved(scheme) : Rgba{};
}
Rgba surface(std::string_view name, ColorScheme scheme) { return token(ColorGroup::surface, name, scheme); }
Rgba palette(std::string_view name, ColorScheme scheme) { return token(ColorGroup::palette, name, scheme); }
Rgba ink(std::string_view name, ColorScheme scheme) { return token(ColorGroup::ink, name, scheme); }
Rgba resolved(ColorRef ref, ColorScheme scheme) { return resolve(ref).resolved(scheme); }

struct Background {
    std::string name;
    Rgba color; // opaque
};

constexpr std::string_view kOpaqueSurfaces[] = {"canvas", "sidebar", "panel", "panelRaised", "inset"};
// The hues the screens set text, counts and symbols in (the aliases carry their sources' values).
constexpr std::string_view kHues[] = {"brand", "accent", "success", "warning", "energy", "danger", "purple",
                                      "violet", "pink", "blue", "sky", "mint", "coral", "amber"};
constexpr std::string_view kInks[] = {"primary", "secondary", "tertiary", "quaternary"};

// What text lies on: the opaque surfaces, the control fills (buttons, hovered rows) over the surfaces
// they sit on, and a card's corner glow at rest (its accent at 0.15 over the panel) for every hue and
// module accent a card takes.
std::vector<Background> textBackgrounds(ColorScheme scheme) {
    std::vector<Background> result;
    for (auto name : kOpaqueSurfaces) result.push_back({std::string(name), surface(name, scheme)});
    for (auto fill : {"control", "controlHover"}) {
        for (auto base : {"canvas", "sidebar", "panel", "panelRaised"}) {
            result.push_back({std::string(fill) + " over " + base, over(surface(fill, scheme), surface(base, scheme))});
        }
    }
    for (auto fill : {"brandSoft"}) {
        for (auto base : {"panel", "panelRaised"}) {
            result.push_back({std::string(fill) + " over " + base, over(palette(fill, scheme), surface(base, scheme))});
        }
    }
    std::vector<std::pair<std::string, Rgba>> accents;
    for (auto hue : kHues) accents.emplace_back(hue, palette(hue, scheme));
    for (auto module : knownModuleRawValues()) {
        accents.emplace_back(std::string(module) + " accent", moduleStyle(module).accent.resolved(scheme));
    }
    for (const auto& [name, accent] : accents) {
        result.push_back({"card glow of " + name, over(Rgba{accent.red, accent.green, accent.blue, 0.15}, surface("panel", scheme))});
    }
    return result;
}

// The window's backdrop: the canvas under each aurora glow at its strongest. Page titles, captions
// and section headers lie on it.
std::vector<Background> backdropBackgrounds(ColorScheme scheme) {
    std::vector<Background> result;
    for (auto glow : {"auroraViolet", "auroraMint", "auroraSky", "auroraPeach"}) {
        result.push_back({std::string(glow) + " over canvas", over(palette(glow, scheme), surface("canvas", scheme))});
    }
    return result;
}

std::string schemeName(ColorScheme scheme) { return scheme == ColorScheme::dark ? "dark" : "light"; }

// Collects every pair below its minimum, so one failure lists them all.
struct ContrastAudit {
    std::vector<std::string> failures;
    int measured = 0;

    std::string report() const {
        std::string text;
        for (const auto& line : failures) text += line + "\n  ";
        return text;
    }

    void expect(const std::string& pair, const Rgba& foreground, const Background& background, double minimum) {
        ++measured;
        const double ratio = contrast(foreground, background.color);
        if (ratio + 1e-9 < minimum) {
            std::ostringstream line;
            line.precision(3);
            line << pair << " on " << background.name << ": " << ratio << ":1 (needs " << minimum << ":1)";
            failures.push_back(line.str());
        }
    }
};

class ThemeContrast : public ::testing::TestWithParam<ColorScheme> {};

TEST_P(ThemeContrast, InksReadOnEverySurfaceFillAndTheBackdrop) {
    const ColorScheme scheme = GetParam();
    ContrastAudit audit;
    auto backgrounds = textBackgrounds(scheme);
    const auto backdrop = backdropBackgrounds(scheme);
    backgrounds.insert(backgrounds.end(), backdrop.begin(), backdrop.end());
    for (auto name : kInks) {
        for (const auto& background : backgrounds) audit.expect("ink." + std::string(name), ink(name, scheme), background, kText);
    }
    EXPECT_GT(audit.measured, 100);
    EXPECT_TRUE(audit.failures.empty()) << schemeName(scheme) << ":\n  " << audit.report();
}

TEST_P(ThemeContrast, HuesReadAsTextOnEverySurfaceAndFill) {
    const ColorScheme scheme = GetParam();
    ContrastAudit audit;
    for (auto hue : kHues) {
        for (const auto& background : textBackgrounds(scheme)) {
            audit.expect("palette." + std::string(hue), palette(hue, scheme), background, kText);
        }
    }
    EXPECT_TRUE(audit.failures.empty()) << schemeName(scheme) << ":\n  " << audit.report();
}

TEST_P(ThemeContrast, ComponentLabelsReadOnTheirOwnFills) {
    const ColorScheme scheme = GetParam();
    ContrastAudit audit;
    for (auto base : {"canvas", "panel", "panelRaised"}) {
        for (auto tone : {PillTone::neutral, PillTone::brand, PillTone::energy, PillTone::danger, PillTone::soft}) {
            const auto colors = pillColors(tone);
            const Background fill{std::string(colors.fill.name) + " over " + base,
                                  over(resolved(colors.fill, scheme), surface(base, scheme))};
            audit.expect("pill text " + std::string(colors.text.name), resolved(colors.text, scheme), fill, kText);
        }
    }
    for (auto tone : {PrimaryTone::brand, PrimaryTone::energy, PrimaryTone::danger}) {
        const auto look = buttonLook(ButtonStyle::primary, tone);
        const Background fill{"primary button " + std::string(look.released.color->name),
                              over(resolved(*look.released.color, scheme), surface("panel", scheme))};
        audit.expect("button label", resolved(look.label, scheme), fill, kText);
    }
    const Background brandMid{"brandMid", palette("brandMid", scheme)};
    audit.expect("ink.onBrand", ink("onBrand", scheme), brandMid, kText);
    EXPECT_TRUE(audit.failures.empty()) << schemeName(scheme) << ":\n  " << audit.report();
}

TEST_P(ThemeContrast, ModuleAccentsReadInTheSidebarAndOnCards) {
    const ColorScheme scheme = GetParam();
    ContrastAudit audit;
    const Rgba sidebar = surface("sidebar", scheme);
    for (auto module : knownModuleRawValues()) {
        const Rgba accent = moduleStyle(module).accent.resolved(scheme);
        const std::string name = std::string(module) + " accent";
        // A row's symbol: at 0.86 at rest, full on the hovered row's fills, full on the selected
        // row's tile (accent at 0.2) over its background (accent at 0.2 at the leading end).
        audit.expect(name + " at 0.86", accent.withOpacity(0.86), {"sidebar", sidebar}, kSymbol);
        audit.expect(name, accent,
                     {"hovered row", over(accent.withOpacity(0.12), over(surface("control", scheme), sidebar))}, kSymbol);
        audit.expect(name, accent,
                     {"selected row", over(accent.withOpacity(0.2), over(accent.withOpacity(0.2), sidebar))}, kSymbol);
        // The selected row's badge and the tool cards' arrows and counts.
        for (auto base : {"panel", "panelRaised", "canvas"}) audit.expect(name, accent, {base, surface(base, scheme)}, kText);
    }
    EXPECT_TRUE(audit.failures.empty()) << schemeName(scheme) << ":\n  " << audit.report();
}

TEST_P(ThemeContrast, TheFocusRingStandsOutFromEverySurface) {
    const ColorScheme scheme = GetParam();
    ContrastAudit audit;
    const Rgba ring = resolved(focusRingLook().color, scheme);
    for (auto name : kOpaqueSurfaces) audit.expect("focus ring", ring, {std::string(name), surface(name, scheme)}, kSymbol);
    EXPECT_TRUE(audit.failures.empty()) << schemeName(scheme) << ":\n  " << audit.report();
}

TEST(ThemeContrastHero, ThePaletteReadsOnEveryColourOfTheHero) {
    // The hero is dark in both appearances, so what it shows takes the palette's hero colours.
    ContrastAudit audit;
    const auto stops = heroGradientColors();
    for (auto hue : kHues) {
        const Rgba color = onHero(*colorToken(ColorGroup::palette, hue));
        for (std::size_t i = 0; i < stops.size(); ++i) {
            audit.expect("hero " + std::string(hue), color, {"hero stop " + std::to_string(i), stops[i]}, kText);
        }
    }
    EXPECT_TRUE(audit.failures.empty()) << audit.report();
}

TEST(ThemeContrastMeasure, MatchesTheStandardsFigures) {
    // Black on white is 21:1, a colour on itself 1:1, and mid grey (#777) on white 4.48:1.
    EXPECT_NEAR(contrast({0, 0, 0, 1}, {1, 1, 1, 1}), 21.0, 1e-9);
    EXPECT_NEAR(contrast({0.3, 0.5, 0.7, 1}, {0.3, 0.5, 0.7, 1}), 1.0, 1e-9);
    EXPECT_NEAR(contrast({0x77 / 255.0, 0x77 / 255.0, 0x77 / 255.0, 1}, {1, 1, 1, 1}), 4.48, 0.01);
    // A translucent colour is measured as drawn: black at half opacity on white is mid grey.
    EXPECT_NEAR(contrast({0, 0, 0, 0.5}, {1, 1, 1, 1}), contrast({0.5, 0.5, 0.5, 1}, {1, 1, 1, 1}), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(BothAppearances, ThemeContrast, ::testing::Values(ColorScheme::light, ColorScheme::dark),
                         [](const auto& info) { return schemeName(info.param); });

} // namespace
} // namespace corvane::ui
