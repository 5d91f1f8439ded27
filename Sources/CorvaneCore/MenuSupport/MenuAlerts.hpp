#pragma once

// The menu-bar agent's vocabulary and its alert policy. At every refresh the agent derives the
// alerts from one system snapshot, the scan report it keeps, the settings, the hung applications
// and the edition; the popover shows them and the notification service decides separately whether
// to deliver them. So only the menu-monitor switch empties the list: turning notifications off
// silences deliveries, never the popover (a found threat still shows).
//
// Rules, in this order, at most one alert each: low storage, low battery, thermal pressure, memory
// pressure, swap write pressure, malware, real-time protection unavailable, app update sources,
// hung apps (not in the store edition), low external drive space, low Bluetooth battery. A value
// exactly at its threshold counts as crossing it. Thresholds are compared in the unit Settings
// shows: bytes as stored (decimal gigabytes there), percentages exactly (10 % free is low, 10.15 %
// is not); memory pressure is the share of installed memory in use at or above its percentage.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Foundation/SystemSnapshot.hpp"
#include "CorvaneCore/MenuSupport/HungApps.hpp"

namespace corvane {

enum class MenuAlertKind {
    lowStorage,
    lowBattery,
    thermalPressure,
    swapWritePressure,
    malwareDetection,
    appUpdates,
    hungApps,
    protectionUnavailable,
    lowExternalDriveSpace,
    lowBluetoothBattery,
    memoryPressure,
};
enum class MenuAlertSeverity { info, warning, critical };
enum class MenuQuickAction { scan, reviewSwap, emptyTrash, reviewMalware, updateApps, quitHungApps, openCorvane };
enum class MenuHealthStatus { healthy, attention, critical };

inline constexpr EnumTable<MenuAlertKind, 11> kMenuAlertKindNames{{{
    {MenuAlertKind::lowStorage, "lowStorage"},
    {MenuAlertKind::lowBattery, "lowBattery"},
    {MenuAlertKind::thermalPressure, "thermalPressure"},
    {MenuAlertKind::swapWritePressure, "swapWritePressure"},
    {MenuAlertKind::malwareDetection, "malwareDetection"},
    {MenuAlertKind::appUpdates, "appUpdates"},
    {MenuAlertKind::hungApps, "hungApps"},
    {MenuAlertKind::protectionUnavailable, "protectionUnavailable"},
    {MenuAlertKind::lowExternalDriveSpace, "lowExternalDriveSpace"},
    {MenuAlertKind::lowBluetoothBattery, "lowBluetoothBattery"},
    {MenuAlertKind::memoryPressure, "memoryPressure"},
}}};
inline constexpr EnumTable<MenuAlertSeverity, 3> kMenuAlertSeverityNames{{{
    {MenuAlertSeverity::info, "info"}, {MenuAlertSeverity::warning, "warning"}, {MenuAlertSeverity::critical, "critical"},
}}};
inline constexpr EnumTable<MenuQuickAction, 7> kMenuQuickActionNames{{{
    {MenuQuickAction::scan, "scan"},
    {MenuQuickAction::reviewSwap, "reviewSwap"},
    {MenuQuickAction::emptyTrash, "emptyTrash"},
    {MenuQuickAction::reviewMalware, "reviewMalware"},
    {MenuQuickAction::updateApps, "updateApps"},
    {MenuQuickAction::quitHungApps, "quitHungApps"},
    {MenuQuickAction::openCorvane, "openCorvane"},
}}};
inline constexpr EnumTable<MenuHealthStatus, 3> kMenuHealthStatusNames{{{
    {MenuHealthStatus::healthy, "healthy"}, {MenuHealthStatus::attention, "attention"}, {MenuHealthStatus::critical, "critical"},
}}};

CORVANE_JSON_ENUM(MenuAlertKind, kMenuAlertKindNames)
CORVANE_JSON_ENUM(MenuAlertSeverity, kMenuAlertSeverityNames)
CORVANE_JSON_ENUM(MenuQuickAction, kMenuQuickActionNames)
CORVANE_JSON_ENUM(MenuHealthStatus, kMenuHealthStatusNames)

std::string_view toString(MenuAlertKind kind);
std::optional<MenuAlertKind> parseMenuAlertKind(std::string_view rawValue);
std::string_view toString(MenuAlertSeverity severity);
std::optional<MenuAlertSeverity> parseMenuAlertSeverity(std::string_view rawValue);
std::string_view toString(MenuQuickAction action);
std::optional<MenuQuickAction> parseMenuQuickAction(std::string_view rawValue);
const std::vector<MenuQuickAction>& allMenuQuickActions();
std::string_view toString(MenuHealthStatus status);
std::optional<MenuHealthStatus> parseMenuHealthStatus(std::string_view rawValue);
std::string_view title(MenuHealthStatus status);  // "Healthy", "Needs Attention", "Critical"

struct MenuAlertItem {
    std::string id;  // the kind's raw value
    MenuAlertKind kind = MenuAlertKind::lowStorage;
    std::string title;
    std::string detail;
    std::optional<MenuQuickAction> action;
    MenuAlertSeverity severity = MenuAlertSeverity::info;

    static MenuAlertItem make(MenuAlertKind kind, std::string title, std::string detail,
                              std::optional<MenuQuickAction> action, MenuAlertSeverity severity);
    bool operator==(const MenuAlertItem&) const = default;
};

struct MenuQuickActionItem {
    MenuQuickAction action = MenuQuickAction::scan;
    std::string title;
    bool enabled = false;
    std::string reason;

    bool operator==(const MenuQuickActionItem&) const = default;
};

void to_json(nlohmann::json& json, const MenuAlertItem& item);
void from_json(const nlohmann::json& json, MenuAlertItem& item);
void to_json(nlohmann::json& json, const MenuQuickActionItem& item);
void from_json(const nlohmann::json& json, MenuQuickActionItem& item);

// A finding's metadata value read as signed 64-bit decimal text; missing or unparsable gives 0.
std::int64_t menuMetadataNumber(const Metadata& metadata, const std::string& key);

// The name to show for a mounted volume: its file-system label, else the mount path.
std::string menuVolumeLabel(const std::string& mountPath);

struct MenuAlertPolicy {
    // Byte amounts are written by this function (the locale's file-size text by default).
    using ByteText = std::string (*)(std::int64_t);
    // `amount` through `bytes`, or the locale's file-size text when none is given.
    static std::string byteText(ByteText bytes, std::int64_t amount);

    static std::vector<MenuAlertItem> alerts(const SystemSnapshot& snapshot, const std::optional<ScanReport>& report,
                                             const CorvaneSettings& settings, const std::vector<HungAppRecord>& hungApps,
                                             const CorvaneDistributionPolicy& policy, ByteText bytes = nullptr,
                                             HomeLayoutKind layout = HomeLayoutKind::macOS);
    // The freedesktop layout's memory is no Mac's unified memory.
    static std::optional<MenuAlertItem> swapWritePressureAlert(const std::optional<ScanReport>& report,
                                                               ByteText bytes = nullptr,
                                                               HomeLayoutKind layout = HomeLayoutKind::macOS);
    static std::vector<MenuAlertItem> deduplicate(std::vector<MenuAlertItem> alerts);
};

} // namespace corvane
