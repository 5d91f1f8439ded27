#pragma once

// Small builders shared by the one-pass scan tests: findings with only the fields a test cares
// about, and a safety evaluator with a known rule set.

#include <string>
#include <vector>

#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Safety/SafetyRuleEvaluator.hpp"

namespace corvane::testing {

inline ScanCandidate makeCandidate(CorvaneModule module, std::string name, std::int64_t sizeBytes = 0) {
    ScanCandidate candidate;
    candidate.module = module;
    candidate.displayName = std::move(name);
    candidate.sizeBytes = sizeBytes;
    return candidate;
}

inline ScanCandidate makeCandidate(CorvaneModule module, CandidateKind kind, SafetyClassification safety,
                                   RemovalBehavior behavior, std::string name, std::int64_t sizeBytes = 0) {
    ScanCandidate candidate = makeCandidate(module, std::move(name), sizeBytes);
    candidate.kind = kind;
    candidate.safety = safety;
    candidate.behavior = behavior;
    return candidate;
}

inline ScanIssue makeIssue(CorvaneModule module, std::string message, std::string recovery = "Try again.") {
    ScanIssue issue;
    issue.module = module;
    issue.message = std::move(message);
    issue.recovery = std::move(recovery);
    return issue;
}

// Version "test-rules-7"; without rules every finding keeps its own values.
inline SafetyRuleEvaluator makeEvaluator(std::vector<SafetyRule> rules = {},
                                         std::filesystem::path home = "/nonexistent-home") {
    SafetyRulePayload payload;
    payload.version = "test-rules-7";
    payload.rules = std::move(rules);
    return SafetyRuleEvaluator(std::move(payload), std::move(home));
}

inline std::vector<std::string> displayNames(const std::vector<ScanCandidate>& candidates) {
    std::vector<std::string> names;
    for (const auto& candidate : candidates) names.push_back(candidate.displayName);
    return names;
}

} // namespace corvane::testing
