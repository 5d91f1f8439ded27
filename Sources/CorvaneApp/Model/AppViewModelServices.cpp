#include "CorvaneApp/Model/AppViewModelServices.hpp"

#include "CorvaneApp/Model/DesktopNotificationAuthorization.hpp"
#include "CorvaneApp/Model/DesktopWorkspace.hpp"
#include "CorvaneApp/Model/InsightsServices.hpp"
#include "CorvaneApp/Model/MaintenanceScheduleService.hpp"
#include "CorvaneApp/Model/MaintenanceScheduling.hpp"
#include "CorvaneApp/Model/WidgetSnapshotService.hpp"
#include "CorvaneApp/Model/NeutralViewModelServices.hpp"
#include "CorvaneApp/Model/RealtimeProtectionService.hpp"
#include "CorvaneApp/Model/SystemMonitorService.hpp"
#include "CorvaneCore/MenuSupport/MenuAgentStarter.hpp"
#include "CorvaneCore/Monitoring/WatchedVolumes.hpp"
#include "CorvaneDesktop/DesktopNotifyClient.hpp"

namespace corvane::app {

ViewModelServices appViewModelServices(const CorvanePaths& paths, const std::map<std::string, std::string>& environment) {
    ViewModelServices services;
    // One line per subsystem's service; any left empty is filled with its neutral stand-in.
    // Space is read on the volume that holds the home, which may not be "/"; "/" counts as well.
    SystemMonitorSources monitorSources;
    const auto volumes = watchedVolumes(paths.homeDirectory());
    monitorSources.storageFolder = volumes.front();
    const auto otherVolume = volumes.size() > 1 ? std::optional<std::filesystem::path>(volumes.back()) : std::nullopt;
    services.systemMonitor = std::make_shared<SystemMonitorService>(paths, std::move(monitorSources), otherVolume);
    services.workspace = std::make_shared<DesktopWorkspace>(paths.homeDirectory());
    services.installedApplications = std::make_shared<ScannerInstalledApplications>();
    services.makeRealtimeProtection = [paths](const std::filesystem::path& archiveFolder) {
        return std::shared_ptr<RealtimeProtectionControlling>(RealtimeProtectionService::forPaths(paths, archiveFolder));
    };
    services.activitySummary = std::make_shared<InsightsActivitySummary>();
    services.permissions = std::make_shared<InsightsPermissionReadiness>(environment);
    services.recommendations = std::make_shared<InsightsRecommendations>();
    services.schedules = std::make_shared<MaintenanceScheduleService>(MaintenanceScheduling::sharedRunner(paths));
    services.notifications = std::make_shared<DesktopNotificationAuthorization>(desktop::DesktopNotifyClient::shared());
    services.widgetSnapshot = std::make_shared<WidgetSnapshotService>(WidgetSnapshotWriter());
    // An agent started by a snapshot run would take its folder for its own snapshot mode.
    if (!environment.contains("CORVANE_SNAPSHOT_DIR")) services.menuAgent = std::make_shared<MenuAgentStarter>(environment);
    return withNeutralDefaults(std::move(services));
}

} // namespace corvane::app
