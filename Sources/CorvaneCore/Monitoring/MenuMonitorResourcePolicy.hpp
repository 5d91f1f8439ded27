#pragma once

// How often the menu-bar agent polls and which of its monitors may take readings, decided from
// the settings and a cheap snapshot (battery and memory only). Pure: no file, no tool.
//
//   menu monitor off                                       paused   300 s  no monitors
//   workload pause (thermal serious/critical, battery at   paused   300 s  enabled ∩ essential
//     or below the threshold and not known to charge)
//   workload throttle (only from a result passed in)       reduced  120 s  enabled − (expensive − network)
//   battery known unplugged, at most threshold + 10        reduced  120 s  enabled − expensive
//   anything else                                          normal    30 s  enabled
//
// The threshold + 10 margin saturates, so a threshold near the integer limit cannot overflow.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/MenuMonitorKind.hpp"
#include "CorvaneCore/Foundation/SystemSnapshot.hpp"
#include "CorvaneCore/Monitoring/WorkloadThrottlePolicy.hpp"

namespace corvane {

struct CorvaneSettings;

enum class MenuMonitorResourceMode { normal, reduced, paused };

inline constexpr EnumTable<MenuMonitorResourceMode, 3> kMenuMonitorResourceModeNames{{{
    {MenuMonitorResourceMode::normal, "normal"},
    {MenuMonitorResourceMode::reduced, "reduced"},
    {MenuMonitorResourceMode::paused, "paused"},
}}};

std::string_view toString(MenuMonitorResourceMode mode);
std::optional<MenuMonitorResourceMode> parseMenuMonitorResourceMode(std::string_view rawValue);

CORVANE_JSON_ENUM(MenuMonitorResourceMode, kMenuMonitorResourceModeNames)

struct MenuMonitorResourceDecision {
    MenuMonitorResourceMode mode = MenuMonitorResourceMode::normal;
    double refreshIntervalSeconds = 0;
    std::set<MenuMonitorKind> enabledMonitors;
    std::vector<std::string> reasons;
    bool operator==(const MenuMonitorResourceDecision&) const = default;
};

struct MenuMonitorResourcePolicy {
    double normalRefreshIntervalSeconds;
    double reducedRefreshIntervalSeconds;
    double pausedRefreshIntervalSeconds;
    std::set<MenuMonitorKind> expensiveMonitors;
    std::set<MenuMonitorKind> essentialPausedMonitors;

    // 30 / 120 / 300 s; expensive: network, devices, recommendations; essential while paused:
    // storage, swapHealth, battery, protection.
    static MenuMonitorResourcePolicy defaultPolicy();
    // The load per processor at or above which the built-in workload assessment throttles.
    static constexpr double highLoadPerCoreThreshold = 1.5;

    // Reads menuMonitorEnabled, enabledMenuMonitors and menuLowBatteryPercentThreshold of the
    // settings and only battery and memory of the snapshot. Without a workload result one is made
    // from the snapshot (no CPU load, no video call, no Low Power Mode).
    MenuMonitorResourceDecision evaluate(const CorvaneSettings& settings, const SystemSnapshot& snapshot,
                                         const std::optional<WorkloadThrottleResult>& workloadResult = std::nullopt) const;
};

// Keys "mode", "refreshIntervalSeconds", "enabledMonitors" (raw values), "reasons"; all required.
void to_json(Json& json, const MenuMonitorResourceDecision& decision);
void from_json(const Json& json, MenuMonitorResourceDecision& decision);

} // namespace corvane
