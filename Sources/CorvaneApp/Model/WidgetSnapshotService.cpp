#include "CorvaneApp/Model/WidgetSnapshotService.hpp"

#include "CorvaneCore/Maintenance/ToolCatalog.hpp"
#include "CorvaneCore/MenuSupport/WidgetSnapshotFactory.hpp"
#include "CorvaneCore/Scan/DashboardModel.hpp"

namespace corvane::app {

std::optional<std::int64_t> WidgetSnapshotService::score(const WidgetSnapshotInputs& inputs) {
    if (!inputs.scorePublished) return std::nullopt;
    return inputs.health.score;
}

void WidgetSnapshotService::refresh(const WidgetSnapshotInputs& inputs) {
    const std::lock_guard lock(mutex_);
    if (inputs.sequence != 0 && inputs.sequence < lastSequence_) return;
    lastSequence_ = inputs.sequence;
    try {
        const DashboardModel dashboard =
            DashboardBuilder().build(inputs.report, inputs.health, inputs.activitySummary, inputs.permissionReport,
                                     inputs.recommendations, inputs.systemSnapshot, ToolCatalog::ofProcess().tools(), 6);
        writer_.write(WidgetSnapshotFactory::snapshot(dashboard, inputs.systemSnapshot,
                                                      inputs.report ? &*inputs.report : nullptr, score(inputs),
                                                      inputs.nextScheduledRunAt, std::nullopt, 3, inputs.now));
    } catch (const std::exception&) {
        // Unreported by design: the widget's empty state is the visible result.
    }
}

} // namespace corvane::app
