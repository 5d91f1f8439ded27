#include "CorvaneMenu/Model/MenuPopoverPresenter.hpp"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "CorvaneCore/MenuSupport/MenuDashboardRules.hpp"
#include "CorvaneCore/Scan/HealthBand.hpp"

namespace corvane::menu {
namespace {

MenuQuickActionItem presenterItem(MenuQuickAction action, bool enabled = true) {
    return {action, std::string(toString(action)), enabled, "Reason."};
}

MenuDashboardModel presenterDashboard() {
    MenuDashboardModel dashboard;
    dashboard.healthStatus = MenuHealthStatus::attention;
    dashboard.refreshIntervalSeconds = 30;
    dashboard.cards = {MenuMonitorCard::make(MenuMonitorKind::cpu, "CPU", "20%", "4 cores", std::nullopt),
                       MenuMonitorCard::make(MenuMonitorKind::network, "Network", "1 MB/s", "Wi-Fi", std::nullopt),
                       MenuMonitorCard::make(MenuMonitorKind::devices, "Devices", "2", "USB", std::nullopt)};
    dashboard.quickActions = {presenterItem(MenuQuickAction::scan), presenterItem(MenuQuickAction::emptyTrash),
                              presenterItem(MenuQuickAction::openCorvane)};
    return dashboard;
}

TEST(MenuPopoverPresenter, BeforeTheFirstRefresh) {
    MenuPopoverInput input;
    input.monitorDisabled = true;  // the note still says the metrics are being read
    const auto p = MenuPopoverPresenter::present(input);
    EXPECT_EQ(p.statusLine, "Menu monitor disabled");
    ASSERT_TRUE(p.note);
    EXPECT_EQ(p.note->icon, "hourglass");
    EXPECT_EQ(p.note->text, "Reading system metrics\u2026");
    EXPECT_TRUE(p.loading);
    EXPECT_EQ(p.healthPill.text, "Healthy");
    EXPECT_FALSE(p.scoreText);
    EXPECT_FALSE(p.primaryButton);
    EXPECT_TRUE(p.actionButtons.empty());
    ASSERT_TRUE(p.actionsEmpty);
    EXPECT_EQ(p.actionsEmpty->title, "No actions available");
    EXPECT_EQ(p.footer.size(), 3U);

    input.monitorDisabled = false;
    EXPECT_EQ(MenuPopoverPresenter::present(input).statusLine, "Reading system metrics");
}

TEST(MenuPopoverPresenter, StatusLineAndNotePrecedence) {
    struct Case {
        bool scanning;
        bool refreshed;
        bool monitorOff;
        MenuMonitorResourceMode mode;
        const char* status;
        const char* noteIcon;  // nullptr: no note
    };
    const std::vector<Case> cases{
        {true, true, true, MenuMonitorResourceMode::paused, "VellScan running", "arrow.triangle.2.circlepath"},
        {false, true, true, MenuMonitorResourceMode::paused, "Menu monitor disabled", "pause.circle"},
        {false, false, false, MenuMonitorResourceMode::paused, "Refreshes every 12s", "hourglass"},
        {false, true, false, MenuMonitorResourceMode::paused, "Refreshes every 12s",
         "gauge.with.dots.needle.bottom.50percent"},
        {false, true, false, MenuMonitorResourceMode::normal, "Refreshes every 12s", nullptr},
    };
    for (const auto& c : cases) {
        MenuPopoverInput input;
        input.dashboard = presenterDashboard();
        input.dashboard->refreshIntervalSeconds = 12.9;  // the fraction is dropped, not rounded
        input.dashboard->resourceMode = c.mode;
        input.dashboard->resourceReasons = {"A.", "B."};
        input.isScanning = c.scanning;
        input.hasRefreshed = c.refreshed;
        input.monitorDisabled = c.monitorOff;
        const auto p = MenuPopoverPresenter::present(input);
        EXPECT_EQ(p.statusLine, c.status);
        EXPECT_EQ(p.note ? p.note->icon : "", c.noteIcon ? c.noteIcon : "");
    }

    MenuPopoverInput paused;
    paused.hasRefreshed = true;
    paused.dashboard = presenterDashboard();
    paused.dashboard->resourceMode = MenuMonitorResourceMode::paused;
    paused.dashboard->resourceReasons = {"A.", "B."};
    EXPECT_EQ(MenuPopoverPresenter::present(paused).note->text, "Resource mode paused: A. B.");
    paused.dashboard->resourceMode = MenuMonitorResourceMode::reduced;
    paused.dashboard->resourceReasons = {};
    EXPECT_EQ(MenuPopoverPresenter::present(paused).note->text, "Resource mode reduced: ");
}

// The notes name the machine by the layout's words.
TEST(MenuPopoverPresenter, NotesNameThisComputerInTheFreedesktopLayout) {
    const auto textsIn = [](HomeLayoutKind layout) {
        MenuPopoverInput scanning;
        scanning.layout = layout;
        scanning.isScanning = true;
        MenuPopoverInput quiet;
        quiet.layout = layout;
        quiet.hasRefreshed = true;
        quiet.dashboard = presenterDashboard();
        quiet.dashboard->cards.clear();
        const auto empty = MenuPopoverPresenter::present(quiet).monitorsEmpty;
        return std::pair{MenuPopoverPresenter::present(scanning).note->text, empty ? empty->detail : std::string()};
    };
    EXPECT_EQ(textsIn(HomeLayoutKind::freedesktop),
              std::pair(std::string("Scanning your computer. Results appear here when it finishes."),
                        std::string("Every monitor is disabled in Settings, or this computer does not expose them.")));
    EXPECT_EQ(textsIn(HomeLayoutKind::macOS),
              std::pair(std::string("Scanning your Mac. Results appear here when it finishes."),
                        std::string("Every monitor is disabled in Settings, or this Mac does not expose them.")));
}

// The pill names a score as the app does (its sidebar and dashboard call healthBandLabel, the same
// band), whatever alert stands beside it; without a score it keeps the alerts' word.
TEST(MenuPopoverPresenter, PillSaysTheScoresBandAsTheAppDoes) {
    CorvaneSettings settings;
    const std::vector<MenuAlertItem> malware{MenuAlertItem::make(MenuAlertKind::malwareDetection, "Malware needs review",
                                                                 "d", std::nullopt, MenuAlertSeverity::critical)};
    struct Case {
        std::optional<std::int64_t> score;
        const char* word;
        const char* tint;
    };
    const std::vector<Case> cases{
        {80, "Healthy", "brand"}, {79, "Watch", "warning"},  {50, "Watch", "warning"},
        {49, "Attention", "danger"}, {std::nullopt, "Critical", "danger"},
    };
    for (const auto& c : cases) {
        MenuPopoverInput input;
        input.hasRefreshed = true;
        input.dashboard = presenterDashboard();
        input.dashboard->healthScore = c.score;
        input.dashboard->alerts = malware;
        input.dashboard->healthStatus = MenuDashboardRules::status(settings, c.score, malware);
        const auto pill = MenuPopoverPresenter::present(input).healthPill;
        EXPECT_EQ(pill.text, c.word) << c.word;
        EXPECT_EQ(pill.tint, (ColorRef{ColorGroup::palette, c.tint})) << c.word;
        if (c.score) {
            EXPECT_EQ(pill.text, title(healthBand(*c.score)));
        }
    }
}

TEST(MenuPopoverPresenter, HeaderScoreAndContent) {
    MenuPopoverInput input;
    input.hasRefreshed = true;
    input.dashboard = presenterDashboard();
    EXPECT_FALSE(MenuPopoverPresenter::present(input).scoreText);

    input.dashboard->healthScore = 87;
    input.dashboard->alerts = {MenuAlertItem::make(MenuAlertKind::lowStorage, "Low", "Free space.", std::nullopt,
                                                   MenuAlertSeverity::warning)};
    input.monitorSamples[MonitorMetricKind::networkReceiveBytesPerSecond] = {{Date{}, 1024}, {Date{}, 2048}};
    input.monitorSamples[MonitorMetricKind::networkSendBytesPerSecond] = {{Date{}, 1}};
    const auto p = MenuPopoverPresenter::present(input);
    EXPECT_EQ(p.scoreText, "87");
    EXPECT_EQ(p.scoreAccessibilityLabel, "Health score 87 out of 100");
    EXPECT_EQ(p.healthPill.text, "Healthy");  // the band of 87
    EXPECT_FALSE(p.loading);

    ASSERT_EQ(p.monitorRows.size(), 3U);
    // The network row draws the receive rate only; the CPU row has no series yet.
    EXPECT_EQ(p.monitorRows[1].graph->metric, MonitorMetricKind::networkReceiveBytesPerSecond);
    EXPECT_FALSE(p.monitorRows[1].graph->placeholder);
    EXPECT_TRUE(p.monitorRows[0].graph->placeholder);
    EXPECT_FALSE(p.monitorRows[2].graph);
    EXPECT_EQ(p.alertsLabel.accessibilityLabel, "Alerts, 1");
    EXPECT_FALSE(p.alertsEmpty);
    EXPECT_EQ(p.activityLabel.accessibilityLabel, "Recent activity");
    ASSERT_TRUE(p.activityEmpty);
    EXPECT_EQ(p.activityEmpty->title, "No activity yet");
    EXPECT_EQ(p.schedule.value, "Off");

    input.dashboard->cards.clear();
    input.dashboard->alerts.clear();
    const auto empty = MenuPopoverPresenter::present(input);
    EXPECT_EQ(empty.monitorsEmpty->title, "No live metrics");
    EXPECT_EQ(empty.alertsEmpty->title, "Nothing needs attention");
}

TEST(MenuPopoverPresenter, QuickActions) {
    MenuPopoverInput input;
    input.hasRefreshed = true;
    input.dashboard = presenterDashboard();
    input.dashboard->quickActions = {presenterItem(MenuQuickAction::scan, false),
                                     presenterItem(MenuQuickAction::reviewMalware, false),
                                     presenterItem(MenuQuickAction::openCorvane),
                                     presenterItem(MenuQuickAction::quitHungApps)};
    auto p = MenuPopoverPresenter::present(input);
    ASSERT_TRUE(p.primaryButton);
    EXPECT_FALSE(p.primaryButton->cancels);
    EXPECT_FALSE(p.primaryButton->enabled);
    EXPECT_EQ(p.primaryButton->accessibilityHint, "Reason.");  // the scan button never says unavailable
    EXPECT_EQ(p.primaryButton->accessibilityLabel, "Run VellScan");
    ASSERT_EQ(p.actionButtons.size(), 2U);  // openCorvane stays in the footer
    EXPECT_EQ(p.actionButtons[0].icon, "ladybug");
    EXPECT_EQ(p.actionButtons[0].accessibilityHint, "Reason. Currently unavailable.");
    EXPECT_EQ(p.actionButtons[1].icon, "xmark.circle");
    EXPECT_EQ(p.actionButtons[1].accessibilityHint, "Reason.");
    EXPECT_FALSE(p.actionsEmpty);

    input.isScanning = true;
    p = MenuPopoverPresenter::present(input);
    EXPECT_TRUE(p.primaryButton->cancels);
    EXPECT_TRUE(p.primaryButton->enabled);
    EXPECT_EQ(p.primaryButton->title, "Cancel Scan");

    // Scanning without a scan item: no cancel button; only scan and openCorvane: the empty block.
    input.dashboard->quickActions = {presenterItem(MenuQuickAction::emptyTrash)};
    EXPECT_FALSE(MenuPopoverPresenter::present(input).primaryButton);
    input.isScanning = false;
    input.dashboard->quickActions = {presenterItem(MenuQuickAction::scan), presenterItem(MenuQuickAction::openCorvane)};
    p = MenuPopoverPresenter::present(input);
    EXPECT_TRUE(p.primaryButton);
    EXPECT_TRUE(p.actionButtons.empty());
    EXPECT_TRUE(p.actionsEmpty);
}

// A greyed-out action says why it cannot act now: in its accessible description and in one line
// under the grid that names each reason once. The Part's hint text stays as it was.
TEST(MenuPopoverPresenter, DisabledActionsSayWhy) {
    MenuPopoverInput input;
    input.hasRefreshed = true;
    input.dashboard = presenterDashboard();
    input.dashboard->quickActions = {presenterItem(MenuQuickAction::scan),
                                     presenterItem(MenuQuickAction::reviewSwap, false),
                                     presenterItem(MenuQuickAction::emptyTrash, false),
                                     presenterItem(MenuQuickAction::updateApps),
                                     presenterItem(MenuQuickAction::quitHungApps, false)};
    const struct {
        std::optional<int> score;  // the agent's own scan report gives a score
        const char* review;
        const char* hint;
    } cases[] = {
        {std::nullopt, "Nothing to review until a scan has run.",
         "Nothing to review until a scan has run. No app is unresponsive right now."},
        {87, "The last scan found nothing for it.", "The last scan found nothing for it. No app is unresponsive right now."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.review);
        input.dashboard->healthScore = row.score;
        const auto p = MenuPopoverPresenter::present(input);
        ASSERT_EQ(p.actionButtons.size(), 4U);
        EXPECT_EQ(p.actionButtons[0].unavailableReason, row.review);
        EXPECT_EQ(p.actionButtons[0].accessibilityHint, "Reason. Currently unavailable.");
        EXPECT_EQ(p.actionButtons[1].unavailableReason, row.review);
        EXPECT_EQ(p.actionButtons[2].unavailableReason, "") << "enabled";
        EXPECT_EQ(p.actionButtons[3].unavailableReason, "No app is unresponsive right now.");
        EXPECT_EQ(p.actionsHint, row.hint);
    }
    for (auto& item : input.dashboard->quickActions) item.enabled = true;
    EXPECT_EQ(MenuPopoverPresenter::present(input).actionsHint, "");
}

} // namespace
} // namespace corvane::menu
