#include "CorvaneApp/Model/WidgetSnapshotService.hpp"

#include <chrono>

#include "CorvaneCore/Foundation/ActivityStore.hpp"
#include "CorvaneCore/Foundation/SettingsStore.hpp"
#include "CorvaneCore/Maintenance/ToolCatalog.hpp"
#include "CorvaneCore/MenuSupport/WidgetSnapshotFactory.hpp"
#include "CorvaneCore/Scan/DashboardModel.hpp"

namespace corvane::app {

WidgetSnapshotService::WidgetSnapshotService(WidgetSnapshotWriter writer, Inputs inputs)
    : writer_(std::move(writer)), inputs_(std::move(inputs)) {}

WidgetSnapshotService::~WidgetSnapshotService() { waitForWrite(); }

void WidgetSnapshotService::waitForWrite() {
    std::lock_guard lock(mutex_);
    if (worker_.joinable()) worker_.join();
}

void WidgetSnapshotService::refresh(const std::optional<ScanReport>& report, const HealthSummary& health) {
    WidgetSnapshot snapshot;
    try {
        const Date now = std::chrono::system_clock::now();
        const CorvaneSettings settings = SettingsStore(inputs_.settingsURL).load();
        std::vector<ActivityEvent> events;
        try {
            events = ActivityStore(inputs_.activityURL).load();
        } catch (const std::exception&) {
            events.clear();  // an unreadable log only leaves the reclaimed total at 0
        }
        const SystemSnapshot system = inputs_.systemMonitor->snapshot(settings, report);
        const ActivitySummary activity = inputs_.activitySummary->build(events, settings, now);
        // The widget shows no permission rows, so the checklist is not gathered for it.
        const PermissionReadinessReport permissions;
        const auto recommendations =
            inputs_.recommendations->recommendations(report, health, permissions, settings, system);
        const DashboardModel dashboard = DashboardBuilder().build(report, health, activity, permissions, recommendations,
                                                                  system, ToolCatalog::defaultTools(), 6);
        snapshot = WidgetSnapshotFactory::snapshot(dashboard, system, std::nullopt, std::nullopt, 3, now);
    } catch (const std::exception&) {
        return;
    }
    std::lock_guard lock(mutex_);
    if (worker_.joinable()) worker_.join();
    worker_ = std::thread([writer = writer_, snapshot = std::move(snapshot)] {
        try {
            writer.write(snapshot);
        } catch (const std::exception&) {
            // Unreported by design: the widget's empty state is the visible result.
        }
    });
}

} // namespace corvane::app
