#pragma once

// The app's maintenance schedules: one engine schedule runner over the user's schedule and run
// files, ticking every 900 s while the app runs (the first tick one interval after start). Tasks
// run through the process runner; the battery comes from the system monitor's reading, so a tick
// on low battery runs nothing.
//
// Reminders (store edition only) need a desktop notification client; until the app has one,
// reminders count as switched off, so a due task is withheld and stays due instead of being
// recorded as reminded when nothing was shown.

#include <memory>

#include "CorvaneApp/Model/ViewModelServices.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Maintenance/MaintenanceScheduleRunner.hpp"

namespace corvane::app {

class MaintenanceScheduleService final : public MaintenanceScheduleRunning {
public:
    explicit MaintenanceScheduleService(const CorvanePaths& paths);

    void start() override;
    const std::shared_ptr<MaintenanceScheduleRunner>& runner() const { return runner_; }

    static MaintenanceScheduleRunnerConfiguration configuration(const CorvanePaths& paths);

private:
    std::shared_ptr<MaintenanceScheduleRunner> runner_;
};

} // namespace corvane::app
