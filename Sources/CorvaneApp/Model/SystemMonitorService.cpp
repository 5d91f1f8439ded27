#include "CorvaneApp/Model/SystemMonitorService.hpp"

namespace corvane::app {

namespace {

SystemMonitorSources systemMonitorServiceSources(const CorvanePaths& paths, SystemMonitorSources sources) {
    if (!sources.malwareDatabase) sources.malwareDatabase = MalwareDatabaseStore::atDefaultLocation(paths);
    return sources;
}

} // namespace

SystemMonitorService::SystemMonitorService(const CorvanePaths& paths, SystemMonitorSources sources)
    : monitor_(systemMonitorServiceSources(paths, std::move(sources))),
      protectionState_{paths.defaultProtectionStateURL()} {}

SystemSnapshot SystemMonitorService::snapshot(const CorvaneSettings& settings,
                                              const std::optional<ScanReport>& lastReport) const {
    return monitor_.snapshot(settings, lastReport, protectionState_.load());
}

} // namespace corvane::app
