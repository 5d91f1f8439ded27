#include "CorvaneCore/MenuSupport/MenuDashboardBuilder.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Monitoring/SwapWriteSignalText.hpp"
#include "CorvaneCore/Scan/HealthScorer.hpp"

namespace corvane {
namespace {

using MenuDashboardByteText = MenuAlertPolicy::ByteText;

MenuMonitorCard menuDashboardSwapCard(const std::optional<ScanReport>& report, const std::vector<MenuAlertItem>& alerts,
                                      MenuDashboardByteText bytes, HomeLayoutKind layout) {
    const auto severity = MenuDashboardRules::severity(MenuMonitorKind::swapHealth, alerts);
    const std::string title(corvane::title(MenuMonitorKind::swapHealth));
    const ScanCandidate* risk = nullptr;
    if (report) {
        const auto found = std::find_if(report->candidates.begin(), report->candidates.end(), [](const ScanCandidate& c) {
            return c.module == CorvaneModule::siliconHealth && c.kind == CandidateKind::ssdSwapWriteRisk;
        });
        if (found != report->candidates.end()) risk = &*found;
    }
    if (!risk) {
        return MenuMonitorCard::make(MenuMonitorKind::swapHealth, title, "Not scanned",
                                     "Run Silicon Health to baseline swap writes.", severity);
    }
    const auto& metadata = risk->metadata;
    const auto swapUsed = menuMetadataNumber(metadata, "swapUsedBytes");
    const auto rate = std::max(menuMetadataNumber(metadata, "trendSwapWriteBytesPerHour"),
                               menuMetadataNumber(metadata, "swapWriteBytesPerHour"));
    const auto projected = menuMetadataNumber(metadata, "projectedDailySwapWriteBytes");
    std::string signal = "moderate";
    const auto trend = metadata.find("trendSignal");
    if (trend != metadata.end() && (trend->second == "high" || trend->second == "elevated" || trend->second == "normal")) {
        signal = trend->second;
    } else if (const auto cycle = metadata.find("writeCycleSignal"); cycle != metadata.end()) {
        signal = cycle->second;
    }
    const std::string value = MenuAlertPolicy::byteText(bytes, swapUsed) + " swap";
    const std::string projection = projected > 0 ? ", " + MenuAlertPolicy::byteText(bytes, projected) + "/day projected" : "";
    if (layout == HomeLayoutKind::freedesktop) {
        // No rate after a measured window is a rate of nothing, not one still to come.
        const bool measured = std::max(menuMetadataNumber(metadata, "trendWindowSeconds"),
                                       menuMetadataNumber(metadata, "monitoringWindowSeconds")) > 0;
        const std::string recent = rate > 0   ? "Recent rate " + MenuAlertPolicy::byteText(bytes, rate) + "/hr" + projection + "."
                                   : measured ? std::string("Nothing was written to swap recently.")
                                              : std::string("The write rate needs a second scan.");
        return MenuMonitorCard::make(MenuMonitorKind::swapHealth, title, value,
                                     std::string(swapWriteSignalWords(signal)) + ". " + recent, severity);
    }
    const std::string rateText = rate > 0 ? MenuAlertPolicy::byteText(bytes, rate) + "/hr" : "baseline pending";
    return MenuMonitorCard::make(MenuMonitorKind::swapHealth, title, value,
                                 "Recent " + rateText + projection + ", signal " + signal, severity);
}

// A connection type's code in words (the freedesktop layout's network card).
std::string_view menuConnectionWords(std::string_view type) {
    if (type == "ethernet-or-wifi") return "Wired or Wi-Fi";
    if (type == "vpn") return "VPN";
    if (type == "bridge") return "Bridge";
    if (type == "apple-wireless-direct") return "Peer-to-peer Wi-Fi";
    return "Connected";
}

MenuMonitorCard menuDashboardNetworkCard(const SystemSnapshot& snapshot, const std::vector<NetworkThroughputRate>& rates,
                                         MenuDashboardByteText bytes, HomeLayoutKind layout) {
    const std::string title(corvane::title(MenuMonitorKind::network));
    const auto active = std::find_if(snapshot.networkInterfaces.begin(), snapshot.networkInterfaces.end(),
                                     [](const NetworkInterfaceMetric& metric) { return metric.isActive; });
    if (active == snapshot.networkInterfaces.end()) {
        return MenuMonitorCard::make(MenuMonitorKind::network, title, "No active interface", "Network collection is enabled.",
                                     std::nullopt);
    }
    const auto rate = std::find_if(rates.begin(), rates.end(),
                                   [&](const NetworkThroughputRate& r) { return r.interfaceName == active->name; });
    const std::string throughput = rate == rates.end()
                                       ? std::string("Throughput pending")
                                       : "Down " + MenuDashboardRules::formatRate(rate->receivedBytesPerSecond, bytes) +
                                             ", up " + MenuDashboardRules::formatRate(rate->sentBytesPerSecond, bytes);
    if (layout == HomeLayoutKind::freedesktop) {
        const std::string address = active->ipv4Address ? " at " + *active->ipv4Address + "." : ", no IPv4 address.";
        const std::string speed = rate == rates.end() ? "Measuring throughput." : throughput + ".";
        return MenuMonitorCard::make(MenuMonitorKind::network, title, active->displayName,
                                     std::string(menuConnectionWords(active->connectionType)) + address + " " + speed,
                                     std::nullopt);
    }
    return MenuMonitorCard::make(MenuMonitorKind::network, title, active->displayName,
                                 active->connectionType + ", " + active->ipv4Address.value_or("no IPv4") + ", " + throughput,
                                 std::nullopt);
}

// What is connected, in words: only the kinds present, so a computer without Thunderbolt never
// reads "0 Thunderbolt" ("1 external drive and 2 USB devices are connected.").
std::string menuDevicesSentence(const SystemSnapshot& snapshot) {
    struct Kind {
        ConnectedDeviceKind kind;
        const char* one;
        const char* many;
    };
    static constexpr Kind kinds[] = {
        {ConnectedDeviceKind::externalVolume, "external drive", "external drives"},
        {ConnectedDeviceKind::bluetooth, "Bluetooth device", "Bluetooth devices"},
        {ConnectedDeviceKind::usb, "USB device", "USB devices"},
        {ConnectedDeviceKind::thunderbolt, "Thunderbolt device", "Thunderbolt devices"},
        {ConnectedDeviceKind::other, "other device", "other devices"},
    };
    std::vector<std::string> parts;
    for (const auto& kind : kinds) {
        const auto n = std::count_if(snapshot.connectedDevices.begin(), snapshot.connectedDevices.end(),
                                     [&](const ConnectedDeviceMetric& device) { return device.kind == kind.kind; });
        if (n > 0) parts.push_back(std::to_string(n) + " " + (n == 1 ? kind.one : kind.many));
    }
    if (parts.empty()) return "Nothing is connected.";
    std::string text = parts.front();
    for (std::size_t index = 1; index < parts.size(); ++index) {
        text += (index + 1 == parts.size() ? " and " : ", ") + parts[index];
    }
    const bool one = snapshot.connectedDevices.size() == 1;
    return text + (one ? " is connected." : " are connected.");
}

MenuMonitorCard menuDashboardDevicesCard(const SystemSnapshot& snapshot, const std::vector<MenuAlertItem>& alerts,
                                         HomeLayoutKind layout) {
    const auto count = [&](ConnectedDeviceKind kind) {
        return std::to_string(std::count_if(snapshot.connectedDevices.begin(), snapshot.connectedDevices.end(),
                                            [&](const ConnectedDeviceMetric& device) { return device.kind == kind; }));
    };
    const std::string detail = layout == HomeLayoutKind::freedesktop
                                   ? menuDevicesSentence(snapshot)
                                   : count(ConnectedDeviceKind::externalVolume) + " external, " +
                                         count(ConnectedDeviceKind::bluetooth) + " Bluetooth, " +
                                         count(ConnectedDeviceKind::usb) + " USB, " +
                                         count(ConnectedDeviceKind::thunderbolt) + " Thunderbolt";
    return MenuMonitorCard::make(MenuMonitorKind::devices, std::string(title(MenuMonitorKind::devices)),
                                 std::to_string(snapshot.connectedDevices.size()) + " connected", detail,
                                 MenuDashboardRules::severity(MenuMonitorKind::devices, alerts));
}

// The thermal state as a sentence (the freedesktop layout's cards); a state the reader does not
// know reads as no reading.
std::string_view menuThermalSentence(std::string_view state) {
    if (state == "nominal") return "Temperature is normal.";
    if (state == "fair") return "Temperature is raised.";
    if (state == "serious") return "Temperature is high.";
    if (state == "critical") return "Temperature is critical.";
    return "No temperature reading.";
}

// Charging and the power source as sentences (the freedesktop layout's battery card).
std::string menuBatterySentence(const BatteryMetric& battery) {
    std::string text = !battery.isCharging ? "Charging state unknown." : (*battery.isCharging ? "Charging." : "Not charging.");
    if (battery.powerSource == "AC Power") text += " On mains power.";
    else if (battery.powerSource == "Battery Power") text += " On battery power.";
    return text;
}

// The real-time watch's state as a sentence (the freedesktop layout's card).
std::string_view menuRealtimeSentence(RealtimeMonitorAvailability availability) {
    switch (availability) {
    case RealtimeMonitorAvailability::disabledInSettings: return "Real-time watch is off in Settings.";
    case RealtimeMonitorAvailability::available: return "Real-time watch is on.";
    case RealtimeMonitorAvailability::missingEndpointSecurityEntitlement:
        return "Real-time watch is not available on this computer.";
    }
    return "Real-time watch is not available on this computer.";
}

MenuMonitorCard menuDashboardProtectionCard(const SystemSnapshot& snapshot, const std::vector<MenuAlertItem>& alerts,
                                            const CorvaneDistributionPolicy& policy, HomeLayoutKind layout) {
    if (policy.isAppStoreFreeEdition()) {
        return MenuMonitorCard::make(MenuMonitorKind::protection, "Privacy", "On device",
                                     "Review privacy traces and sensitive permissions in Corvane.", std::nullopt);
    }
    const auto& protection = snapshot.protection;
    if (layout == HomeLayoutKind::freedesktop) {
        return MenuMonitorCard::make(MenuMonitorKind::protection, std::string(title(MenuMonitorKind::protection)),
                                     std::to_string(protection.lastThreatCount) + " threats",
                                     "Signatures " + protection.signatureDatabaseVersion + ". " +
                                         std::string(menuRealtimeSentence(protection.realtimeAvailability)) +
                                         (protection.backgroundScanEnabled ? " Background scans are on."
                                                                           : " Background scans are off."),
                                     MenuDashboardRules::severity(MenuMonitorKind::protection, alerts));
    }
    return MenuMonitorCard::make(MenuMonitorKind::protection, std::string(title(MenuMonitorKind::protection)),
                                 std::to_string(protection.lastThreatCount) + " threats",
                                 "DB " + protection.signatureDatabaseVersion + ", real-time " +
                                     std::string(toString(protection.realtimeAvailability)) + ", background " +
                                     (protection.backgroundScanEnabled ? "on" : "off"),
                                 MenuDashboardRules::severity(MenuMonitorKind::protection, alerts));
}

// A recommendation is logged when it is shown or dismissed: advice, not something done.
bool menuDashboardRecordsWhatWasDone(const ActivityEvent& event) { return event.type != ActivityEventType::recommendation; }

} // namespace

std::optional<MenuMonitorCard> MenuDashboardBuilder::card(MenuMonitorKind monitor, const SystemSnapshot& snapshot,
                                                          const std::optional<ScanReport>& report,
                                                          const std::vector<MenuAlertItem>& alerts,
                                                          const std::vector<NetworkThroughputRate>& networkRates,
                                                          const CorvaneDistributionPolicy& policy, ByteText bytes,
                                                          HomeLayoutKind layout) {
    const std::string monitorTitle(title(monitor));
    const auto severity = MenuDashboardRules::severity(monitor, alerts);
    const auto& memory = snapshot.memory;
    const bool desktop = layout == HomeLayoutKind::freedesktop;
    switch (monitor) {
    case MenuMonitorKind::storage: {
        if (!snapshot.storage) return std::nullopt;
        const auto& storage = *snapshot.storage;
        return MenuMonitorCard::make(monitor, monitorTitle, MenuAlertPolicy::byteText(bytes, storage.availableBytes) + " available",
                                     MenuAlertPolicy::byteText(bytes, storage.totalBytes) + " total on " +
                                         menuVolumeLabel(storage.mountPath),
                                     severity);
    }
    case MenuMonitorKind::memory: {
        // Physical memory beyond the signed range is shown as the largest amount rather than wrapping.
        const auto physical = static_cast<std::int64_t>(
            std::min<std::uint64_t>(memory.physicalBytes, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())));
        const std::string uptime = MenuDashboardRules::formatDuration(memory.systemUptime);
        return MenuMonitorCard::make(monitor, monitorTitle, formatBinaryByteCount(physical),
                                     desktop ? std::string(menuThermalSentence(memory.thermalState)) + " Up for " + uptime + "."
                                             : "Thermal " + memory.thermalState + ", uptime " + uptime,
                                     severity);
    }
    case MenuMonitorKind::swapHealth: return menuDashboardSwapCard(report, alerts, bytes, layout);
    case MenuMonitorKind::cpu:
        return MenuMonitorCard::make(monitor, monitorTitle, std::to_string(memory.activeProcessorCount) + " cores",
                                     desktop ? std::string(menuThermalSentence(memory.thermalState))
                                             : "Thermal " + memory.thermalState,
                                     severity);
    case MenuMonitorKind::battery: {
        const auto& battery = snapshot.battery;
        const std::string charging = !battery.isCharging ? "state unknown" : (*battery.isCharging ? "charging" : "not charging");
        return MenuMonitorCard::make(monitor, monitorTitle,
                                     battery.percent ? std::to_string(*battery.percent) + "%" : std::string("Unknown"),
                                     desktop ? menuBatterySentence(battery) : charging + ", " + battery.powerSource, severity);
    }
    case MenuMonitorKind::network: return menuDashboardNetworkCard(snapshot, networkRates, bytes, layout);
    case MenuMonitorKind::devices: return menuDashboardDevicesCard(snapshot, alerts, layout);
    case MenuMonitorKind::protection: return menuDashboardProtectionCard(snapshot, alerts, policy, layout);
    case MenuMonitorKind::recommendations:
        return MenuMonitorCard::make(monitor, monitorTitle, "Available", "Open Corvane for ranked recommendations.", std::nullopt);
    }
    return std::nullopt;
}

MenuDashboardModel MenuDashboardBuilder::build(const SystemSnapshot& snapshot, const std::optional<ScanReport>& report,
                                               const CorvaneSettings& settings,
                                               const std::optional<MenuMonitorResourceDecision>& resourceDecision,
                                               const std::optional<std::vector<MenuAlertItem>>& alerts,
                                               const std::vector<HungAppRecord>& hungApps,
                                               const std::vector<ActivityEvent>& recentActivity,
                                               const std::vector<NetworkThroughputRate>& networkRates,
                                               const CorvaneDistributionPolicy& policy, ByteText bytes,
                                               HomeLayoutKind layout) {
    const auto decision = resourceDecision ? *resourceDecision
                                           : MenuMonitorResourcePolicy::defaultPolicy().evaluate(settings, snapshot);
    auto currentAlerts = alerts ? *alerts : MenuAlertPolicy::alerts(snapshot, report, settings, hungApps, policy, bytes,
                                                                                 layout);

    MenuDashboardModel model;
    if (report) model.healthScore = HealthScorer(layout).score(*report).score;
    model.healthStatus = MenuDashboardRules::status(settings, model.healthScore, currentAlerts);
    model.statusItemTitle = MenuDashboardRules::statusItemTitle(settings, model.healthStatus, model.healthScore);
    if (settings.menuMonitorEnabled) {
        for (const auto monitor : allMenuMonitorKinds()) {
            if (!decision.enabledMonitors.count(monitor)) continue;
            if (auto monitorCard = card(monitor, snapshot, report, currentAlerts, networkRates, policy, bytes, layout)) {
                model.cards.push_back(std::move(*monitorCard));
            }
        }
    }
    model.quickActions = MenuQuickActionProvider::actions(report, hungApps, policy, layout);
    for (const auto& event : recentActivity) {
        if (model.recentActivityMessages.size() == recentActivityLimit) break;
        if (menuDashboardRecordsWhatWasDone(event)) model.recentActivityMessages.push_back(event.message);
    }
    model.alerts = std::move(currentAlerts);
    model.resourceMode = decision.mode;
    model.refreshIntervalSeconds = decision.refreshIntervalSeconds;
    model.resourceReasons = decision.reasons;
    return model;
}

} // namespace corvane
