#pragma once

// The one table from the platform symbol names that the screens use ("sparkles", "chart.pie", ...)
// to the bundled line-icon files that stand for them here (Resources/Symbols/<file>.svg).

#include <span>
#include <string_view>

namespace corvane::ui {

struct SymbolEntry {
    std::string_view systemName;
    std::string_view file; // base name of the SVG, without extension
};

// The file for a symbol name; names without an entry get the neutral fallback glyph.
std::string_view symbolFile(std::string_view systemName);
bool hasSymbol(std::string_view systemName);
std::string_view fallbackSymbolFile();
std::span<const SymbolEntry> symbolEntries();

} // namespace corvane::ui
