// The tray's sentence of what stands.

#include <gtest/gtest.h>

#include "CorvaneMenu/Model/MenuStatusSentence.hpp"

namespace corvane::menu {
namespace {

TEST(MenuStatusSentenceTest, AllClearElseEachAlertWithLowStorageNamingItsVolume) {
    const auto alert = [](MenuAlertKind kind, const char* title) {
        return MenuAlertItem::make(kind, title, "detail", std::nullopt, MenuAlertSeverity::warning);
    };
    const struct {
        std::vector<MenuAlertItem> alerts;
        std::string volume;
        std::string sentence;
    } cases[] = {
        {{}, "/home", "All clear"},
        {{alert(MenuAlertKind::lowStorage, "Low storage")}, "/home", "Low storage on /home"},
        {{alert(MenuAlertKind::lowStorage, "Low storage")}, "", "Low storage"},
        {{alert(MenuAlertKind::hungApps, "Hung apps detected")}, "/", "Hung apps detected"},
        {{alert(MenuAlertKind::lowStorage, "Low storage"), alert(MenuAlertKind::hungApps, "Hung apps detected")},
         "Data",
         "Low storage on Data; Hung apps detected"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(menuStatusSentence(row.alerts, row.volume), row.sentence);
    }
}

} // namespace
} // namespace corvane::menu
