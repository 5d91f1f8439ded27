#include "CorvaneCore/Foundation/MenuMonitorKind.hpp"

namespace corvane {

std::string_view toString(MenuMonitorKind kind) { return kMenuMonitorKindNames.name(kind); }

std::optional<MenuMonitorKind> parseMenuMonitorKind(std::string_view rawValue) {
    return kMenuMonitorKindNames.parse(rawValue);
}

const std::array<MenuMonitorKind, 9>& allMenuMonitorKinds() {
    static constexpr auto cases = kMenuMonitorKindNames.allCases();
    return cases;
}

std::string_view title(MenuMonitorKind kind) {
    switch (kind) {
    case MenuMonitorKind::storage: return "Storage";
    case MenuMonitorKind::memory: return "Memory";
    case MenuMonitorKind::swapHealth: return "Swap";
    case MenuMonitorKind::cpu: return "CPU";
    case MenuMonitorKind::battery: return "Battery";
    case MenuMonitorKind::network: return "Network";
    case MenuMonitorKind::devices: return "Devices";
    case MenuMonitorKind::protection: return "Protection";
    case MenuMonitorKind::recommendations: return "Recommendations";
    }
    return {};
}

} // namespace corvane
