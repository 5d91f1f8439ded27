#pragma once

// What the menu-bar popover shows, as one value the agent keeps and redraws from: the status
// item's title, the overall status and score, one card per running monitor, the alerts, the
// quick-action row, the latest activity messages and the polling mode with its reasons.
//
// JSON keys are the field names; enumerations are written as their raw values. The optional
// `severity` (of a card) and `healthScore` are written only when present and may be missing on
// reading; every other key is required, and a missing or mistyped one throws CorvaneError.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/MenuMonitorKind.hpp"
#include "CorvaneCore/MenuSupport/MenuAlerts.hpp"
#include "CorvaneCore/Monitoring/MenuMonitorResourcePolicy.hpp"

namespace corvane {

struct MenuMonitorCard {
    MenuMonitorKind id = MenuMonitorKind::storage;  // always equal to kind
    MenuMonitorKind kind = MenuMonitorKind::storage;
    std::string title;
    std::string value;   // the headline figure
    std::string detail;  // one line of context
    // The highest severity among the alerts that concern this monitor; absent when none does.
    std::optional<MenuAlertSeverity> severity;

    static MenuMonitorCard make(MenuMonitorKind kind, std::string title, std::string value, std::string detail,
                                std::optional<MenuAlertSeverity> severity);
    bool operator==(const MenuMonitorCard&) const = default;
};

struct MenuDashboardModel {
    std::string statusItemTitle;
    MenuHealthStatus healthStatus = MenuHealthStatus::healthy;
    std::optional<std::int64_t> healthScore;  // 0...100 of the last scan; absent without one
    MenuMonitorResourceMode resourceMode = MenuMonitorResourceMode::normal;
    double refreshIntervalSeconds = 0;        // how often the open popover refreshes
    std::vector<MenuMonitorCard> cards;       // in monitor display order
    std::vector<MenuAlertItem> alerts;        // in the alert policy's order
    std::vector<MenuQuickActionItem> quickActions;
    std::vector<std::string> recentActivityMessages;  // at most five, newest first
    std::vector<std::string> resourceReasons;

    bool operator==(const MenuDashboardModel&) const = default;
};

void to_json(nlohmann::json& json, const MenuMonitorCard& card);
void from_json(const nlohmann::json& json, MenuMonitorCard& card);
void to_json(nlohmann::json& json, const MenuDashboardModel& model);
void from_json(const nlohmann::json& json, MenuDashboardModel& model);

} // namespace corvane
