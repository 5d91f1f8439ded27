#include "CorvaneApp/Model/MaintenanceScheduling.hpp"

#include "CorvaneApp/Model/MaintenanceScheduleService.hpp"

namespace corvane::app {

std::shared_ptr<MaintenanceScheduleRunner> MaintenanceScheduling::sharedRunner(const CorvanePaths& paths) {
    // A function-local static is initialised once even when first reached from several threads.
    static const std::shared_ptr<MaintenanceScheduleRunner> runner = MaintenanceScheduleRunner::make(
        MaintenanceScheduleService::configuration(paths, MaintenanceReminderChannel::running()));
    return runner;
}

} // namespace corvane::app
