#include "CorvaneMenu/Model/MenuPopoverPresenter.hpp"

#include <algorithm>

#include "CorvaneCore/Foundation/PlatformTerms.hpp"
#include "CorvaneCore/MenuSupport/MenuDashboardRules.hpp"
#include "CorvaneCore/Monitoring/SaturatingConversion.hpp"
#include "CorvaneMenu/Model/MenuMonitorMetrics.hpp"
#include "CorvaneMenu/Model/MenuPopoverBlocks.hpp"

namespace corvane::menu {

namespace {

constexpr ColorRef kPresenterWarning{ColorGroup::palette, "warning"};
constexpr std::string_view kPresenterReading = "Reading system metrics\u2026";

// The recorded scan the header and the texts describe: only while the agent has no report of its own.
const MenuRecordedScan* presenterRecordedScan(const MenuPopoverInput& input) {
    if (!input.dashboard || input.dashboard->healthScore || !input.recordedScan) return nullptr;
    return &*input.recordedScan;
}

// Why a review button waits, when the agent has not scanned but a scan is on record; the score
// named is the one the app shows now, so none while the app shows none.
std::string presenterRecordedHint(const MenuRecordedScan& scan, std::optional<std::int64_t> appScore) {
    switch (scan.by) {
    case MenuRecordedScan::By::app: break;
    case MenuRecordedScan::By::menu:
        return "The menu's last scan ran before it restarted; scan again to review it here.";
    case MenuRecordedScan::By::unknown:
        return "Corvane's last scan is on record; open Corvane to review it, or scan here.";
    }
    if (appScore) return "The app scores " + std::to_string(*appScore) + "; open Corvane to review it, or scan here.";
    return "The app's last scan is on record; open Corvane to review it, or scan here.";
}

std::string presenterStatusLine(const MenuPopoverInput& input) {
    if (input.isScanning) return "VellScan running";
    if (input.monitorDisabled) return "Menu monitor disabled";
    if (!input.dashboard) return "Reading system metrics";
    // The interval is shown with its fraction dropped (12.9 reads 12s).
    return "Refreshes every " + std::to_string(saturatedInt64(input.dashboard->refreshIntervalSeconds)) + "s";
}

std::optional<MenuNote> presenterNote(const MenuPopoverInput& input) {
    if (input.isScanning) {
        return MenuNote{"arrow.triangle.2.circlepath",
                        "Scanning your " + std::string(PlatformTerms(input.layout)[PlatformTerm::mac]) +
                            ". Results appear here when it finishes.",
                        kMenuBrand};
    }
    if (!input.hasRefreshed) return MenuNote{"hourglass", std::string(kPresenterReading), {ColorGroup::ink, "tertiary"}};
    if (input.monitorDisabled) {
        return MenuNote{"pause.circle",
                        "Live monitoring is off. Enable it in Corvane Settings to see storage, memory, and battery here.",
                        kPresenterWarning};
    }
    if (input.dashboard && input.dashboard->resourceMode != MenuMonitorResourceMode::normal) {
        std::string reasons;
        for (const auto& reason : input.dashboard->resourceReasons) reasons += (reasons.empty() ? "" : " ") + reason;
        return MenuNote{"gauge.with.dots.needle.bottom.50percent",
                        "Resource mode " + std::string(toString(input.dashboard->resourceMode)) + ": " + reasons,
                        kPresenterWarning};
    }
    return std::nullopt;
}

std::string_view presenterActionIcon(MenuQuickAction action) {
    switch (action) {
    case MenuQuickAction::scan: return "bolt.fill";
    case MenuQuickAction::reviewSwap: return "arrow.left.arrow.right.circle";
    case MenuQuickAction::emptyTrash: return "trash";
    case MenuQuickAction::reviewMalware: return "ladybug";
    case MenuQuickAction::updateApps: return "arrow.down.circle";
    case MenuQuickAction::quitHungApps: return "xmark.circle";
    case MenuQuickAction::openCorvane: return "macwindow";
    }
    return "circle";
}

void presenterQuickActions(const MenuPopoverInput& input, MenuPopoverPresentation& p) {
    static const std::vector<MenuQuickActionItem> none;
    const auto& items = input.dashboard ? input.dashboard->quickActions : none;

    const auto scan = std::find_if(items.begin(), items.end(),
                                   [](const MenuQuickActionItem& item) { return item.action == MenuQuickAction::scan; });
    if (scan != items.end()) {
        if (input.isScanning) {
            p.primaryButton = MenuPrimaryButton{true,
                                                "xmark.circle",
                                                "Cancel Scan",
                                                true,
                                                "Stop showing scan progress in the menu; the run finishes in the background.",
                                                "Cancel VellScan",
                                                "Stops the menu's scan progress display."};
        } else {
            p.primaryButton = MenuPrimaryButton{false, "bolt.fill", scan->title, scan->enabled, scan->reason,
                                                "Run VellScan", scan->reason};
        }
    }

    // Without the agent's own scan report there is nothing for the review actions yet.
    const bool scanned = input.dashboard && input.dashboard->healthScore;
    const MenuRecordedScan* recorded = presenterRecordedScan(input);
    for (const auto& item : items) {
        if (item.action == MenuQuickAction::scan || item.action == MenuQuickAction::openCorvane) continue;
        std::string unavailable;
        if (!item.enabled) {
            unavailable = item.action == MenuQuickAction::quitHungApps ? "No app is unresponsive right now."
                          : scanned  ? "The last scan found nothing for it."
                          : recorded ? presenterRecordedHint(*recorded, input.appHealthScore)
                                     : "Nothing to review until a scan has run.";
            if (p.actionsHint.find(unavailable) == std::string::npos) {
                p.actionsHint += (p.actionsHint.empty() ? "" : " ") + unavailable;
            }
        }
        p.actionButtons.push_back({item.action, std::string(presenterActionIcon(item.action)), item.title, item.enabled,
                                   item.reason, item.title,
                                   item.enabled ? item.reason : item.reason + " Currently unavailable.", unavailable});
    }
    if (p.actionButtons.empty()) {
        p.actionsEmpty = MenuEmptyBlock{"tray", "No actions available",
                                        "Actions unlock after a scan finds something to clean or review."};
    }
}

void presenterContent(const MenuPopoverInput& input, MenuPopoverPresentation& p) {
    p.loading = !input.dashboard;
    p.loadingText = std::string(kPresenterReading);
    p.loadingAccessibilityLabel = "Loading system metrics";
    p.schedule = MenuPopoverBlocks::scheduleRow(input.scheduleSummary, input.formatting);
    if (!input.dashboard) return;
    const MenuDashboardModel& dashboard = *input.dashboard;

    static const std::vector<MonitorSample> noSamples;
    for (const auto& card : dashboard.cards) {
        const auto metric = menuMonitorMetric(card.kind);
        const auto series = metric ? input.monitorSamples.find(*metric) : input.monitorSamples.end();
        p.monitorRows.push_back(MenuPopoverBlocks::monitorRow(
            card, series != input.monitorSamples.end() ? series->second : noSamples, input.installedMemoryBytes));
    }
    if (p.monitorRows.empty()) {
        p.monitorsEmpty = MenuEmptyBlock{"dot.radiowaves.left.and.right", "No live metrics",
                                         "Every monitor is disabled in Settings, or " +
                                             std::string(PlatformTerms(input.layout)[PlatformTerm::thisMac]) +
                                             " does not expose them."};
    }

    p.alertsLabel = MenuPopoverBlocks::sectionLabel("Alerts", static_cast<std::int64_t>(dashboard.alerts.size()));
    for (const auto& alert : dashboard.alerts) p.alerts.push_back(MenuPopoverBlocks::alertRow(alert));
    if (p.alerts.empty()) {
        p.alertsEmpty = MenuEmptyBlock{"checkmark.shield", "Nothing needs attention",
                                       "No storage, thermal, battery, swap, or security alerts right now."};
    }

    p.activityLabel = MenuPopoverBlocks::sectionLabel(
        "Recent activity", static_cast<std::int64_t>(dashboard.recentActivityMessages.size()));
    p.activity = dashboard.recentActivityMessages;
    if (p.activity.empty()) {
        p.activityEmpty = MenuEmptyBlock{"clock", "No activity yet",
                                         "Scans and cleanups you run show up here with their outcome."};
    }
}

} // namespace

namespace MenuPopoverPresenter {

MenuPopoverPresentation present(const MenuPopoverInput& input) {
    MenuPopoverPresentation p;
    p.wordmark = "Corvane";
    p.statusLine = presenterStatusLine(input);
    p.healthPill = input.dashboard
                       ? MenuPopoverBlocks::healthPill(input.dashboard->healthStatus, input.dashboard->healthScore)
                       : MenuPopoverBlocks::healthPill(MenuHealthStatus::healthy);
    if (input.dashboard && input.dashboard->healthScore) {
        p.scoreText = std::to_string(*input.dashboard->healthScore);
        p.scoreCaption = "score";
        p.scoreAccessibilityLabel = "Health score " + *p.scoreText + " out of 100";
    } else if (input.dashboard && input.appHealthScore && !input.monitorDisabled) {
        // The score the app's dashboard shows, named as the app's, in the tone the app gives it.
        const std::int64_t score = *input.appHealthScore;
        p.healthPill = MenuPopoverBlocks::healthPill(MenuDashboardRules::status(score), score);
        p.scoreText = std::to_string(score);
        p.scoreCaption = "app score";
        p.scoreAccessibilityLabel = "Health score " + *p.scoreText + " out of 100, as the app shows it";
    }
    p.note = presenterNote(input);
    presenterContent(input, p);
    presenterQuickActions(input, p);
    p.footer = {{MenuFooterAction::openMainApp, "macwindow", "Open Corvane"},
                {MenuFooterAction::refresh, "arrow.clockwise", "Refresh"},
                {MenuFooterAction::quit, "power", "Quit"}};
    return p;
}

} // namespace MenuPopoverPresenter

} // namespace corvane::menu
