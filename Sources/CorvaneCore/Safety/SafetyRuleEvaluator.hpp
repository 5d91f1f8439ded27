#pragma once

// Decides how safe it is to act on one finding: which classification, removal behaviour and
// reason a candidate must carry, and which rule decided.
//
// First the system-critical veto, which no rule can lift: a candidate whose path lies in a
// system-critical location is blocked ("~" and "~/..." expand under the home folder; other text
// is taken as it is). Then the matching rules, highest priority first, ties to the id that sorts
// first (composed Unicode, byte order); the first decides. No match: the candidate's own values.
//
// An immutable value: copies are independent and any thread may evaluate at the same time.

#include <filesystem>
#include <optional>
#include <string_view>

#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Safety/SafetyRules.hpp"

namespace corvane {

class SafetyRuleEvaluator {
public:
    static constexpr std::string_view systemCriticalRuleID = "builtin-system-critical";
    static constexpr std::string_view systemCriticalReason = "Blocked because this path is system critical.";
    static constexpr std::string_view noRuleStamp = "candidate-default";
    static constexpr std::string_view ruleSeparator = " Safety rule: ";

    // `homeDirectory` is where "~" paths expand; without one the current user's home folder is
    // asked at each evaluation.
    explicit SafetyRuleEvaluator(SafetyRulePayload payload,
                                 std::optional<std::filesystem::path> homeDirectory = std::nullopt);

    const SafetyRulePayload& payload() const { return payload_; }

    // Never fails.
    SafetyDecision evaluate(const ScanCandidate& candidate) const;

    // A copy with the decision applied and two metadata stamps merged in: "safetyRuleID" (the
    // deciding rule, "candidate-default" when none) and "safetyRulesVersion" (the set's version).
    ScanCandidate apply(const ScanCandidate& candidate) const;

private:
    bool isSystemCritical(const std::string& storedPath) const;

    SafetyRulePayload payload_;
    std::optional<std::filesystem::path> homeDirectory_;
};

} // namespace corvane
