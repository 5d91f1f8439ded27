#pragma once

// The privileged helper's request handler: the policy judges each envelope's request at the
// instant the caller passes in, and only what it allows is carried out, either
//  * a file-system operation, through the one action executor, which applies its own guard
//    chain again (its token check against the current clock) and redeems the token as it acts;
//    Trash and quarantine never delete permanently, a removal only with allowPermanentDelete; or
//  * a maintenance task, by running the rebuilt plan's command through the process runner (no
//    shell, 600 s), or completing a guided task; a task that needs confirmation redeems its
//    task-bound token right before it runs, so one confirmation runs a task once.
// Refusals and dry runs change nothing: a dry run answers after the policy's checks alone and
// leaves the token unredeemed for the real request.
//
// Keeps no state between calls; handle() never throws and blocks its thread for as long as the
// executor or a maintenance tool takes.

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "CorvaneCore/Actions/ActionExecutor.hpp"
#include "CorvaneCore/Foundation/ProcessRunner.hpp"
#include "CorvaneCore/Helper/PrivilegedHelperEnvelope.hpp"
#include "CorvaneCore/Helper/PrivilegedHelperPolicy.hpp"

namespace corvane {

class PrivilegedHelperService {
public:
    static constexpr std::string_view permanentDeleteRefusal = "Permanent deletion requires allowPermanentDelete=true.";
    static constexpr std::string_view missingCandidateRefusal = "File-system helper execution requires a candidate.";
    static constexpr std::string_view missingTaskKeyRefusal = "Maintenance helper execution requires a task key.";
    static constexpr std::string_view fileSystemExecutedReason = "Executed validated helper file-system request.";
    static constexpr std::string_view maintenanceExecutedReason = "Executed validated helper maintenance request.";
    static constexpr std::string_view unavailableTaskMessage = "Maintenance task is unavailable on this Mac.";
    static constexpr std::string_view confirmationRequiredMessage = "Maintenance task requires user confirmation.";
    static constexpr double maintenanceTimeoutSeconds = 600;

    // `processRunner` runs maintenance tools (empty: the real runner). Task plans test for their
    // tools as the policy does.
    PrivilegedHelperService(PrivilegedHelperPolicy policy, ActionExecutor actionExecutor,
                            std::shared_ptr<const ProcessRunning> processRunner = nullptr);

    // The policy from the home folder, the rules and the tool test; the action executor from the
    // quarantine folder, the same home folder and the optional stores, with provider commands
    // never taken from a finding's metadata.
    PrivilegedHelperService(std::filesystem::path homeDirectory, SafetyRuleEvaluator safetyEvaluator,
                            ToolExistenceCheck toolExists, std::filesystem::path quarantineDirectory,
                            std::optional<ActionAuditStore> auditStore, std::optional<QuarantineStore> quarantineStore,
                            std::shared_ptr<const ProcessRunning> processRunner = nullptr);

    const PrivilegedHelperPolicy& policy() const { return policy_; }
    const ActionExecutor& actionExecutor() const { return actionExecutor_; }

    PrivilegedHelperResponse handle(const PrivilegedHelperExecutionRequest& envelope, Date now) const;

private:
    PrivilegedHelperResponse executeFileSystem(const PrivilegedHelperExecutionRequest& envelope, Date now,
                                               bool allowPermanentDelete) const;
    PrivilegedHelperResponse executeMaintenance(const PrivilegedHelperExecutionRequest& envelope, Date now) const;

    PrivilegedHelperPolicy policy_;
    ActionExecutor actionExecutor_;
    std::shared_ptr<const ProcessRunning> processRunner_;
};

} // namespace corvane
