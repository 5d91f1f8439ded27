// The result group tile writes its size in the system locale, whatever locale the settings chose
// for the rest of the results list.

#include <gtest/gtest.h>

#include "CorvaneApp/ReviewViews/ResultsListPresenter.hpp"

namespace corvane::app {
namespace {

TEST(ResultGroupTileLocale, TheSizeFollowsTheSystemLocaleNotTheSettingsLocale) {
    ScanResultGroup group;
    group.module = CorvaneModule::clean;
    group.title = "User caches";
    group.count = 2;
    group.totalBytes = 1'500'000;
    const struct {
        const char* settingsLocale;
        const char* systemLocale;
        const char* size;
    } cases[] = {
        {"de_DE", "en_US", "1.5 MB"},
        {"en_US", "de_DE", "1,5 MB"},
        {"fr_FR", "fr_FR", "1,5 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.settingsLocale) + " / " + c.systemLocale);
        const auto tile = ResultsListPresenter::groupTile(group, LocaleFormatters(c.settingsLocale, {c.systemLocale, "UTC"}));
        EXPECT_EQ(tile.sizeText, c.size);
        EXPECT_EQ(tile.accessibilityValue, std::string("2 items, ") + c.size + ", " + tile.pillLabel);
    }
}

} // namespace
} // namespace corvane::app
