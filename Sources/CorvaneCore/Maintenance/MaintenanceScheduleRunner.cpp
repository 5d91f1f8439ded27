#include "CorvaneCore/Maintenance/MaintenanceScheduleRunner.hpp"

#include <algorithm>
#include <chrono>
#include <exception>

#include "CorvaneCore/Foundation/PlatformTerms.hpp"

namespace corvane {

namespace {

MaintenanceScheduleRunRecord scheduleRunnerRecord(MaintenanceTaskKey key, MaintenanceScheduleRunOutcome outcome,
                                                  std::string message, Date ranAt,
                                                  std::optional<MaintenanceExecutionStatus> status = std::nullopt,
                                                  std::optional<Date> nextRunAt = std::nullopt) {
    return {key, outcome, status, std::move(message), ranAt, nextRunAt};
}

} // namespace

std::shared_ptr<MaintenanceScheduleRunner> MaintenanceScheduleRunner::make(MaintenanceScheduleRunnerConfiguration configuration) {
    return std::shared_ptr<MaintenanceScheduleRunner>(new MaintenanceScheduleRunner(std::move(configuration)));
}

MaintenanceScheduleRunner::MaintenanceScheduleRunner(MaintenanceScheduleRunnerConfiguration configuration)
    : configuration_(std::move(configuration)) {
    // Not above 1, including not a number: 1 s.
    if (!(configuration_.tickIntervalSeconds > 1)) configuration_.tickIntervalSeconds = 1;
    if (!configuration_.clock) configuration_.clock = std::make_shared<SystemMaintenanceScheduleClock>();
    if (!configuration_.taskRunner) configuration_.taskRunner = std::make_shared<MaintenanceExecutorTaskRunner>();
    if (!configuration_.reminderDeliverer) configuration_.reminderDeliverer = std::make_shared<InMemoryMaintenanceReminderDeliverer>();
}

MaintenanceScheduleRunner::~MaintenanceScheduleRunner() { stop(); }

void MaintenanceScheduleRunner::start() {
    std::lock_guard lock(timerMutex_);
    if (timerState_) return;
    auto state = std::make_shared<TimerState>();
    std::weak_ptr<MaintenanceScheduleRunner> weakRunner = weak_from_this();
    const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(std::min(configuration_.tickIntervalSeconds, 31'536'000.0)));
    timerThread_ = std::thread([state, weakRunner, interval] {
        std::unique_lock stateLock(state->mutex);
        while (!state->wake.wait_for(stateLock, interval, [&] { return state->stopRequested; })) {
            stateLock.unlock();
            if (auto runner = weakRunner.lock()) runner->tick();
            stateLock.lock();
        }
    });
    timerState_ = std::move(state);
}

void MaintenanceScheduleRunner::stop() {
    std::shared_ptr<TimerState> state;
    std::thread thread;
    {
        std::lock_guard lock(timerMutex_);
        state = std::move(timerState_);
        thread = std::move(timerThread_);
    }
    if (!state) return;
    {
        std::lock_guard stateLock(state->mutex);
        state->stopRequested = true;
    }
    state->wake.notify_all();
    if (!thread.joinable()) return;
    // The timer thread may hold the last owner while it ticks; it must not wait for itself.
    if (thread.get_id() == std::this_thread::get_id()) {
        thread.detach();
    } else {
        thread.join();
    }
}

bool MaintenanceScheduleRunner::isRunning() const {
    std::lock_guard lock(timerMutex_);
    return timerState_ != nullptr;
}

Date MaintenanceScheduleRunner::resolve(std::optional<Date> now) const {
    return now ? *now : configuration_.clock->now();
}

MaintenanceSchedule MaintenanceScheduleRunner::movedPastPresent(const MaintenanceSchedule& schedule, Date now) {
    MaintenanceSchedule moved = MaintenanceScheduler::nextSchedule(schedule);
    for (int extra = 0; extra < maximumCatchUpIntervals && moved.nextRunAt <= now; ++extra) {
        moved.nextRunAt = addingIntervals(moved.nextRunAt, moved.frequency, 1, schedule.dayOfMonth());
    }
    return moved;
}

std::vector<MaintenanceSchedule> MaintenanceScheduleRunner::schedules() const {
    std::lock_guard lock(fileMutex_);
    return configuration_.store.load();
}

std::vector<MaintenanceScheduleRunRecord> MaintenanceScheduleRunner::lastRuns() const {
    std::lock_guard lock(fileMutex_);
    return configuration_.runStore.load();
}

std::vector<MaintenanceSchedule> MaintenanceScheduleRunner::dueSchedules(std::optional<Date> now) const {
    const Date at = resolve(now);
    return configuration_.scheduler.dueSchedules(schedules(), at);
}

std::vector<MaintenanceTaskPlan> MaintenanceScheduleRunner::schedulablePlans() const {
    return configuration_.scheduler.schedulablePlans();
}

std::string MaintenanceScheduleRunner::lowBatteryMessageFor(HomeLayoutKind layout) {
    return "Maintenance task skipped because " + std::string(PlatformTerms(layout)[PlatformTerm::thisMac]) +
           " is on low battery and needs explicit confirmation.";
}

std::vector<MaintenanceTaskPlan> MaintenanceScheduleRunner::plans() const { return configuration_.scheduler.plans(); }

std::optional<Date> MaintenanceScheduleRunner::nextScheduledRun(std::optional<Date> now) const {
    return MaintenanceScheduler::nextRunAt(schedules(), resolve(now));
}

std::optional<MaintenanceSchedule> MaintenanceScheduleRunner::storedSchedule(MaintenanceTaskKey key) const {
    for (const auto& schedule : schedules()) {
        if (schedule.taskKey == key) return schedule;
    }
    return std::nullopt;
}

std::optional<Date> MaintenanceScheduleRunner::saveAfterRun(const MaintenanceSchedule& original,
                                                            const MaintenanceSchedule& updated) {
    std::lock_guard lock(fileMutex_);
    try {
        if (configuration_.store.upsertIfUnchanged(updated, original)) return updated.nextRunAt;
    } catch (const std::exception&) {
        // The run happened; the schedule simply stays as stored and comes up again.
        return updated.nextRunAt;
    }
    for (const auto& stored : configuration_.store.load()) {
        if (stored.taskKey == updated.taskKey) return stored.nextRunAt;
    }
    return std::nullopt;
}

void MaintenanceScheduleRunner::writeRecord(const MaintenanceScheduleRunRecord& record) {
    std::lock_guard lock(fileMutex_);
    try {
        configuration_.runStore.upsert(record);
    } catch (const std::exception&) {
        // A record that cannot be kept does not undo the run it describes.
    }
}

MaintenanceScheduleRunRecord MaintenanceScheduleRunner::executeNow(const MaintenanceTaskPlan& plan,
                                                                   const std::optional<MaintenanceSchedule>& schedule,
                                                                   Date now, bool restartCadence) {
    const MaintenanceSchedule handed =
        schedule.value_or(MaintenanceSchedule{plan.key, MaintenanceScheduleFrequency::daily, true, now, now});

    MaintenanceScheduleRunRecord record;
    record.taskKey = plan.key;
    record.ranAt = now;
    try {
        const MaintenanceExecutionResult result = configuration_.taskRunner->run(plan, handed);
        record.executionStatus = result.status;
        record.message = result.message;
        switch (result.status) {
        case MaintenanceExecutionStatus::skipped: record.outcome = MaintenanceScheduleRunOutcome::skipped; break;
        case MaintenanceExecutionStatus::failed: record.outcome = MaintenanceScheduleRunOutcome::failed; break;
        case MaintenanceExecutionStatus::completed:
        case MaintenanceExecutionStatus::dryRun: record.outcome = MaintenanceScheduleRunOutcome::executed; break;
        }
    } catch (const std::exception& error) {
        record.outcome = MaintenanceScheduleRunOutcome::failed;
        record.executionStatus = MaintenanceExecutionStatus::failed;
        record.message = plan.displayName + " failed: " + error.what();
    } catch (...) {
        record.outcome = MaintenanceScheduleRunOutcome::failed;
        record.executionStatus = MaintenanceExecutionStatus::failed;
        record.message = plan.displayName + " failed: an unknown error occurred.";
    }

    if (schedule) {
        MaintenanceSchedule updated = *schedule;
        if (restartCadence) {
            updated.nextRunAt = addingIntervals(now, schedule->frequency);
        } else {
            updated = movedPastPresent(*schedule, now);
        }
        record.nextRunAt = saveAfterRun(*schedule, updated);
    }
    writeRecord(record);
    return record;
}

MaintenanceScheduleTickSummary MaintenanceScheduleRunner::tick(std::optional<Date> requestedNow) {
    MaintenanceScheduleTickSummary summary;
    summary.now = resolve(requestedNow);
    const Date now = summary.now;
    const auto due = configuration_.scheduler.dueSchedules(schedules(), now);
    const bool appStoreEdition = !executesTasksInApp();

    // One battery reading per tick, taken before anything runs.
    bool lowBattery = false;
    if (!due.empty() && !appStoreEdition && configuration_.batteryReading) {
        lowBattery = configuration_.powerPolicy.requiresLowBatteryConfirmation(configuration_.batteryReading());
    }

    for (const auto& schedule : due) {
        summary.dueTaskKeys.push_back(schedule.taskKey);
        const MaintenanceTaskPlan plan = configuration_.scheduler.plan(schedule.taskKey);
        if (!MaintenanceScheduler::isLowRisk(plan)) {
            auto record = scheduleRunnerRecord(plan.key, MaintenanceScheduleRunOutcome::skipped,
                                               plan.displayName + " is not a low-risk task and was not run automatically.", now);
            writeRecord(record);
            summary.records.push_back(std::move(record));
            continue;
        }
        if (appStoreEdition) {
            const bool remindersOn = !configuration_.remindersEnabled || configuration_.remindersEnabled();
            if (!remindersOn) {
                ++summary.suppressedReminderCount;
                continue;
            }
            MaintenanceReminder reminder;
            reminder.taskKey = plan.key;
            reminder.taskDisplayName = plan.displayName;
            reminder.frequency = schedule.frequency;
            reminder.title = "Maintenance due: " + plan.displayName;
            reminder.detail = plan.displayName + " is due (" + std::string(toString(schedule.frequency)) +
                              "). Open Corvane to run it — the App Store edition reminds instead of running maintenance "
                              "automatically.";
            reminder.dueAt = schedule.nextRunAt;
            reminder.deliveredAt = now;
            configuration_.reminderDeliverer->deliver(reminder);
            const auto nextRunAt = saveAfterRun(schedule, movedPastPresent(schedule, now));
            auto record = scheduleRunnerRecord(plan.key, MaintenanceScheduleRunOutcome::reminded,
                                               "Reminder notification sent for " + plan.displayName + ".", now,
                                               std::nullopt, nextRunAt);
            writeRecord(record);
            summary.records.push_back(std::move(record));
            continue;
        }
        if (lowBattery) {
            // Nothing runs and the schedule stays due, so the task runs once power allows.
            auto record = scheduleRunnerRecord(plan.key, MaintenanceScheduleRunOutcome::skipped,
                                               lowBatteryMessageFor(configuration_.scheduler.layout()), now);
            writeRecord(record);
            summary.records.push_back(std::move(record));
            continue;
        }
        summary.records.push_back(executeNow(plan, schedule, now, false));
    }
    return summary;
}

MaintenanceScheduleRunRecord MaintenanceScheduleRunner::runNow(MaintenanceTaskKey key, std::optional<Date> requestedNow) {
    const Date now = resolve(requestedNow);
    const MaintenanceTaskPlan plan = configuration_.scheduler.plan(key);
    // A task that cannot run here is refused for that, not for rights or confirmation it would
    // otherwise need: the reason names what is missing.
    if (!plan.isAvailable && (plan.unavailableReason || (!plan.requiresAdmin && !plan.requiresConfirmation))) {
        auto record = scheduleRunnerRecord(
            key, MaintenanceScheduleRunOutcome::skipped,
            plan.unavailableReason.value_or("Maintenance task is unavailable on " +
                                            std::string(PlatformTerms(configuration_.scheduler.layout())[PlatformTerm::thisMac]) +
                                            "."),
            now);
        writeRecord(record);
        return record;
    }
    if (!MaintenanceScheduler::isLowRisk(plan)) {
        auto record = scheduleRunnerRecord(
            key, MaintenanceScheduleRunOutcome::skipped,
            plan.displayName + " needs admin rights or confirmation, so it cannot be run on a schedule.", now);
        writeRecord(record);
        return record;
    }
    if (!executesTasksInApp()) {
        auto record = scheduleRunnerRecord(key, MaintenanceScheduleRunOutcome::skipped,
                                           "The App Store edition sends reminders instead of running maintenance.", now);
        writeRecord(record);
        return record;
    }
    // A manual run restarts the task's cadence from now (a disabled schedule stays disabled).
    return executeNow(plan, storedSchedule(key), now, true);
}

MaintenanceScheduleDecision MaintenanceScheduleRunner::configure(MaintenanceTaskKey key, MaintenanceScheduleFrequency frequency,
                                                                 bool enabled, std::optional<Date> requestedNow) {
    const Date now = resolve(requestedNow);
    MaintenanceScheduleDecision decision = configuration_.scheduler.schedule(key, frequency, now);
    if (decision.status == MaintenanceScheduleDecisionStatus::rejected) return decision;

    MaintenanceSchedule updated{key, frequency, enabled, now, addingIntervals(now, frequency)};
    std::lock_guard lock(fileMutex_);
    for (const auto& stored : configuration_.store.load()) {
        if (stored.taskKey != key) continue;
        updated.createdAt = stored.createdAt;
        if (stored.frequency == frequency) updated.nextRunAt = stored.nextRunAt;
        break;
    }
    try {
        configuration_.store.upsert(updated);
    } catch (const std::exception& error) {
        return {MaintenanceScheduleDecisionStatus::rejected, std::nullopt,
                std::string("Maintenance schedule save failed: ") + error.what()};
    }
    decision.schedule = updated;
    if (!enabled) decision.message = configuration_.scheduler.plan(key).displayName + " schedule saved but disabled.";
    return decision;
}

} // namespace corvane
