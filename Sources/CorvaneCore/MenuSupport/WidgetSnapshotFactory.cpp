#include "CorvaneCore/MenuSupport/WidgetSnapshotFactory.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

#include "CorvaneCore/Foundation/FindingFigures.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Monitoring/DiskHealthReport.hpp"
#include "CorvaneCore/Scan/DashboardModel.hpp"

namespace corvane {

std::vector<WidgetModuleStatus> WidgetSnapshotFactory::moduleStatuses(const ScanReport& report, std::size_t limit) {
    std::map<CorvaneModule, std::vector<const ScanCandidate*>> byModule;
    for (const auto& candidate : report.candidates) byModule[candidate.module].push_back(&candidate);
    struct Row {
        CorvaneModule module;
        std::int64_t bytes;
        std::size_t count;
    };
    std::vector<Row> rows;
    for (const auto& [module, findings] : byModule) {
        // Storage-map nodes are a map of the disk, never a module's bytes.
        std::vector<const ScanCandidate*> items;
        for (const auto* finding : findings) {
            if (!isDiskMapNode(*finding)) items.push_back(finding);
        }
        rows.push_back({module, outermostItemBytes(items), findings.size()});
    }
    // Stable over the map's module order, so ties keep it.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return std::tie(a.bytes, a.count) > std::tie(b.bytes, b.count);
    });
    if (rows.size() > limit) rows.resize(limit);
    std::vector<WidgetModuleStatus> statuses;
    for (const auto& row : rows) {
        std::string detail = std::to_string(row.count) + (row.count == 1 ? " finding" : " findings");
        if (row.bytes > 0) detail += " \u00B7 " + formatFileSize(row.bytes);
        statuses.push_back({std::string(toString(row.module)), std::string(title(row.module)), std::move(detail),
                            std::nullopt});
    }
    return statuses;
}

WidgetSnapshot WidgetSnapshotFactory::snapshot(const DashboardModel& dashboard, const SystemSnapshot& systemSnapshot,
                                               const ScanReport* report, std::optional<std::int64_t> healthScore,
                                               std::optional<Date> nextScheduledRunAt,
                                               std::optional<WidgetMemoryPressureLevel> memoryPressureLevel,
                                               std::size_t moduleStatusLimit, Date now) {
    const std::size_t limit = std::min(moduleStatusLimit, WidgetSnapshot::moduleStatusLimit);
    auto statuses = report ? moduleStatuses(*report, limit) : std::vector<WidgetModuleStatus>{};
    const auto nextRun = nextScheduledRunAt ? nextScheduledRunAt : systemSnapshot.protection.nextBackgroundScanAt;
    const auto level = memoryPressureLevel ? *memoryPressureLevel
                                           : widgetMemoryPressureLevelFromThermalState(systemSnapshot.memory.thermalState);
    std::optional<std::int64_t> freeBytes;
    std::optional<std::int64_t> totalBytes;
    std::optional<std::int64_t> usedBytes;
    if (const auto& storage = dashboard.systemSummary.storage) {
        freeBytes = storage->availableBytes;
        totalBytes = storage->totalBytes;
        usedBytes = DiskCapacitySnapshot::make(storage->totalBytes, storage->freeBytes, storage->availableBytes).usedBytes;
    }
    return WidgetSnapshot::make(now, dashboard.reclaimedSpaceBytes, healthScore, std::move(statuses), nextRun, level,
                                freeBytes, totalBytes, WidgetSnapshot::currentSchemaVersion, usedBytes);
}

} // namespace corvane
