#include "CorvaneCore/Maintenance/MaintenanceScheduleRunner.hpp"

#include <algorithm>
#include <condition_variable>
#include <ctime>
#include <fstream>
#include <limits>
#include <mutex>

#include <gtest/gtest.h>

#include "Support/ScopedEnvironment.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using std::chrono::hours;
using std::chrono::seconds;

const Date kRunnerNow = dateFromUnixSeconds(1'740'816'000);  // 2025-03-01T08:00:00Z
constexpr auto kDay = seconds(86'400);

class RunnerTestTaskRunner final : public MaintenanceTaskRunning {
public:
    MaintenanceExecutionResult run(const MaintenanceTaskPlan& plan, const MaintenanceSchedule& schedule) override {
        std::function<void()> hook;
        {
            std::lock_guard lock(mutex);
            runs.emplace_back(plan.key, schedule);
            hook = duringRun;
        }
        ranOnce.notify_all();
        if (hook) hook();
        if (errorMessage) throw CorvaneError(*errorMessage);
        MaintenanceExecutionResult result;
        result.plan = plan;
        result.status = status;
        result.message = plan.displayName + " completed.";
        return result;
    }

    std::size_t runCount() {
        std::lock_guard lock(mutex);
        return runs.size();
    }

    std::mutex mutex;
    std::condition_variable ranOnce;
    std::vector<std::pair<MaintenanceTaskKey, MaintenanceSchedule>> runs;
    std::function<void()> duringRun;
    std::optional<std::string> errorMessage;
    MaintenanceExecutionStatus status = MaintenanceExecutionStatus::completed;
};

class RunnerTestClock final : public MaintenanceScheduleClock {
public:
    Date now() const override { return kRunnerNow; }
};

class MaintenanceScheduleRunnerTest : public ::testing::Test {
protected:
    testing::TempDir folder;
    std::shared_ptr<RunnerTestTaskRunner> tasks = std::make_shared<RunnerTestTaskRunner>();
    std::shared_ptr<InMemoryMaintenanceReminderDeliverer> reminders = std::make_shared<InMemoryMaintenanceReminderDeliverer>();
    MaintenanceScheduleStore store{folder.path() / "Corvane/maintenance-schedules.json"};
    MaintenanceScheduleRunStore runStore{folder.path() / "Corvane/maintenance-schedule-runs.json"};
    bool remindersOn = true;
    std::optional<BatteryMetric> battery;

    MaintenanceScheduleRunnerConfiguration configuration(std::string_view channel = "direct") {
        MaintenanceScheduleRunnerConfiguration config{
            store, runStore, MaintenanceScheduler([](const std::string&) { return true; }, HomeLayoutKind::macOS), tasks, reminders,
            std::make_shared<RunnerTestClock>(), CorvaneDistributionPolicy(channel), 900,
            [this] { return remindersOn; }, [this] { return battery; }, MaintenancePowerPolicy{20}};
        return config;
    }
    std::shared_ptr<MaintenanceScheduleRunner> runner(std::string_view channel = "direct") {
        return MaintenanceScheduleRunner::make(configuration(channel));
    }

    static MaintenanceSchedule due(MaintenanceTaskKey key, Date next, bool enabled = true,
                                   MaintenanceScheduleFrequency frequency = MaintenanceScheduleFrequency::daily) {
        return {key, frequency, enabled, kRunnerNow - hours(24 * 400), next};
    }
    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(MaintenanceScheduleRunnerTest, TickWithoutScheduleFileDoesNothing) {
    const auto summary = runner()->tick();
    EXPECT_EQ(summary, (MaintenanceScheduleTickSummary{kRunnerNow, {}, {}, 0}));
    EXPECT_FALSE(std::filesystem::exists(store.url()));
    EXPECT_FALSE(std::filesystem::exists(runStore.url()));
}

TEST_F(MaintenanceScheduleRunnerTest, TickRunsOverdueScheduleOnceAndMovesItPastThePresent) {
    const struct {
        const char* name;
        Date next;
        Date moved;
        bool dueAgain;
    } cases[] = {
        {"ten days one hour", kRunnerNow - 10 * kDay - hours(1), kRunnerNow + kDay - hours(1), false},
        {"exactly now", kRunnerNow, kRunnerNow + kDay, false},
        {"1,500 days", kRunnerNow - 1'500 * kDay, kRunnerNow - 499 * kDay, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        tasks->runs.clear();
        store.save({due(MaintenanceTaskKey::flushDNS, row.next)});
        const auto summary = runner()->tick();
        EXPECT_EQ(summary.dueTaskKeys, std::vector<MaintenanceTaskKey>{MaintenanceTaskKey::flushDNS});
        EXPECT_EQ(tasks->runs.size(), 1u);
        ASSERT_EQ(summary.records.size(), 1u);
        EXPECT_EQ(summary.records[0].outcome, MaintenanceScheduleRunOutcome::executed);
        EXPECT_EQ(summary.records[0].executionStatus, MaintenanceExecutionStatus::completed);
        EXPECT_EQ(summary.records[0].message, "Flush DNS cache completed.");
        EXPECT_EQ(summary.records[0].nextRunAt, row.moved);
        EXPECT_EQ(store.load().at(0).nextRunAt, row.moved);
        EXPECT_EQ(runStore.load(), summary.records);
        EXPECT_EQ(runner()->dueSchedules().size(), row.dueAgain ? 1u : 0u);
    }
}

TEST_F(MaintenanceScheduleRunnerTest, StoreEditionWithRemindersOffWithholdsEverything) {
    store.save({due(MaintenanceTaskKey::flushDNS, kRunnerNow - kDay), due(MaintenanceTaskKey::periodicScripts, kRunnerNow - hours(1))});
    const std::string before = read(store.url());
    remindersOn = false;
    const auto storeRunner = runner("mac-app-store-free");
    EXPECT_FALSE(storeRunner->executesTasksInApp());
    for (int round = 0; round < 2; ++round) {
        const auto summary = storeRunner->tick();
        EXPECT_EQ(summary.dueTaskKeys, (std::vector<MaintenanceTaskKey>{MaintenanceTaskKey::flushDNS, MaintenanceTaskKey::periodicScripts}));
        EXPECT_TRUE(summary.records.empty());
        EXPECT_EQ(summary.suppressedReminderCount, 2);
    }
    EXPECT_EQ(read(store.url()), before);
    EXPECT_FALSE(std::filesystem::exists(runStore.url()));
    EXPECT_TRUE(reminders->deliveredReminders().empty());
    EXPECT_TRUE(tasks->runs.empty());
}

TEST_F(MaintenanceScheduleRunnerTest, StoreEditionWithRemindersOnRemindsInsteadOfRunning) {
    const Date dueAt = kRunnerNow - hours(3);
    store.save({due(MaintenanceTaskKey::flushDNS, dueAt, true, MaintenanceScheduleFrequency::weekly)});
    const auto summary = runner("mac-app-store-free")->tick();
    ASSERT_EQ(reminders->deliveredReminders().size(), 1u);
    const auto reminder = reminders->deliveredReminders()[0];
    EXPECT_EQ(reminder.title, "Maintenance due: Flush DNS cache");
    EXPECT_EQ(reminder.detail, "Flush DNS cache is due (weekly). Open Corvane to run it — the App Store edition reminds instead "
                               "of running maintenance automatically.");
    EXPECT_EQ(reminder.dueAt, dueAt);
    EXPECT_EQ(reminder.deliveredAt, kRunnerNow);
    ASSERT_EQ(summary.records.size(), 1u);
    EXPECT_EQ(summary.records[0], (MaintenanceScheduleRunRecord{MaintenanceTaskKey::flushDNS, MaintenanceScheduleRunOutcome::reminded,
                                                                std::nullopt, "Reminder notification sent for Flush DNS cache.",
                                                                kRunnerNow, dueAt + seconds(604'800)}));
    EXPECT_EQ(summary.remindedCount(), 1);
    EXPECT_TRUE(tasks->runs.empty());
}

TEST_F(MaintenanceScheduleRunnerTest, RunNowAnswersForEveryCase) {
    const auto direct = runner();
    // A task that needs rights or confirmation never runs, with or without a schedule.
    const auto spotlight = direct->runNow(MaintenanceTaskKey::spotlightReindex);
    EXPECT_EQ(spotlight.outcome, MaintenanceScheduleRunOutcome::skipped);
    EXPECT_EQ(spotlight.message, "Reindex Spotlight needs admin rights or confirmation, so it cannot be run on a schedule.");

    // No stored schedule: it runs, and no schedule file appears.
    const auto adHoc = direct->runNow(MaintenanceTaskKey::memoryPressureReview);
    EXPECT_EQ(adHoc.outcome, MaintenanceScheduleRunOutcome::executed);
    EXPECT_FALSE(adHoc.nextRunAt);
    EXPECT_FALSE(std::filesystem::exists(store.url()));
    ASSERT_EQ(tasks->runs.size(), 1u);
    EXPECT_EQ(tasks->runs[0].second.nextRunAt, kRunnerNow);

    // A disabled schedule runs too, stays disabled and restarts its cadence from now.
    const auto disabled = due(MaintenanceTaskKey::flushDNS, kRunnerNow + hours(5), false);
    store.save({disabled});
    const auto record = direct->runNow(MaintenanceTaskKey::flushDNS);
    EXPECT_EQ(record.nextRunAt, kRunnerNow + kDay);
    auto expected = disabled;
    expected.nextRunAt = kRunnerNow + kDay;
    EXPECT_EQ(store.load(), std::vector<MaintenanceSchedule>{expected});
    EXPECT_EQ(runStore.load().at(0), record);

    const auto storeEdition = runner("mac-app-store-free")->runNow(MaintenanceTaskKey::flushDNS);
    EXPECT_EQ(storeEdition.message, "The App Store edition sends reminders instead of running maintenance.");
    EXPECT_EQ(store.load(), std::vector<MaintenanceSchedule>{expected});
    EXPECT_EQ(tasks->runs.size(), 2u);
}

// A task that cannot run here is refused for what is missing, never for rights it does not need,
// and one that would run nothing is never recorded as executed.
TEST_F(MaintenanceScheduleRunnerTest, RunNowOfAnUnavailableTaskNamesWhatIsMissing) {
    const struct {
        const char* name;
        HomeLayoutKind layout;
        MaintenanceTaskKey key;
        const char* message;
    } cases[] = {
        {"no resolvectl", HomeLayoutKind::freedesktop, MaintenanceTaskKey::flushDNS,
         "Flush DNS cache is not available: resolvectl (systemd-resolved) is not installed on this computer."},
        {"guided review", HomeLayoutKind::freedesktop, MaintenanceTaskKey::memoryPressureReview,
         "Review memory pressure is not available as a task: it runs nothing here. Silicon Health's scan shows memory "
         "pressure and the programs that hold the most memory."},
        {"no dscacheutil", HomeLayoutKind::macOS, MaintenanceTaskKey::flushDNS,
         "Maintenance task is unavailable on this Mac."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto config = configuration();
        config.scheduler = MaintenanceScheduler([](const std::string&) { return false; }, c.layout);
        const auto record = MaintenanceScheduleRunner::make(std::move(config))->runNow(c.key);
        EXPECT_EQ(record.outcome, MaintenanceScheduleRunOutcome::skipped);
        EXPECT_FALSE(record.executionStatus);
        EXPECT_EQ(record.message, c.message);
        const auto stored = runStore.load();
        EXPECT_NE(std::find(stored.begin(), stored.end(), record), stored.end());
    }
    EXPECT_TRUE(tasks->runs.empty());
}

TEST_F(MaintenanceScheduleRunnerTest, TaskRunnerFailuresBecomeFailedRecords) {
    store.save({due(MaintenanceTaskKey::flushDNS, kRunnerNow)});
    tasks->errorMessage = "The tool vanished.";
    const auto summary = runner()->tick();
    ASSERT_EQ(summary.records.size(), 1u);
    EXPECT_EQ(summary.records[0].outcome, MaintenanceScheduleRunOutcome::failed);
    EXPECT_EQ(summary.records[0].executionStatus, MaintenanceExecutionStatus::failed);
    EXPECT_EQ(summary.records[0].message, "Flush DNS cache failed: The tool vanished.");
    EXPECT_EQ(summary.records[0].nextRunAt, kRunnerNow + kDay);  // moved whatever the outcome
    EXPECT_EQ(summary.failedCount(), 1);
}

TEST_F(MaintenanceScheduleRunnerTest, ConfigureKeepsOrRestartsTheCadence) {
    testing::ScopedEnvironment zone; // a month is a calendar month of the local zone
    zone.set("TZ", "UTC0");
    ::tzset();
    const auto direct = runner();
    const auto first = direct->configure(MaintenanceTaskKey::flushDNS, MaintenanceScheduleFrequency::weekly, true);
    EXPECT_EQ(first.message, "Flush DNS cache scheduled weekly.");
    const MaintenanceSchedule created{MaintenanceTaskKey::flushDNS, MaintenanceScheduleFrequency::weekly, true, kRunnerNow - kDay, kRunnerNow + hours(2)};
    store.save({created});

    const auto same = direct->configure(MaintenanceTaskKey::flushDNS, MaintenanceScheduleFrequency::weekly, true);
    EXPECT_EQ(same.schedule, created);
    const auto other = direct->configure(MaintenanceTaskKey::flushDNS, MaintenanceScheduleFrequency::monthly, false);
    EXPECT_EQ(other.status, MaintenanceScheduleDecisionStatus::scheduled);
    EXPECT_EQ(other.message, "Flush DNS cache schedule saved but disabled.");
    EXPECT_EQ(other.schedule, (MaintenanceSchedule{MaintenanceTaskKey::flushDNS, MaintenanceScheduleFrequency::monthly, false,
                                                   kRunnerNow - kDay, kRunnerNow + kDay * 31}));  // April 1, a month on
    EXPECT_EQ(store.load(), std::vector<MaintenanceSchedule>{*other.schedule});

    const std::string before = read(store.url());
    const auto rejected = direct->configure(MaintenanceTaskKey::spotlightReindex, MaintenanceScheduleFrequency::daily, true);
    EXPECT_EQ(rejected.status, MaintenanceScheduleDecisionStatus::rejected);
    EXPECT_EQ(read(store.url()), before);
}

TEST_F(MaintenanceScheduleRunnerTest, ConfigureReportsAFolderThatCannotBeWritten) {
    folder.write("blocked", "a file where the folder should be");
    auto config = configuration();
    config.store = MaintenanceScheduleStore(folder.path() / "blocked/maintenance-schedules.json");
    const auto decision = MaintenanceScheduleRunner::make(config)->configure(MaintenanceTaskKey::flushDNS,
                                                                             MaintenanceScheduleFrequency::daily, true);
    EXPECT_EQ(decision.status, MaintenanceScheduleDecisionStatus::rejected);
    EXPECT_FALSE(decision.schedule);
    EXPECT_TRUE(decision.message.starts_with("Maintenance schedule save failed: ")) << decision.message;
    EXPECT_GT(decision.message.size(), std::string("Maintenance schedule save failed: ").size());
}

TEST_F(MaintenanceScheduleRunnerTest, HandEditedDuplicateEntriesRunTheTaskOnce) {
    std::filesystem::create_directories(store.url().parent_path());
    std::ofstream(store.url()) << R"([
        {"createdAt":"2025-01-01T08:00:00Z","enabled":true,"frequency":"daily","nextRunAt":"2025-02-28T08:00:00Z","taskKey":"dns"},
        {"createdAt":"2025-01-01T08:00:00Z","enabled":true,"frequency":"daily","nextRunAt":"2025-02-27T08:00:00Z","taskKey":"dns"}])";
    const auto summary = runner()->tick();
    EXPECT_EQ(summary.dueTaskKeys, std::vector<MaintenanceTaskKey>{MaintenanceTaskKey::flushDNS});
    EXPECT_EQ(tasks->runs.size(), 1u);
    ASSERT_EQ(store.load().size(), 1u);
    EXPECT_EQ(formatISO8601(store.load()[0].nextRunAt), "2025-03-02T08:00:00Z");
}

TEST_F(MaintenanceScheduleRunnerTest, AChangeSavedDuringARunSurvivesTheRun) {
    store.save({due(MaintenanceTaskKey::flushDNS, kRunnerNow - hours(1))});
    const auto direct = runner();
    MaintenanceScheduleDecision during;
    tasks->duringRun = [&] {
        during = direct->configure(MaintenanceTaskKey::flushDNS, MaintenanceScheduleFrequency::weekly, false);
    };
    const auto summary = direct->tick();
    ASSERT_TRUE(during.schedule);
    EXPECT_EQ(store.load(), std::vector<MaintenanceSchedule>{*during.schedule});
    ASSERT_EQ(summary.records.size(), 1u);
    // The record tells the date that stands.
    EXPECT_EQ(summary.records[0].nextRunAt, during.schedule->nextRunAt);
}

TEST_F(MaintenanceScheduleRunnerTest, LowBatteryLeavesTheScheduleDue) {
    const auto schedule = due(MaintenanceTaskKey::flushDNS, kRunnerNow - hours(1));
    const struct {
        const char* name;
        std::optional<BatteryMetric> reading;
        bool runs;
    } cases[] = {
        {"20 % on battery", BatteryMetric{20, false, "Battery Power"}, false},
        {"charging state unknown", BatteryMetric{5, std::nullopt, "Unknown"}, false},
        {"21 %", BatteryMetric{21, false, "Battery Power"}, true},
        {"charging", BatteryMetric{5, true, "AC Power"}, true},
        {"no battery", std::nullopt, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        tasks->runs.clear();
        store.save({schedule});
        battery = row.reading;
        const auto summary = runner()->tick();
        EXPECT_EQ(tasks->runs.size(), row.runs ? 1u : 0u);
        ASSERT_EQ(summary.records.size(), 1u);
        if (row.runs) continue;
        EXPECT_EQ(summary.records[0], (MaintenanceScheduleRunRecord{MaintenanceTaskKey::flushDNS, MaintenanceScheduleRunOutcome::skipped,
                                                                    std::nullopt,
                                                                    "Maintenance task skipped because this Mac is on low battery and "
                                                                    "needs explicit confirmation.",
                                                                    kRunnerNow, std::nullopt}));
        EXPECT_EQ(store.load(), std::vector<MaintenanceSchedule>{schedule});
    }
}

TEST_F(MaintenanceScheduleRunnerTest, NextScheduledRunIgnoresOverdueAndDisabledSchedules) {
    store.save({due(MaintenanceTaskKey::flushDNS, kRunnerNow - hours(1)), due(MaintenanceTaskKey::memoryPressureReview, kRunnerNow + hours(2), false),
                due(MaintenanceTaskKey::periodicScripts, kRunnerNow + kDay)});
    EXPECT_EQ(runner()->nextScheduledRun(), kRunnerNow + kDay);
    store.save({due(MaintenanceTaskKey::flushDNS, kRunnerNow), due(MaintenanceTaskKey::periodicScripts, kRunnerNow + kDay, false)});
    EXPECT_FALSE(runner()->nextScheduledRun());
}

TEST_F(MaintenanceScheduleRunnerTest, TimerTicksAfterStartAndStopsCleanly) {
    for (double interval : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN()}) {
        auto config = configuration();
        config.tickIntervalSeconds = interval;
        EXPECT_EQ(MaintenanceScheduleRunner::make(config)->tickIntervalSeconds(), 1.0);
    }
    auto timed = runner();
    timed->stop();  // without start: nothing
    EXPECT_FALSE(timed->isRunning());
    store.save({due(MaintenanceTaskKey::flushDNS, kRunnerNow)});
    auto config = configuration();
    config.tickIntervalSeconds = 0;
    timed = MaintenanceScheduleRunner::make(config);
    timed->start();
    timed->start();
    EXPECT_TRUE(timed->isRunning());
    EXPECT_EQ(tasks->runCount(), 0u);  // no tick at start
    {
        std::unique_lock lock(tasks->mutex);
        ASSERT_TRUE(tasks->ranOnce.wait_for(lock, std::chrono::seconds(30), [&] { return !tasks->runs.empty(); }));
    }
    timed->stop();
    EXPECT_FALSE(timed->isRunning());
    timed->start();
    timed.reset();  // destruction wakes and joins the timer
}

} // namespace
} // namespace corvane
