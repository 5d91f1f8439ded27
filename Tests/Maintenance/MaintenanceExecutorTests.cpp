#include "CorvaneCore/Maintenance/MaintenanceExecutor.hpp"

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/ScriptedProcessRunner.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using Status = MaintenanceExecutionStatus;

const ToolExistenceCheck kExecutorToolsExist = [](const std::string&) { return true; };

constexpr const char* kLowBattery =
    "Maintenance task skipped because this Mac is on low battery and needs explicit confirmation.";
constexpr const char* kNeedsConfirmation = "Maintenance task requires user confirmation.";

MaintenanceTaskPlan planFor(MaintenanceTaskKey key) {
    return MaintenanceExecutor::plan(key, std::nullopt, "/", kExecutorToolsExist);
}

const BatteryMetric kTwentyOnBattery{20, false, "Battery Power"};

class MaintenanceExecutorTest : public ::testing::Test {
protected:
    MaintenanceExecutorTest() {
        runner->scriptAnyArguments("/usr/bin/dscacheutil", {0, "flushed\n", ""});
        runner->scriptAnyArguments("/usr/bin/tmutil", {0, "Thinned local snapshots:\n", ""});
        runner->scriptAnyArguments("/usr/bin/mdutil", {0, "", ""});
        runner->scriptAnyArguments("/usr/sbin/periodic", {1, "", "periodic: not permitted\n"});
    }

    std::shared_ptr<ScriptedProcessRunner> runner = std::make_shared<ScriptedProcessRunner>();
    MaintenanceExecutor executor{MaintenancePowerPolicy{20}, runner};
};

TEST_F(MaintenanceExecutorTest, GuardsApplyInOrderAndStartNothing) {
    auto unavailableDns = planFor(MaintenanceTaskKey::flushDNS);
    unavailableDns.isAvailable = false;
    const auto outOfRange = MaintenanceExecutor::timeMachineSnapshotThinningPlan(1, "/", 4, kExecutorToolsExist);

    struct Case {
        const char* name;
        MaintenanceTaskPlan plan;
        bool dryRun;
        bool confirmed;
        std::optional<BatteryMetric> battery;
        bool confirmedLowBattery;
        Status status;
        std::string message;
    };
    const Case cases[] = {
        {"unavailable without reason", unavailableDns, false, true, std::nullopt, false, Status::skipped,
         "Maintenance task is unavailable on this Mac."},
        {"unavailable beats dry run", outOfRange, true, true, std::nullopt, false, Status::skipped,
         "Choose a Time Machine thinning target between 1 GB and 2 TB."},
        {"unavailable beats low battery", unavailableDns, false, false, kTwentyOnBattery, false, Status::skipped,
         "Maintenance task is unavailable on this Mac."},
        {"low battery on a task without confirmation", planFor(MaintenanceTaskKey::flushDNS), false, true,
         kTwentyOnBattery, false, Status::skipped, kLowBattery},
        {"low battery beats confirmation", planFor(MaintenanceTaskKey::timeMachineSnapshotThinning), false, false,
         kTwentyOnBattery, false, Status::skipped, kLowBattery},
        {"low battery agreed goes on to confirmation", planFor(MaintenanceTaskKey::timeMachineSnapshotThinning), false,
         false, kTwentyOnBattery, true, Status::skipped, kNeedsConfirmation},
        {"unconfirmed", planFor(MaintenanceTaskKey::spotlightReindex), false, false, std::nullopt, false,
         Status::skipped, kNeedsConfirmation},
        {"unconfirmed guided", planFor(MaintenanceTaskKey::mailOptimization), false, false, std::nullopt, false,
         Status::skipped, kNeedsConfirmation},
        {"dry run passes the battery rule", planFor(MaintenanceTaskKey::flushDNS), true, false, kTwentyOnBattery,
         false, Status::dryRun, "Dry run: /usr/bin/dscacheutil -flushcache"},
        {"dry run passes the confirmation rule", planFor(MaintenanceTaskKey::timeMachineSnapshotThinning), true, false,
         std::nullopt, false, Status::dryRun, "Dry run: /usr/bin/tmutil thinlocalsnapshots / 1073741824 4"},
        {"guided dry run", planFor(MaintenanceTaskKey::freePurgeableSpace), true, false, std::nullopt, false,
         Status::dryRun, "Dry run: Free purgeable space would use an OS-supported workflow without shell execution."},
        {"guided confirmed", planFor(MaintenanceTaskKey::permissionRepairWorkflow), false, true, std::nullopt, false,
         Status::completed, "Repair disk permissions workflow completed using the internal guided workflow."},
        {"guided without confirmation", planFor(MaintenanceTaskKey::memoryPressureReview), false, false, std::nullopt,
         false, Status::completed, "Review memory pressure completed using the internal guided workflow."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = executor.execute(c.plan, c.dryRun, c.confirmed, c.battery, c.confirmedLowBattery);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.plan, c.plan);
        EXPECT_FALSE(result.exitCode);
        EXPECT_EQ(result.standardOutput, "");
        EXPECT_EQ(result.standardError, "");
    }
    EXPECT_TRUE(runner->invocations().empty());
}

TEST_F(MaintenanceExecutorTest, BatteryReadingsThatNeverStopARun) {
    const std::optional<BatteryMetric> readings[] = {
        BatteryMetric{21, false, "Battery Power"},
        BatteryMetric{5, true, "AC Power"},
        BatteryMetric{std::nullopt, false, "Battery Power"},
        std::nullopt,
    };
    for (const auto& reading : readings) {
        const auto result = executor.execute(planFor(MaintenanceTaskKey::flushDNS), false, false, reading, false);
        EXPECT_EQ(result.status, Status::completed) << result.message;
    }
}

TEST_F(MaintenanceExecutorTest, RunsTheToolWithItsArgumentsAndTheLongTimeOut) {
    const auto plan = planFor(MaintenanceTaskKey::timeMachineSnapshotThinning);
    const auto result = executor.execute(plan, false, true, std::nullopt, false);
    EXPECT_EQ(result.status, Status::completed);
    EXPECT_EQ(result.message, "Thin Time Machine snapshots completed.");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardOutput, "Thinned local snapshots:\n");
    EXPECT_EQ(runner->invocations(),
              (std::vector<ProcessInvocation>{
                  {"/usr/bin/tmutil", {"thinlocalsnapshots", "/", "1073741824", "4"}, 600.0}}));
}

TEST_F(MaintenanceExecutorTest, NonZeroStatusesAreFailuresWithTheirCode) {
    struct Case {
        std::int32_t status;
        std::string message;
    };
    const Case cases[] = {
        {1, "Run periodic scripts failed with exit code 1."},
        {-1, "Run periodic scripts failed with exit code -1."},
        {-2, "Run periodic scripts failed with exit code -2."},
    };
    for (const auto& c : cases) {
        runner->scriptAnyArguments("/usr/sbin/periodic", {c.status, "out", "err"});
        const auto result = executor.execute(planFor(MaintenanceTaskKey::periodicScripts), false, false, std::nullopt, false);
        EXPECT_EQ(result.status, Status::failed);
        EXPECT_EQ(result.exitCode, c.status);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.standardOutput, "out");
        EXPECT_EQ(result.standardError, "err");
    }
}

TEST(MaintenanceExecutorRealToolTest, AToolThatExitsThreeFailsWithExitCodeThree) {
    testing::TempDir temp;
    const auto tool = temp.write("bin/fake-tool", "#!/bin/sh\necho working\necho broken >&2\nexit 3\n");
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    auto plan = MaintenanceExecutor::plan(MaintenanceTaskKey::flushDNS, std::nullopt, "/", kExecutorToolsExist);
    plan.command = tool.string();

    const MaintenanceExecutor executor{MaintenancePowerPolicy{20},
                                       std::make_shared<ProcessRunner>(temp.mkdir("runs"))};
    const auto result = executor.execute(plan, false, false, std::nullopt, false);
    EXPECT_EQ(result.status, Status::failed);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.message, "Flush DNS cache failed with exit code 3.");
    EXPECT_EQ(result.standardOutput, "working\n");
    EXPECT_EQ(result.standardError, "broken\n");
}

TEST(MaintenanceExecutorRealToolTest, AToolThatVanishedAfterPlanningIsNeverReportedAsDone) {
    testing::TempDir temp;
    auto plan = MaintenanceExecutor::plan(MaintenanceTaskKey::flushDNS, std::nullopt, "/", kExecutorToolsExist);
    plan.command = (temp.path() / "gone").string();
    const MaintenanceExecutor executor{MaintenancePowerPolicy{20},
                                       std::make_shared<ProcessRunner>(temp.mkdir("runs"))};
    const auto result = executor.execute(plan, false, false, std::nullopt, false);
    EXPECT_EQ(result.status, Status::failed);
    EXPECT_EQ(result.exitCode, -1);
    EXPECT_EQ(result.message, "Flush DNS cache failed with exit code -1.");
}

TEST(MaintenanceExecutionResultJsonTest, RoundTripsWithAndWithoutExitCode) {
    MaintenanceExecutionResult skipped;
    skipped.plan = planFor(MaintenanceTaskKey::mailOptimization);
    skipped.status = Status::skipped;
    skipped.message = kNeedsConfirmation;
    const Json skippedJson = skipped;
    EXPECT_FALSE(skippedJson.contains("exitCode"));
    EXPECT_EQ(skippedJson.at("status"), "skipped");
    EXPECT_EQ(skippedJson.get<MaintenanceExecutionResult>(), skipped);

    MaintenanceExecutionResult failed{planFor(MaintenanceTaskKey::flushDNS), Status::failed, -2, "", "timed out",
                                      "Flush DNS cache failed with exit code -2."};
    const Json failedJson = failed;
    EXPECT_EQ(failedJson.at("exitCode"), -2);
    EXPECT_EQ(failedJson.at("plan").at("key"), "dns");
    EXPECT_EQ(failedJson.get<MaintenanceExecutionResult>(), failed);

    Json dry = failedJson;
    dry["status"] = "dryRun";
    EXPECT_EQ(dry.get<MaintenanceExecutionResult>().status, Status::dryRun);

    for (const char* key : {"plan", "status", "standardOutput", "standardError", "message"}) {
        Json missing = failedJson;
        missing.erase(key);
        EXPECT_THROW(missing.get<MaintenanceExecutionResult>(), CorvaneError) << key;
    }
    Json unknownStatus = failedJson;
    unknownStatus["status"] = "done";
    EXPECT_THROW(unknownStatus.get<MaintenanceExecutionResult>(), CorvaneError);
    Json hugeCode = failedJson;
    hugeCode["exitCode"] = 4'294'967'296LL;
    EXPECT_THROW(hugeCode.get<MaintenanceExecutionResult>(), CorvaneError);
}

} // namespace
} // namespace corvane
