// The popover's status, status-item title, per-monitor severity and quick-action row.

#include <gtest/gtest.h>

#include "CorvaneCore/MenuSupport/MenuDashboardRules.hpp"

namespace corvane {
namespace {

MenuAlertItem menuDashboardAlert(MenuAlertKind kind, MenuAlertSeverity severity) {
    return MenuAlertItem::make(kind, "t", "d", std::nullopt, severity);
}

TEST(MenuDashboardRulesTest, StatusAndTitle) {
    const auto warning = menuDashboardAlert(MenuAlertKind::lowBattery, MenuAlertSeverity::warning);
    const auto critical = menuDashboardAlert(MenuAlertKind::malwareDetection, MenuAlertSeverity::critical);
    const auto info = menuDashboardAlert(MenuAlertKind::appUpdates, MenuAlertSeverity::info);
    struct Case {
        bool monitor;
        std::optional<std::int64_t> score;
        std::vector<MenuAlertItem> alerts;
        MenuHealthStatus status;
        std::string title;
    };
    const std::vector<Case> cases = {
        {false, 90, {critical}, MenuHealthStatus::attention, "Corvane Off"},
        {true, std::nullopt, {info}, MenuHealthStatus::healthy, "Corvane OK"},
        {true, std::nullopt, {warning}, MenuHealthStatus::attention, "Corvane !"},
        {true, std::nullopt, {critical}, MenuHealthStatus::critical, "Corvane !!"},
        // With a score, the health scorer's bands (the app's words for the same score).
        {true, 49, {}, MenuHealthStatus::critical, "Corvane 49"},
        {true, 50, {}, MenuHealthStatus::attention, "Corvane 50"},
        {true, 79, {}, MenuHealthStatus::attention, "Corvane 79"},
        {true, 80, {}, MenuHealthStatus::healthy, "Corvane 80"},
        {true, 92, {warning}, MenuHealthStatus::healthy, "Corvane 92"},
        // A malware alert stands in the alert list; it does not turn an 80 the app calls Healthy
        // into Critical.
        {true, 80, {critical}, MenuHealthStatus::healthy, "Corvane 80"},
        {true, 40, {critical}, MenuHealthStatus::critical, "Corvane 40"},
    };
    for (const auto& testCase : cases) {
        CorvaneSettings settings;
        settings.menuMonitorEnabled = testCase.monitor;
        const auto status = MenuDashboardRules::status(settings, testCase.score, testCase.alerts);
        EXPECT_EQ(status, testCase.status) << testCase.title;
        EXPECT_EQ(MenuDashboardRules::statusItemTitle(settings, status, testCase.score), testCase.title);
    }
}

TEST(MenuDashboardRulesTest, SeverityPerMonitorAndDurations) {
    const std::vector<MenuAlertItem> alerts = {menuDashboardAlert(MenuAlertKind::lowExternalDriveSpace, MenuAlertSeverity::warning),
                                               menuDashboardAlert(MenuAlertKind::lowBluetoothBattery, MenuAlertSeverity::critical),
                                               menuDashboardAlert(MenuAlertKind::thermalPressure, MenuAlertSeverity::warning)};
    EXPECT_EQ(MenuDashboardRules::severity(MenuMonitorKind::devices, alerts), MenuAlertSeverity::critical);
    EXPECT_EQ(MenuDashboardRules::severity(MenuMonitorKind::cpu, alerts), MenuAlertSeverity::warning);
    EXPECT_EQ(MenuDashboardRules::severity(MenuMonitorKind::memory, alerts), MenuAlertSeverity::warning);
    EXPECT_FALSE(MenuDashboardRules::severity(MenuMonitorKind::network, alerts));
    EXPECT_FALSE(MenuDashboardRules::severity(MenuMonitorKind::storage, alerts));
    EXPECT_EQ(MenuDashboardRules::formatDuration(3599), "59m");
    EXPECT_EQ(MenuDashboardRules::formatDuration(3600), "1h");
    EXPECT_EQ(MenuDashboardRules::formatDuration(-120), "-2m");
    EXPECT_EQ(MenuDashboardRules::formatDuration(1e300), "2500000000000h");
}

TEST(MenuDashboardRulesTest, QuickActionsPerEdition) {
    ScanReport report;
    ScanCandidate threat;
    threat.kind = CandidateKind::malwareThreat;
    report.candidates = {threat};
    const auto direct = MenuQuickActionProvider::actions(report, {{10, "a", "U", 1}}, CorvaneDistributionPolicy());
    std::vector<MenuQuickAction> order;
    for (const auto& item : direct) order.push_back(item.action);
    EXPECT_EQ(order, allMenuQuickActions());
    EXPECT_TRUE(direct[3].enabled);   // reviewMalware
    EXPECT_FALSE(direct[2].enabled);  // emptyTrash: no trash finding
    EXPECT_TRUE(direct[5].enabled);   // quitHungApps

    const auto store = MenuQuickActionProvider::actions(std::nullopt, {}, CorvaneDistributionPolicy("mac-app-store-free"));
    ASSERT_EQ(store.size(), 3u);
    EXPECT_EQ(store[0].action, MenuQuickAction::scan);
    EXPECT_EQ(store[1].action, MenuQuickAction::reviewSwap);
    EXPECT_FALSE(store[1].enabled);
    EXPECT_EQ(store[2].action, MenuQuickAction::openCorvane);
}

} // namespace
} // namespace corvane
