/*
 * Builds the rules, findings, tokens and requests that the helper tests feed to the policy, all
 * around one temporary home and one fixed clock. The evaluator takes its rules from
 * helperTestRules, and the policy takes that evaluator, the home and a tool check backed by a set
 * the test can fill. A token comes from a finished finding or maintenance request, so those are
 * built first and the token is put into the request afterwards.
 */
#pragma once

// A temporary home folder for the helper's policy and service, with a small rule set (anything
// whose path holds "risky" is highRisk; anything whose path holds "to-trash" is reviewed for the
// Trash), the maintenance tools a test declares installed, and builders of findings, tokens and
// requests.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "CorvaneCore/Foundation/ActionExecution.hpp"
#include "CorvaneCore/Helper/PrivilegedHelperPolicy.hpp"
#include "CorvaneCore/Helper/PrivilegedHelperRequest.hpp"
#include "CorvaneCore/Safety/SafetyRuleEvaluator.hpp"
#include "Support/TempDir.hpp"

namespace corvane::testing {

inline SafetyRulePayload helperTestRules() {
    SafetyRulePayload rules;
    rules.version = "helper-test-rules";
    rules.issuedAt = dateFromUnixSeconds(1'700'000'000);
    SafetyRule risky;
    risky.id = "helper-test-risky";
    risky.match = SafetyRuleMatch::pathContains;
    risky.value = "risky";
    risky.classification = SafetyClassification::highRisk;
    risky.reason = "Risky test item.";
    // A path such as "risky/to-trash" matches both rules. The unequal priorities, 10 here and 5
    // below, keep the two from tying.
    risky.priority = 10;
    SafetyRule toTrash;
    toTrash.id = "helper-test-to-trash";
    toTrash.match = SafetyRuleMatch::pathContains;
    toTrash.value = "to-trash";
    toTrash.classification = SafetyClassification::reviewRecommended;
    // Only this rule names a behavior; the risky one leaves the field at its default.
    toTrash.behavior = RemovalBehavior::moveToTrash;
    toTrash.reason = "Test items go to the Trash.";
    toTrash.priority = 5;
    rules.rules = {risky, toTrash};
    return rules;
}

struct HelperHome {
    TempDir temp;
    // Canonical needs an existing folder, so the folder is made first. It also resolves symbolic
    // links in the temporary path, which keeps the home comparable with other resolved paths.
    // Members are initialised in declaration order, so temp must stay above home.
    std::filesystem::path home = std::filesystem::canonical(temp.mkdir("home"));
    // A whole second, as tokens keep them.
    Date now = dateFromUnixSeconds(1'900'000'000);
    // Shared, so that a tool inserted after a policy was built is still seen by that policy's
    // check.
    std::shared_ptr<std::set<std::string>> installedTools = std::make_shared<std::set<std::string>>();

    ToolExistenceCheck toolExists() const {
        // The lambda holds its own copy of the shared pointer, not a reference to the fixture, so
        // the check stays valid even when it outlives the HelperHome.
        return [tools = installedTools](const std::string& path) { return tools->count(path) > 0; };
    }
    SafetyRuleEvaluator evaluator() const { return SafetyRuleEvaluator(helperTestRules(), home); }
    PrivilegedHelperPolicy policy() const { return PrivilegedHelperPolicy(home, evaluator(), toolExists()); }

    // A file below the home folder.
    std::filesystem::path file(const std::string& relative) const { return temp.write("home/" + relative, "data"); }

    static ScanCandidate finding(std::optional<std::string> path, RemovalBehavior behavior = RemovalBehavior::moveToTrash,
                                 SafetyClassification safety = SafetyClassification::reviewRecommended) {
        ScanCandidate candidate;
        candidate.displayName = "Helper test item";
        candidate.path = std::move(path);
        candidate.behavior = behavior;
        candidate.safety = safety;
        candidate.reason = "Found by a test.";
        return candidate;
    }

    ActionConfirmationToken token(const ScanCandidate& candidate, double ttlSeconds = 300) const {
        // The token is issued at the fixture's now, not at the real time, so tests of its lifetime
        // give the same result on every run.
        return ActionConfirmationToken::issue(candidate, ttlSeconds, now);
    }

    static PrivilegedHelperRequest fileRequest(PrivilegedHelperOperation operation, std::optional<ScanCandidate> candidate,
                                               std::optional<ActionConfirmationToken> token) {
        PrivilegedHelperRequest request;
        request.operation = operation;
        request.candidate = std::move(candidate);
        request.confirmationToken = std::move(token);
        // Ten seconds before now, which is 2030-03-17T17:46:30Z in the JSON text the envelope
        // tests expect.
        request.requestedAt = dateFromUnixSeconds(1'899'999'990);
        return request;
    }

    static PrivilegedHelperRequest maintenanceRequest(std::optional<MaintenanceTaskKey> key,
                                                      std::optional<ActionConfirmationToken> token = std::nullopt,
                                                      std::optional<std::int64_t> targetBytes = std::nullopt,
                                                      std::optional<std::string> volume = std::nullopt) {
        PrivilegedHelperRequest request;
        request.operation = PrivilegedHelperOperation::runApprovedMaintenanceTask;
        request.maintenanceTaskKey = key;
        request.maintenanceTargetBytes = targetBytes;
        request.maintenanceVolumePath = std::move(volume);
        request.confirmationToken = std::move(token);
        request.requestedAt = dateFromUnixSeconds(1'899'999'990);
        return request;
    }

    // A token for the plan the policy will rebuild for this request.
    ActionConfirmationToken maintenanceToken(const PrivilegedHelperRequest& request, double ttlSeconds = 300) const {
        // The token is bound to the identity of the plan, so the task key, target size and volume
        // must be set on the request before this call. Changing them later can give a different
        // plan than the one confirmed.
        return ActionConfirmationToken::issue(maintenancePlanIdentity(policy().maintenancePlan(request)), ttlSeconds, now);
    }
};

} // namespace corvane::testing
