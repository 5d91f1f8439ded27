/*
 * Takes an envelope from verdict to outcome: the policy rules first, a dry run stops there, and
 * the rest goes to the action executor or to a maintenance run. Each route ends in one response
 * that carries the envelope's id, a status, the decision and a message. The decision tells whether
 * the request was permitted and the status tells what came of it, so an allowed request can still
 * end as skipped or failed. Executed work also attaches its detailed result.
 */
#include "CorvaneCore/Helper/PrivilegedHelperService.hpp"

#include <utility>

#include <nlohmann/json.hpp>

namespace corvane {

namespace {

// Copies the envelope's id into the response, so that a client can match the answer to its
// request. The instant is the one the caller passed to handle, not the time the work finished.
PrivilegedHelperResponse helperResponse(const PrivilegedHelperExecutionRequest& envelope, Date now,
                                        PrivilegedHelperResponseStatus status, PrivilegedHelperDecision decision,
                                        std::string message) {
    PrivilegedHelperResponse response;
    response.requestID = envelope.id;
    response.generatedAt = now;
    response.status = status;
    response.decision = std::move(decision);
    response.message = std::move(message);
    return response;
}

// A refusal by the service itself: the decision and the message say the same.
PrivilegedHelperResponse serviceRefusal(const PrivilegedHelperExecutionRequest& envelope, Date now,
                                        std::string_view reason) {
    return helperResponse(envelope, now, PrivilegedHelperResponseStatus::rejected, {false, std::string(reason)},
                          std::string(reason));
}

PrivilegedHelperResponseStatus responseStatus(ActionExecutionStatus status) {
    switch (status) {
    case ActionExecutionStatus::skipped: return PrivilegedHelperResponseStatus::skipped;
    case ActionExecutionStatus::completed: return PrivilegedHelperResponseStatus::completed;
    case ActionExecutionStatus::failed: return PrivilegedHelperResponseStatus::failed;
    }
    // A status outside the known ones is reported as failed, so an unrecognised outcome is not
    // taken for success.
    return PrivilegedHelperResponseStatus::failed;
}

PrivilegedHelperResponseStatus responseStatus(MaintenanceExecutionStatus status) {
    switch (status) {
    case MaintenanceExecutionStatus::skipped: return PrivilegedHelperResponseStatus::skipped;
    case MaintenanceExecutionStatus::completed: return PrivilegedHelperResponseStatus::completed;
    case MaintenanceExecutionStatus::failed: return PrivilegedHelperResponseStatus::failed;
    case MaintenanceExecutionStatus::dryRun: return PrivilegedHelperResponseStatus::dryRun;
    }
    return PrivilegedHelperResponseStatus::failed;
}

} // namespace

PrivilegedHelperService::PrivilegedHelperService(PrivilegedHelperPolicy policy, ActionExecutor actionExecutor,
                                                 std::shared_ptr<const ProcessRunning> processRunner)
    : policy_(std::move(policy)), actionExecutor_(std::move(actionExecutor)), processRunner_(std::move(processRunner)) {
    // From here on the runner is set, which lets executeMaintenance use it without a null test.
    if (!processRunner_) processRunner_ = std::make_shared<ProcessRunner>();
}

// The home folder is copied into both the policy and the executor. Moving it into either could
// leave the other with an empty path, since the order in which the arguments are evaluated is not
// fixed. The policy gets its default macOS layout here; for another layout, build the policy
// yourself and use the first constructor.
PrivilegedHelperService::PrivilegedHelperService(std::filesystem::path homeDirectory, SafetyRuleEvaluator safetyEvaluator,
                                                 ToolExistenceCheck toolExists, std::filesystem::path quarantineDirectory,
                                                 std::optional<ActionAuditStore> auditStore,
                                                 std::optional<QuarantineStore> quarantineStore,
                                                 std::shared_ptr<const ProcessRunning> processRunner)
    : PrivilegedHelperService(
          PrivilegedHelperPolicy(homeDirectory, std::move(safetyEvaluator), std::move(toolExists)),
          ActionExecutor(std::move(quarantineDirectory), homeDirectory, std::move(auditStore),
                         std::move(quarantineStore), LocalAIProviderCommandPolicy{.allowExecutableOverride = false},
                         MemoryPressureProcessTerminationPolicy{}),
          std::move(processRunner)) {}

PrivilegedHelperResponse PrivilegedHelperService::handle(const PrivilegedHelperExecutionRequest& envelope,
                                                         Date now) const {
    const PrivilegedHelperRequest& request = envelope.request;
    PrivilegedHelperDecision decision = policy_.validate(request, now);
    if (!decision.allowed) {
        // Copied out before the decision is moved into the response, because the same text also
        // serves as the message.
        std::string reason = decision.reason;
        return helperResponse(envelope, now, PrivilegedHelperResponseStatus::rejected, std::move(decision),
                              std::move(reason));
    }
    // Comes before the switch, so a dry run of a removal is accepted even when
    // allowPermanentDelete is false; the real request is then refused below.
    if (envelope.dryRun) {
        return helperResponse(envelope, now, PrivilegedHelperResponseStatus::dryRun, std::move(decision),
                              "Dry run accepted for " + std::string(toString(request.operation)) + ".");
    }
    switch (request.operation) {
    case PrivilegedHelperOperation::removeFileSystemItem:
        if (!envelope.allowPermanentDelete) return serviceRefusal(envelope, now, permanentDeleteRefusal);
        // The only call that passes true. Trash and quarantine pass false whatever the envelope
        // says.
        return executeFileSystem(envelope, now, true);
    case PrivilegedHelperOperation::moveFileSystemItemToTrash:
    case PrivilegedHelperOperation::quarantineThreat: return executeFileSystem(envelope, now, false);
    case PrivilegedHelperOperation::runApprovedMaintenanceTask: return executeMaintenance(envelope, now);
    }
    // Reached only by an operation value outside the enumerators, since each case above returns.
    return serviceRefusal(envelope, now, missingCandidateRefusal);
}

PrivilegedHelperResponse PrivilegedHelperService::executeFileSystem(const PrivilegedHelperExecutionRequest& envelope,
                                                                    Date now, bool allowPermanentDelete) const {
    const PrivilegedHelperRequest& request = envelope.request;
    // The policy has already refused a request without a candidate; the test is repeated here
    // because the next step dereferences it.
    if (!request.candidate) return serviceRefusal(envelope, now, missingCandidateRefusal);
    ActionExecutionResult result =
        actionExecutor_.execute(*request.candidate, request.confirmationToken, allowPermanentDelete, false);
    // Status and message are read from the result before it is moved into the response below;
    // swapping the two steps would read a moved-from object. The decision stays allowed even when
    // the executor failed or skipped.
    auto response = helperResponse(envelope, now, responseStatus(result.status),
                                   {true, std::string(fileSystemExecutedReason)}, result.message);
    response.actionResult = std::move(result);
    return response;
}

PrivilegedHelperResponse PrivilegedHelperService::executeMaintenance(const PrivilegedHelperExecutionRequest& envelope,
                                                                     Date now) const {
    const PrivilegedHelperRequest& request = envelope.request;
    if (!request.maintenanceTaskKey) return serviceRefusal(envelope, now, missingTaskKeyRefusal);

    MaintenanceExecutionResult result;
    // Built afresh rather than taken from the policy's check, so a tool that vanished in between
    // shows up here as an unavailable plan and the answer is skipped, not rejected.
    result.plan = policy_.maintenancePlan(request);
    // Taken from the plan about to run, so the token is redeemed for exactly that plan.
    const MaintenancePlanIdentity identity = maintenancePlanIdentity(result.plan);
    const auto& token = request.confirmationToken;

    if (!result.plan.isAvailable) {
        result.status = MaintenanceExecutionStatus::skipped;
        // Here the plan's own reason is passed on if it has one; the policy's general sentence is
        // only the fallback. This branch comes before the one that redeems, so an unavailable task
        // does not use up the token.
        result.message =
            result.plan.unavailableReason.value_or(PrivilegedHelperPolicy::unavailableTaskReasonFor(policy_.layout()));
    } else if (result.plan.requiresConfirmation && (!token || !token->redeem(identity, now))) {
        // Redeemed here, right before the task runs: one confirmation, one run.
        result.status = MaintenanceExecutionStatus::skipped;
        // A missing token and one that fails to redeem both end here, and nothing has been run.
        // Redeeming happens inside the condition above, so evaluating that condition a second time
        // would try to spend the token twice.
        result.message = std::string(confirmationRequiredMessage);
    } else if (!result.plan.command) {
        // A guided task has no command, so no process starts and the exit code and output fields
        // keep their initial values.
        result.status = MaintenanceExecutionStatus::completed;
        result.message = result.plan.displayName + " completed using the internal guided workflow.";
    } else {
        // Blocks until the tool ends or the runner gives up. A token redeemed above stays spent
        // even if the tool fails, so trying again takes a new confirmation.
        ProcessOutput output = processRunner_->run(*result.plan.command, result.plan.arguments, maintenanceTimeoutSeconds);
        // The exit code and both output streams are kept for failures too, so the caller can see
        // what the tool printed.
        result.exitCode = output.terminationStatus;
        result.standardOutput = std::move(output.standardOutput);
        result.standardError = std::move(output.standardError);
        if (output.terminationStatus == 0) {
            result.status = MaintenanceExecutionStatus::completed;
            result.message = result.plan.displayName + " completed.";
        } else {
            // Any exit code but 0 is a failure: a tool that ends with 3 gives the task's display
            // name followed by "failed with exit code 3."
            result.status = MaintenanceExecutionStatus::failed;
            result.message = result.plan.displayName + " failed with exit code " +
                             std::to_string(output.terminationStatus) + ".";
        }
    }

    auto response = helperResponse(envelope, now, responseStatus(result.status),
                                   {true, std::string(maintenanceExecutedReason)}, result.message);
    // Moved last, after the response has taken its status and a copy of the message from the
    // result.
    response.maintenanceResult = std::move(result);
    return response;
}

} // namespace corvane
