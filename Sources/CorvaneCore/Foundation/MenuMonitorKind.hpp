#pragma once

// The nine monitors of the menu-bar agent's popover, in display order. A set of them is the
// settings' `enabledMenuMonitors`. Raw values are the case names (also each monitor's id).

#include <array>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/EnumTable.hpp"

namespace corvane {

enum class MenuMonitorKind { storage, memory, swapHealth, cpu, battery, network, devices, protection, recommendations };

inline constexpr EnumTable<MenuMonitorKind, 9> kMenuMonitorKindNames{{{
    {MenuMonitorKind::storage, "storage"},
    {MenuMonitorKind::memory, "memory"},
    {MenuMonitorKind::swapHealth, "swapHealth"},
    {MenuMonitorKind::cpu, "cpu"},
    {MenuMonitorKind::battery, "battery"},
    {MenuMonitorKind::network, "network"},
    {MenuMonitorKind::devices, "devices"},
    {MenuMonitorKind::protection, "protection"},
    {MenuMonitorKind::recommendations, "recommendations"},
}}};

std::string_view toString(MenuMonitorKind kind);
std::optional<MenuMonitorKind> parseMenuMonitorKind(std::string_view rawValue);
const std::array<MenuMonitorKind, 9>& allMenuMonitorKinds();
std::string_view title(MenuMonitorKind kind);  // "Storage", "Memory", "Swap", "CPU", ...

CORVANE_JSON_ENUM(MenuMonitorKind, kMenuMonitorKindNames)

} // namespace corvane
