/*
 * Judges one privileged request by running checks in a fixed order and returning at the first that
 * fails, so the reason names the earliest problem even when several exist. The operation picks one
 * of two paths: a maintenance request is first turned into a task plan and that plan is judged,
 * while a file-system request has its path, safety rating, token and behaviour judged in turn.
 * Both paths only validate tokens; redeeming one is left to whoever carries out the request.
 */
#include "CorvaneCore/Helper/PrivilegedHelperPolicy.hpp"

#include <array>
#include <utility>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Actions/ActionTargetPath.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"

namespace corvane {

namespace {

PrivilegedHelperDecision policyRefusal(std::string_view reason) { return {false, std::string(reason)}; }

// The executor's path refusal as the helper says it.
std::string_view helperPathReason(const std::string& executorRefusal) {
    // The desktop's own folders are refused as the home folder is.
    if (executorRefusal == ActionTargetPath::protectedRootRefusal || executorRefusal == ActionTargetPath::keptFolderRefusal) {
        return PrivilegedHelperPolicy::rootReason;
    }
    if (executorRefusal == ActionTargetPath::systemCriticalRefusal) return PrivilegedHelperPolicy::systemCriticalReason;
    // Whatever refusal matched neither test above is answered as a symbolic link, so a new kind of
    // refusal needs its own branch before this line.
    return PrivilegedHelperPolicy::symbolicLinkReason;
}

} // namespace

PrivilegedHelperPolicy::PrivilegedHelperPolicy(std::filesystem::path homeDirectory, SafetyRuleEvaluator safetyEvaluator,
                                               ToolExistenceCheck toolExists, HomeLayoutKind layout)
    : homeDirectory_(std::move(homeDirectory)), safetyEvaluator_(std::move(safetyEvaluator)),
      toolExists_(std::move(toolExists)), layout_(layout) {}

std::string PrivilegedHelperPolicy::unavailableTaskReasonFor(HomeLayoutKind layout) {
    return "Maintenance task is unavailable on " + std::string(PlatformTerms(layout)[PlatformTerm::thisMac]) + ".";
}

bool PrivilegedHelperPolicy::isApprovedMaintenanceCommand(std::string_view command, HomeLayoutKind layout) {
    static constexpr std::array<std::string_view, 4> approved{"/usr/bin/dscacheutil", "/usr/sbin/periodic",
                                                              "/usr/bin/mdutil", "/usr/bin/tmutil"};
    for (const auto path : approved) {
        // The whole text must match and nothing is normalised first: "tmutil" and
        // "/usr/bin/../bin/tmutil" are both turned down.
        if (command == path) return true;
    }
    return layout == HomeLayoutKind::freedesktop && command == "/usr/bin/resolvectl";
}

MaintenanceTaskPlan PrivilegedHelperPolicy::maintenancePlan(const PrivilegedHelperRequest& request) const {
    // The key is dereferenced without a test, so a caller must have checked it first, as
    // validateMaintenance does. The service calls this again to execute; building the plan in one
    // place keeps the judged and the executed plan on the same inputs.
    return MaintenanceExecutor::plan(*request.maintenanceTaskKey, request.maintenanceTargetBytes,
                                     request.maintenanceVolumePath.value_or("/"), toolExists_, layout_);
}

PrivilegedHelperDecision PrivilegedHelperPolicy::validate(const PrivilegedHelperRequest& request, Date now) const {
    if (request.operation == PrivilegedHelperOperation::runApprovedMaintenanceTask) {
        return validateMaintenance(request, now);
    }
    // Every operation other than the maintenance one lands here, so a new non-file operation needs
    // its own branch above.
    return validateFileSystem(request, now);
}

PrivilegedHelperDecision PrivilegedHelperPolicy::validateMaintenance(const PrivilegedHelperRequest& request,
                                                                     Date now) const {
    if (!request.maintenanceTaskKey) return policyRefusal(missingTaskKeyReason);
    return validateMaintenancePlan(maintenancePlan(request), request.confirmationToken, now, layout_);
}

PrivilegedHelperDecision PrivilegedHelperPolicy::validateMaintenancePlan(
    const MaintenanceTaskPlan& plan, const std::optional<ActionConfirmationToken>& token, Date now,
    HomeLayoutKind layout) {
    // The plan's own unavailable reason is not passed on: the helper answers one sentence.
    if (!plan.isAvailable) return policyRefusal(unavailableTaskReasonFor(layout));
    // A plan without a command is a guided task and passes, since there is no program to approve.
    if (plan.command && !isApprovedMaintenanceCommand(*plan.command, layout)) {
        return policyRefusal(commandNotApprovedReason);
    }
    // The token is matched against the identity of this plan, so a confirmation given for another
    // plan does not count. A plan that needs no confirmation ignores the token altogether.
    if (plan.requiresConfirmation && (!token || !token->validates(maintenancePlanIdentity(plan), now))) {
        return policyRefusal(maintenanceTokenReason);
    }
    return {true, std::string(maintenanceAllowedReason)};
}

PrivilegedHelperDecision PrivilegedHelperPolicy::validateFileSystem(const PrivilegedHelperRequest& request,
                                                                    Date now) const {
    if (!request.candidate) return policyRefusal(missingCandidateReason);
    const ScanCandidate& candidate = *request.candidate;
    if (!candidate.path) return policyRefusal(missingPathReason);
    // The length first: a text of any size is refused before anything walks it.
    if (candidate.path->size() > maximumPathBytes || candidate.path->find('\0') != std::string::npos) {
        // Where PATH_MAX is 4096, a text of 4095 bytes passes and one of 4096 is refused.
        return policyRefusal(malformedPathReason);
    }

    // Resolved once and handed to both calls below, so the target and its refusal test are
    // measured against the same home.
    const std::filesystem::path resolvedHome = ActionTargetPath::resolvedHome(homeDirectory_);
    const auto target = ActionTargetPath::resolve(*candidate.path, homeDirectory_, resolvedHome);
    if (!target) return policyRefusal(missingPathReason);
    // The length is tested again because expanding "~" can lengthen the path: with a 10-byte home
    // and a limit of 4095, a 4090-byte text starting with "~/" grows to 4099 bytes and is refused.
    if (target->writtenPath.native().size() > maximumPathBytes) return policyRefusal(malformedPathReason);
    if (const auto refusal = ActionTargetPath::refusal(*target, homeDirectory_, resolvedHome)) {
        return policyRefusal(helperPathReason(*refusal));
    }

    const SafetyDecision safety = safetyEvaluator_.evaluate(candidate);
    if (safety.classification == SafetyClassification::highRisk ||
        safety.classification == SafetyClassification::blocked) {
        return {false, std::string(safetyReasonPrefix) + std::string(toString(safety.classification)) + "."};
    }
    // Tested after the safety rules, so a blocked finding is reported as blocked whether or not a
    // token came with it.
    if (!request.confirmationToken || !request.confirmationToken->validates(candidate, now)) {
        return policyRefusal(fileTokenReason);
    }
    const auto required = requiredBehavior(request.operation);
    // A quarantine request is refused when the rules say quarantine but the candidate itself says
    // moveToTrash. An operation without a required behaviour would also be refused, because an
    // empty optional equals no behaviour.
    if (safety.behavior != required || candidate.behavior != required) return policyRefusal(behaviorMismatchReason);
    return {true, std::string(fileSystemAllowedReason)};
}

} // namespace corvane
