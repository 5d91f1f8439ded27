/*
 * Turns one plan into one result. The execute method passes the plan through its guards and
 * returns at the first that applies, so a tool starts only when none of them has. Each result
 * carries a copy of its plan, so it can be stored and read back as JSON by the two conversion
 * functions. The executor changes no state of its own while running; the power policy and the
 * shared runner are set at construction.
 */
#include "CorvaneCore/Maintenance/MaintenanceExecutor.hpp"

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/JsonIntegers.hpp"

namespace corvane {

namespace {

// Leaves exitCode and both output texts at their defaults; only the path that ran a tool fills
// them in afterwards.
MaintenanceExecutionResult resultOf(const MaintenanceTaskPlan& plan, MaintenanceExecutionStatus status,
                                    std::string message) {
    MaintenanceExecutionResult result;
    result.plan = plan;
    result.status = status;
    result.message = std::move(message);
    return result;
}

// Text for the dry-run message only: parts are joined by single spaces without quoting, as in
// "/usr/bin/mdutil -E /". The real run passes the arguments as a list instead.
std::string commandLine(const MaintenanceTaskPlan& plan) {
    std::string line = plan.command.value_or("");
    for (const auto& argument : plan.arguments) line.append(" ").append(argument);
    return line;
}

} // namespace

std::string_view toString(MaintenanceExecutionStatus status) {
    return kMaintenanceExecutionStatusNames.name(status);
}

std::optional<MaintenanceExecutionStatus> parseMaintenanceExecutionStatus(std::string_view rawValue) {
    return kMaintenanceExecutionStatusNames.parse(rawValue);
}

void to_json(Json& json, const MaintenanceExecutionResult& result) {
    json = Json{
        {"plan", result.plan},
        {"status", result.status},
        {"standardOutput", result.standardOutput},
        {"standardError", result.standardError},
        {"message", result.message},
    };
    if (result.exitCode) json["exitCode"] = *result.exitCode;
}

// Decodes into a local value and moves it out at the end, so a throw on a bad key leaves the
// caller's result as it was.
void from_json(const Json& json, MaintenanceExecutionResult& result) {
    if (!json.is_object()) throw CorvaneError("Expected a JSON object for a maintenance execution result.");
    MaintenanceExecutionResult decoded;
    decoded.plan = requireMember<MaintenanceTaskPlan>(json, "plan");
    decoded.status = requireMember<MaintenanceExecutionStatus>(json, "status");
    if (hasMember(json, "exitCode")) {
        const auto code = requireInt64(json, "exitCode");
        // Checked before the narrowing cast: 2147483648 is refused here instead of turning into a
        // negative exit code.
        if (code < INT32_MIN || code > INT32_MAX) throw CorvaneError("Key \"exitCode\" is out of range.");
        decoded.exitCode = static_cast<std::int32_t>(code);
    }
    decoded.standardOutput = requireMember<std::string>(json, "standardOutput");
    decoded.standardError = requireMember<std::string>(json, "standardError");
    decoded.message = requireMember<std::string>(json, "message");
    result = std::move(decoded);
}

MaintenanceExecutor::MaintenanceExecutor(MaintenancePowerPolicy powerPolicy)
    : MaintenanceExecutor(powerPolicy, std::make_shared<ProcessRunner>()) {}

// A null runner is replaced by the real one, so execute can dereference processRunner_ without a
// test.
MaintenanceExecutor::MaintenanceExecutor(MaintenancePowerPolicy powerPolicy,
                                         std::shared_ptr<const ProcessRunning> processRunner)
    : powerPolicy(powerPolicy),
      processRunner_(processRunner ? std::move(processRunner) : std::make_shared<ProcessRunner>()) {}

MaintenanceExecutionResult MaintenanceExecutor::execute(const MaintenanceTaskPlan& plan, bool dryRun, bool confirmed,
                                                        const std::optional<BatteryMetric>& battery,
                                                        bool confirmedLowBattery) const {
    using Status = MaintenanceExecutionStatus;
    // Comes first and ignores dryRun: a preview of an unavailable plan is reported as skipped, not
    // as something that would run.
    if (!plan.isAvailable) {
        return resultOf(plan, Status::skipped,
                        plan.unavailableReason.value_or("Maintenance task is unavailable on this Mac."));
    }
    // A dry run passes this guard and the next, since it starts nothing that would need consent.
    if (powerPolicy.requiresLowBatteryConfirmation(battery) && !confirmedLowBattery && !dryRun) {
        return resultOf(plan, Status::skipped,
                        "Maintenance task skipped because this Mac is on low battery and needs explicit confirmation.");
    }
    if (plan.requiresConfirmation && !confirmed && !dryRun) {
        return resultOf(plan, Status::skipped, "Maintenance task requires user confirmation.");
    }
    // From here on a plan without a command has returned, which is what makes dereferencing
    // plan.command below valid.
    if (!plan.command) {
        if (dryRun) {
            return resultOf(plan, Status::dryRun,
                            "Dry run: " + plan.displayName +
                                " would use an OS-supported workflow without shell execution.");
        }
        return resultOf(plan, Status::completed, plan.displayName + " completed using the internal guided workflow.");
    }
    if (dryRun) return resultOf(plan, Status::dryRun, "Dry run: " + commandLine(plan));

    const auto output = processRunner_->run(*plan.command, plan.arguments, toolTimeoutSeconds);
    // Any status but 0 counts as failed, including the runner's own negative ones, so a time-out
    // reads "failed with exit code -2."
    auto result = output.terminationStatus == 0
                      ? resultOf(plan, Status::completed, plan.displayName + " completed.")
                      : resultOf(plan, Status::failed,
                                 plan.displayName + " failed with exit code " +
                                     std::to_string(output.terminationStatus) + ".");
    result.exitCode = output.terminationStatus;
    result.standardOutput = output.standardOutput;
    result.standardError = output.standardError;
    return result;
}

} // namespace corvane
