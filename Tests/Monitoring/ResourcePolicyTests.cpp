/*
 * Checks three sets of rules that decide how much work may run: one picks the refresh mode,
 * interval and monitors of the menu, one lets a workload proceed, throttles it or pauses it, and
 * one compares measured performance with a budget. The first two return a decision together with
 * readable reasons, and the menu rules can also take a workload result as input. The tests compare
 * whole results, so a changed sentence or order of reasons fails as surely as a wrong mode. JSON
 * forms are checked by round trips and by removing required keys.
 */
#include "CorvaneCore/Monitoring/MenuMonitorResourcePolicy.hpp"
#include "CorvaneCore/Monitoring/PerformanceBudget.hpp"
#include "CorvaneCore/Monitoring/WorkloadThrottlePolicy.hpp"

#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/CorvaneSettings.hpp"

namespace corvane {
namespace {

using Kinds = std::set<MenuMonitorKind>;

// Builds a snapshot in which only battery and thermal state matter to the rules under test. An
// empty percentage stands for a machine without a battery, as in the desktop case.
SystemSnapshot policySnapshot(std::optional<int> percent, std::optional<bool> charging, std::string thermal = "nominal") {
    SystemSnapshot snapshot;
    snapshot.battery = BatteryMetric{percent, charging, "Battery Power"};
    snapshot.memory = MemoryMetric{8'000'000'000, 8, 100, std::move(thermal)};
    return snapshot;
}

TEST(ResourcePolicyMenu, BatteryAndThermalRowsWithTheDefaultPolicy) {
    using enum MenuMonitorKind;
    const auto policy = MenuMonitorResourcePolicy::defaultPolicy();
    CorvaneSettings settings;  // threshold 20, every monitor enabled
    const Kinds all = CorvaneSettings::allMenuMonitors();
    // What stays on while paused.
    const Kinds essential{storage, swapHealth, battery, protection};
    // What stays on in reduced mode on low battery: the essential monitors plus memory and cpu.
    const Kinds cheap{storage, memory, swapHealth, cpu, battery, protection};
    // The rows sit on both sides of each limit. At or below the threshold of 20 an unknown
    // charging state counts as not charging and pauses. In the 10-point margin above it, 21 to 30,
    // only a battery known not to be charging reduces polling, so 30 with an unknown state stays
    // normal. Thermal states serious and critical pause even on a charging battery at 90, while
    // fair and unknown change nothing. When both causes apply, the thermal reason comes first.
    const struct {
        const char* label;
        SystemSnapshot snapshot;
        MenuMonitorResourceMode mode;
        double interval;
        Kinds monitors;
        std::vector<std::string> reasons;
    } cases[] = {
        {"20 % not charging", policySnapshot(20, false), MenuMonitorResourceMode::paused, 300, essential,
         {"Battery is at 20% and not charging."}},
        {"charging state unknown", policySnapshot(20, std::nullopt), MenuMonitorResourceMode::paused, 300, essential,
         {"Battery is at 20% and not charging."}},
        {"20 % charging", policySnapshot(20, true), MenuMonitorResourceMode::normal, 30, all,
         {"Menu monitor resource usage is within budget."}},
        {"21 % unplugged", policySnapshot(21, false), MenuMonitorResourceMode::reduced, 120, cheap,
         {"Battery is low enough to reduce menu polling."}},
        {"30 % unplugged", policySnapshot(30, false), MenuMonitorResourceMode::reduced, 120, cheap,
         {"Battery is low enough to reduce menu polling."}},
        {"30 % charging state unknown", policySnapshot(30, std::nullopt), MenuMonitorResourceMode::normal, 30, all,
         {"Menu monitor resource usage is within budget."}},
        {"31 % unplugged", policySnapshot(31, false), MenuMonitorResourceMode::normal, 30, all,
         {"Menu monitor resource usage is within budget."}},
        {"desktop", policySnapshot(std::nullopt, std::nullopt), MenuMonitorResourceMode::normal, 30, all,
         {"Menu monitor resource usage is within budget."}},
        {"serious", policySnapshot(90, true, "serious"), MenuMonitorResourceMode::paused, 300, essential,
         {"Thermal pressure is serious."}},
        {"critical and low", policySnapshot(5, false, "critical"), MenuMonitorResourceMode::paused, 300, essential,
         {"Thermal pressure is critical.", "Battery is at 5% and not charging."}},
        {"fair", policySnapshot(90, true, "fair"), MenuMonitorResourceMode::normal, 30, all,
         {"Menu monitor resource usage is within budget."}},
        {"unknown", policySnapshot(90, true, "unknown"), MenuMonitorResourceMode::normal, 30, all,
         {"Menu monitor resource usage is within budget."}},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(policy.evaluate(settings, row.snapshot),
                  (MenuMonitorResourceDecision{row.mode, row.interval, row.monitors, row.reasons}))
            << row.label;
    }
}

TEST(ResourcePolicyMenu, SwitchedOffSettingsAndPassedWorkloads) {
    using enum MenuMonitorKind;
    const auto policy = MenuMonitorResourcePolicy::defaultPolicy();
    CorvaneSettings settings;
    settings.menuMonitorEnabled = false;
    // The switch is looked at before anything else: critical heat and a low battery add no reasons
    // of their own, and the list of monitors is empty.
    EXPECT_EQ(policy.evaluate(settings, policySnapshot(5, false, "critical")),
              (MenuMonitorResourceDecision{MenuMonitorResourceMode::paused, 300, {}, {"Menu monitor is disabled."}}));

    settings.menuMonitorEnabled = true;
    // The user's choice is an upper bound. Modes only take monitors away from this set and never
    // add one, not even an essential one.
    settings.enabledMenuMonitors = {memory, cpu, network, devices, recommendations};
    // Paused with none of the essential monitors enabled: nothing left.
    EXPECT_TRUE(policy.evaluate(settings, policySnapshot(10, false)).enabledMonitors.empty());
    // A throttle passed in keeps network and drops the other expensive monitors.
    const WorkloadThrottleResult throttle{WorkloadThrottleDecision::throttle, {"Low Power Mode is enabled."}};
    // The battery is charging at 90, so the reduced mode comes from the passed result alone, and
    // its reason is carried over unchanged. Devices and recommendations are the two that drop out.
    EXPECT_EQ(policy.evaluate(settings, policySnapshot(90, true), throttle),
              (MenuMonitorResourceDecision{MenuMonitorResourceMode::reduced, 120, {memory, cpu, network},
                                           {"Low Power Mode is enabled."}}));

    // A threshold at the limit of its integer type: the 10-point margin saturates.
    settings.menuLowBatteryPercentThreshold = std::numeric_limits<std::int64_t>::max();
    // With the largest possible threshold even a full battery counts as low, so it pauses.
    EXPECT_EQ(policy.evaluate(settings, policySnapshot(100, false)).mode, MenuMonitorResourceMode::paused);
    // Adding the margin of 10 to this value would overflow, although the threshold itself is below
    // the maximum. The charging battery then still has to come out as normal.
    settings.menuLowBatteryPercentThreshold = std::numeric_limits<std::int64_t>::max() - 5;
    EXPECT_EQ(policy.evaluate(settings, policySnapshot(100, true)).mode, MenuMonitorResourceMode::normal);
    // At the other end, no percentage is at or below the threshold, so an empty battery that is
    // not charging is still normal.
    settings.menuLowBatteryPercentThreshold = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(policy.evaluate(settings, policySnapshot(0, false)).mode, MenuMonitorResourceMode::normal);
}

TEST(ResourcePolicyWorkload, ReasonsInOrderAndTheirDecision) {
    // Battery threshold of 20 percent and a load limit of 1.5 per processor.
    const WorkloadThrottlePolicy policy{20, 1.5};
    // The second value is the processor count that the load average is divided by.
    const MemoryMetric fourCores{1, 4, 1, "nominal"};
    // A load of 6.0 on four processors is exactly 1.5, and reaching the limit is enough to
    // throttle. With zero processors there is no load per core, so even 600 gives no reason.
    // Reasons are collected in a fixed order and the strictest one sets the decision: low power
    // mode alone would throttle, but together with a low battery the result is pause. Thermal
    // names must match in lower case, so Serious has no effect.
    const struct {
        const char* label;
        WorkloadContext context;
        WorkloadThrottleResult result;
    } cases[] = {
        {"nothing", {{80, false, "Battery Power"}, fourCores, 1.0, false, false},
         {WorkloadThrottleDecision::proceed, {"No throttling condition detected."}}},
        {"load exactly 1.5 per core", {{}, fourCores, 6.0, false, false},
         {WorkloadThrottleDecision::throttle, {"CPU load is high for this Mac."}}},
        {"no processors", {{}, {1, 0, 1, "nominal"}, 600.0, false, false},
         {WorkloadThrottleDecision::proceed, {"No throttling condition detected."}}},
        {"low power and load", {{}, fourCores, 8.0, false, true},
         {WorkloadThrottleDecision::throttle, {"Low Power Mode is enabled.", "CPU load is high for this Mac."}}},
        {"low power and battery", {{20, std::nullopt, "Battery Power"}, fourCores, std::nullopt, false, true},
         {WorkloadThrottleDecision::pause, {"Low Power Mode is enabled.", "Battery is at 20% and not charging."}}},
        {"video call", {{}, fourCores, std::nullopt, true, false},
         {WorkloadThrottleDecision::pause, {"A video call appears to be active."}}},
        {"thermal is case-sensitive", {{}, {1, 4, 1, "Serious"}, std::nullopt, false, false},
         {WorkloadThrottleDecision::proceed, {"No throttling condition detected."}}},
    };
    for (const auto& row : cases) EXPECT_EQ(policy.evaluate(row.context), row.result) << row.label;
}

TEST(ResourcePolicyJson, DecisionsAndContextsRoundTripAndRequireTheirKeys) {
    using enum MenuMonitorKind;
    const MenuMonitorResourceDecision decision{MenuMonitorResourceMode::reduced, 120, {storage, battery}, {"Why."}};
    const Json json = decision;
    EXPECT_EQ(json.at("mode"), "reduced");
    EXPECT_EQ(json.at("enabledMonitors").size(), 2u);
    EXPECT_EQ(json.get<MenuMonitorResourceDecision>(), decision);
    // None of the keys has a default: each is removed in turn from a fresh copy, and reading must
    // fail.
    for (const char* key : {"mode", "refreshIntervalSeconds", "enabledMonitors", "reasons"}) {
        Json missing = json;
        missing.erase(key);
        EXPECT_THROW((void)missing.get<MenuMonitorResourceDecision>(), CorvaneError) << key;
    }
    // A single unknown monitor name makes the whole decision unreadable; it is not skipped in
    // favour of the valid one.
    Json unknownMonitor = json;
    unknownMonitor["enabledMonitors"] = Json::array({"storage", "gpu"});
    EXPECT_THROW((void)unknownMonitor.get<MenuMonitorResourceDecision>(), CorvaneError);

    const WorkloadContext context{{50, true, "AC Power"}, {1, 2, 3, "fair"}, std::nullopt, true, false};
    const Json contextJson = context;
    // An empty load is left out of the JSON rather than written as null, and reading accepts the
    // missing key.
    EXPECT_FALSE(contextJson.contains("cpuLoadAverage"));
    EXPECT_EQ(contextJson.get<WorkloadContext>(), context);
    const WorkloadThrottleResult result{WorkloadThrottleDecision::pause, {"A", "B"}};
    EXPECT_EQ(Json(result).get<WorkloadThrottleResult>(), result);
    EXPECT_EQ(Json(result).at("decision"), "pause");
}

TEST(PerformanceBudgets, FailureSentencesInOrder) {
    // The first two values are both cold launch limits: 1.5 applies when the measurement is marked
    // as Apple silicon, 2.0 otherwise.
    const PerformanceBudgetEvaluator evaluator{{1.5, 2.0, 100, 1.0, 1000, 90}};
    // A value that was not measured cannot fail, so an empty measurement passes.
    EXPECT_TRUE(evaluator.failures({}).empty());

    PerformanceMeasurement intel;
    intel.coldLaunchSeconds = 2.5;
    EXPECT_EQ(evaluator.failures(intel), std::vector<std::string>{"Cold launch 2.5s exceeds 2.0s."});
    // Reaching a limit exactly is within budget; only going over it is a failure.
    intel.coldLaunchSeconds = 2.0;
    EXPECT_TRUE(evaluator.failures(intel).empty());

    // The flag at the end selects the stricter launch limit, so 1.75 fails here although it would
    // pass under 2.0. Each remaining value is over its own limit as well, which fixes the order of
    // the sentences.
    PerformanceMeasurement all{1.75, 100.5, 1.35, 1001, 1500, true};
    EXPECT_EQ(evaluator.failures(all), (std::vector<std::string>{
                                           "Cold launch 1.75s exceeds 1.5s.",
                                           "Menu open 100.5ms exceeds 100.0ms.",
                                           "Idle CPU 1.35% exceeds 1.0%.",
                                           "Idle memory 1001 exceeds 1000.",
                                           "VellScan 1500.0s exceeds 90.0s.",
                                       }));
    // Exactly on the memory limit, so one of the five sentences disappears.
    all.idleMemoryBytes = 1000;
    EXPECT_EQ(evaluator.failures(all).size(), 4u);

    // Decimals use the short form, without binary rounding digits, and very large values switch to
    // an exponent. Whole numbers keep one decimal, as in the 100.0ms above.
    EXPECT_EQ(performanceDecimalText(0.35), "0.35");
    EXPECT_EQ(performanceDecimalText(1e21), "1e+21");

    const Json measurement = PerformanceMeasurement{std::nullopt, 5.0, std::nullopt, 7, std::nullopt, false};
    // Unmeasured values are absent from the JSON, but the flag is written even when false.
    EXPECT_EQ(measurement, (Json{{"menuOpenMilliseconds", 5.0}, {"idleMemoryBytes", 7}, {"isAppleSilicon", false}}));
    EXPECT_EQ(measurement.get<PerformanceMeasurement>(), (PerformanceMeasurement{std::nullopt, 5.0, std::nullopt, 7, std::nullopt, false}));
    Json budget = evaluator.budget;
    EXPECT_EQ(budget.get<PerformanceBudget>(), evaluator.budget);
    // Unlike a measurement, a budget must be complete.
    budget.erase("vellScanSeconds");
    EXPECT_THROW((void)budget.get<PerformanceBudget>(), CorvaneError);
}

} // namespace
} // namespace corvane
