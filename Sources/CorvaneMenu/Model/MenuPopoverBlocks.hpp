#pragma once

// The popover's building blocks as values: each function turns the record a block shows into what
// the block draws and says. MenuPopoverPresenter assembles them; they are public so each rule is
// tested on its own.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/MenuSupport/MenuDashboardModel.hpp"
#include "CorvaneMenu/Model/MenuPopoverPresentation.hpp"
#include "CorvaneMenu/Model/MenuScheduleSummary.hpp"

namespace corvane::menu {

namespace MenuPopoverBlocks {

// The graph size the monitor rows pass: the width of a row's text column, so the sparkline spans
// its card (340 popover - 2 x 16 content margin - 2 x 12 row padding - 24 icon tile - 12 spacing).
inline constexpr MonitorGraphSize kMonitorRowGraphSize{248, 34};

// With a score the pill says the score's band ("Attention", "Watch", "Healthy"), the word the app
// shows beside the same score; without one, the status's own word.
MenuHealthPill healthPill(MenuHealthStatus status, std::optional<std::int64_t> healthScore = std::nullopt);
// A count below 1 gives no badge and a label without the count.
MenuSectionLabel sectionLabel(const std::string& text, std::int64_t count);

// The sparkline colour of a metric when no severity colours its row.
ColorRef defaultAccent(MonitorMetricKind metric);
// Percent metrics are scaled to a fixed 100, the others to their largest sample.
MenuGraph graph(MonitorMetricKind metric, const std::vector<MonitorSample>& samples, MonitorGraphSize size,
                ColorRef accent);

// `samples`: the series of the card's metric, oldest first (ignored for kinds without a metric).
// The memory and swap headlines come from the same readings as the sparkline and the app's
// monitor, in binary units: "<used> used of <installed>" (or "<installed> installed" before a
// sample) and "<used> swap"; without a sample the card's own value stays.
MenuMonitorRow monitorRow(const MenuMonitorCard& card, const std::vector<MonitorSample>& samples,
                          std::optional<std::int64_t> installedMemoryBytes = std::nullopt);
MenuAlertRow alertRow(const MenuAlertItem& alert);
// Dates are written in "en_US_POSIX" (medium date, short time) in the zone of `formatting`.
MenuScheduleRow scheduleRow(const MenuScheduleSummary& summary, const FormattingEnvironment& formatting = {});

} // namespace MenuPopoverBlocks

} // namespace corvane::menu
