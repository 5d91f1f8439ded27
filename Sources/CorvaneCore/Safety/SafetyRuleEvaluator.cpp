#include "CorvaneCore/Safety/SafetyRuleEvaluator.hpp"

#include <algorithm>
#include <vector>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Safety/UnicodeComposition.hpp"

namespace corvane {

SafetyRuleEvaluator::SafetyRuleEvaluator(SafetyRulePayload payload, std::optional<std::filesystem::path> homeDirectory)
    : payload_(std::move(payload)), homeDirectory_(std::move(homeDirectory)) {}

bool SafetyRuleEvaluator::isSystemCritical(const std::string& storedPath) const {
    // "~" forms expand against the home folder, which also tells the user's own home from other
    // users'; other text is tested as it is (relative text against the current folder).
    const auto home = homeDirectory_ ? *homeDirectory_ : CorvanePaths::currentHomeDirectory();
    return FileSystemUtilities::isInSystemCriticalPath(FileSystemUtilities::expandingHomeRelativePath(storedPath, home),
                                                       home);
}

SafetyDecision SafetyRuleEvaluator::evaluate(const ScanCandidate& candidate) const {
    if (candidate.path && isSystemCritical(*candidate.path)) {
        return SafetyDecision{SafetyClassification::blocked, RemovalBehavior::unsupported,
                              std::string(systemCriticalReason), std::string(systemCriticalRuleID)};
    }

    struct Match {
        const SafetyRule* rule;
        std::string composedID;
    };
    std::vector<Match> matched;
    for (const auto& rule : payload_.rules) {
        if (rule.matches(candidate)) matched.push_back(Match{&rule, composedUnicode(rule.id)});
    }
    if (matched.empty()) {
        return SafetyDecision{candidate.safety, candidate.behavior, candidate.reason, std::nullopt};
    }
    const auto best = std::min_element(matched.begin(), matched.end(), [](const Match& a, const Match& b) {
        if (a.rule->priority != b.rule->priority) return a.rule->priority > b.rule->priority;
        return a.composedID < b.composedID;
    });
    // min_element returns the first of equal elements, so rules equal in both keys keep list order.
    const SafetyRule& rule = *best->rule;
    // A cache the scanner found in use by a running program ("activeProcess") stays for review
    // with that program closed: a kind's default rule must not make it selectable underneath it.
    auto classification = rule.classification;
    if (classification == SafetyClassification::safeDefault && candidate.metadata.count("activeProcess") > 0) {
        classification = SafetyClassification::safeWithAppClosed;
    }
    return SafetyDecision{classification, rule.behavior.value_or(candidate.behavior),
                          candidate.reason + std::string(ruleSeparator) + rule.reason, rule.id};
}

ScanCandidate SafetyRuleEvaluator::apply(const ScanCandidate& candidate) const {
    auto decision = evaluate(candidate);
    Metadata stamps{
        {"safetyRuleID", decision.ruleID.value_or(std::string(noRuleStamp))},
        {"safetyRulesVersion", payload_.version},
    };
    return candidate.replacing(decision.classification, decision.behavior, std::move(decision.reason), stamps);
}

} // namespace corvane
