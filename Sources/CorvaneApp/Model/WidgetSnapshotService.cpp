#include "CorvaneApp/Model/WidgetSnapshotService.hpp"

#include "CorvaneCore/Maintenance/ToolCatalog.hpp"
#include "CorvaneCore/MenuSupport/WidgetSnapshotFactory.hpp"
#include "CorvaneCore/Scan/DashboardModel.hpp"

namespace corvane::app {

void WidgetSnapshotService::refresh(const WidgetSnapshotInputs& inputs) {
    try {
        const DashboardModel dashboard =
            DashboardBuilder().build(inputs.report, inputs.health, inputs.activitySummary, inputs.permissionReport,
                                     inputs.recommendations, inputs.systemSnapshot, ToolCatalog::ofProcess().tools(), 6);
        writer_.write(WidgetSnapshotFactory::snapshot(dashboard, inputs.systemSnapshot, inputs.nextScheduledRunAt,
                                                      std::nullopt, 3, inputs.now));
    } catch (const std::exception&) {
        // Unreported by design: the widget's empty state is the visible result.
    }
}

} // namespace corvane::app
