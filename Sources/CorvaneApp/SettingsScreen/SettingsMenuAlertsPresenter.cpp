#include "CorvaneApp/SettingsScreen/SettingsPresenter.hpp"

#include <algorithm>
#include <array>

namespace corvane::app {

namespace {

struct MenuAlertChipSpec {
    const char* title;
    const char* symbol;
    const char* key;
    bool CorvaneSettings::*flag;
    bool needsMalwareScanner;
};

constexpr std::array<MenuAlertChipSpec, 5> kMenuAlertChips{{
    {"Malware", "shield", "menuAlertOnMalwareDetections", &CorvaneSettings::menuAlertOnMalwareDetections, true},
    {"App updates", "arrow.down.app", "menuAlertOnAppUpdates", &CorvaneSettings::menuAlertOnAppUpdates, false},
    {"Hung apps", "exclamationmark.triangle", "menuAlertOnHungApps", &CorvaneSettings::menuAlertOnHungApps, false},
    {"External drive", "externaldrive", "menuAlertOnExternalDriveSpace", &CorvaneSettings::menuAlertOnExternalDriveSpace,
     false},
    {"Bluetooth battery", "battery.25", "menuAlertOnBluetoothBattery", &CorvaneSettings::menuAlertOnBluetoothBattery,
     false},
}};

const char* menuMonitorSymbol(MenuMonitorKind kind) {
    switch (kind) {
    case MenuMonitorKind::storage: return "internaldrive";
    case MenuMonitorKind::memory: return "memorychip";
    case MenuMonitorKind::swapHealth: return "internaldrive.badge.exclamationmark";
    case MenuMonitorKind::cpu: return "cpu";
    case MenuMonitorKind::battery: return "battery.50";
    case MenuMonitorKind::network: return "network";
    case MenuMonitorKind::devices: return "display.2";
    case MenuMonitorKind::protection: return "shield";
    case MenuMonitorKind::recommendations: return "lightbulb";
    }
    return "circle";
}

SettingsThresholdRow menuThresholdRow(const MenuThresholdSpec& spec, const CorvaneSettings& settings) {
    const std::int64_t stored = settings.*spec.field;
    const std::int64_t value = spec.gigabytes ? gigabytesShown(stored) : stored;
    return {spec.key, spec.title, value, spec.minimum, spec.maximum,
            std::to_string(value) + (spec.gigabytes ? " GB" : "%")};
}

} // namespace

SettingsToggleChip settingsToggleChip(std::string title, std::string symbol, bool on, std::string key,
                                      std::string rawValue, bool memberMeansOn) {
    SettingsToggleChip chip;
    chip.accessibilityHint = "Toggles " + title + ".";
    chip.title = std::move(title);
    chip.glyph = symbol.empty() ? (on ? "checkmark.circle.fill" : "circle") : symbol;
    chip.symbol = std::move(symbol);
    chip.on = on;
    chip.key = std::move(key);
    chip.next = memberMeansOn ? !on : on;
    chip.rawValue = std::move(rawValue);
    chip.accessibilityValue = on ? "On" : "Off";
    return chip;
}

std::int64_t gigabytesShown(std::int64_t bytes) {
    return bytes < kGigabyte ? 1 : bytes / kGigabyte;
}

const std::array<MenuThresholdSpec, 6>& menuThresholdSpecs() {
    static const std::array<MenuThresholdSpec, 6> specs{{
        {"menuLowStoragePercentThreshold", "Low storage", &CorvaneSettings::menuLowStoragePercentThreshold, 1, 50, false},
        {"menuLowStorageBytesThreshold", "Minimum free space", &CorvaneSettings::menuLowStorageBytesThreshold, 1, 1000,
         true},
        {"menuLowBatteryPercentThreshold", "Low battery", &CorvaneSettings::menuLowBatteryPercentThreshold, 1, 50, false},
        {"menuHeavyRAMPercentThreshold", "Memory pressure", &CorvaneSettings::menuHeavyRAMPercentThreshold, 50, 99, false},
        {"menuLowExternalDriveBytesThreshold", "External drive", &CorvaneSettings::menuLowExternalDriveBytesThreshold, 1,
         1000, true},
        {"menuLowBluetoothBatteryPercentThreshold", "Bluetooth battery",
         &CorvaneSettings::menuLowBluetoothBatteryPercentThreshold, 1, 50, false},
    }};
    return specs;
}

SettingsMenuAlertsBlock SettingsMenuAlertsPresenter::present(const SettingsInput& input) {
    const auto& s = input.settings;
    const bool malware = input.policy.enablesMalwareScanner();
    SettingsMenuAlertsBlock block;
    block.eyebrow = input.layout == HomeLayoutKind::freedesktop ? "Tray" : "Menu bar";
    block.title = "Alerts & thresholds";
    for (const auto kind : allMenuMonitorKinds()) {
        // The store edition has no protection card; a stored entry stays in the set untouched.
        if (kind == MenuMonitorKind::protection && !malware) continue;
        block.monitors.push_back(settingsToggleChip(std::string(title(kind)), menuMonitorSymbol(kind),
                                                    s.enabledMenuMonitors.count(kind) > 0, "enabledMenuMonitors",
                                                    std::string(toString(kind)), true));
    }
    for (const auto& spec : kMenuAlertChips) {
        if (spec.needsMalwareScanner && !malware) continue;
        block.alerts.push_back(settingsToggleChip(spec.title, spec.symbol, s.*spec.flag, spec.key, "", true));
    }
    for (const auto& spec : menuThresholdSpecs()) block.thresholds.push_back(menuThresholdRow(spec, s));
    return block;
}

} // namespace corvane::app
