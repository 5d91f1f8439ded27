#pragma once

// The popover's headline rules and its quick-action row: the health status (with a score, the
// score's band of the health scorer, as the app shows it: Attention is critical, Watch attention,
// Healthy healthy, whatever the alerts, which the popover lists beside it; without one, any
// critical alert is critical and a warning alert attention), the status item's title ("Corvane Off", "Corvane OK", "Corvane !", "Corvane !!" or
// "Corvane <score>"), the highest alert severity that concerns a monitor, the uptime and rate
// texts of the monitor cards, and the quick actions the edition offers (seven in the direct
// edition, three in the store edition).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneCore/MenuSupport/MenuAlerts.hpp"

namespace corvane {

struct MenuDashboardRules {
    static MenuHealthStatus status(const CorvaneSettings& settings, std::optional<std::int64_t> healthScore,
                                   const std::vector<MenuAlertItem>& alerts);
    // The status of a score alone: its band of the health scorer.
    static MenuHealthStatus status(std::int64_t healthScore);
    static std::string statusItemTitle(const CorvaneSettings& settings, MenuHealthStatus status,
                                       std::optional<std::int64_t> healthScore);
    static std::optional<MenuAlertSeverity> severity(MenuMonitorKind monitor, const std::vector<MenuAlertItem>& alerts);
    // Hours ("1h") from 3,600 s, else minutes truncated toward zero ("59m").
    static std::string formatDuration(double seconds);
    // A throughput as "<bytes>/s": negative and NaN read as 0, fractions are cut, and anything
    // beyond the 64-bit range is written as the largest amount.
    static std::string formatRate(double bytesPerSecond, MenuAlertPolicy::ByteText bytes = nullptr);
};

struct MenuQuickActionProvider {
    static std::vector<MenuQuickActionItem> actions(const std::optional<ScanReport>& report,
                                                    const std::vector<HungAppRecord>& hungApps,
                                                    const CorvaneDistributionPolicy& policy,
                                                    HomeLayoutKind layout = HomeLayoutKind::macOS);
};

} // namespace corvane
