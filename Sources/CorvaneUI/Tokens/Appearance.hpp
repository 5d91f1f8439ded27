#pragma once

// The user's appearance choice (automatic, light or dark) and the desktop's own preferences that
// the interface follows: colour scheme, contrast and animations.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "CorvaneUI/Tokens/ThemeTokens.hpp"

namespace corvane::ui {

enum class CorvaneAppearance { system, light, dark };

std::string_view toString(CorvaneAppearance appearance);      // "system", "light", "dark"
std::optional<CorvaneAppearance> parseCorvaneAppearance(std::string_view rawValue); // exact, case-sensitive
std::string_view title(CorvaneAppearance appearance);         // "Auto", "Light", "Dark"
std::string_view symbol(CorvaneAppearance appearance);        // symbol shown beside the title
std::optional<ColorScheme> colorScheme(CorvaneAppearance appearance); // none for system: follow the desktop
const std::array<CorvaneAppearance, 3>& allCorvaneAppearances();

// The scheme in effect: the choice's own scheme, else the desktop's preference, else light.
ColorScheme effectiveColorScheme(CorvaneAppearance appearance, std::optional<ColorScheme> desktopPreference);

// The desktop portal's "color-scheme" value: 1 prefers dark, 2 prefers light, anything else none.
std::optional<ColorScheme> colorSchemeFromPortal(std::uint32_t value);

// An on/off override from the environment: "1", "true", "yes", "on" turn on; "0", "false", "no",
// "off" turn off (any letter case); absent or anything else gives none, so the desktop decides.
std::optional<bool> parseSwitchOverride(const char* environmentValue);

// Reduce Motion: the environment override wins; otherwise on exactly when the desktop says its
// animations are off; off when the desktop does not say.
bool reduceMotionInEffect(std::optional<bool> environmentOverride, std::optional<bool> desktopAnimationsEnabled);

} // namespace corvane::ui
