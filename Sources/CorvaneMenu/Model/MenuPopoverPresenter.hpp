#pragma once

// The menu-bar popover as a pure function of the agent's published values: the optional
// dashboard, the scan and refresh flags, the schedule summary and the sparkline series by metric.
// The view binds the result and only reports which control was pressed.
//
// Precedence, first rule that holds:
//   status line  scanning > monitor off > no dashboard > "Refreshes every <n>s" (fraction dropped)
//   note         scanning > not yet refreshed > monitor off > reduced or paused polling > none
// so before the first refresh the note says the metrics are being read even when the monitor is
// off, while the status line already says it is off.

#include <map>
#include <optional>
#include <vector>

#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/MenuSupport/MenuDashboardModel.hpp"
#include "CorvaneMenu/Model/MenuPopoverPresentation.hpp"
#include "CorvaneMenu/Model/MenuRecordedScan.hpp"
#include "CorvaneMenu/Model/MenuScheduleSummary.hpp"

namespace corvane::menu {

struct MenuPopoverInput {
    std::optional<MenuDashboardModel> dashboard;
    bool isScanning = false;
    bool hasRefreshed = false;
    bool monitorDisabled = false;
    MenuScheduleSummary scheduleSummary = MenuScheduleSummary::empty();
    // Sparkline series by metric, oldest first; a missing metric has no samples yet.
    std::map<MonitorMetricKind, std::vector<MonitorSample>> monitorSamples;
    // The installed memory of the last reading (the memory row's "of" figure); none before one.
    std::optional<std::int64_t> installedMemoryBytes;
    // The time zone the schedule's dates are shown in (empty: the process's).
    FormattingEnvironment formatting;
    // Names the machine in the notes ("your Mac", "this Mac") by the layout's words (PlatformTerms).
    HomeLayoutKind layout = HomeLayoutKind::macOS;
    // The newest one-pass scan on record (the app's, or the agent's before a restart): without a
    // report of the agent's own, the texts say whose scan it was.
    std::optional<MenuRecordedScan> recordedScan;
    // The score the app's dashboard shows now: without a report of the agent's own, the header
    // shows it, named as the app's; with none, no score, as in the app and the widget.
    std::optional<std::int64_t> appHealthScore;
};

namespace MenuPopoverPresenter {

MenuPopoverPresentation present(const MenuPopoverInput& input);

} // namespace MenuPopoverPresenter

} // namespace corvane::menu
