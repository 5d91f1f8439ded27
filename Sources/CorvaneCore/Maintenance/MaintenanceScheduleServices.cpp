#include "CorvaneCore/Maintenance/MaintenanceScheduleServices.hpp"

#include <chrono>

namespace corvane {

MaintenanceExecutorTaskRunner::MaintenanceExecutorTaskRunner(std::shared_ptr<const ProcessRunning> processRunner)
    : processRunner_(processRunner ? std::move(processRunner) : std::make_shared<ProcessRunner>()) {}

MaintenanceExecutionResult MaintenanceExecutorTaskRunner::run(const MaintenanceTaskPlan& plan,
                                                              const MaintenanceSchedule& /*schedule*/) {
    if (plan.requiresAdmin) throw MaintenanceScheduleRunnerError::adminTaskRejected(plan.key);
    MaintenanceExecutionResult result;
    result.plan = plan;
    if (!plan.isAvailable) {
        result.status = MaintenanceExecutionStatus::skipped;
        result.message = plan.unavailableReason.value_or("Maintenance task is unavailable on this Mac.");
        return result;
    }
    if (!plan.command) {
        result.status = MaintenanceExecutionStatus::completed;
        result.message = plan.displayName + " completed using the internal guided workflow.";
        return result;
    }
    const ProcessOutput output = processRunner_->run(*plan.command, plan.arguments, MaintenanceExecutor::toolTimeoutSeconds);
    result.exitCode = output.terminationStatus;
    result.standardOutput = output.standardOutput;
    result.standardError = output.standardError;
    if (output.terminationStatus == 0) {
        result.status = MaintenanceExecutionStatus::completed;
        result.message = plan.displayName + " completed.";
    } else {
        result.status = MaintenanceExecutionStatus::failed;
        result.message = plan.displayName + " failed with exit code " + std::to_string(output.terminationStatus) + ".";
    }
    return result;
}

void InMemoryMaintenanceReminderDeliverer::deliver(const MaintenanceReminder& reminder) {
    std::lock_guard lock(mutex_);
    reminders_.push_back(reminder);
}

std::vector<MaintenanceReminder> InMemoryMaintenanceReminderDeliverer::deliveredReminders() const {
    std::lock_guard lock(mutex_);
    return reminders_;
}

Date SystemMaintenanceScheduleClock::now() const {
    return std::chrono::time_point_cast<Date::duration>(std::chrono::system_clock::now());
}

} // namespace corvane
