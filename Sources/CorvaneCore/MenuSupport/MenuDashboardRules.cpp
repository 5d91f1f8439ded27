#include "CorvaneCore/MenuSupport/MenuDashboardRules.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "CorvaneCore/Scan/HealthBand.hpp"

namespace corvane {

MenuHealthStatus MenuDashboardRules::status(const CorvaneSettings& settings, std::optional<std::int64_t> healthScore,
                                            const std::vector<MenuAlertItem>& alerts) {
    const auto any = [&](MenuAlertSeverity severity) {
        return std::any_of(alerts.begin(), alerts.end(), [&](const MenuAlertItem& a) { return a.severity == severity; });
    };
    if (!settings.menuMonitorEnabled) return MenuHealthStatus::attention;
    if (healthScore) return status(*healthScore);
    if (any(MenuAlertSeverity::critical)) return MenuHealthStatus::critical;
    return any(MenuAlertSeverity::warning) ? MenuHealthStatus::attention : MenuHealthStatus::healthy;
}

MenuHealthStatus MenuDashboardRules::status(std::int64_t healthScore) {
    // One score reads one way in every program: the app shows this same band.
    switch (healthBand(healthScore)) {
    case HealthBand::attention: return MenuHealthStatus::critical;
    case HealthBand::watch: return MenuHealthStatus::attention;
    case HealthBand::healthy: return MenuHealthStatus::healthy;
    }
    return MenuHealthStatus::healthy;
}

std::string MenuDashboardRules::statusItemTitle(const CorvaneSettings& settings, MenuHealthStatus status,
                                                std::optional<std::int64_t> healthScore) {
    if (!settings.menuMonitorEnabled) return "Corvane Off";
    if (healthScore) return "Corvane " + std::to_string(*healthScore);
    switch (status) {
    case MenuHealthStatus::healthy: return "Corvane OK";
    case MenuHealthStatus::attention: return "Corvane !";
    case MenuHealthStatus::critical: return "Corvane !!";
    }
    return "Corvane";
}

std::optional<MenuAlertSeverity> MenuDashboardRules::severity(MenuMonitorKind monitor, const std::vector<MenuAlertItem>& alerts) {
    std::vector<MenuAlertKind> kinds;
    switch (monitor) {
    case MenuMonitorKind::storage: kinds = {MenuAlertKind::lowStorage}; break;
    case MenuMonitorKind::memory: kinds = {MenuAlertKind::thermalPressure, MenuAlertKind::memoryPressure}; break;
    case MenuMonitorKind::swapHealth: kinds = {MenuAlertKind::swapWritePressure}; break;
    case MenuMonitorKind::cpu: kinds = {MenuAlertKind::thermalPressure}; break;
    case MenuMonitorKind::battery: kinds = {MenuAlertKind::lowBattery}; break;
    case MenuMonitorKind::devices: kinds = {MenuAlertKind::lowExternalDriveSpace, MenuAlertKind::lowBluetoothBattery}; break;
    case MenuMonitorKind::protection: kinds = {MenuAlertKind::malwareDetection, MenuAlertKind::protectionUnavailable}; break;
    case MenuMonitorKind::network:
    case MenuMonitorKind::recommendations: break;
    }
    std::optional<MenuAlertSeverity> highest;
    for (const auto& alert : alerts) {
        if (std::find(kinds.begin(), kinds.end(), alert.kind) == kinds.end()) continue;
        if (!highest || static_cast<int>(alert.severity) > static_cast<int>(*highest)) highest = alert.severity;
    }
    return highest;
}

std::string MenuDashboardRules::formatDuration(double seconds) {
    // Clamped before converting, so an infinite or huge uptime stays defined.
    const double bounded = std::isnan(seconds) ? 0.0 : std::clamp(seconds, -9.0e15, 9.0e15);
    const auto hours = static_cast<std::int64_t>(bounded / 3600.0);
    if (hours >= 1) return std::to_string(hours) + "h";
    return std::to_string(static_cast<std::int64_t>(bounded / 60.0)) + "m";
}

std::string MenuDashboardRules::formatRate(double bytesPerSecond, MenuAlertPolicy::ByteText bytes) {
    // 2^63 is the first double past the 64-bit range; every smaller non-negative value converts.
    constexpr double beyondRange = 9'223'372'036'854'775'808.0;
    std::int64_t amount = 0;
    if (bytesPerSecond >= beyondRange) {
        amount = std::numeric_limits<std::int64_t>::max();
    } else if (bytesPerSecond > 0) {
        amount = static_cast<std::int64_t>(bytesPerSecond);
    }
    return MenuAlertPolicy::byteText(bytes, amount) + "/s";
}

std::vector<MenuQuickActionItem> MenuQuickActionProvider::actions(const std::optional<ScanReport>& report,
                                                                  const std::vector<HungAppRecord>& hungApps,
                                                                  const CorvaneDistributionPolicy& policy,
                                                                  HomeLayoutKind layout) {
    static const std::vector<ScanCandidate> none;
    const auto& candidates = report ? report->candidates : none;
    const auto any = [&](auto&& predicate) { return std::any_of(candidates.begin(), candidates.end(), predicate); };
    std::vector<MenuQuickActionItem> items = {
        {MenuQuickAction::scan, "Scan", true, "Run VellScan."},
        {MenuQuickAction::reviewSwap, "Review Swap Pressure",
         any([](const ScanCandidate& c) { return c.kind == CandidateKind::ssdSwapWriteRisk || c.kind == CandidateKind::memoryPressure; }),
         layout == HomeLayoutKind::freedesktop ? "Open Silicon Health to reduce SSD swap writes."
                                               : "Open Silicon Health to reduce unified-memory SSD swap writes."},
    };
    if (policy.exposes(CorvaneModule::clean)) {
        items.push_back({MenuQuickAction::emptyTrash, "Empty Trash",
                         any([](const ScanCandidate& c) { return c.kind == CandidateKind::trash; }),
                         "Trash cleanup requires confirmation."});
    }
    if (policy.exposes(CorvaneModule::apps)) {
        items.push_back({MenuQuickAction::updateApps, "Update Apps",
                         any([](const ScanCandidate& c) { return c.behavior == RemovalBehavior::update; }),
                         "Open app update candidates."});
    }
    const bool direct = !policy.isAppStoreFreeEdition();
    if (direct) {
        items.push_back({MenuQuickAction::quitHungApps, "Quit Hung Apps", !hungApps.empty(), "Quit request requires confirmation."});
    }
    items.push_back({MenuQuickAction::openCorvane, "Open Corvane", true, "Open the main app."});
    if (direct) {
        const MenuQuickActionItem malware{MenuQuickAction::reviewMalware, "Review Malware",
                                          any([](const ScanCandidate& c) { return c.kind == CandidateKind::malwareThreat; }),
                                          "Open quarantinable threats."};
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(3, items.size())), malware);
    }
    return items;
}

} // namespace corvane
