#include "CorvaneCore/Insights/PermissionRepairPlan.hpp"

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/MetadataText.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"
#include "CorvaneCore/Helper/PrivilegedHelperInstallPlanner.hpp"

namespace corvane {

std::string_view toString(PermissionRepairPlanKind kind) { return kPermissionRepairPlanKindNames.name(kind); }
std::optional<PermissionRepairPlanKind> parsePermissionRepairPlanKind(std::string_view rawValue) {
    return kPermissionRepairPlanKindNames.parse(rawValue);
}

std::string_view toString(PermissionRepairAvailability availability) {
    return kPermissionRepairAvailabilityNames.name(availability);
}
std::optional<PermissionRepairAvailability> parsePermissionRepairAvailability(std::string_view rawValue) {
    return kPermissionRepairAvailabilityNames.parse(rawValue);
}

void to_json(Json& json, const PermissionRepairPlan& plan) {
    json = Json{
        {"requirementID", plan.requirementID},
        {"action", plan.action},
        {"kind", plan.kind},
        {"availability", plan.availability},
        {"title", plan.title},
        {"detail", plan.detail},
        {"primaryActionTitle", plan.primaryActionTitle},
        {"metadata", plan.metadata},
    };
    if (plan.systemSettingsURL) json["systemSettingsURL"] = *plan.systemSettingsURL;
    if (plan.commandLinePreview) json["commandLinePreview"] = *plan.commandLinePreview;
    if (plan.helperInstallPlan) json["helperInstallPlan"] = *plan.helperInstallPlan;
}

void from_json(const Json& json, PermissionRepairPlan& plan) {
    PermissionRepairPlan decoded;
    decoded.requirementID = requireMember<PermissionRequirementID>(json, "requirementID");
    decoded.action = requireMember<PermissionRepairAction>(json, "action");
    decoded.kind = requireMember<PermissionRepairPlanKind>(json, "kind");
    decoded.availability = requireMember<PermissionRepairAvailability>(json, "availability");
    decoded.title = requireMember<std::string>(json, "title");
    decoded.detail = requireMember<std::string>(json, "detail");
    decoded.primaryActionTitle = requireMember<std::string>(json, "primaryActionTitle");
    decoded.systemSettingsURL = optionalMember<std::string>(json, "systemSettingsURL");
    decoded.commandLinePreview = optionalMember<std::string>(json, "commandLinePreview");
    decoded.metadata = requireMember<std::map<std::string, std::string>>(json, "metadata");
    decoded.helperInstallPlan = optionalMember<PrivilegedHelperInstallPlan>(json, "helperInstallPlan");
    plan = std::move(decoded);
}

PermissionRepairPlanKind permissionRepairPlanKind(PermissionRepairAction action) {
    switch (action) {
    case PermissionRepairAction::none: return PermissionRepairPlanKind::none;
    case PermissionRepairAction::openFullDiskAccessSettings: return PermissionRepairPlanKind::openSystemSettings;
    case PermissionRepairAction::requestNotifications: return PermissionRepairPlanKind::requestNotificationAuthorization;
    case PermissionRepairAction::enableMenuBarLoginItem: return PermissionRepairPlanKind::installMenuLoginItem;
    case PermissionRepairAction::installPrivilegedHelper: return PermissionRepairPlanKind::installPrivilegedHelper;
    case PermissionRepairAction::requestEndpointSecurityEntitlement:
        return PermissionRepairPlanKind::requestEndpointSecurityEntitlement;
    case PermissionRepairAction::connectCloudProvider: return PermissionRepairPlanKind::openCloudStorage;
    }
    return PermissionRepairPlanKind::none;
}

PermissionRepairPlan PermissionRepairPlanner::plan(const PermissionChecklistItem& item,
                                                   const std::optional<std::string>& menuExecutablePath,
                                                   const std::optional<std::string>& helperExecutablePath) const {
    using Availability = PermissionRepairAvailability;
    PermissionRepairPlan plan;
    plan.requirementID = item.id;
    plan.action = item.repairAction;
    plan.kind = permissionRepairPlanKind(item.repairAction);
    auto fill = [&plan](Availability availability, std::string title, std::string detail, std::string button) {
        plan.availability = availability;
        plan.title = std::move(title);
        plan.detail = std::move(detail);
        plan.primaryActionTitle = std::move(button);
    };

    switch (item.repairAction) {
    case PermissionRepairAction::none:
        fill(Availability::manual, "No repair needed", item.recovery, "Done");
        break;
    case PermissionRepairAction::openFullDiskAccessSettings:
        fill(Availability::executable, "Open Full Disk Access",
             "Corvane can open the correct Privacy & Security pane. The user must enable Full Disk Access in System "
             "Settings.",
             "Open Settings");
        plan.systemSettingsURL = item.systemSettingsURL;
        break;
    case PermissionRepairAction::requestNotifications:
        fill(Availability::executable, "Request Notifications",
             "Corvane can request notification authorization and then refresh the permission checklist.",
             "Allow Notifications");
        plan.systemSettingsURL = item.systemSettingsURL;
        break;
    case PermissionRepairAction::enableMenuBarLoginItem: {
        plan.systemSettingsURL = item.systemSettingsURL;
        const bool desktop = layout_ == HomeLayoutKind::freedesktop;
        const std::string title = desktop ? "Enable Tray Startup Entry" : "Enable Menu-Bar Login Item";
        const PlatformTerms terms{layout_};
        const std::string loginItem{terms[PlatformTerm::loginItem]};
        if (menuExecutablePath) {
            fill(Availability::executable, title,
                 desktop ? "Corvane can write its tray monitor's autostart entry so it starts at login."
                         : "Corvane can register its menu-bar monitor LaunchAgent for login.",
                 "Enable");
            plan.commandLinePreview = "corvane menu login-item install " + *menuExecutablePath;
            plan.metadata["menuExecutablePath"] = *menuExecutablePath;
        } else {
            fill(Availability::manual, title,
                 "Corvane needs the packaged CorvaneMenu executable path before it can install the " + loginItem + ".",
                 "Enable");
        }
        break;
    }
    case PermissionRepairAction::installPrivilegedHelper:
        if (!helperExecutablePath) {
            fill(Availability::unavailable, "Install Privileged Helper",
                 "Public v1.0 still requires signed SMJobBless/XPC helper installation and authorization review before "
                 "this repair can execute.",
                 "Review Helper");
            break;
        }
        {
            fill(Availability::manual, "Install Privileged Helper",
                 "The helper executable exists and Corvane can produce install-plan artifacts, but public v1.0 still "
                 "requires signed SMJobBless/XPC installation and authorization review.",
                 "Review Helper");
            auto installPlan = PrivilegedHelperInstallPlanner::standard().plan(
                std::filesystem::path(*helperExecutablePath), std::nullopt, std::nullopt, std::nullopt, false, false,
                std::nullopt);
            std::vector<std::string> remaining;
            for (const auto& requirement : installPlan.remainingRequirements()) {
                remaining.emplace_back(toString(requirement.id));
            }
            plan.metadata = {
                {"helperExecutablePath", *helperExecutablePath},
                {"helperInstallLabel", installPlan.label},
                {"helperBundleIdentifier", installPlan.helperBundleIdentifier},
                {"installedToolPath", installPlan.installedToolPath},
                {"launchDaemonPlistPath", installPlan.launchDaemonPlistPath},
                {"authorizationRightName", installPlan.authorizationRightName},
                {"remainingHelperRequirements", joinedText(remaining)},
            };
            if (installPlan.codeSigningRequirement) {
                plan.metadata["codeSigningRequirement"] = *installPlan.codeSigningRequirement;
            }
            plan.commandLinePreview = "corvane helper install-plan " + *helperExecutablePath + " --json";
            plan.helperInstallPlan = std::move(installPlan);
        }
        break;
    case PermissionRepairAction::requestEndpointSecurityEntitlement:
        fill(Availability::unavailable, "Endpoint Security Entitlement Required",
             "Real-time malware monitoring cannot be enabled by the user until Apple grants the Endpoint Security "
             "entitlement for this signed build.",
             "Unavailable");
        break;
    case PermissionRepairAction::connectCloudProvider:
        // The sync clients here keep their folders in the home itself (~/Dropbox), not in a
        // CloudStorage folder of the Mac's Library: the plan opens the home.
        fill(Availability::executable, "Open Cloud Storage",
             layout_ == HomeLayoutKind::freedesktop
                 ? "Corvane can open your home folder so you can confirm whether the sync folders of " +
                       std::string(PlatformTerms(layout_)[PlatformTerm::cloudProvidersOr]) + " are present."
                 : "Corvane can open the local CloudStorage folder so the user can confirm whether iCloud Drive, "
                   "Google Drive, OneDrive, or Dropbox sync roots are present.",
             "Open Folder");
        plan.metadata = item.metadata;
        break;
    }
    return plan;
}

} // namespace corvane
