#pragma once

// The permission checklist as the dashboard reads it: one row per operating-system grant or
// optional component the app may lack, and the report of all rows with its overall status and
// completion share. These are the records and their derived values only; evaluating the machine's
// state into a checklist belongs to the permissions subsystem.
//
// JSON keys are the field names; "systemSettingsURL" is left out when absent and every other key is
// required; enumerations are their raw values (the severity its integer); unknown values fail.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/CorvaneModule.hpp"
#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

enum class PermissionRequirementID {
    fullDiskAccess,
    notifications,
    menuBarLoginItem,
    privilegedHelper,
    realtimeMalwareMonitor,
    cloudProviderRoots,
};

inline constexpr EnumTable<PermissionRequirementID, 6> kPermissionRequirementIDNames{{{
    {PermissionRequirementID::fullDiskAccess, "fullDiskAccess"},
    {PermissionRequirementID::notifications, "notifications"},
    {PermissionRequirementID::menuBarLoginItem, "menuBarLoginItem"},
    {PermissionRequirementID::privilegedHelper, "privilegedHelper"},
    {PermissionRequirementID::realtimeMalwareMonitor, "realtimeMalwareMonitor"},
    {PermissionRequirementID::cloudProviderRoots, "cloudProviderRoots"},
}}};

std::string_view toString(PermissionRequirementID id);
std::optional<PermissionRequirementID> parsePermissionRequirementID(std::string_view rawValue);
CORVANE_JSON_ENUM(PermissionRequirementID, kPermissionRequirementIDNames)

enum class PermissionReadinessStatus { ready, needsAction, unavailable, notRequired };

inline constexpr EnumTable<PermissionReadinessStatus, 4> kPermissionReadinessStatusNames{{{
    {PermissionReadinessStatus::ready, "ready"},
    {PermissionReadinessStatus::needsAction, "needsAction"},
    {PermissionReadinessStatus::unavailable, "unavailable"},
    {PermissionReadinessStatus::notRequired, "notRequired"},
}}};

std::string_view toString(PermissionReadinessStatus status);
std::optional<PermissionReadinessStatus> parsePermissionReadinessStatus(std::string_view rawValue);
CORVANE_JSON_ENUM(PermissionReadinessStatus, kPermissionReadinessStatusNames)

// Ordered by raw value; written as the integer.
enum class PermissionReadinessSeverity { optional = 0, recommended = 1, required = 2 };

std::optional<PermissionReadinessSeverity> permissionReadinessSeverityFromRawValue(long long rawValue);
void to_json(Json& json, const PermissionReadinessSeverity& severity);
void from_json(const Json& json, PermissionReadinessSeverity& severity);

enum class PermissionRepairAction {
    none,
    openFullDiskAccessSettings,
    requestNotifications,
    enableMenuBarLoginItem,
    installPrivilegedHelper,
    requestEndpointSecurityEntitlement,
    connectCloudProvider,
};

inline constexpr EnumTable<PermissionRepairAction, 7> kPermissionRepairActionNames{{{
    {PermissionRepairAction::none, "none"},
    {PermissionRepairAction::openFullDiskAccessSettings, "openFullDiskAccessSettings"},
    {PermissionRepairAction::requestNotifications, "requestNotifications"},
    {PermissionRepairAction::enableMenuBarLoginItem, "enableMenuBarLoginItem"},
    {PermissionRepairAction::installPrivilegedHelper, "installPrivilegedHelper"},
    {PermissionRepairAction::requestEndpointSecurityEntitlement, "requestEndpointSecurityEntitlement"},
    {PermissionRepairAction::connectCloudProvider, "connectCloudProvider"},
}}};

std::string_view toString(PermissionRepairAction action);
std::optional<PermissionRepairAction> parsePermissionRepairAction(std::string_view rawValue);
CORVANE_JSON_ENUM(PermissionRepairAction, kPermissionRepairActionNames)

struct PermissionChecklistItem {
    PermissionRequirementID id = PermissionRequirementID::fullDiskAccess;
    std::string title;
    PermissionReadinessStatus status = PermissionReadinessStatus::ready;
    PermissionReadinessSeverity severity = PermissionReadinessSeverity::optional;
    std::vector<CorvaneModule> affectedModules;
    std::string message;
    std::string recovery;
    PermissionRepairAction repairAction = PermissionRepairAction::none;
    std::optional<std::string> systemSettingsURL;
    std::map<std::string, std::string> metadata;

    bool operator==(const PermissionChecklistItem&) const = default;

    // Required, and needing action or unavailable.
    bool blocksParity() const;
};

struct PermissionReadinessReport {
    Date generatedAt{};
    std::vector<PermissionChecklistItem> items;

    bool operator==(const PermissionReadinessReport&) const = default;

    std::int64_t readyCount() const;
    // needsAction only (not unavailable).
    std::int64_t actionRequiredCount() const;
    std::vector<PermissionChecklistItem> blockingItems() const;
    // 100 without items; else ready or notRequired items / items x 100, rounded half away from zero.
    std::int64_t completionPercent() const;
    // unavailable when a required item is unavailable; else needsAction when a required item needs
    // action; else ready (also without items).
    PermissionReadinessStatus overallStatus() const;
};

void to_json(Json& json, const PermissionChecklistItem& item);
void from_json(const Json& json, PermissionChecklistItem& item);
void to_json(Json& json, const PermissionReadinessReport& report);
void from_json(const Json& json, PermissionReadinessReport& report);

} // namespace corvane
