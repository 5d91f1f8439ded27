#include "CorvaneMenu/Model/MenuMonitorMetrics.hpp"

namespace corvane::menu {

std::optional<MonitorMetricKind> menuMonitorMetric(MenuMonitorKind kind) {
    switch (kind) {
    case MenuMonitorKind::storage: return MonitorMetricKind::storageFreeBytes;
    case MenuMonitorKind::memory: return MonitorMetricKind::memoryUsedBytes;
    case MenuMonitorKind::swapHealth: return MonitorMetricKind::swapUsedBytes;
    case MenuMonitorKind::cpu: return MonitorMetricKind::cpuLoadPercent;
    case MenuMonitorKind::battery: return MonitorMetricKind::batteryPercent;
    case MenuMonitorKind::network: return MonitorMetricKind::networkReceiveBytesPerSecond;
    case MenuMonitorKind::devices:
    case MenuMonitorKind::protection:
    case MenuMonitorKind::recommendations: return std::nullopt;
    }
    return std::nullopt;
}

std::string_view menuMonitorSymbol(MenuMonitorKind kind) {
    switch (kind) {
    case MenuMonitorKind::storage: return "externaldrive.fill";
    case MenuMonitorKind::memory: return "memorychip.fill";
    case MenuMonitorKind::swapHealth: return "arrow.left.arrow.right.circle.fill";
    case MenuMonitorKind::cpu: return "cpu.fill";
    case MenuMonitorKind::battery: return "battery.75percent";
    case MenuMonitorKind::network: return "network";
    case MenuMonitorKind::devices: return "cable.connector";
    case MenuMonitorKind::protection: return "shield.lefthalf.filled";
    case MenuMonitorKind::recommendations: return "lightbulb.fill";
    }
    return "circle";
}

} // namespace corvane::menu
