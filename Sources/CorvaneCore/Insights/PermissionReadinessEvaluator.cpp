#include "CorvaneCore/Insights/PermissionReadinessEvaluator.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <system_error>

#include "CorvaneCore/Foundation/CloudSyncRoots.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/MetadataText.hpp"
#include "CorvaneCore/Foundation/PlatformAvailability.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"

namespace corvane {

namespace {

constexpr const char* readinessNoActionNeeded = "No action needed.";

PermissionChecklistItem readinessItem(PermissionRequirementID id, std::string title, PermissionReadinessSeverity severity,
                                      std::vector<CorvaneModule> modules) {
    PermissionChecklistItem item;
    item.id = id;
    item.title = std::move(title);
    item.severity = severity;
    item.affectedModules = std::move(modules);
    return item;
}

void readinessMarkReady(PermissionChecklistItem& item, std::string message) {
    item.status = PermissionReadinessStatus::ready;
    item.message = std::move(message);
    item.recovery = readinessNoActionNeeded;
    item.repairAction = PermissionRepairAction::none;
    item.systemSettingsURL.reset();
}

int readinessStatusRank(PermissionReadinessStatus status) {
    switch (status) {
    case PermissionReadinessStatus::needsAction: return 3;
    case PermissionReadinessStatus::unavailable: return 2;
    case PermissionReadinessStatus::ready: return 1;
    case PermissionReadinessStatus::notRequired: return 0;
    }
    return 0;
}

PermissionChecklistItem readinessCloudRow(const PermissionReadinessInput& input) {
    using M = CorvaneModule;
    auto item = readinessItem(PermissionRequirementID::cloudProviderRoots, "Cloud provider roots",
                              PermissionReadinessSeverity::recommended, {M::cloud, M::storageMap, M::files});
    if (!input.settings.enabledModules.contains(M::cloud)) {
        item.severity = PermissionReadinessSeverity::optional;
        item.status = PermissionReadinessStatus::notRequired;
        item.message = "Cloud cleanup is disabled by user preference.";
        item.recovery = "Enable Cloud in Settings to scan synced provider folders.";
        return item;
    }
    std::set<CloudProvider> present;
    for (const auto& root : input.cloudRoots) present.insert(root.provider);
    std::vector<std::string> detected;
    std::vector<std::string> missing;
    for (CloudProvider provider : offeredCloudProviders(input.layout)) {
        if (present.contains(provider)) {
            detected.emplace_back(toString(provider));
        } else {
            missing.emplace_back(toString(provider));
        }
    }
    std::sort(detected.begin(), detected.end());
    item.metadata["detectedProviders"] = joinedText(detected);
    item.metadata["missingProviders"] = joinedText(missing);
    if (!input.cloudRoots.empty()) {
        item.status = PermissionReadinessStatus::ready;
        item.message = "Detected " + std::to_string(input.cloudRoots.size()) + " local cloud sync root(s).";
        item.recovery = "Connect additional providers if you want Corvane to include them.";
    } else {
        item.status = PermissionReadinessStatus::needsAction;
        item.message =
            "No local " + std::string(PlatformTerms(input.layout)[PlatformTerm::cloudProvidersOr]) + " roots were detected.";
        item.recovery = "Connect a supported provider or enable its local sync client, then scan again.";
        item.repairAction = PermissionRepairAction::connectCloudProvider;
    }
    return item;
}

bool readinessPathReadable(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error) return false;
    if (std::filesystem::is_directory(status)) return FileSystemUtilities::canListFolder(path);
    return ::access(path.c_str(), R_OK) == 0;
}

} // namespace

PermissionReadinessReport PermissionReadinessEvaluator::evaluate(const PermissionReadinessInput& input, Date now) const {
    using M = CorvaneModule;
    using Status = PermissionReadinessStatus;
    using Severity = PermissionReadinessSeverity;
    const bool appStore = distributionPolicy_.isAppStoreFreeEdition();
    const auto& settings = input.settings;
    const PlatformTerms terms(input.layout);
    std::vector<PermissionChecklistItem> items;

    if (!appStore) {
        const bool desktop = input.layout == HomeLayoutKind::freedesktop;
        // This desktop has no switch that grants reading everything: the same check is what it is
        // here, whether the user's own configuration and data folders can be read.
        auto disk = readinessItem(PermissionRequirementID::fullDiskAccess,
                                  desktop ? "Folder access" : "Full Disk Access", Severity::required,
                                  {M::clean, M::guardModule, M::files, M::storageMap, M::cloud});
        if (desktop && input.fullDiskAccessGranted) {
            readinessMarkReady(disk, "Your configuration and data folders can be read.");
        } else if (desktop) {
            disk.status = Status::needsAction;
            std::string places;
            for (const auto& place : input.folderAccessPlaces) places += (places.empty() ? "" : ", ") + place;
            disk.message = "Your configuration and data folders (" + places + ") cannot be read, so scans will be "
                           "incomplete.";
            disk.recovery = "You don't have permission to read these folders; make them readable for your user or "
                            "choose folders you can read.";
        } else if (input.fullDiskAccessGranted) {
            readinessMarkReady(disk, "Protected locations can be scanned.");
        } else {
            disk.status = Status::needsAction;
            disk.message = "Protected locations will be incomplete until Full Disk Access is granted.";
            disk.recovery = "Open Privacy & Security and allow Full Disk Access for Corvane.";
            disk.repairAction = PermissionRepairAction::openFullDiskAccessSettings;
            disk.systemSettingsURL = std::string(fullDiskAccessSettingsURL);
        }
        items.push_back(std::move(disk));

        auto helper = readinessItem(PermissionRequirementID::privilegedHelper, "Privileged helper", Severity::required,
                                    {M::clean, M::tune, M::apps});
        if (input.layout == HomeLayoutKind::freedesktop) {
            // The helper takes no requests here and no feature of this desktop routes through it.
            helper.status = Status::notRequired;
            helper.message = "Nothing on " + std::string(terms[PlatformTerm::thisMac]) + " needs the privileged helper.";
            helper.recovery = readinessNoActionNeeded;
        } else if (input.privilegedHelperInstalled) {
            readinessMarkReady(helper, "Privileged operations can be routed through the signed helper.");
        } else {
            helper.status = Status::needsAction;
            helper.message = "System cleanup, maintenance, and some uninstall tasks need the signed helper.";
            helper.recovery = "Install the helper with admin approval when Corvane asks for it.";
            helper.repairAction = PermissionRepairAction::installPrivilegedHelper;
        }
        items.push_back(std::move(helper));
    }

    auto notifications = readinessItem(PermissionRequirementID::notifications, "Notifications", Severity::recommended,
                                       {M::dashboard, M::guardModule});
    if (!settings.notificationsEnabled) {
        notifications.status = Status::notRequired;
        notifications.message = "Notifications are disabled by user preference.";
        notifications.recovery = appStore ? "Enable notifications in Settings if you want system-care alerts."
                                          : "Enable notifications in Settings if you want menu alerts and protection notices.";
    } else if (input.notificationsAuthorized) {
        readinessMarkReady(notifications, "Notifications can be delivered.");
    } else {
        notifications.status = Status::needsAction;
        notifications.message = appStore ? "Alerts for low storage, app updates, and hung apps may not appear."
                                         : "Alerts for malware, low storage, app updates, and hung apps may not appear.";
        notifications.recovery =
            "Allow notifications for Corvane in " + std::string(terms[PlatformTerm::systemSettings]) + ".";
        notifications.repairAction = PermissionRepairAction::requestNotifications;
        // The settings links are the Mac's own pane addresses; this desktop opens none of them.
        if (input.layout == HomeLayoutKind::macOS) notifications.systemSettingsURL = std::string(notificationsSettingsURL);
    }
    items.push_back(std::move(notifications));

    const std::string menuBar(terms[PlatformTerm::menuBar]);
    const std::string loginItem(terms[PlatformTerm::loginItem]);
    auto menu = readinessItem(PermissionRequirementID::menuBarLoginItem,
                              std::string(terms[PlatformTerm::menuBarAtSentenceStart]) + " monitor", Severity::recommended,
                              {M::dashboard});
    if (!settings.menuMonitorEnabled) {
        menu.status = Status::notRequired;
        menu.message = std::string(terms[PlatformTerm::menuBarAtSentenceStart]) + " monitoring is disabled by user preference.";
        menu.recovery = "Enable it in Settings to receive health summaries and quick actions.";
    } else if (input.menuBarLoginItemEnabled) {
        readinessMarkReady(menu, "The " + menuBar + " monitor can launch at login.");
    } else {
        menu.status = Status::needsAction;
        menu.message = "The " + menuBar + " monitor is enabled in Corvane but not registered as a " + loginItem + ".";
        menu.recovery = "Register Corvane Menu as a " + loginItem + " from Settings.";
        menu.repairAction = PermissionRepairAction::enableMenuBarLoginItem;
        if (input.layout == HomeLayoutKind::macOS) menu.systemSettingsURL = std::string(loginItemsSettingsURL);
    }
    items.push_back(std::move(menu));

    if (!appStore) {
        auto realtime = readinessItem(PermissionRequirementID::realtimeMalwareMonitor, "Real-time malware monitor",
                                      Severity::recommended, {M::guardModule});
        if (!settings.malwareRealtimeMonitorEnabled) {
            realtime.status = Status::notRequired;
            realtime.message = "Real-time malware monitoring is disabled by user preference.";
            realtime.recovery = input.layout == HomeLayoutKind::freedesktop
                                    ? "Enable it in Guard settings to scan new files as they appear."
                                    : "Enable it in Guard settings if entitlement support is available.";
        } else if (input.layout == HomeLayoutKind::freedesktop) {
            // No entitlement exists here: the watch reads the kernel's file notices as any program may.
            readinessMarkReady(realtime, "New and changed files in watched folders are scanned as they appear (" +
                                             std::string(terms[PlatformTerm::fileEvents]) + ").");
        } else if (input.endpointSecurityEntitled) {
            readinessMarkReady(realtime, "Endpoint Security entitlement is available.");
        } else {
            realtime.status = Status::unavailable;
            realtime.message = "Real-time install monitoring requires Apple's Endpoint Security entitlement.";
            realtime.recovery = "Keep background scans enabled until the entitlement is approved for this build.";
            realtime.repairAction = PermissionRepairAction::requestEndpointSecurityEntitlement;
        }
        items.push_back(std::move(realtime));
    }

    if (distributionPolicy_.exposes(M::cloud)) items.push_back(readinessCloudRow(input));

    std::stable_sort(items.begin(), items.end(), [](const auto& left, const auto& right) {
        if (left.severity != right.severity) return left.severity > right.severity;
        const int leftRank = readinessStatusRank(left.status);
        const int rightRank = readinessStatusRank(right.status);
        if (leftRank != rightRank) return leftRank > rightRank;
        return left.title < right.title;
    });

    PermissionReadinessReport report;
    report.generatedAt = now;
    report.items = std::move(items);
    return report;
}

PermissionReadinessReport PermissionReadinessEvaluator::current(const CorvaneSettings& settings,
                                                                const ScanContext& context) const {
    std::map<std::string, std::string> environment;
    if (const char* value = std::getenv(std::string(endpointSecurityVariable).c_str())) {
        environment.emplace(endpointSecurityVariable, value);
    }
    return current(settings, context, environment);
}

PermissionReadinessReport PermissionReadinessEvaluator::current(const CorvaneSettings& settings, const ScanContext& context,
                                                                const std::map<std::string, std::string>& environment) const {
    return evaluate(gatheredInput(settings, context, environment), context.now);
}

PermissionReadinessInput PermissionReadinessEvaluator::gatheredInput(const CorvaneSettings& settings,
                                                                     const ScanContext& context,
                                                                     const std::map<std::string, std::string>& environment) {
    PermissionReadinessInput input;
    input.settings = settings;
    input.cloudRoots = detectCloudRoots(context);
    input.layout = context.homeLayout.kind();
    input.fullDiskAccessGranted = inferFullDiskAccess(context.homeDirectory, context.homeLayout);
    input.folderAccessPlaces.clear();
    for (const auto base : {BaseFolder::config, BaseFolder::data}) {
        input.folderAccessPlaces.push_back(
            FileSystemUtilities::pathRelativeToHome(context.homeLayout.baseFolder(context.homeDirectory, base),
                                                    context.homeDirectory));
    }
    std::error_code error;
    input.privilegedHelperInstalled =
        std::filesystem::exists(context.systemRoot / std::string(helperToolRelativePath), error) && !error;
    const auto entitled = environment.find(std::string(endpointSecurityVariable));
    input.endpointSecurityEntitled = entitled != environment.end() && entitled->second == "1";
    return input;
}

bool PermissionReadinessEvaluator::inferFullDiskAccess(const std::filesystem::path& homeDirectory,
                                                       const HomeLayout& layout) {
    // The Mac places first; the Linux stand-ins are the per-user configuration and data folders
    // the scanners read (browser profiles, mail clients, launch entries).
    const std::filesystem::path candidates[] = {homeDirectory / "Library/Mail", homeDirectory / "Library/Messages",
                                                homeDirectory / "Library/Safari/History.db",
                                                layout.baseFolder(homeDirectory, BaseFolder::config),
                                                layout.baseFolder(homeDirectory, BaseFolder::data)};
    for (const auto& path : candidates) {
        std::error_code error;
        if (!std::filesystem::exists(path, error)) continue;
        if (readinessPathReadable(path)) return true;
    }
    return false;
}

} // namespace corvane
