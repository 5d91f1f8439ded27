#pragma once

// The app's side of the desktop widget: the widget snapshot written once per launch.

#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "CorvaneApp/Model/ViewModelServices.hpp"
#include "CorvaneCore/MenuSupport/WidgetSnapshotWriter.hpp"

namespace corvane::app {

// Gathers the dashboard on the calling (main) thread, which only reads stores and /proc, and puts
// the file in place on a worker thread; a failed write goes unreported, as the widget then shows its
// empty state. The destructor waits for a write still running.
class WidgetSnapshotService final : public WidgetSnapshotWriting {
public:
    struct Inputs {
        std::filesystem::path settingsURL;
        std::filesystem::path activityURL;
        std::shared_ptr<const SystemMonitoring> systemMonitor;
        std::shared_ptr<const ActivitySummaryBuilding> activitySummary;
        std::shared_ptr<const RecommendationProviding> recommendations;
    };

    WidgetSnapshotService(WidgetSnapshotWriter writer, Inputs inputs);
    ~WidgetSnapshotService() override;

    void refresh(const std::optional<ScanReport>& report, const HealthSummary& health) override;
    // Waits for the write that refresh started (tests).
    void waitForWrite();

private:
    WidgetSnapshotWriter writer_;
    Inputs inputs_;
    std::mutex mutex_;
    std::thread worker_;
};

} // namespace corvane::app
