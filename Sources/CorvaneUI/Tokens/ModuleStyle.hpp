#pragma once

// The look of each product area: its accent colour, the accent's gradient partner, the symbol of its
// surfaces (tiles, heroes) and the symbol of its sidebar row. Areas are named by their raw value
// ("vellScan", "guardModule", ...) so the theme stays free of the engine's types.

#include <span>
#include <string_view>

#include "CorvaneUI/Tokens/ThemeTokens.hpp"

namespace corvane::ui {

struct ModuleStyle {
    AdaptiveColor accent;
    AdaptiveColor accentSecondary;
    std::string_view surfaceIcon; // symbol of tiles and heroes
    std::string_view sidebarIcon; // symbol of the sidebar row
};

// Any raw value gives a style: areas without an entry of their own take the brand colours; an area
// without a surface symbol takes its sidebar symbol, and one with neither the symbol "circle".
ModuleStyle moduleStyle(std::string_view moduleRawValue);

// The raw values of every product area, in the engine's declaration order.
std::span<const std::string_view> knownModuleRawValues();

} // namespace corvane::ui
