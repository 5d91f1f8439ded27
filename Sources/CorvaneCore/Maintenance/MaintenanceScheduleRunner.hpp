#pragma once

// Runs due maintenance while the app runs. A timer thread wakes the runner every tick interval
// (900 s in the app; the first tick comes one interval after start, never at start); each tick
// finds the due schedules and, per task, runs it (direct edition) or hands the user a reminder
// (store edition, channel "mac-app-store-free"), records what happened and moves the schedule's
// next run past the present. The settings screen creates and changes schedules, runs a task at
// once and asks what is schedulable, due and next through the same object.
//
// Guards a tick applies before running anything:
//  * low battery: with a battery reading at or below the power policy's threshold and not
//    charging, nothing runs; each due task gets a skipped record and its schedule stays due;
//  * a task that stopped being low-risk is recorded as skipped and its schedule left alone.
//
// Files: every read-change-write of the two files happens under one mutex of the runner plus the
// store's lock sidecar, never while a task runs. After a run the moved schedule replaces the
// stored one only while that still equals the schedule the run began with, so a change saved by
// configure() during a long run stands. Store errors are ignored by tick and runNow (the run
// happened; its record may just not be kept) and reported by configure. Nothing here throws.
//
// Lifetime: the timer thread holds the runner weakly; stop() and destruction wake and join it.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Foundation/SystemSnapshot.hpp"
#include "CorvaneCore/Maintenance/MaintenanceScheduleRunStore.hpp"
#include "CorvaneCore/Maintenance/MaintenanceScheduleServices.hpp"
#include "CorvaneCore/Maintenance/MaintenanceScheduleStore.hpp"

namespace corvane {

struct MaintenanceScheduleRunnerConfiguration {
    MaintenanceScheduleStore store;
    MaintenanceScheduleRunStore runStore;
    MaintenanceScheduler scheduler;
    std::shared_ptr<MaintenanceTaskRunning> taskRunner;
    std::shared_ptr<MaintenanceReminderDelivering> reminderDeliverer;
    std::shared_ptr<const MaintenanceScheduleClock> clock;  // null: the system clock
    CorvaneDistributionPolicy distributionPolicy;
    double tickIntervalSeconds = 900;  // stored as 1 when not above 1 (or not a number)
    // Asked anew for every due task in the store edition; callable from any thread. Empty: on.
    std::function<bool()> remindersEnabled;
    // The current battery, asked once per tick that has due tasks to run. Empty: no reading.
    std::function<std::optional<BatteryMetric>()> batteryReading;
    MaintenancePowerPolicy powerPolicy{20};
};

class MaintenanceScheduleRunner : public std::enable_shared_from_this<MaintenanceScheduleRunner> {
public:
    static constexpr std::string_view lowBatteryMessage =
        "Maintenance task skipped because this Mac is on low battery and needs explicit confirmation.";
    // The same naming the machine by the layout's words (PlatformTerms).
    static std::string lowBatteryMessageFor(HomeLayoutKind layout);
    static constexpr int maximumCatchUpIntervals = 1'000;

    // The timer needs a shared owner: build through make().
    static std::shared_ptr<MaintenanceScheduleRunner> make(MaintenanceScheduleRunnerConfiguration configuration);
    ~MaintenanceScheduleRunner();
    MaintenanceScheduleRunner(const MaintenanceScheduleRunner&) = delete;
    MaintenanceScheduleRunner& operator=(const MaintenanceScheduleRunner&) = delete;

    void start();  // a second start does nothing
    void stop();   // waits for a running tick to finish; stop without start does nothing
    bool isRunning() const;
    double tickIntervalSeconds() const { return configuration_.tickIntervalSeconds; }

    bool executesTasksInApp() const { return !configuration_.distributionPolicy.isAppStoreFreeEdition(); }

    MaintenanceScheduleTickSummary tick(std::optional<Date> now = std::nullopt);
    MaintenanceScheduleRunRecord runNow(MaintenanceTaskKey key, std::optional<Date> now = std::nullopt);
    MaintenanceScheduleDecision configure(MaintenanceTaskKey key, MaintenanceScheduleFrequency frequency, bool enabled,
                                          std::optional<Date> now = std::nullopt);

    std::vector<MaintenanceSchedule> schedules() const;
    std::vector<MaintenanceScheduleRunRecord> lastRuns() const;
    std::vector<MaintenanceSchedule> dueSchedules(std::optional<Date> now = std::nullopt) const;
    std::vector<MaintenanceTaskPlan> schedulablePlans() const;
    std::vector<MaintenanceTaskPlan> plans() const;  // all eight, by the same tool check
    HomeLayoutKind layout() const { return configuration_.scheduler.layout(); }
    // The earliest nextRunAt among enabled schedules strictly after now; overdue ones don't count.
    std::optional<Date> nextScheduledRun(std::optional<Date> now = std::nullopt) const;

    // The schedule moved one interval on, then on until it lies after now, by at most 1,001
    // intervals in all.
    static MaintenanceSchedule movedPastPresent(const MaintenanceSchedule& schedule, Date now);

private:
    explicit MaintenanceScheduleRunner(MaintenanceScheduleRunnerConfiguration configuration);

    Date resolve(std::optional<Date> now) const;
    std::optional<MaintenanceSchedule> storedSchedule(MaintenanceTaskKey key) const;
    // Replaces `original` by `updated` unless the stored one changed meanwhile; the nextRunAt the
    // task has afterwards (absent when it has no schedule).
    std::optional<Date> saveAfterRun(const MaintenanceSchedule& original, const MaintenanceSchedule& updated);
    void writeRecord(const MaintenanceScheduleRunRecord& record);
    MaintenanceScheduleRunRecord executeNow(const MaintenanceTaskPlan& plan, const std::optional<MaintenanceSchedule>& schedule,
                                            Date now, bool restartCadence);

    MaintenanceScheduleRunnerConfiguration configuration_;
    mutable std::mutex fileMutex_;  // the two files' read-change-write, never held during a task

    struct TimerState {
        std::mutex mutex;
        std::condition_variable wake;
        bool stopRequested = false;
    };
    mutable std::mutex timerMutex_;  // guards the fields below
    std::shared_ptr<TimerState> timerState_;
    std::thread timerThread_;
};

} // namespace corvane
