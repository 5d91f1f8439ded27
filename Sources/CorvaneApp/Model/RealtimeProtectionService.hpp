#pragma once

// The view model's real-time protection: the engine's controller behind the view model's narrow
// interface. startIfNeeded starts the watch when the setting is on and it is not watching yet,
// and otherwise lets the controller record the settings' state (off: idle, persisted); the
// status line is one sentence made from the controller's snapshot. The controller only proposes:
// detections become quarantine candidates that the user confirms.

#include <filesystem>
#include <memory>
#include <string>

#include "CorvaneApp/Model/ViewModelServices.hpp"
#include "CorvaneCore/Protection/RealtimeProtectionController.hpp"

namespace corvane::app {

class RealtimeProtectionService final : public RealtimeProtectionControlling {
public:
    explicit RealtimeProtectionService(std::shared_ptr<RealtimeProtectionController> controller);
    // The app's controller on the user's paths, logging detections to the user's activity log; its
    // archive scans use `archiveFolder` (the view model's private folder), whose writes it ignores.
    static std::shared_ptr<RealtimeProtectionService> forPaths(const CorvanePaths& paths,
                                                               const std::filesystem::path& archiveFolder);

    void startIfNeeded(const CorvaneSettings& settings) override;
    void stop() override { controller_->stop(); }
    RealtimeProtectionSnapshot snapshot() const override { return controller_->snapshot(); }
    std::vector<RealtimeDetectionRecord> detections() const override { return controller_->detections(); }
    std::shared_ptr<RealtimeProtectionEventStream> eventStream() const override { return controller_->eventStream(); }
    std::string statusMessage() const override;

    static std::string statusMessage(const RealtimeProtectionSnapshot& snapshot);

    const std::shared_ptr<RealtimeProtectionController>& controller() const { return controller_; }

private:
    std::shared_ptr<RealtimeProtectionController> controller_;
};

} // namespace corvane::app
