#pragma once

// The three capabilities the schedule runner works through: running one task, showing one
// reminder and telling the time, each with the app's implementation beside a test variant
// (tests pass their own task runner and clock, and the in-memory deliverer).

#include <memory>
#include <mutex>
#include <vector>

#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/ProcessRunner.hpp"
#include "CorvaneCore/Maintenance/MaintenanceExecutor.hpp"
#include "CorvaneCore/Maintenance/MaintenanceSchedule.hpp"
#include "CorvaneCore/Maintenance/MaintenanceScheduleRun.hpp"

namespace corvane {

class MaintenanceTaskRunning {
public:
    virtual ~MaintenanceTaskRunning() = default;
    // Performs one task now, blocking until it ends. May throw.
    virtual MaintenanceExecutionResult run(const MaintenanceTaskPlan& plan, const MaintenanceSchedule& schedule) = 0;
};

class MaintenanceReminderDelivering {
public:
    virtual ~MaintenanceReminderDelivering() = default;
    // Shows the reminder; never fails. Called from the runner's thread.
    virtual void deliver(const MaintenanceReminder& reminder) = 0;
};

class MaintenanceScheduleClock {
public:
    virtual ~MaintenanceScheduleClock() = default;
    virtual Date now() const = 0;
};

// The app's task runner. It looks only at the plan: a plan that needs administrator rights is
// refused (MaintenanceScheduleRunnerError), an unavailable one is skipped, a tool runs through the
// process runner with the executor's 600-second time-out, and a guided task completes without
// starting anything. Confirmation, battery and dry run are the schedule runner's concern.
class MaintenanceExecutorTaskRunner final : public MaintenanceTaskRunning {
public:
    explicit MaintenanceExecutorTaskRunner(std::shared_ptr<const ProcessRunning> processRunner = nullptr);

    MaintenanceExecutionResult run(const MaintenanceTaskPlan& plan, const MaintenanceSchedule& schedule) override;

private:
    std::shared_ptr<const ProcessRunning> processRunner_;
};

// Collects what it is given, in delivery order; callable from any thread.
class InMemoryMaintenanceReminderDeliverer final : public MaintenanceReminderDelivering {
public:
    void deliver(const MaintenanceReminder& reminder) override;
    std::vector<MaintenanceReminder> deliveredReminders() const;

private:
    mutable std::mutex mutex_;
    std::vector<MaintenanceReminder> reminders_;
};

class SystemMaintenanceScheduleClock final : public MaintenanceScheduleClock {
public:
    Date now() const override;
};

} // namespace corvane
