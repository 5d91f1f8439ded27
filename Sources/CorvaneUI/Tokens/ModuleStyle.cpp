#include "CorvaneUI/Tokens/ModuleStyle.hpp"

#include <array>
#include <optional>

namespace corvane::ui {
namespace {

AdaptiveColor resolvedPalette(std::string_view name) { return resolve({ColorGroup::palette, name}); }

constexpr AdaptiveColor fixed(double red, double green, double blue) {
    return {{red, green, blue, 1}, {red, green, blue, 1}};
}

std::optional<AdaptiveColor> accentOf(std::string_view m) {
    if (m == "guardModule") return resolvedPalette("purple");
    if (m == "tune") return resolvedPalette("energy");
    if (m == "apps") return resolvedPalette("pink");
    if (m == "files") return resolvedPalette("blue");
    if (m == "storageMap") return resolvedPalette("sky");
    if (m == "cloud") return resolvedPalette("violet");
    // The bright mint and orange of these two stay for the dark appearance; on the pale light
    // surfaces they measured 1.2:1 and 2:1, so the light appearance takes a deep teal and a
    // burnt orange that hold 4.5:1 as text and 3:1 as a sidebar symbol.
    if (m == "localAI") return AdaptiveColor{{0.035, 0.42, 0.44, 1}, {0.325, 0.918, 0.753, 1}};
    if (m == "siliconHealth") return AdaptiveColor{{0.572, 0.296, 0.149, 1}, {0.98, 0.525, 0.282, 1}};
    if (m == "monitor") return resolvedPalette("mint");
    if (m == "shredder") return resolvedPalette("danger");
    return std::nullopt;
}

std::optional<AdaptiveColor> secondaryOf(std::string_view m) {
    if (m == "guardModule") return fixed(0.545, 0.361, 0.965);
    if (m == "tune") return fixed(0.961, 0.62, 0.043);
    if (m == "apps") return fixed(0.925, 0.282, 0.6);
    if (m == "files") return fixed(0.231, 0.51, 0.965);
    if (m == "storageMap") return fixed(0.055, 0.647, 0.914);
    if (m == "localAI") return fixed(0.149, 0.631, 0.98);
    if (m == "siliconHealth") return fixed(0.969, 0.443, 0.443);
    if (m == "cloud") return resolvedPalette("purple");
    if (m == "monitor") return resolvedPalette("sky");
    if (m == "shredder") return resolvedPalette("coral");
    return std::nullopt;
}

struct IconEntry {
    std::string_view module;
    std::string_view symbol;
};

constexpr std::array<IconEntry, 12> kSurfaceIcons{{
    {"vellScan", "bolt.circle"},
    {"clean", "sparkles"},
    {"guardModule", "shield"},
    {"tune", "slider.horizontal.3"},
    {"apps", "square.grid.2x2"},
    {"files", "doc.on.doc"},
    {"storageMap", "chart.pie"},
    {"cloud", "cloud"},
    {"localAI", "cpu"},
    {"siliconHealth", "internaldrive"},
    {"monitor", "waveform.path.ecg"},
    {"shredder", "cross.case"},
}};

// The sidebar's own table: it differs from the surface symbols (a filled bolt for the scan, symbols
// for the overview and workspace areas). Monitor and shredder show their surface symbols, so no
// row of the sidebar falls back to the placeholder circle.
constexpr std::array<IconEntry, 16> kSidebarIcons{{
    {"dashboard", "speedometer"},
    {"vellScan", "bolt.circle.fill"},
    {"clean", "sparkles"},
    {"guardModule", "shield"},
    {"tune", "slider.horizontal.3"},
    {"apps", "square.grid.2x2"},
    {"files", "doc.on.doc"},
    {"storageMap", "chart.pie"},
    {"cloud", "cloud"},
    {"localAI", "cpu"},
    {"siliconHealth", "internaldrive"},
    {"monitor", "waveform.path.ecg"},
    {"shredder", "cross.case"},
    {"tools", "wrench.and.screwdriver"},
    {"activity", "clock"},
    {"settings", "gearshape"},
}};

template <std::size_t N>
std::optional<std::string_view> lookup(const std::array<IconEntry, N>& table, std::string_view module) {
    for (const auto& entry : table) {
        if (entry.module == module) {
            return entry.symbol;
        }
    }
    return std::nullopt;
}

constexpr std::array<std::string_view, 25> kModules{
    "dashboard", "vellScan", "clean", "guardModule", "tune", "apps", "files", "storageMap", "cloud",
    "localAI", "siliconHealth", "monitor", "shredder", "tools", "activity", "settings", "safety",
    "privacy", "security", "performance", "accessibility", "localization", "backend", "analytics", "testing",
};

} // namespace

ModuleStyle moduleStyle(std::string_view module) {
    return ModuleStyle{
        accentOf(module).value_or(resolvedPalette("brand")),
        secondaryOf(module).value_or(resolvedPalette("brandMid")),
        // A tile of an overview or workspace area (a recommendation that opens Settings) shows
        // the area's sidebar symbol rather than the placeholder.
        lookup(kSurfaceIcons, module).value_or(lookup(kSidebarIcons, module).value_or("circle")),
        lookup(kSidebarIcons, module).value_or("circle"),
    };
}

std::span<const std::string_view> knownModuleRawValues() { return kModules; }

} // namespace corvane::ui
