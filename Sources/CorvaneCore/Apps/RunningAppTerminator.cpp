#include "CorvaneCore/Apps/RunningAppTerminator.hpp"

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Apps/AppUninstallPlan.hpp"
#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane {

RunningAppTerminator::RunningAppTerminator(std::shared_ptr<const RunningProcessListing> processes,
                                           std::shared_ptr<const ProcessSignalling> signaller,
                                           std::optional<unsigned> currentUid)
    : processes_(processes ? std::move(processes) : std::make_shared<ProcRunningProcesses>()),
      signaller_(signaller ? std::move(signaller) : std::make_shared<PidfdProcessSignaller>(processes_)),
      currentUid_(currentUid.value_or(static_cast<unsigned>(::getuid()))) {}

RunningAppTerminationResult RunningAppTerminator::terminate(const AppRecord& app, bool dryRun, bool confirmed) const {
    RunningAppTerminationResult result;
    result.app = app;
    const auto bundle = FileSystemUtilities::standardizedPath(app.path);
    const std::string name = AppUninstallPlanner::executableName(bundle);
    if (name.empty() || name.starts_with("-") || bundle == "/") {
        result.status = ActionExecutionStatus::skipped;
        result.message = unsafeNameMessage;
        return result;
    }
    if (dryRun) {
        result.status = ActionExecutionStatus::completed;
        result.message = "Dry run: would send TERM to running process(es) named " + name + ".";
        return result;
    }
    if (!confirmed) {
        result.status = ActionExecutionStatus::skipped;
        result.message = confirmationMessage;
        return result;
    }
    const auto processes = processesInsideBundle(*processes_, bundle, currentUid_);
    if (processes.empty()) {
        result.status = ActionExecutionStatus::failed;
        result.message = app.name + " does not appear to be running.";
        return result;
    }
    std::optional<int> firstFailure;
    const unsigned uid = currentUid_;
    for (const auto& process : processes) {
        const auto refusal = signaller_->sendTerminate(process.pid, process.startTimeTicks, [&bundle, uid](const RunningProcess& live) {
            if (!live.ownerUid || *live.ownerUid != uid || !live.executablePath) return false;
            const auto executable = FileSystemUtilities::standardizedPath(*live.executablePath);
            return executable != bundle && FileSystemUtilities::isContained(executable, bundle);
        });
        if (refusal) {
            result.standardError += "kill -TERM " + std::to_string(process.pid) + ": " + *refusal + "\n";
            if (!firstFailure) firstFailure = process.pid;
        }
    }
    if (firstFailure) {
        result.status = ActionExecutionStatus::failed;
        result.message = "Could not stop " + app.name + "; process " + std::to_string(*firstFailure) + " may need manual quit.";
    } else {
        result.status = ActionExecutionStatus::completed;
        result.message = app.name + " was asked to quit.";
    }
    return result;
}

void to_json(Json& json, const RunningAppTerminationResult& result) {
    json = Json{{"app", result.app},
                {"status", result.status},
                {"message", result.message},
                {"standardOutput", result.standardOutput},
                {"standardError", result.standardError}};
}

void from_json(const Json& json, RunningAppTerminationResult& result) {
    if (!json.is_object()) throw CorvaneError("Expected a JSON object for a termination result.");
    RunningAppTerminationResult decoded;
    decoded.app = requireMember<AppRecord>(json, "app");
    decoded.status = requireMember<ActionExecutionStatus>(json, "status");
    decoded.message = requireMember<std::string>(json, "message");
    decoded.standardOutput = requireMember<std::string>(json, "standardOutput");
    decoded.standardError = requireMember<std::string>(json, "standardError");
    result = std::move(decoded);
}

} // namespace corvane
