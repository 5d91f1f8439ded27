#pragma once

// Decides which privileged requests the root helper may carry out, as of an instant the caller
// passes in. Nothing is executed here; PrivilegedHelperService executes only what was allowed.
//
// File-system requests (remove, Trash, quarantine), first failing check decides:
//  1. a candidate; 2. a concrete path: "~", "~/..." or absolute (a relative path would act
//     relative to wherever the helper runs, so it counts as no path), and a well-formed one: no
//     NUL byte, and no longer than the system's path limit as written and with "~" expanded (a
//     longer text, such as a megabyte of "a/" components, names nothing that could be there, so
//     it must not come back as "already cleaned"; the limit also bounds how many components the
//     later checks walk);
//  3-5. not a protected root, not system critical, not a symbolic link, each tested on the path
//     as written and with its folders resolved (the executor's own guards, ActionTargetPath), so
//     "~/link-to-usr/bin/x" is refused as system critical;
//  6. the safety rules do not classify the finding highRisk or blocked;
//  7. a confirmation token that validates for the candidate at `now` (validated only: the
//     executor redeems it when it acts);
//  8. the operation's behaviour is both the safety decision's and the candidate's own, since the
//     executor acts on the candidate's behaviour (a quarantine could otherwise end in the Trash).
// Maintenance requests: a task key; a plan rebuilt here that is available; a command, if any, on
// the allow-list of four whole paths; a task-bound token valid at `now` when the plan needs
// confirmation.
//
// The policy reads no clock and keeps nothing between calls: each call rebuilds the plan and the
// safety decision and tests the disk afresh. An immutable value; any thread may call validate.

#include <climits>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

#include "CorvaneCore/Helper/PrivilegedHelperRequest.hpp"
#include "CorvaneCore/Maintenance/MaintenanceExecutor.hpp"
#include "CorvaneCore/Safety/SafetyRuleEvaluator.hpp"

namespace corvane {

class PrivilegedHelperPolicy {
public:
    static constexpr std::string_view missingTaskKeyReason = "Maintenance requests require a typed maintenance task key.";
    static constexpr std::string_view unavailableTaskReason = "Maintenance task is unavailable on this Mac.";
    // The same refusal naming the machine by the layout's words (PlatformTerms).
    static std::string unavailableTaskReasonFor(HomeLayoutKind layout);
    static constexpr std::string_view commandNotApprovedReason =
        "Maintenance task command is not on the approved helper allowlist.";
    static constexpr std::string_view maintenanceTokenReason =
        "Maintenance task requires a fresh task-bound confirmation token.";
    static constexpr std::string_view maintenanceAllowedReason = "Maintenance task is typed and allowed.";
    static constexpr std::string_view missingCandidateReason = "File-system operations require a scan candidate.";
    static constexpr std::string_view missingPathReason = "File-system operations require a concrete candidate path.";
    // A path holding a NUL byte names something else to every system call than it says; one
    // longer than maximumPathBytes names nothing any system call accepts.
    static constexpr std::string_view malformedPathReason = "File-system operations require a well-formed candidate path.";
    // The system's path limit (PATH_MAX counts the closing NUL).
    static constexpr std::size_t maximumPathBytes = PATH_MAX - 1;
    static constexpr std::string_view rootReason =
        "File-system roots, volume roots, users roots, and the home-directory root are not accepted by the privileged "
        "helper.";
    static constexpr std::string_view systemCriticalReason =
        "System-critical paths are not accepted by the privileged helper.";
    static constexpr std::string_view symbolicLinkReason =
        "Symlinks are rejected by the privileged helper to prevent traversal surprises.";
    static constexpr std::string_view safetyReasonPrefix = "Safety rules classified this request as ";
    static constexpr std::string_view fileTokenReason = "Privileged actions require a fresh user confirmation token.";
    static constexpr std::string_view behaviorMismatchReason =
        "Requested privileged operation does not match the safety-approved behavior.";
    static constexpr std::string_view fileSystemAllowedReason =
        "Privileged file-system request is candidate-bound, safety-approved, and confirmed.";

    // `homeDirectory`: the user on whose behalf the helper acts ("~" resolves there; it is a root
    // that is never accepted). `toolExists`: how task plans test for their tools (empty: the disk).
    // `layout`: whose task table the plans are rebuilt from (the freedesktop one runs the Linux
    // twins of the tools) and whose words the refusals use.
    PrivilegedHelperPolicy(std::filesystem::path homeDirectory, SafetyRuleEvaluator safetyEvaluator,
                           ToolExistenceCheck toolExists, HomeLayoutKind layout = HomeLayoutKind::macOS);

    const std::filesystem::path& homeDirectory() const { return homeDirectory_; }
    const SafetyRuleEvaluator& safetyEvaluator() const { return safetyEvaluator_; }
    const ToolExistenceCheck& toolExists() const { return toolExists_; }
    HomeLayoutKind layout() const { return layout_; }

    // Never throws and changes nothing.
    PrivilegedHelperDecision validate(const PrivilegedHelperRequest& request, Date now) const;

    // The plan a maintenance request names, built as the policy and the service both build it:
    // the request's target bytes unchanged, its volume or "/". Requires a task key.
    MaintenanceTaskPlan maintenancePlan(const PrivilegedHelperRequest& request) const;

    // The maintenance checks that follow the task key, on a plan as validate() rebuilds it:
    // available, command on the allow-list, task-bound token when confirmation is needed.
    static PrivilegedHelperDecision validateMaintenancePlan(const MaintenanceTaskPlan& plan,
                                                            const std::optional<ActionConfirmationToken>& token,
                                                            Date now, HomeLayoutKind layout = HomeLayoutKind::macOS);

    // Whether a plan's command is, as a whole path, one of /usr/bin/dscacheutil,
    // /usr/sbin/periodic, /usr/bin/mdutil, /usr/bin/tmutil; under the freedesktop layout also the
    // one Linux twin its task table runs, /usr/bin/resolvectl.
    static bool isApprovedMaintenanceCommand(std::string_view command, HomeLayoutKind layout = HomeLayoutKind::macOS);

private:
    PrivilegedHelperDecision validateMaintenance(const PrivilegedHelperRequest& request, Date now) const;
    PrivilegedHelperDecision validateFileSystem(const PrivilegedHelperRequest& request, Date now) const;

    std::filesystem::path homeDirectory_;
    SafetyRuleEvaluator safetyEvaluator_;
    ToolExistenceCheck toolExists_;
    HomeLayoutKind layout_ = HomeLayoutKind::macOS;
};

} // namespace corvane
