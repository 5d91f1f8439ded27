#pragma once

// The app's side of the desktop widget: the widget snapshot, written at start-up and again after
// every scan, action and readiness refresh, so that the widget shows what the app shows: the
// published score (only while the dashboard shows one; none before), the
// latest report's modules with findings, the reclaimed space, storage and pressure of the
// dashboard, and the schedules' next run.

#include <cstdint>
#include <mutex>
#include <optional>

#include "CorvaneApp/Model/ViewModelServices.hpp"
#include "CorvaneCore/MenuSupport/WidgetSnapshotWriter.hpp"

namespace corvane::app {

// Builds and writes on the calling thread (the view model calls it on a worker); a failed write goes
// unreported, as the widget then shows its empty state.
class WidgetSnapshotService final : public WidgetSnapshotWriting {
public:
    explicit WidgetSnapshotService(WidgetSnapshotWriter writer) : writer_(std::move(writer)) {}

    void refresh(const WidgetSnapshotInputs& inputs) override;

    // The score the widget carries: the one the app publishes, else none.
    static std::optional<std::int64_t> score(const WidgetSnapshotInputs& inputs);

private:
    WidgetSnapshotWriter writer_;
    // One write at a time (they share one temporary file name), newest request last.
    std::mutex mutex_;
    std::uint64_t lastSequence_ = 0;
};

} // namespace corvane::app
