#include "CorvaneCore/MenuSupport/WidgetSnapshotFactory.hpp"

#include <algorithm>
#include <set>
#include <string>

#include "CorvaneCore/Scan/DashboardModel.hpp"

namespace corvane {

WidgetSnapshot WidgetSnapshotFactory::snapshot(const DashboardModel& dashboard, const SystemSnapshot& systemSnapshot,
                                               std::optional<Date> nextScheduledRunAt,
                                               std::optional<WidgetMemoryPressureLevel> memoryPressureLevel,
                                               std::size_t moduleStatusLimit, Date now) {
    const std::size_t limit = std::min(moduleStatusLimit, WidgetSnapshot::moduleStatusLimit);
    std::vector<WidgetModuleStatus> statuses;
    std::set<std::string, std::less<>> seenModules;
    for (const auto& recommendation : dashboard.topRecommendations) {
        if (statuses.size() >= limit) break;
        const std::string id(toString(recommendation.module));
        if (!seenModules.insert(id).second) continue;
        statuses.push_back({id, std::string(title(recommendation.module)), recommendation.title, std::nullopt});
    }
    const auto nextRun = nextScheduledRunAt ? nextScheduledRunAt : systemSnapshot.protection.nextBackgroundScanAt;
    const auto level = memoryPressureLevel ? *memoryPressureLevel
                                           : widgetMemoryPressureLevelFromThermalState(systemSnapshot.memory.thermalState);
    std::optional<std::int64_t> freeBytes;
    std::optional<std::int64_t> totalBytes;
    if (const auto& storage = dashboard.systemSummary.storage) {
        freeBytes = storage->availableBytes;
        totalBytes = storage->totalBytes;
    }
    return WidgetSnapshot::make(now, dashboard.reclaimedSpaceBytes, dashboard.healthScore, std::move(statuses), nextRun,
                                level, freeBytes, totalBytes);
}

} // namespace corvane
