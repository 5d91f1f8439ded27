#include "CorvaneApp/Model/SystemMonitorService.hpp"

#include "CorvaneCore/Insights/RecommendationEngine.hpp"

namespace corvane::app {

namespace {

SystemMonitorSources systemMonitorServiceSources(const CorvanePaths& paths, SystemMonitorSources sources) {
    if (!sources.malwareDatabase) sources.malwareDatabase = MalwareDatabaseStore::atDefaultLocation(paths);
    return sources;
}

} // namespace

SystemMonitorService::SystemMonitorService(const CorvanePaths& paths, SystemMonitorSources sources,
                                           std::optional<std::filesystem::path> otherVolume, VolumeMeasuring measure)
    : monitor_(systemMonitorServiceSources(paths, std::move(sources))),
      protectionState_{paths.defaultProtectionStateURL()},
      otherVolume_(std::move(otherVolume)),
      measure_(std::move(measure)) {}

SystemSnapshot SystemMonitorService::snapshot(const CorvaneSettings& settings,
                                              const std::optional<ScanReport>& lastReport) const {
    SystemSnapshot snapshot = monitor_.snapshot(settings, lastReport, protectionState_.load());
    const auto measure = [this](const std::filesystem::path& volume) {
        return measure_ ? measure_(volume) : monitor_.storageMetric(volume);
    };
    if (measure_) snapshot.storage = measure(monitor_.sources().storageFolder);
    if (!otherVolume_) return snapshot;
    if (snapshot.storage && RecommendationEngine::lowFreeStorage(*snapshot.storage)) return snapshot;
    if (auto other = measure(*otherVolume_); other && RecommendationEngine::lowFreeStorage(*other)) {
        snapshot.storage = std::move(other);
    }
    return snapshot;
}

} // namespace corvane::app
