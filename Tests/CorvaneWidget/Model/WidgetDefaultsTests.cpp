// What the widget keeps for the user: the family and position in widget-defaults.json, the
// autostart entry, and the snapshot mode's file names. Every file lives in a temporary home.

#include <gtest/gtest.h>

#include <fstream>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/MenuSupport/MenuAutostartEntry.hpp"
#include "CorvaneWidget/Model/WidgetCaptureNames.hpp"
#include "CorvaneWidget/Model/WidgetDefaults.hpp"
#include "Support/TempDir.hpp"

namespace corvane::widget {
namespace {

using corvane::testing::TempDir;

std::string widgetFileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WidgetDefaultsTest, FamilyFromTheCommandLineElseTheLastElseSmall) {
    const TempDir home;
    const WidgetDefaults defaults(WidgetDefaults::defaultURL(CorvanePaths(home.path())));
    EXPECT_EQ(defaults.url(), home.path() / "Library/Application Support/Corvane/widget-defaults.json");
    struct Case {
        std::optional<std::string> stored;
        std::optional<std::string_view> argument;
        WidgetFamily family;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, WidgetFamily::small},
        {std::nullopt, "medium", WidgetFamily::medium},
        {"medium", std::nullopt, WidgetFamily::medium},
        {"medium", "small", WidgetFamily::small},
        {"medium", "large", WidgetFamily::medium},   // not a family: the last one
        {"large", std::nullopt, WidgetFamily::small},
        {"large", "Medium", WidgetFamily::small},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(defaults.url());
        if (c.stored) UserDefaultsStore(defaults.url()).setString(WidgetDefaults::familyKey, *c.stored);
        EXPECT_EQ(startFamily(c.argument, defaults), c.family) << c.stored.value_or("-") << " " << c.argument.value_or("-");
    }
}

TEST(WidgetDefaultsTest, RemembersFamilyAndPosition) {
    const TempDir home;
    const WidgetDefaults defaults(home.path() / "widget-defaults.json");
    EXPECT_EQ(defaults.family(), std::nullopt);
    EXPECT_EQ(defaults.position(WidgetFamily::medium), std::nullopt);
    EXPECT_FALSE(defaults.opensAtLogin());
    defaults.setFamily(WidgetFamily::medium);
    defaults.setPosition(WidgetFamily::medium, {-40, 1200});
    EXPECT_EQ(defaults.family(), WidgetFamily::medium);
    EXPECT_EQ(defaults.position(WidgetFamily::medium), (WidgetPosition{-40, 1200}));
    EXPECT_EQ(defaults.position(WidgetFamily::small), std::nullopt);
    // Half a position is none.
    UserDefaultsStore(defaults.url()).remove("corvane.widget.medium.y");
    EXPECT_EQ(defaults.position(WidgetFamily::medium), std::nullopt);
    EXPECT_EQ(defaults.family(), WidgetFamily::medium);
}

TEST(WidgetDefaultsTest, AutostartEntryNamesThisProgramUntilRemoved) {
    const TempDir home;
    const auto entry = WidgetAutostart::entryURL(home.path(), WidgetFamily::small);
    EXPECT_EQ(entry, home.path() / ".config/autostart/com.corvane.widget.small.desktop");
    const std::filesystem::path program = "/opt/Corvane $1.app/Contents/PlugIns/CorvaneWidget.appex/Contents/MacOS/CorvaneWidget";
    WidgetAutostart::install(home.path(), program, WidgetFamily::small);
    const auto text = widgetFileText(entry);
    EXPECT_NE(text.find("\nName=Corvane Status\n"), std::string::npos) << text;
    // The entry exists only on this desktop, so its comment names this computer, not a Mac.
    EXPECT_NE(text.find("\nComment=Reclaimed space, computer health, and the next scheduled run. Read-only \u2014 it "
                        "never cleans anything itself.\n"),
              std::string::npos)
        << text;
    const auto reading = MenuAutostartEntry::read(text);
    EXPECT_EQ(reading.program, program.string());
    EXPECT_TRUE(reading.enabled);

    EXPECT_NE(text.find("\nExec=\"/opt/Corvane \\\\$1.app/Contents/PlugIns/CorvaneWidget.appex/Contents/MacOS/CorvaneWidget\" "
                        "--family small\n"),
              std::string::npos)
        << text;

    WidgetAutostart::remove(entry);
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_NO_THROW(WidgetAutostart::remove(entry));
    EXPECT_THROW(WidgetAutostart::install(home.path(), "/tmp/line\nbreak", WidgetFamily::small), CorvaneError);
    EXPECT_FALSE(std::filesystem::exists(entry));
}

TEST(WidgetDefaultsTest, SnapshotModeNames) {
    struct Case {
        std::optional<std::string> value;
        std::vector<std::string> appearances;
    };
    const Case cases[] = {
        {std::nullopt, {"light", "dark"}},
        {"dark", {"dark"}},
        {",dark,,sepia,", {"dark", "sepia"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(WidgetCaptureNames::appearances(c.value), c.appearances);
    EXPECT_EQ(WidgetCaptureNames::scheme("dark"), ColorScheme::dark);
    EXPECT_EQ(WidgetCaptureNames::scheme("Dark"), ColorScheme::light);
    EXPECT_EQ(WidgetCaptureNames::scheme("sepia"), ColorScheme::light);
    EXPECT_EQ(WidgetCaptureNames::fileName(WidgetFamily::medium, "dark"), "widget-medium-dark.png");
    EXPECT_EQ(WidgetCaptureNames::fileName(WidgetFamily::small, ".."), "widget-small-...png");
    EXPECT_EQ(WidgetCaptureNames::fileName(WidgetFamily::small, "../x"), std::nullopt);
    EXPECT_EQ(WidgetCaptureNames::fileName(WidgetFamily::small, std::string_view("a\0b", 3)), std::nullopt);
    EXPECT_EQ(WidgetCaptureNames::describedFileName(WidgetFamily::small, "../x"), "widget-small-../x.png");
}

} // namespace
} // namespace corvane::widget
