#include "CorvaneCore/Maintenance/MaintenanceExecutor.hpp"

#include <nlohmann/json.hpp>
#include <set>

#include <gtest/gtest.h>

#include "CorvaneCore/Foundation/ActionExecution.hpp"
#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"

namespace corvane {
namespace {

using Executor = MaintenanceExecutor;

const ToolExistenceCheck kPlanToolsExist = [](const std::string&) { return true; };
const ToolExistenceCheck kNoToolExists = [](const std::string&) { return false; };

constexpr std::int64_t kGiB = 1'073'741'824;
constexpr std::int64_t kTiB2 = 2'199'023'255'552;
const std::string kRangeReason = "Choose a Time Machine thinning target between 1 GB and 2 TB.";
const std::string kRelativeReason = "Time Machine snapshot thinning volume must be an absolute path.";

TEST(MaintenancePlansTest, EightPlansInTaskKeyOrderWithTheirTable) {
    struct Row {
        const char* key;
        const char* displayName;
        std::optional<std::string> command;
        std::vector<std::string> arguments;
        bool requiresConfirmation;
        bool requiresAdmin;
    };
    const Row rows[] = {
        {"dns", "Flush DNS cache", "/usr/bin/dscacheutil", {"-flushcache"}, false, false},
        {"purgeable-space", "Free purgeable space", std::nullopt, {}, true, false},
        {"ram-pressure", "Review memory pressure", std::nullopt, {}, false, false},
        {"periodic", "Run periodic scripts", "/usr/sbin/periodic", {"daily", "weekly", "monthly"}, false, false},
        {"spotlight", "Reindex Spotlight", "/usr/bin/mdutil", {"-E", "/"}, true, true},
        {"permissions", "Repair disk permissions workflow", std::nullopt, {}, true, false},
        {"mail", "Optimize Mail", std::nullopt, {}, true, false},
        {"time-machine",
         "Thin Time Machine snapshots",
         "/usr/bin/tmutil",
         {"thinlocalsnapshots", "/", "1073741824", "4"},
         true,
         false},
    };
    const auto plans = Executor::plans(kPlanToolsExist);
    ASSERT_EQ(plans.size(), 8u);
    for (std::size_t i = 0; i < plans.size(); ++i) {
        SCOPED_TRACE(rows[i].key);
        EXPECT_EQ(toString(plans[i].key), rows[i].key);
        EXPECT_EQ(plans[i].displayName, rows[i].displayName);
        EXPECT_EQ(plans[i].command, rows[i].command);
        EXPECT_EQ(plans[i].arguments, rows[i].arguments);
        EXPECT_EQ(plans[i].requiresConfirmation, rows[i].requiresConfirmation);
        EXPECT_EQ(plans[i].requiresAdmin, rows[i].requiresAdmin);
        EXPECT_TRUE(plans[i].isAvailable);
        EXPECT_FALSE(plans[i].unavailableReason);
        EXPECT_FALSE(plans[i].explanation.empty());
        const bool timeMachine = plans[i].key == MaintenanceTaskKey::timeMachineSnapshotThinning;
        EXPECT_EQ(plans[i].targetReclaimBytes.has_value(), timeMachine);
        EXPECT_EQ(plans[i].targetVolumePath.has_value(), timeMachine);
    }
    EXPECT_EQ(plans[0].explanation, "Flushes the local DNS cache using supported macOS cache utilities.");
    EXPECT_EQ(plans[7].targetReclaimBytes, kGiB);
    EXPECT_EQ(plans[7].targetVolumePath, "/");
}

TEST(MaintenancePlansTest, MissingToolsMakeTheirPlansUnavailableAndGuidedOnesStayAvailable) {
    std::vector<std::string> asked;
    const auto plans = Executor::plans([&](const std::string& path) {
        asked.push_back(path);
        return false;
    });
    EXPECT_EQ(asked, (std::vector<std::string>{"/usr/bin/dscacheutil", "/usr/sbin/periodic", "/usr/bin/mdutil",
                                               "/usr/bin/tmutil"}));
    for (const auto& plan : plans) {
        SCOPED_TRACE(toString(plan.key));
        EXPECT_EQ(plan.isAvailable, !plan.command.has_value());
        if (plan.key == MaintenanceTaskKey::timeMachineSnapshotThinning) {
            EXPECT_EQ(plan.unavailableReason, "tmutil is unavailable on this Mac.");
        } else {
            EXPECT_FALSE(plan.unavailableReason);
        }
    }
}

TEST(MaintenancePlansTest, TheDefaultExistenceCheckLooksAtTheFileSystem) {
    // A plan built by the real check agrees with whether the macOS tool is installed here.
    const bool present = std::filesystem::exists("/usr/bin/dscacheutil");
    EXPECT_EQ(Executor::plans().front().isAvailable, present);
}

TEST(MaintenancePlansTest, TimeMachinePlanExplainsItsTargetAndVolume) {
    const auto plan = Executor::timeMachineSnapshotThinningPlan(5 * kGiB, "/Volumes/Data", 2, kPlanToolsExist);
    EXPECT_EQ(plan.explanation,
              "Uses tmutil to thin local snapshots after the user chooses a target amount. Corvane asks macOS to "
              "reclaim about " +
                  formatFileSize(5 * kGiB) + " from /Volumes/Data and records the exact command before execution.");
    EXPECT_EQ(plan.arguments, (std::vector<std::string>{"thinlocalsnapshots", "/Volumes/Data", "5368709120", "2"}));
    EXPECT_TRUE(plan.isAvailable);
}

TEST(MaintenancePlansTest, TimeMachineTargetAndVolumeRules) {
    struct Case {
        const char* name;
        std::int64_t target;
        std::string volume;
        bool toolExists;
        std::optional<std::string> reason; // none: available
        std::string expectedVolume;
    };
    const Case cases[] = {
        {"minimum", kGiB, "/", true, std::nullopt, "/"},
        {"maximum", kTiB2, "/", true, std::nullopt, "/"},
        {"below minimum", kGiB - 1, "/", true, kRangeReason, "/"},
        {"above maximum", kTiB2 + 1, "/", true, kRangeReason, "/"},
        {"zero", 0, "/", true, kRangeReason, "/"},
        {"negative", -kGiB, "/", true, kRangeReason, "/"},
        {"range beats missing tool", kGiB - 1, "/", false, kRangeReason, "/"},
        {"range beats relative volume", 0, "Data", true, kRangeReason, "Data"},
        {"blank volume", kGiB, "   ", true, std::nullopt, "/"},
        {"empty volume", kGiB, "", true, std::nullopt, "/"},
        {"line breaks", kGiB, "\n\t", true, std::nullopt, "/"},
        {"relative volume", kGiB, "Volumes/Data", true, kRelativeReason, "Volumes/Data"},
        {"leading blank", kGiB, " /Volumes/Data", true, kRelativeReason, " /Volumes/Data"},
        {"relative beats missing tool", kGiB, "Data", false, kRelativeReason, "Data"},
        {"missing tool", kGiB, "/", false, "tmutil is unavailable on this Mac.", "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plan = Executor::timeMachineSnapshotThinningPlan(c.target, c.volume, 4,
                                                                    c.toolExists ? kPlanToolsExist : kNoToolExists);
        EXPECT_EQ(plan.isAvailable, !c.reason.has_value());
        EXPECT_EQ(plan.unavailableReason, c.reason);
        // The unavailable copy keeps everything else.
        EXPECT_EQ(plan.command, "/usr/bin/tmutil");
        EXPECT_EQ(plan.targetReclaimBytes, c.target);
        EXPECT_EQ(plan.targetVolumePath, c.expectedVolume);
        ASSERT_EQ(plan.arguments.size(), 4u);
        EXPECT_EQ(plan.arguments[1], c.expectedVolume);
        EXPECT_EQ(plan.arguments[2], std::to_string(c.target));
    }
}

TEST(MaintenancePlansTest, UrgencyIsClampedAndPlanForAlwaysPassesFour) {
    const std::pair<int, const char*> cases[] = {{0, "1"}, {1, "1"}, {3, "3"}, {4, "4"}, {9, "4"}, {-7, "1"}};
    for (const auto& [urgency, written] : cases) {
        EXPECT_EQ(Executor::timeMachineSnapshotThinningPlan(kGiB, "/", urgency, kPlanToolsExist).arguments.back(),
                  written)
            << urgency;
    }
    const auto plan =
        Executor::plan(MaintenanceTaskKey::timeMachineSnapshotThinning, 3 * kGiB, "/Volumes/Backup", kPlanToolsExist);
    EXPECT_EQ(plan.arguments,
              (std::vector<std::string>{"thinlocalsnapshots", "/Volumes/Backup", "3221225472", "4"}));
    // Other keys ignore the Time Machine arguments.
    const auto dns = Executor::plan(MaintenanceTaskKey::flushDNS, 3 * kGiB, "relative", kPlanToolsExist);
    EXPECT_FALSE(dns.targetReclaimBytes);
    EXPECT_FALSE(dns.targetVolumePath);
    EXPECT_TRUE(dns.isAvailable);
}

TEST(MaintenancePlansTest, LowRiskPlansAreDnsMemoryAndPeriodic) {
    std::set<std::string> lowRisk;
    for (const auto& plan : Executor::plans(kPlanToolsExist)) {
        if (plan.isAvailable && !plan.requiresConfirmation && !plan.requiresAdmin) lowRisk.insert(std::string(toString(plan.key)));
    }
    EXPECT_EQ(lowRisk, (std::set<std::string>{"dns", "periodic", "ram-pressure"}));
}

TEST(MaintenanceTaskKeyTest, RawValuesRoundTripAndUnknownOnesFail) {
    for (auto key : kMaintenanceTaskKeyNames.allCases()) {
        EXPECT_EQ(parseMaintenanceTaskKey(toString(key)), key);
        EXPECT_EQ(Json(key).get<MaintenanceTaskKey>(), key);
    }
    EXPECT_FALSE(parseMaintenanceTaskKey("flushDNS"));
    EXPECT_THROW(Json("DNS").get<MaintenanceTaskKey>(), CorvaneError);
}

TEST(MaintenanceTaskPlanJsonTest, RoundTripsAndLeavesOutAbsentOptionals) {
    for (const auto& plan : Executor::plans(kNoToolExists)) {
        const Json json = plan;
        EXPECT_EQ(json.get<MaintenanceTaskPlan>(), plan) << json.dump();
        EXPECT_EQ(json.contains("command"), plan.command.has_value());
        EXPECT_EQ(json.contains("unavailableReason"), plan.unavailableReason.has_value());
    }
    const Json dns = Executor::plans(kPlanToolsExist).front();
    EXPECT_EQ(dns.at("key"), "dns");
    EXPECT_FALSE(dns.contains("targetReclaimBytes"));
    EXPECT_FALSE(dns.contains("targetVolumePath"));
    EXPECT_FALSE(dns.contains("unavailableReason"));
}

TEST(MaintenanceTaskPlanJsonTest, OptionalKeysMayBeMissingButRequiredOnesMayNot) {
    Json json = Executor::plans(kPlanToolsExist).front();
    json.erase("command");
    EXPECT_FALSE(json.get<MaintenanceTaskPlan>().command);

    for (const char* key : {"key", "displayName", "explanation", "arguments", "requiresConfirmation", "requiresAdmin",
                            "isAvailable"}) {
        Json missing = Executor::plans(kPlanToolsExist).back();
        missing.erase(key);
        EXPECT_THROW(missing.get<MaintenanceTaskPlan>(), CorvaneError) << key;
    }
    Json fractional = Executor::plans(kPlanToolsExist).back();
    fractional["targetReclaimBytes"] = 1.5;
    EXPECT_THROW(fractional.get<MaintenanceTaskPlan>(), CorvaneError);
}

TEST(MaintenancePowerPolicyTest, LowBatteryNeedsConfirmationOnlyWhenKnownLowAndNotCharging) {
    const MaintenancePowerPolicy policy{20};
    struct Case {
        const char* name;
        std::optional<BatteryMetric> battery;
        bool expected;
    };
    const Case cases[] = {
        {"20 % not charging", BatteryMetric{20, false, "Battery Power"}, true},
        {"21 % not charging", BatteryMetric{21, false, "Battery Power"}, false},
        {"15 % charging", BatteryMetric{15, true, "AC Power"}, false},
        {"15 % unknown charging", BatteryMetric{15, std::nullopt, "Battery Power"}, true},
        {"unknown percent", BatteryMetric{std::nullopt, false, "Battery Power"}, false},
        {"no reading", std::nullopt, false},
    };
    for (const auto& c : cases) EXPECT_EQ(policy.requiresLowBatteryConfirmation(c.battery), c.expected) << c.name;

    const Json json = policy;
    EXPECT_EQ(json, (Json{{"lowBatteryThresholdPercent", 20}}));
    EXPECT_EQ(json.get<MaintenancePowerPolicy>(), policy);
    EXPECT_THROW(Json::object().get<MaintenancePowerPolicy>(), CorvaneError);
}

TEST(MaintenancePlansTest, PlansBindMaintenanceConfirmationTokens) {
    const auto plans = Executor::plans(kPlanToolsExist);
    const auto identity = maintenancePlanIdentity(plans.back());
    EXPECT_EQ(maintenanceStableKey(identity),
              "maintenance|time-machine|1073741824|/|/usr/bin/tmutil|thinlocalsnapshots\x1F/\x1F" "1073741824\x1F" "4");
    const auto now = dateFromUnixSeconds(1'777'629'600);
    const auto token = ActionConfirmationToken::issue(identity, 300, now);
    EXPECT_TRUE(token.validates(identity, now));
    // A different target is a different plan: the token does not carry over.
    auto larger = Executor::plan(MaintenanceTaskKey::timeMachineSnapshotThinning, 2 * kGiB, "/", kPlanToolsExist);
    EXPECT_FALSE(token.validates(maintenancePlanIdentity(larger), now));
}

// Here the DNS cache is systemd-resolved's, and it is the one task with a counterpart: the Mac's
// own services and the guided workflows that would run nothing are unavailable whatever tools
// exist, each with a reason that says what is missing and no Mac service or tool name.
TEST(MaintenancePlansTest, FreedesktopRunsTheLinuxCounterpartAndSaysWhatIsMissing) {
    const ToolExistenceCheck onlyResolvectl = [](const std::string& path) { return path == "/usr/bin/resolvectl"; };
    const auto dns = Executor::plan(MaintenanceTaskKey::flushDNS, std::nullopt, "/", onlyResolvectl,
                                    HomeLayoutKind::freedesktop);
    EXPECT_TRUE(dns.isAvailable);
    EXPECT_EQ(dns.command, "/usr/bin/resolvectl");
    EXPECT_EQ(dns.arguments, std::vector<std::string>{"flush-caches"});
    EXPECT_FALSE(dns.requiresAdmin);
    EXPECT_FALSE(dns.unavailableReason);

    const auto noResolvectl = Executor::plan(MaintenanceTaskKey::flushDNS, std::nullopt, "/", kNoToolExists,
                                             HomeLayoutKind::freedesktop);
    EXPECT_FALSE(noResolvectl.isAvailable);
    EXPECT_EQ(noResolvectl.unavailableReason,
              "Flush DNS cache is not available: resolvectl (systemd-resolved) is not installed on this computer.");

    const struct {
        MaintenanceTaskKey key;
        const char* displayName;
        const char* reasonStart;
    } cases[] = {
        {MaintenanceTaskKey::freePurgeableSpace, "Free purgeable space", "Free purgeable space is not available: "},
        {MaintenanceTaskKey::memoryPressureReview, "Review memory pressure",
         "Review memory pressure is not available as a task: it runs nothing here."},
        {MaintenanceTaskKey::periodicScripts, "Run periodic scripts", "Run periodic scripts is not available: "},
        {MaintenanceTaskKey::spotlightReindex, "Rebuild the search index", "Rebuild the search index is not available: "},
        {MaintenanceTaskKey::permissionRepairWorkflow, "Repair disk permissions workflow",
         "Repair disk permissions workflow is not available as a task: it runs nothing here"},
        {MaintenanceTaskKey::mailOptimization, "Optimize Mail", "Optimize Mail is not available: "},
        {MaintenanceTaskKey::timeMachineSnapshotThinning, "Thin local backup snapshots",
         "Thin local backup snapshots is not available: "},
    };
    for (const auto& check : {kPlanToolsExist, kNoToolExists}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(toString(c.key));
            const auto plan = Executor::plan(c.key, 5 * kGiB, "relative", check, HomeLayoutKind::freedesktop);
            EXPECT_FALSE(plan.isAvailable);
            EXPECT_EQ(plan.displayName, c.displayName);
            ASSERT_TRUE(plan.unavailableReason);
            EXPECT_TRUE(plan.unavailableReason->starts_with(c.reasonStart)) << *plan.unavailableReason;
            EXPECT_FALSE(plan.command);
            for (const auto* word : {"Spotlight", "Time Machine", "tmutil", "mdutil", "macOS", "Mac "}) {
                EXPECT_EQ((plan.displayName + " " + plan.explanation + " " + *plan.unavailableReason).find(word),
                          std::string::npos)
                    << word;
            }
        }
    }
    // No task of this table runs nothing and calls it done.
    for (const auto& plan : Executor::plans(kPlanToolsExist, HomeLayoutKind::freedesktop)) {
        EXPECT_EQ(plan.isAvailable, plan.command.has_value()) << toString(plan.key);
    }
    // The layout as named keeps its own tool and texts.
    const auto named = Executor::plan(MaintenanceTaskKey::flushDNS, std::nullopt, "/", kNoToolExists);
    EXPECT_EQ(named.command, "/usr/bin/dscacheutil");
    EXPECT_FALSE(named.unavailableReason);
}

} // namespace
} // namespace corvane
