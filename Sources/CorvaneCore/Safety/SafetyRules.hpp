#pragma once

// How much trust a kind of finding deserves. A SafetyRule matches ScanCandidates and gives them
// a safety classification, optionally a removal behaviour, and a sentence saying why. Rules come
// in a versioned set (SafetyRulePayload); the built-in set is in force whenever no verified
// signed set is loaded.
//
// Matching is literal and case-sensitive on the candidate's stored path text (the "~/..." form
// under the home folder, never expanded or resolved; no path matches as ""), with canonically
// equivalent Unicode counting as equal.
//
// JSON: keys are the field names; enumerations their raw values; absent optionals are left out
// (a missing or null member reads as absent); dates are whole-second ISO 8601 UTC. A missing key,
// a wrong type or an unknown raw value makes the whole document unreadable (CorvaneError).
// to_json of SafetyRulePayload is also its signed form (see SignedContent.hpp).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/RemovalBehavior.hpp"
#include "CorvaneCore/Foundation/SafetyClassification.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

enum class SafetyRuleMatch {
    any,            // always
    exactPath,      // path text equals value
    pathPrefix,     // path text equals value, or begins with value + "/"
    pathSuffix,     // path text ends with value
    pathContains,   // value occurs in the path text
    candidateKind,  // raw value of the candidate's kind equals value
    module,         // raw value of the candidate's module equals value
    metadataEquals, // metadata[metadataKey] exists and equals value (never without a metadataKey)
};

inline constexpr EnumTable<SafetyRuleMatch, 8> kSafetyRuleMatchNames{{{
    {SafetyRuleMatch::any, "any"},
    {SafetyRuleMatch::exactPath, "exactPath"},
    {SafetyRuleMatch::pathPrefix, "pathPrefix"},
    {SafetyRuleMatch::pathSuffix, "pathSuffix"},
    {SafetyRuleMatch::pathContains, "pathContains"},
    {SafetyRuleMatch::candidateKind, "candidateKind"},
    {SafetyRuleMatch::module, "module"},
    {SafetyRuleMatch::metadataEquals, "metadataEquals"},
}}};

std::string_view toString(SafetyRuleMatch match);
std::optional<SafetyRuleMatch> parseSafetyRuleMatch(std::string_view rawValue);

CORVANE_JSON_ENUM(SafetyRuleMatch, kSafetyRuleMatchNames)

struct SafetyRule {
    std::string id; // identity of the rule; also breaks priority ties
    std::string description;
    SafetyRuleMatch match = SafetyRuleMatch::any;
    std::string value;
    std::optional<std::string> metadataKey; // read only by metadataEquals
    SafetyClassification classification = SafetyClassification::reviewRecommended;
    std::optional<RemovalBehavior> behavior; // absent: the candidate keeps its own
    std::string reason;                      // appended to the candidate's reason
    std::int64_t priority = 0;               // higher wins
    // Carried and stored only: the system-critical veto applies to every candidate regardless.
    bool blocksSystemCriticalPath = false;

    bool operator==(const SafetyRule&) const = default;

    bool matches(const ScanCandidate& candidate) const;
};

struct SafetyRulePayload {
    std::string version;
    Date issuedAt{};
    std::optional<Date> expiresAt; // absent: never expires
    std::vector<SafetyRule> rules; // in file order

    bool operator==(const SafetyRulePayload&) const = default;

    // The built-in set, "local-safety-rules-1" with seven rules; built once, handed out as a copy.
    static SafetyRulePayload defaultLocalRules();
    // The built-in set's issue date, 2026-05-25T00:00:00Z.
    static Date bundledIssuedAt();
};

struct SafetyDecision {
    SafetyClassification classification = SafetyClassification::reviewRecommended;
    RemovalBehavior behavior = RemovalBehavior::revealOnly;
    std::string reason;
    std::optional<std::string> ruleID; // deciding rule; "builtin-system-critical" for the veto

    bool operator==(const SafetyDecision&) const = default;
};

void to_json(Json& json, const SafetyRule& rule);
void from_json(const Json& json, SafetyRule& rule);
void to_json(Json& json, const SafetyRulePayload& payload);
void from_json(const Json& json, SafetyRulePayload& payload);
void to_json(Json& json, const SafetyDecision& decision);
void from_json(const Json& json, SafetyDecision& decision);

} // namespace corvane
