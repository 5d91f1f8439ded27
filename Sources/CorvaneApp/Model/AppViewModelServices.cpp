#include "CorvaneApp/Model/AppViewModelServices.hpp"

#include "CorvaneApp/Model/DesktopWorkspace.hpp"
#include "CorvaneApp/Model/NeutralViewModelServices.hpp"
#include "CorvaneApp/Model/RealtimeProtectionService.hpp"
#include "CorvaneApp/Model/SystemMonitorService.hpp"

namespace corvane::app {

ViewModelServices appViewModelServices(const CorvanePaths& paths, const std::map<std::string, std::string>& environment) {
    (void)paths;
    (void)environment;
    ViewModelServices services;
    // One line per subsystem that has landed its service; the rest stay neutral.
    services.systemMonitor = std::make_shared<SystemMonitorService>(paths);
    services.workspace = std::make_shared<DesktopWorkspace>(paths.homeDirectory());
    services.installedApplications = std::make_shared<ScannerInstalledApplications>();
    services.realtimeProtection = RealtimeProtectionService::forPaths(paths);
    return withNeutralDefaults(std::move(services));
}

} // namespace corvane::app
