#pragma once

// Which live metric stands behind each monitor of the popover (the card's kind, not its id, picks
// it): its sparkline and spoken trend. Devices, protection and recommendations have none. The
// network row follows the receive rate only.

#include <optional>
#include <string_view>

#include "CorvaneCore/Foundation/MenuMonitorKind.hpp"
#include "CorvaneCore/Monitoring/MonitorHistoryStore.hpp"

namespace corvane::menu {

std::optional<MonitorMetricKind> menuMonitorMetric(MenuMonitorKind kind);
// The symbol of a monitor's row ("externaldrive.fill", "cpu.fill", ...).
std::string_view menuMonitorSymbol(MenuMonitorKind kind);

} // namespace corvane::menu
