#pragma once

// The app's side of the desktop widget: the widget snapshot written once per launch, built from
// the dashboard the app shows (the view model's published report, health, activity summary,
// checklist, recommendations and system snapshot) and the schedules' next run.

#include "CorvaneApp/Model/ViewModelServices.hpp"
#include "CorvaneCore/MenuSupport/WidgetSnapshotWriter.hpp"

namespace corvane::app {

// Builds and writes on the calling thread (the view model calls it on a worker); a failed write goes
// unreported, as the widget then shows its empty state.
class WidgetSnapshotService final : public WidgetSnapshotWriting {
public:
    explicit WidgetSnapshotService(WidgetSnapshotWriter writer) : writer_(std::move(writer)) {}

    void refresh(const WidgetSnapshotInputs& inputs) override;

private:
    WidgetSnapshotWriter writer_;
};

} // namespace corvane::app
