#include "CorvaneCore/Maintenance/MaintenanceScheduleRun.hpp"
#include "CorvaneCore/Maintenance/MaintenanceScheduleRunStore.hpp"
#include "CorvaneCore/Maintenance/MaintenanceScheduleServices.hpp"

#include <fstream>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "CorvaneCore/Foundation/ScriptedProcessRunner.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

const Date kRunNow = dateFromUnixSeconds(1'740'816'000);  // 2025-03-01T08:00:00Z

MaintenanceScheduleRunRecord runTestRecord(MaintenanceTaskKey key, MaintenanceScheduleRunOutcome outcome = MaintenanceScheduleRunOutcome::executed,
                                           std::optional<Date> next = std::nullopt) {
    return {key, outcome, MaintenanceExecutionStatus::completed, "Done.", kRunNow, next};
}

std::vector<MaintenanceTaskKey> runTestKeys(const std::vector<MaintenanceScheduleRunRecord>& records) {
    std::vector<MaintenanceTaskKey> keys;
    for (const auto& record : records) keys.push_back(record.taskKey);
    return keys;
}

class MaintenanceScheduleRunStoreTest : public ::testing::Test {
protected:
    testing::TempDir folder;
    MaintenanceScheduleRunStore store{folder.path() / "support/maintenance-schedule-runs.json"};

    void writeFile(const std::string& text) const {
        std::filesystem::create_directories(store.url().parent_path());
        std::ofstream(store.url()) << text;
    }
    int asideCount() const {
        int count = 0;
        for (const auto& item : std::filesystem::directory_iterator(store.url().parent_path())) {
            if (item.path().filename().string().find(".unreadable-") != std::string::npos) ++count;
        }
        return count;
    }
};

TEST_F(MaintenanceScheduleRunStoreTest, UpsertCreatesTheFileKeepsOneRecordPerTaskAndSortsByRawKey) {
    EXPECT_TRUE(store.load().empty());
    store.upsert(runTestRecord(MaintenanceTaskKey::periodicScripts));
    store.upsert(runTestRecord(MaintenanceTaskKey::flushDNS, MaintenanceScheduleRunOutcome::failed));
    const auto newer = runTestRecord(MaintenanceTaskKey::flushDNS, MaintenanceScheduleRunOutcome::executed, kRunNow + std::chrono::hours(24));
    store.upsert(newer);
    EXPECT_EQ(store.load(), (std::vector<MaintenanceScheduleRunRecord>{newer, runTestRecord(MaintenanceTaskKey::periodicScripts)}));

    store.save({runTestRecord(MaintenanceTaskKey::timeMachineSnapshotThinning), runTestRecord(MaintenanceTaskKey::flushDNS),
                runTestRecord(MaintenanceTaskKey::mailOptimization)});
    EXPECT_EQ(runTestKeys(store.load()), (std::vector<MaintenanceTaskKey>{MaintenanceTaskKey::flushDNS, MaintenanceTaskKey::mailOptimization,
                                                                          MaintenanceTaskKey::timeMachineSnapshotThinning}));
}

TEST_F(MaintenanceScheduleRunStoreTest, OptionalMembersAreLeftOutAndReadBackEqual) {
    MaintenanceScheduleRunRecord reminder{MaintenanceTaskKey::flushDNS, MaintenanceScheduleRunOutcome::skipped, std::nullopt,
                                          "Not run.", kRunNow, std::nullopt};
    store.upsert(reminder);
    std::ifstream in(store.url());
    EXPECT_EQ(nlohmann::json::parse(in),
              nlohmann::json::parse(R"([{"message":"Not run.","outcome":"skipped","ranAt":"2025-03-01T08:00:00Z","taskKey":"dns"}])"));
    EXPECT_EQ(store.load(), std::vector<MaintenanceScheduleRunRecord>{reminder});
}

TEST_F(MaintenanceScheduleRunStoreTest, BrokenFilesLoadEmptyAndAreMovedAsideBeforeReplacement) {
    const std::string cases[] = {
        "[" + std::string(524'288, ' ') + "]",
        R"([{"message":"m","outcome":"postponed","ranAt":"2025-03-01T08:00:00Z","taskKey":"dns"}])",
        R"([{"message":"m","outcome":"executed","taskKey":"dns"}])",
        R"([{"executionStatus":"halfway","message":"m","outcome":"executed","ranAt":"2025-03-01T08:00:00Z","taskKey":"dns"}])",
    };
    for (const auto& text : cases) {
        writeFile(text);
        EXPECT_TRUE(store.load().empty()) << text.substr(0, 60);
    }
    store.upsert(runTestRecord(MaintenanceTaskKey::flushDNS));
    EXPECT_EQ(store.load().size(), 1u);
    EXPECT_EQ(asideCount(), 1);
}

TEST(MaintenanceScheduleTickSummary, CountsExecutedFailedAndRemindedButNotSkipped) {
    MaintenanceScheduleTickSummary summary;
    for (auto outcome : {MaintenanceScheduleRunOutcome::executed, MaintenanceScheduleRunOutcome::failed,
                         MaintenanceScheduleRunOutcome::skipped, MaintenanceScheduleRunOutcome::reminded}) {
        summary.records.push_back(runTestRecord(MaintenanceTaskKey::flushDNS, outcome));
    }
    EXPECT_EQ(summary.executedCount(), 1);
    EXPECT_EQ(summary.failedCount(), 1);
    EXPECT_EQ(summary.remindedCount(), 1);
}

TEST(MaintenanceExecutorTaskRunner, MapsPlansToResults) {
    auto processes = std::make_shared<ScriptedProcessRunner>();
    processes->scriptAnyArguments("/usr/bin/dscacheutil", ProcessOutput{3, "out", "err"});
    processes->scriptAnyArguments("/usr/sbin/periodic", ProcessOutput{0, "", ""});
    MaintenanceExecutorTaskRunner runner(processes);
    const auto present = [](const std::string&) { return true; };
    const MaintenanceSchedule schedule{};

    const auto dns = runner.run(MaintenanceExecutor::plan(MaintenanceTaskKey::flushDNS, std::nullopt, "/", present), schedule);
    EXPECT_EQ(dns.status, MaintenanceExecutionStatus::failed);
    EXPECT_EQ(dns.exitCode, 3);
    EXPECT_EQ(dns.message, "Flush DNS cache failed with exit code 3.");
    EXPECT_EQ(dns.standardError, "err");
    ASSERT_EQ(processes->invocations().size(), 1u);
    EXPECT_EQ(processes->invocations()[0].timeoutSeconds, 600.0);

    const auto periodic = runner.run(MaintenanceExecutor::plan(MaintenanceTaskKey::periodicScripts, std::nullopt, "/", present), schedule);
    EXPECT_EQ(periodic.status, MaintenanceExecutionStatus::completed);
    EXPECT_EQ(periodic.message, "Run periodic scripts completed.");

    const auto guided = runner.run(MaintenanceExecutor::plan(MaintenanceTaskKey::memoryPressureReview, std::nullopt, "/"), schedule);
    EXPECT_EQ(guided.status, MaintenanceExecutionStatus::completed);
    EXPECT_FALSE(guided.exitCode);
    EXPECT_EQ(guided.message, "Review memory pressure completed using the internal guided workflow.");

    auto unavailable = MaintenanceExecutor::plan(MaintenanceTaskKey::memoryPressureReview, std::nullopt, "/");
    unavailable.isAvailable = false;
    const auto skipped = runner.run(unavailable, schedule);
    EXPECT_EQ(skipped.status, MaintenanceExecutionStatus::skipped);
    EXPECT_EQ(skipped.message, "Maintenance task is unavailable on this Mac.");

    // Administrator rights are refused first, even for an unavailable plan; nothing starts.
    auto spotlight = MaintenanceExecutor::plan(MaintenanceTaskKey::spotlightReindex, std::nullopt, "/", [](const std::string&) { return false; });
    try {
        runner.run(spotlight, schedule);
        ADD_FAILURE() << "an admin task ran";
    } catch (const MaintenanceScheduleRunnerError& error) {
        EXPECT_EQ(error, MaintenanceScheduleRunnerError::adminTaskRejected(MaintenanceTaskKey::spotlightReindex));
    }
    EXPECT_EQ(processes->invocations().size(), 2u);
}

TEST(InMemoryMaintenanceReminderDeliverer, KeepsDeliveryOrder) {
    InMemoryMaintenanceReminderDeliverer deliverer;
    MaintenanceReminder first{MaintenanceTaskKey::periodicScripts, "Run periodic scripts", MaintenanceScheduleFrequency::weekly, "a", "b", kRunNow, kRunNow};
    MaintenanceReminder second = first;
    second.taskKey = MaintenanceTaskKey::flushDNS;
    deliverer.deliver(first);
    deliverer.deliver(second);
    EXPECT_EQ(deliverer.deliveredReminders(), (std::vector<MaintenanceReminder>{first, second}));
    EXPECT_EQ(nlohmann::json(first).get<MaintenanceReminder>(), first);
    auto missing = nlohmann::json(first);
    missing.erase("dueAt");
    EXPECT_THROW(missing.get<MaintenanceReminder>(), CorvaneError);
}

} // namespace
} // namespace corvane
