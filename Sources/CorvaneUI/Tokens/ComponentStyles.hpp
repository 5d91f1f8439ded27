#pragma once

// What the shared components show for their inputs: tone colours, button looks, accessibility texts
// and the card grids' columns. Tones and styles are named by their raw values ("brand", "ghost") as
// the components receive them; an unknown name takes the first case.

#include <optional>
#include <string>
#include <string_view>

#include "CorvaneUI/Tokens/ThemeTokens.hpp"

namespace corvane::ui {

enum class StatTone { neutral, brand, energy, danger };      // also the metric tile's tones
enum class PillTone { neutral, brand, energy, danger, soft };
enum class PrimaryTone { brand, energy, danger };
enum class ButtonStyle { primary, ghost, quiet };

StatTone parseStatTone(std::string_view text);
PillTone parsePillTone(std::string_view text);
PrimaryTone parsePrimaryTone(std::string_view text);
ButtonStyle parseButtonStyle(std::string_view text);

ColorRef statToneColor(StatTone tone);
struct PillColors {
    ColorRef text;
    ColorRef fill;
};
PillColors pillColors(PillTone tone);
ColorRef primaryToneColor(PrimaryTone tone);

// A fill is a token at an opacity, or nothing.
struct Fill {
    std::optional<ColorRef> color;
    double opacity = 1;
};

struct ButtonLook {
    ColorRef label;
    double horizontalPadding;
    double verticalPadding;
    double cornerRadius;
    Fill released;
    Fill pressed;
    std::optional<Rgba> fixedOutline;  // primary: white at 0.12 in both appearances
    std::optional<ColorRef> outline;   // ghost: the strong hairline
    double disabledOpacity = 0.45;
};
// The primary look uses `tone` for its fills; the other styles ignore it.
ButtonLook buttonLook(ButtonStyle style, PrimaryTone tone = PrimaryTone::brand);

// Accessibility texts of the components.
std::string statAccessibleValue(std::string_view value, std::optional<std::string_view> detail);
std::string sidebarAccessibilityValue(bool selected, std::optional<std::string_view> badge);
std::string sidebarAccessibilityHint(std::string_view title);
std::string metricMosaicAccessibilityValue(std::string_view value, std::string_view detail);
std::string metricTileAccessibilityLabel(std::string_view label, std::string_view value);
inline constexpr std::string_view kEmptyStateActionHint = "Runs the primary action for this empty state.";
inline constexpr std::string_view kTreemapAccessibilityLabel = "Size distribution";

// Card grids: as many columns of at least `minimum` as fit `available` with `spacing` between them
// (at least one), sharing the rest of the width.
inline constexpr double kGridMinimumColumn = 250;
inline constexpr double kToolGridMinimumColumn = 320;
inline constexpr double kGridSpacing = 12;
int gridColumnCount(double available, double minimum, double spacing);
double gridColumnWidth(double available, double minimum, double spacing);

} // namespace corvane::ui
