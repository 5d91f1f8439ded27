/*
 * Checks the chain from a module to its picture: moduleStyle gives a module's colours and symbol
 * names, and symbolFile turns a symbol name into the base name of a bundled SVG. Since an unknown
 * name quietly yields a fallback drawing, the tests also ask hasSymbol and look for the files on
 * disk. The disk checks need the source tree, found through an environment variable or the working
 * directory.
 */
#include "CorvaneUI/Tokens/Appearance.hpp"
#include "CorvaneUI/Tokens/ModuleStyle.hpp"
#include "CorvaneUI/Tokens/SymbolTable.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace corvane::ui {
namespace {

std::filesystem::path symbolFolder() {
    // getenv returns null when the variable is unset; the path is then relative, so the test has
    // to be started from the source root.
    const char* root = std::getenv("CORVANE_TEST_SOURCE_DIR");
    return std::filesystem::path(root ? root : ".") / "Sources" / "CorvaneUI" / "Resources" / "Symbols";
}

TEST(SymbolTable, SortedUniqueAndEveryFileIsBundled) {
    const auto entries = symbolEntries();
    // An empty table would let both loops below pass without checking anything, so the test stops
    // here.
    ASSERT_FALSE(entries.empty());
    for (std::size_t i = 1; i < entries.size(); ++i) {
        // Strictly less rejects duplicates as well as wrong order, so a new entry must go in at
        // its sorted place.
        EXPECT_LT(entries[i - 1].systemName, entries[i].systemName) << entries[i].systemName;
    }
    for (const auto& entry : entries) {
        EXPECT_TRUE(std::filesystem::is_regular_file(symbolFolder() / (std::string(entry.file) + ".svg")))
            << entry.systemName << " -> " << entry.file;
    }
    // The fallback is checked on its own because it need not be the target of an entry.
    EXPECT_TRUE(std::filesystem::is_regular_file(symbolFolder() / (std::string(fallbackSymbolFile()) + ".svg")));
    EXPECT_TRUE(std::filesystem::is_regular_file(symbolFolder() / "LICENSE"));
}

TEST(SymbolTable, LookupAndFallback) {
    EXPECT_EQ(symbolFile("sparkles"), "sparkles");
    EXPECT_EQ(symbolFile("chart.pie"), "chart-pie");
    EXPECT_EQ(symbolFile("xmark.octagon.fill"), "octagon-x");
    EXPECT_EQ(symbolFile("alarm.fill"), "alarm-clock");
    // A missing name isn't an error for symbolFile, so callers that must know the difference have
    // to use hasSymbol.
    EXPECT_EQ(symbolFile("no.such.symbol"), fallbackSymbolFile());
    EXPECT_EQ(symbolFile(""), fallbackSymbolFile());
    // Lookup is case-sensitive: "sparkles" is in the table, "Sparkles" is not.
    EXPECT_FALSE(hasSymbol("Sparkles"));
}

TEST(SymbolTable, TheShredderIsDrawnAsAShredder) {
    // "cross.case" names the shredder on every screen; its drawing was a first-aid kit.
    EXPECT_EQ(symbolFile("cross.case"), "shredder");
    // Takes the route through the module's style, so changing either the style's symbol name or
    // its table entry breaks this.
    EXPECT_EQ(symbolFile(moduleStyle("shredder").surfaceIcon), "shredder");
}

TEST(ModuleStyle, AccentsAndSymbols) {
    // The optional is dereferenced unchecked, so only names of existing palette tokens may be used
    // in the table below.
    const auto palette = [](const char* name) { return *colorToken(ColorGroup::palette, name); };
    // Gives the same opaque colour for light and dark, for accents that don't adapt.
    const auto fixed = [](double r, double g, double b) { return AdaptiveColor{{r, g, b, 1}, {r, g, b, 1}}; };
    struct Case {
        const char* module;
        AdaptiveColor accent;
        AdaptiveColor secondary;
        const char* surface;
        const char* sidebar;
    };
    // Surface and sidebar symbols are separate columns because they can differ, as for "vellScan".
    // The "unknown" row pins the defaults a module without a style gets: brand, brandMid and a
    // circle.
    const Case cases[] = {
        {"guardModule", palette("purple"), fixed(0.545, 0.361, 0.965), "shield", "shield"},
        {"tune", palette("energy"), fixed(0.961, 0.62, 0.043), "slider.horizontal.3", "slider.horizontal.3"},
        {"apps", palette("pink"), fixed(0.925, 0.282, 0.6), "square.grid.2x2", "square.grid.2x2"},
        {"files", palette("blue"), fixed(0.231, 0.51, 0.965), "doc.on.doc", "doc.on.doc"},
        {"storageMap", palette("sky"), fixed(0.055, 0.647, 0.914), "chart.pie", "chart.pie"},
        {"cloud", palette("violet"), palette("purple"), "cloud", "cloud"},
        // The bright accents of these two stay for the dark appearance; the light one is deep
        // enough for the pale surfaces.
        {"localAI", {{0.035, 0.42, 0.44, 1}, {0.325, 0.918, 0.753, 1}}, fixed(0.149, 0.631, 0.98), "cpu", "cpu"},
        {"siliconHealth", {{0.572, 0.296, 0.149, 1}, {0.98, 0.525, 0.282, 1}}, fixed(0.969, 0.443, 0.443),
         "internaldrive", "internaldrive"},
        {"monitor", palette("mint"), palette("sky"), "waveform.path.ecg", "waveform.path.ecg"},
        {"shredder", palette("danger"), palette("coral"), "cross.case", "cross.case"},
        {"vellScan", palette("brand"), palette("brandMid"), "bolt.circle", "bolt.circle.fill"},
        {"clean", palette("brand"), palette("brandMid"), "sparkles", "sparkles"},
        // Areas without a surface symbol of their own show their sidebar symbol on tiles.
        {"dashboard", palette("brand"), palette("brandMid"), "speedometer", "speedometer"},
        {"tools", palette("brand"), palette("brandMid"), "wrench.and.screwdriver", "wrench.and.screwdriver"},
        {"activity", palette("brand"), palette("brandMid"), "clock", "clock"},
        {"settings", palette("brand"), palette("brandMid"), "gearshape", "gearshape"},
        {"safety", palette("brand"), palette("brandMid"), "circle", "circle"},
        {"unknown", palette("brand"), palette("brandMid"), "circle", "circle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        const auto style = moduleStyle(c.module);
        EXPECT_EQ(style.accent, c.accent);
        EXPECT_EQ(style.accentSecondary, c.secondary);
        EXPECT_EQ(style.surfaceIcon, c.surface);
        EXPECT_EQ(style.sidebarIcon, c.sidebar);
    }
    // The table has 18 rows, fewer than the known modules, so this count is what reveals one added
    // or removed.
    EXPECT_EQ(knownModuleRawValues().size(), 25u);
}

TEST(ModuleStyle, EverySymbolTheThemeNamesIsDrawable) {
    for (std::string_view module : knownModuleRawValues()) {
        const auto style = moduleStyle(module);
        // A misspelled symbol would still draw the fallback, so membership is tested rather than
        // the returned file. With the file check above, a symbol that passes also has its drawing.
        EXPECT_TRUE(hasSymbol(style.surfaceIcon)) << style.surfaceIcon;
        EXPECT_TRUE(hasSymbol(style.sidebarIcon)) << style.sidebarIcon;
    }
    for (auto appearance : allCorvaneAppearances()) {
        EXPECT_TRUE(hasSymbol(symbol(appearance))) << symbol(appearance);
    }
}

} // namespace
} // namespace corvane::ui
