#pragma once

// The process's one maintenance schedule runner, made on first use (thread-safe) over the given
// user's files and never replaced: the view model starts its timer at launch and every scheduled
// maintenance block of the settings screen works through it, so no two timers run the same files.

#include <memory>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Maintenance/MaintenanceScheduleRunner.hpp"

namespace corvane::app {

struct MaintenanceScheduling {
    // The first call's paths decide; later calls return the same runner whatever they pass.
    static std::shared_ptr<MaintenanceScheduleRunner> sharedRunner(const CorvanePaths& paths);
};

} // namespace corvane::app
