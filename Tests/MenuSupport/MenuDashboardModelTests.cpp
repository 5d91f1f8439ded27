// The popover model's JSON: the keys are the field names, the optional score and card severity are
// left out when absent, and every other key is required on reading.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CorvaneCore/MenuSupport/MenuDashboardModel.hpp"

namespace corvane {
namespace {

MenuDashboardModel menuModelJsonFixture() {
    MenuDashboardModel model;
    model.statusItemTitle = "Corvane 84";
    model.healthStatus = MenuHealthStatus::attention;
    model.healthScore = 84;
    model.resourceMode = MenuMonitorResourceMode::reduced;
    model.refreshIntervalSeconds = 120;
    model.cards = {MenuMonitorCard::make(MenuMonitorKind::swapHealth, "Swap", "2 GB swap", "Recent baseline pending, signal moderate",
                                         MenuAlertSeverity::critical),
                   MenuMonitorCard::make(MenuMonitorKind::recommendations, "Recommendations", "Available",
                                         "Open Corvane for ranked recommendations.", std::nullopt)};
    model.alerts = {MenuAlertItem::make(MenuAlertKind::swapWritePressure, "High swap write pressure", "d",
                                        MenuQuickAction::reviewSwap, MenuAlertSeverity::critical)};
    model.quickActions = {{MenuQuickAction::scan, "Scan", true, "Run VellScan."}};
    model.recentActivityMessages = {"one", "two"};
    model.resourceReasons = {"Battery is low enough to reduce menu polling."};
    return model;
}

TEST(MenuDashboardModelJsonTest, KeysAndRawValues) {
    const nlohmann::json json = menuModelJsonFixture();
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"alerts", "cards", "healthScore", "healthStatus", "quickActions",
                                              "recentActivityMessages", "refreshIntervalSeconds", "resourceMode",
                                              "resourceReasons", "statusItemTitle"}));
    EXPECT_EQ(json["healthStatus"], "attention");
    EXPECT_EQ(json["resourceMode"], "reduced");
    EXPECT_EQ(json["healthScore"], 84);
    EXPECT_EQ(json["refreshIntervalSeconds"], 120.0);
    EXPECT_EQ(json["cards"][0], nlohmann::json::parse(R"({"id": "swapHealth", "kind": "swapHealth", "title": "Swap",
        "value": "2 GB swap", "detail": "Recent baseline pending, signal moderate", "severity": "critical"})"));
    EXPECT_FALSE(json["cards"][1].contains("severity"));
    EXPECT_EQ(json["alerts"][0]["action"], "reviewSwap");
    EXPECT_EQ(json["quickActions"][0]["action"], "scan");

    auto unscored = menuModelJsonFixture();
    unscored.healthScore.reset();
    EXPECT_FALSE(nlohmann::json(unscored).contains("healthScore"));
}

TEST(MenuDashboardModelJsonTest, RoundTripAndRequiredKeys) {
    const auto model = menuModelJsonFixture();
    const nlohmann::json json = model;
    EXPECT_EQ(json.get<MenuDashboardModel>(), model);

    // Optional members may be missing or null.
    auto lean = json;
    lean.erase("healthScore");
    lean["cards"][0]["severity"] = nullptr;
    const auto decoded = lean.get<MenuDashboardModel>();
    EXPECT_FALSE(decoded.healthScore);
    EXPECT_FALSE(decoded.cards[0].severity);

    for (const char* key : {"statusItemTitle", "healthStatus", "resourceMode", "refreshIntervalSeconds", "cards", "alerts",
                            "quickActions", "recentActivityMessages", "resourceReasons"}) {
        auto missing = json;
        missing.erase(key);
        EXPECT_THROW(missing.get<MenuDashboardModel>(), CorvaneError) << key;
    }
    for (const char* key : {"id", "kind", "title", "value", "detail"}) {
        auto missing = json;
        missing["cards"][1].erase(key);
        EXPECT_THROW(missing.get<MenuDashboardModel>(), CorvaneError) << key;
    }
    const std::vector<std::pair<const char*, nlohmann::json>> wrong = {
        {"healthStatus", "fine"}, {"resourceMode", "turbo"}, {"healthScore", "84"}, {"refreshIntervalSeconds", "30"}};
    for (const auto& [key, value] : wrong) {
        auto bad = json;
        bad[key] = value;
        EXPECT_THROW(bad.get<MenuDashboardModel>(), CorvaneError) << key;
    }
    auto badSeverity = json;
    badSeverity["cards"][0]["severity"] = "severe";
    EXPECT_THROW(badSeverity.get<MenuDashboardModel>(), CorvaneError);
}

} // namespace
} // namespace corvane
