#include "CorvaneCore/MenuSupport/MenuAlerts.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>
#include <set>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"

namespace corvane {

namespace {

// "\x20" and the other octal/hex escapes udev writes into /dev/disk/by-label names.
std::string menuVolumeUnescapeLabel(const std::string& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
            unsigned value = 0;
            const auto [end, error] = std::from_chars(name.data() + i + 2, name.data() + i + 4, value, 16);
            if (error == std::errc() && end == name.data() + i + 4) {
                out += static_cast<char>(value);
                i += 3;
                continue;
            }
        }
        out += name[i];
    }
    return out;
}

} // namespace

std::int64_t menuMetadataNumber(const Metadata& metadata, const std::string& key) {
    const auto it = metadata.find(key);
    if (it == metadata.end()) return 0;
    std::int64_t value = 0;
    const auto& text = it->second;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

std::string_view toString(MenuAlertKind kind) { return kMenuAlertKindNames.name(kind); }
std::optional<MenuAlertKind> parseMenuAlertKind(std::string_view rawValue) { return kMenuAlertKindNames.parse(rawValue); }
std::string_view toString(MenuAlertSeverity severity) { return kMenuAlertSeverityNames.name(severity); }
std::optional<MenuAlertSeverity> parseMenuAlertSeverity(std::string_view rawValue) {
    return kMenuAlertSeverityNames.parse(rawValue);
}
std::string_view toString(MenuQuickAction action) { return kMenuQuickActionNames.name(action); }
std::optional<MenuQuickAction> parseMenuQuickAction(std::string_view rawValue) {
    return kMenuQuickActionNames.parse(rawValue);
}
const std::vector<MenuQuickAction>& allMenuQuickActions() {
    static const std::vector<MenuQuickAction> all = [] {
        const auto cases = kMenuQuickActionNames.allCases();
        return std::vector<MenuQuickAction>(cases.begin(), cases.end());
    }();
    return all;
}
std::string_view toString(MenuHealthStatus status) { return kMenuHealthStatusNames.name(status); }
std::optional<MenuHealthStatus> parseMenuHealthStatus(std::string_view rawValue) {
    return kMenuHealthStatusNames.parse(rawValue);
}
std::string_view title(MenuHealthStatus status) {
    switch (status) {
    case MenuHealthStatus::healthy: return "Healthy";
    case MenuHealthStatus::attention: return "Needs Attention";
    case MenuHealthStatus::critical: return "Critical";
    }
    return {};
}

MenuAlertItem MenuAlertItem::make(MenuAlertKind kind, std::string title, std::string detail,
                                  std::optional<MenuQuickAction> action, MenuAlertSeverity severity) {
    return {std::string(toString(kind)), kind, std::move(title), std::move(detail), action, severity};
}

void to_json(nlohmann::json& json, const MenuAlertItem& item) {
    json = nlohmann::json{{"id", item.id}, {"kind", item.kind}, {"title", item.title}, {"detail", item.detail},
                          {"severity", item.severity}};
    if (item.action) json["action"] = *item.action;
}

void from_json(const nlohmann::json& json, MenuAlertItem& item) {
    item.id = requireMember<std::string>(json, "id");
    item.kind = requireMember<MenuAlertKind>(json, "kind");
    item.title = requireMember<std::string>(json, "title");
    item.detail = requireMember<std::string>(json, "detail");
    item.action = optionalMember<MenuQuickAction>(json, "action");
    item.severity = requireMember<MenuAlertSeverity>(json, "severity");
}

void to_json(nlohmann::json& json, const MenuQuickActionItem& item) {
    json = nlohmann::json{{"action", item.action}, {"title", item.title}, {"enabled", item.enabled}, {"reason", item.reason}};
}

void from_json(const nlohmann::json& json, MenuQuickActionItem& item) {
    item.action = requireMember<MenuQuickAction>(json, "action");
    item.title = requireMember<std::string>(json, "title");
    item.enabled = requireMember<bool>(json, "enabled");
    item.reason = requireMember<std::string>(json, "reason");
}

std::string menuVolumeLabel(const std::string& mountPath) {
    struct stat mount {};
    if (::stat(mountPath.c_str(), &mount) != 0) return mountPath;
    const std::filesystem::path labels = "/dev/disk/by-label";
    const auto entries = FileSystemUtilities::folderEntries(labels);
    if (!entries) return mountPath;
    for (const auto& entry : *entries) {
        struct stat device {};
        // The label's link points at the block device whose number the mounted file system carries.
        if (::stat((labels / entry.name).c_str(), &device) == 0 && S_ISBLK(device.st_mode) && device.st_rdev == mount.st_dev) {
            auto label = menuVolumeUnescapeLabel(entry.name);
            if (!label.empty()) return label;
        }
    }
    return mountPath;
}

std::string MenuAlertPolicy::byteText(ByteText bytes, std::int64_t amount) {
    return bytes ? bytes(amount) : formatFileSize(amount);
}

std::optional<MenuAlertItem> MenuAlertPolicy::swapWritePressureAlert(const std::optional<ScanReport>& report, ByteText bytes,
                                                                     HomeLayoutKind layout) {
    if (!report) return std::nullopt;
    const ScanCandidate* risk = nullptr;
    std::int64_t pressureCount = 0;
    bool any = false;
    for (const auto& candidate : report->candidates) {
        if (candidate.module != CorvaneModule::siliconHealth) continue;
        any = true;
        if (!risk && candidate.kind == CandidateKind::ssdSwapWriteRisk) risk = &candidate;
        if (candidate.kind == CandidateKind::memoryPressure) ++pressureCount;
    }
    if (!any) return std::nullopt;
    const Metadata empty;
    const Metadata& metadata = risk ? risk->metadata : empty;
    std::string signal;
    if (const auto trend = metadata.find("trendSignal"); trend != metadata.end() && (trend->second == "high" || trend->second == "elevated")) {
        signal = trend->second;
    } else if (const auto cycle = metadata.find("writeCycleSignal"); cycle != metadata.end()) {
        signal = cycle->second;
    }
    const std::int64_t rate = std::max(menuMetadataNumber(metadata, "trendSwapWriteBytesPerHour"),
                                       menuMetadataNumber(metadata, "swapWriteBytesPerHour"));
    const std::int64_t projected = menuMetadataNumber(metadata, "projectedDailySwapWriteBytes");
    const std::int64_t swapUsed = menuMetadataNumber(metadata, "swapUsedBytes");
    const bool high = signal == "high" || (risk && risk->safety == SafetyClassification::highRisk) || rate >= 21'474'836'480;
    const bool elevated = signal == "elevated" || rate >= 5'368'709'120;
    if (!high && !elevated && pressureCount == 0) return std::nullopt;
    const std::string count = std::to_string(pressureCount);
    std::string detail;
    if (rate > 0) {
        detail = byteText(bytes, rate) + "/hr swap write rate";
        if (projected > 0) detail += ", projected " + byteText(bytes, projected) + "/day";
        detail += "; " + count + " memory source(s) need review.";
    } else if (swapUsed > 0) {
        detail = byteText(bytes, swapUsed) + " swap in use; " + count + " memory source(s) need review.";
    } else {
        detail = count + " memory source(s) may increase " +
                 (layout == HomeLayoutKind::freedesktop ? "" : "unified-memory ") + "swap writes.";
    }
    return MenuAlertItem::make(MenuAlertKind::swapWritePressure, high ? "High swap write pressure" : "Swap pressure rising",
                               detail, MenuQuickAction::reviewSwap,
                               high ? MenuAlertSeverity::critical : MenuAlertSeverity::warning);
}

namespace {

// Whether part is at most `percent` % of whole (or, with `inclusive` false, strictly below it),
// compared exactly in integers: no rounding moves 10.15 % to 10 %.
bool atOrBelowPercent(std::int64_t part, std::int64_t whole, std::int64_t percent, bool inclusive = true) {
    std::int64_t left = 0;
    std::int64_t right = 0;
    if (__builtin_mul_overflow(part, std::int64_t{100}, &left) || __builtin_mul_overflow(percent, whole, &right)) {
        // Beyond any real volume: compared in floating point, close enough there.
        const long double l = static_cast<long double>(part) * 100.0L;
        const long double r = static_cast<long double>(percent) * static_cast<long double>(whole);
        return inclusive ? l <= r : l < r;
    }
    return inclusive ? left <= right : left < right;
}

// The whole percent of `whole` that `part` is, rounded down (0 for nothing of nothing).
std::int64_t wholePercent(std::int64_t part, std::int64_t whole) {
    if (whole <= 0) return 0;
    return static_cast<std::int64_t>(static_cast<long double>(std::max<std::int64_t>(part, 0)) * 100.0L /
                                     static_cast<long double>(whole));
}

} // namespace

std::vector<MenuAlertItem> MenuAlertPolicy::deduplicate(std::vector<MenuAlertItem> alerts) {
    std::set<MenuAlertKind> seen;
    std::vector<MenuAlertItem> kept;
    for (auto& alert : alerts) {
        if (seen.insert(alert.kind).second) kept.push_back(std::move(alert));
    }
    return kept;
}

std::vector<MenuAlertItem> MenuAlertPolicy::alerts(const SystemSnapshot& snapshot, const std::optional<ScanReport>& report,
                                                   const CorvaneSettings& settings,
                                                   const std::vector<HungAppRecord>& hungApps,
                                                   const CorvaneDistributionPolicy& policy, ByteText bytes,
                                                   HomeLayoutKind layout) {
    std::vector<MenuAlertItem> alerts;
    if (!settings.menuMonitorEnabled) return alerts;
    const auto enabled = [&](MenuMonitorKind kind) { return settings.enabledMenuMonitors.count(kind) > 0; };
    static const std::vector<ScanCandidate> noCandidates;
    const auto& candidates = report ? report->candidates : noCandidates;

    if (enabled(MenuMonitorKind::storage) && snapshot.storage && snapshot.storage->totalBytes > 0) {
        const auto& storage = *snapshot.storage;
        if (atOrBelowPercent(storage.availableBytes, storage.totalBytes, settings.menuLowStoragePercentThreshold) ||
            storage.availableBytes <= settings.menuLowStorageBytesThreshold) {
            alerts.push_back(MenuAlertItem::make(
                MenuAlertKind::lowStorage, "Low storage",
                byteText(bytes, storage.availableBytes) + " available on " + menuVolumeLabel(storage.mountPath) + ".",
                MenuQuickAction::scan, MenuAlertSeverity::warning));
        }
    }
    if (enabled(MenuMonitorKind::battery) && snapshot.battery.percent && snapshot.battery.isCharging != true &&
        *snapshot.battery.percent <= settings.menuLowBatteryPercentThreshold) {
        alerts.push_back(MenuAlertItem::make(MenuAlertKind::lowBattery, "Low battery",
                                             "Battery is at " + std::to_string(*snapshot.battery.percent) + "% and not charging.",
                                             std::nullopt, MenuAlertSeverity::warning));
    }
    const auto& thermal = snapshot.memory.thermalState;
    if (enabled(MenuMonitorKind::cpu) && (thermal == "serious" || thermal == "critical")) {
        alerts.push_back(MenuAlertItem::make(MenuAlertKind::thermalPressure, "Thermal pressure",
                                             "Thermal state is " + thermal + ". Heavy background work should pause.",
                                             std::nullopt, MenuAlertSeverity::warning));
    }
    const auto& memory = snapshot.memory;
    if (enabled(MenuMonitorKind::memory) && snapshot.memoryUsedBytes && memory.physicalBytes > 0 &&
        memory.physicalBytes <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) &&
        !atOrBelowPercent(*snapshot.memoryUsedBytes, static_cast<std::int64_t>(memory.physicalBytes),
                          settings.menuHeavyRAMPercentThreshold, false)) {
        const auto used = wholePercent(*snapshot.memoryUsedBytes, static_cast<std::int64_t>(memory.physicalBytes));
        alerts.push_back(MenuAlertItem::make(
            MenuAlertKind::memoryPressure, "Memory pressure",
            std::to_string(used) + "% of memory is in use (alert at " +
                std::to_string(settings.menuHeavyRAMPercentThreshold) + "%). Quitting heavy apps frees it.",
            std::nullopt, MenuAlertSeverity::warning));
    }
    if (enabled(MenuMonitorKind::swapHealth)) {
        if (auto swap = swapWritePressureAlert(report, bytes, layout)) alerts.push_back(std::move(*swap));
    }
    const auto anyCandidate = [&](auto&& predicate) { return std::any_of(candidates.begin(), candidates.end(), predicate); };
    if (enabled(MenuMonitorKind::protection) && settings.menuAlertOnMalwareDetections &&
        (snapshot.protection.lastThreatCount >= 1 ||
         anyCandidate([](const ScanCandidate& c) { return c.kind == CandidateKind::malwareThreat; }))) {
        alerts.push_back(MenuAlertItem::make(MenuAlertKind::malwareDetection, "Malware needs review",
                                             "Corvane found threats that should be quarantined or reviewed.",
                                             MenuQuickAction::reviewMalware, MenuAlertSeverity::critical));
    }
    if (enabled(MenuMonitorKind::protection) && settings.malwareRealtimeMonitorEnabled &&
        snapshot.protection.realtimeAvailability != RealtimeMonitorAvailability::available) {
        alerts.push_back(MenuAlertItem::make(MenuAlertKind::protectionUnavailable, "Real-time protection unavailable",
                                             "The real-time monitor is enabled but not currently available.", std::nullopt,
                                             MenuAlertSeverity::warning));
    }
    if (settings.menuAlertOnAppUpdates && anyCandidate([](const ScanCandidate& c) { return c.behavior == RemovalBehavior::update; })) {
        alerts.push_back(MenuAlertItem::make(MenuAlertKind::appUpdates, "App update sources need review",
                                             "Review supported app update sources before Corvane confirms availability.",
                                             MenuQuickAction::updateApps, MenuAlertSeverity::info));
    }
    if (settings.menuAlertOnHungApps && !hungApps.empty() && !policy.isAppStoreFreeEdition()) {
        alerts.push_back(MenuAlertItem::make(MenuAlertKind::hungApps, "Hung apps detected",
                                             std::to_string(hungApps.size()) + " app(s) may need to be quit.",
                                             MenuQuickAction::quitHungApps, MenuAlertSeverity::warning));
    }
    if (enabled(MenuMonitorKind::devices) && settings.menuAlertOnExternalDriveSpace) {
        for (const auto& device : snapshot.connectedDevices) {
            if (device.kind == ConnectedDeviceKind::externalVolume && device.availableBytes &&
                *device.availableBytes <= settings.menuLowExternalDriveBytesThreshold) {
                alerts.push_back(MenuAlertItem::make(MenuAlertKind::lowExternalDriveSpace, "Low external drive space",
                                                     device.name + " has " + byteText(bytes, *device.availableBytes) +
                                                         " available.",
                                                     MenuQuickAction::scan, MenuAlertSeverity::warning));
                break;
            }
        }
    }
    if (enabled(MenuMonitorKind::devices) && settings.menuAlertOnBluetoothBattery) {
        for (const auto& device : snapshot.connectedDevices) {
            if (device.kind == ConnectedDeviceKind::bluetooth && device.batteryPercent &&
                *device.batteryPercent <= settings.menuLowBluetoothBatteryPercentThreshold) {
                alerts.push_back(MenuAlertItem::make(MenuAlertKind::lowBluetoothBattery, "Low Bluetooth battery",
                                                     device.name + " battery is at " +
                                                         std::to_string(*device.batteryPercent) + "%.",
                                                     std::nullopt, MenuAlertSeverity::warning));
                break;
            }
        }
    }
    return deduplicate(std::move(alerts));
}

} // namespace corvane
