#pragma once

// What the app can do about one permission checklist row: the kind of repair, whether the app
// can carry it out itself, must leave it to the user, or cannot do it in this build, with the
// texts, link, command-line preview and facts the screens show. For the privileged helper the
// plan carries the helper's install plan. Planning performs no action and looks at no file.
//
// JSON keys are the field names; "systemSettingsURL", "commandLinePreview" and
// "helperInstallPlan" are left out when absent, every other key is required; unknown raw values
// fail.

#include <map>
#include <optional>
#include <string>

#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Helper/PrivilegedHelperInstallPlan.hpp"
#include "CorvaneCore/Maintenance/PermissionReadiness.hpp"

namespace corvane {

// One kind per repair action, in the same order.
enum class PermissionRepairPlanKind {
    none,
    openSystemSettings,
    requestNotificationAuthorization,
    installMenuLoginItem,
    installPrivilegedHelper,
    requestEndpointSecurityEntitlement,
    openCloudStorage,
};

inline constexpr EnumTable<PermissionRepairPlanKind, 7> kPermissionRepairPlanKindNames{{{
    {PermissionRepairPlanKind::none, "none"},
    {PermissionRepairPlanKind::openSystemSettings, "openSystemSettings"},
    {PermissionRepairPlanKind::requestNotificationAuthorization, "requestNotificationAuthorization"},
    {PermissionRepairPlanKind::installMenuLoginItem, "installMenuLoginItem"},
    {PermissionRepairPlanKind::installPrivilegedHelper, "installPrivilegedHelper"},
    {PermissionRepairPlanKind::requestEndpointSecurityEntitlement, "requestEndpointSecurityEntitlement"},
    {PermissionRepairPlanKind::openCloudStorage, "openCloudStorage"},
}}};

std::string_view toString(PermissionRepairPlanKind kind);
std::optional<PermissionRepairPlanKind> parsePermissionRepairPlanKind(std::string_view rawValue);
CORVANE_JSON_ENUM(PermissionRepairPlanKind, kPermissionRepairPlanKindNames)

enum class PermissionRepairAvailability { executable, manual, unavailable };

inline constexpr EnumTable<PermissionRepairAvailability, 3> kPermissionRepairAvailabilityNames{{{
    {PermissionRepairAvailability::executable, "executable"},
    {PermissionRepairAvailability::manual, "manual"},
    {PermissionRepairAvailability::unavailable, "unavailable"},
}}};

std::string_view toString(PermissionRepairAvailability availability);
std::optional<PermissionRepairAvailability> parsePermissionRepairAvailability(std::string_view rawValue);
CORVANE_JSON_ENUM(PermissionRepairAvailability, kPermissionRepairAvailabilityNames)

struct PermissionRepairPlan {
    PermissionRequirementID requirementID = PermissionRequirementID::fullDiskAccess;
    PermissionRepairAction action = PermissionRepairAction::none;
    PermissionRepairPlanKind kind = PermissionRepairPlanKind::none;
    PermissionRepairAvailability availability = PermissionRepairAvailability::manual;
    std::string title;
    std::string detail;
    std::string primaryActionTitle;
    std::optional<std::string> systemSettingsURL;
    // Shown to the user only; nothing parses or runs it.
    std::optional<std::string> commandLinePreview;
    std::map<std::string, std::string> metadata;
    std::optional<PrivilegedHelperInstallPlan> helperInstallPlan;

    bool operator==(const PermissionRepairPlan&) const = default;

    bool canExecuteInApp() const { return availability == PermissionRepairAvailability::executable; }
};

void to_json(Json& json, const PermissionRepairPlan& plan);
void from_json(const Json& json, PermissionRepairPlan& plan);

PermissionRepairPlanKind permissionRepairPlanKind(PermissionRepairAction action);

class PermissionRepairPlanner {
public:
    // `layout` picks the places and words the plans name (PlatformTerms); no default, so no
    // caller speaks of a Mac by leaving it out.
    explicit PermissionRepairPlanner(HomeLayoutKind layout) : layout_(layout) {}

    // Chosen by the item's repair action alone. A path counts as given even when empty.
    PermissionRepairPlan plan(const PermissionChecklistItem& item, const std::optional<std::string>& menuExecutablePath,
                              const std::optional<std::string>& helperExecutablePath) const;

private:
    HomeLayoutKind layout_;
};

} // namespace corvane
