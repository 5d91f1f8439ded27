#include "CorvaneCore/Safety/SafetyRules.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Safety/SignedContent.hpp"

namespace corvane {
namespace {

ScanCandidate candidateAt(std::optional<std::string> path, CandidateKind kind = CandidateKind::userCache,
                          CorvaneModule module = CorvaneModule::clean, Metadata metadata = {}) {
    ScanCandidate candidate;
    candidate.module = module;
    candidate.kind = kind;
    candidate.displayName = "item";
    candidate.path = std::move(path);
    candidate.metadata = std::move(metadata);
    return candidate;
}

SafetyRule rule(SafetyRuleMatch match, std::string value, std::optional<std::string> metadataKey = std::nullopt) {
    SafetyRule r;
    r.id = "test";
    r.match = match;
    r.value = std::move(value);
    r.metadataKey = std::move(metadataKey);
    return r;
}

struct MatchCase {
    const char* name;
    SafetyRule rule;
    ScanCandidate candidate;
    bool matches;
};

TEST(SafetyRule, MatchesLiterallyByTheTable) {
    using enum SafetyRuleMatch;
    const std::string composed = "~/Caf\xc3\xa9";   // é as one code point
    const std::string decomposed = "~/Cafe\xcc\x81"; // e + combining acute accent
    const MatchCase cases[] = {
        {"any", rule(any, "ignored"), candidateAt(std::nullopt), true},
        {"exact equal", rule(exactPath, "~/a/b"), candidateAt("~/a/b"), true},
        {"exact differs in case", rule(exactPath, "~/a/b"), candidateAt("~/A/b"), false},
        {"exact is not expanded", rule(exactPath, "/Users/me/a"), candidateAt("~/a"), false},
        {"prefix itself", rule(pathPrefix, "~/Library/Caches"), candidateAt("~/Library/Caches"), true},
        {"prefix below", rule(pathPrefix, "~/Library/Caches"), candidateAt("~/Library/Caches/app/x"), true},
        {"prefix sibling name", rule(pathPrefix, "~/Library/Caches"), candidateAt("~/Library/CachesOld"), false},
        {"prefix absolute form", rule(pathPrefix, "~/Library/Caches"), candidateAt("/Users/me/Library/Caches"), false},
        {"prefix with slash, same text", rule(pathPrefix, "~/Library/Caches/"), candidateAt("~/Library/Caches/"), true},
        {"prefix with slash, below", rule(pathPrefix, "~/Library/Caches/"), candidateAt("~/Library/Caches/x"), false},
        {"suffix", rule(pathSuffix, ".log"), candidateAt("~/x/a.log"), true},
        {"suffix case", rule(pathSuffix, ".log"), candidateAt("~/x/a.LOG"), false},
        {"contains", rule(pathContains, "/node_modules/"), candidateAt("~/p/node_modules/x"), true},
        {"contains, no wildcards", rule(pathContains, "*.log"), candidateAt("~/a.log"), false},
        {"empty exact, no path", rule(exactPath, ""), candidateAt(std::nullopt), true},
        {"empty exact, empty path", rule(exactPath, ""), candidateAt(""), true},
        {"empty exact, a path", rule(exactPath, ""), candidateAt("~/a"), false},
        {"empty prefix, no path", rule(pathPrefix, ""), candidateAt(std::nullopt), true},
        {"empty prefix, absolute path", rule(pathPrefix, ""), candidateAt("/tmp/a"), true},
        {"empty prefix, home-relative path", rule(pathPrefix, ""), candidateAt("~/a"), false},
        {"empty suffix, any candidate", rule(pathSuffix, ""), candidateAt("~/a"), true},
        {"empty suffix, no path", rule(pathSuffix, ""), candidateAt(std::nullopt), true},
        {"canonically equivalent text", rule(exactPath, composed), candidateAt(decomposed), true},
        {"canonically equivalent prefix", rule(pathPrefix, decomposed), candidateAt(composed + "/menu"), true},
        {"kind raw value", rule(candidateKind, "userCache"), candidateAt("~/a"), true},
        {"kind title never", rule(candidateKind, std::string(title(CandidateKind::userCache))), candidateAt("~/a"),
         false},
        {"module raw value", rule(module, std::string(toString(CorvaneModule::clean))), candidateAt("~/a"), true},
        {"module title never", rule(module, std::string(title(CorvaneModule::clean))), candidateAt("~/a"), false},
        {"metadata equal", rule(metadataEquals, "unknown", "cloudState"),
         candidateAt("~/a", CandidateKind::cloudFile, CorvaneModule::clean, {{"cloudState", "unknown"}}), true},
        {"metadata other value", rule(metadataEquals, "unknown", "cloudState"),
         candidateAt("~/a", CandidateKind::cloudFile, CorvaneModule::clean, {{"cloudState", "local"}}), false},
        {"metadata key missing", rule(metadataEquals, "unknown", "cloudState"), candidateAt("~/a"), false},
        {"metadata without a key never", rule(metadataEquals, "unknown"),
         candidateAt("~/a", CandidateKind::cloudFile, CorvaneModule::clean, {{"", "unknown"}, {"x", "unknown"}}),
         false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.rule.matches(c.candidate), c.matches) << c.name;
    }
}

TEST(SafetyRulePayload, BuiltInSetIsTheSevenRulesInOrder) {
    const auto payload = SafetyRulePayload::defaultLocalRules();
    EXPECT_EQ(payload.version, "local-safety-rules-1");
    EXPECT_EQ(payload.issuedAt, SafetyRulePayload::bundledIssuedAt());
    EXPECT_EQ(formatISO8601(payload.issuedAt), "2026-05-25T00:00:00Z");
    EXPECT_FALSE(payload.expiresAt.has_value());
    const char* ids[] = {"clean-user-cache-safe",   "clean-user-log-safe",   "trash-permanent-review",
                         "malware-quarantine-first", "personal-files-review", "cloud-unknown-block",
                         "universal-binary-detect-only"};
    ASSERT_EQ(payload.rules.size(), std::size(ids));
    for (std::size_t i = 0; i < payload.rules.size(); ++i) {
        EXPECT_EQ(payload.rules[i].id, ids[i]);
        EXPECT_TRUE(payload.rules[i].blocksSystemCriticalPath);
        EXPECT_TRUE(payload.rules[i].behavior.has_value());
        EXPECT_EQ(payload.rules[i].metadataKey.has_value(), i == 5);
    }
}

// The exact bytes a publisher signs for the built-in set; any drift in a text, a key's order or
// an escape would change what the signature covers.
TEST(SafetyRulePayload, CanonicalBytesOfTheBuiltInSet) {
    const std::string expected =
        R"({"issuedAt":"2026-05-25T00:00:00Z","rules":[)"
        R"({"behavior":"moveToTrash","blocksSystemCriticalPath":true,"classification":"safeDefault","description":"User cache files can be selected by default.","id":"clean-user-cache-safe","match":"candidateKind","priority":80,"reason":"User caches are regenerated by apps.","value":"userCache"},)"
        R"({"behavior":"moveToTrash","blocksSystemCriticalPath":true,"classification":"safeDefault","description":"User logs can be selected by default.","id":"clean-user-log-safe","match":"candidateKind","priority":80,"reason":"User logs are diagnostic records.","value":"userLog"},)"
        R"({"behavior":"removePermanently","blocksSystemCriticalPath":true,"classification":"safeDefault","description":"Trash contents need explicit permanent-delete confirmation.","id":"trash-permanent-review","match":"candidateKind","priority":90,"reason":"Trash contents are already marked for deletion, but permanent deletion still requires confirmation.","value":"trash"},)"
        R"({"behavior":"quarantine","blocksSystemCriticalPath":true,"classification":"safeDefault","description":"Threats are quarantined before permanent deletion.","id":"malware-quarantine-first","match":"candidateKind","priority":100,"reason":"Threats must move to quarantine before permanent deletion.","value":"malwareThreat"},)"
        R"({"behavior":"moveToTrash","blocksSystemCriticalPath":true,"classification":"reviewRecommended","description":"Personal files are never auto-selected.","id":"personal-files-review","match":"candidateKind","priority":95,"reason":"User-created files require manual review.","value":"largeFile"},)"
        R"({"behavior":"unsupported","blocksSystemCriticalPath":true,"classification":"blocked","description":"Unknown cloud state blocks action.","id":"cloud-unknown-block","match":"metadataEquals","metadataKey":"cloudState","priority":100,"reason":"Corvane must not act on unknown cloud sync state.","value":"unknown"},)"
        R"({"behavior":"unsupported","blocksSystemCriticalPath":true,"classification":"highRisk","description":"Universal binary thinning requires a signed rewrite workflow.","id":"universal-binary-detect-only","match":"candidateKind","priority":100,"reason":"Binary thinning is high risk until a signed rewrite workflow is available.","value":"universalBinary"}],)"
        R"("version":"local-safety-rules-1"})";
    const auto bytes = SignedEnvelope<SafetyRulePayload>::canonicalPayloadData(SafetyRulePayload::defaultLocalRules());
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(lowercaseHex(sha256Digest(bytes)), "245c7a6b664cba195731e97d668e7aaf5685036003bcd6b29c2637bd28de33d9");
}

TEST(SafetyRulePayload, JsonRoundTripsAndOmitsAbsentOptionals) {
    auto payload = SafetyRulePayload::defaultLocalRules();
    payload.expiresAt = dateFromUnixSeconds(1'900'000'000);
    payload.rules[0].behavior.reset();
    const Json json = payload;
    EXPECT_FALSE(json["rules"][0].contains("behavior"));
    EXPECT_FALSE(json["rules"][0].contains("metadataKey"));
    EXPECT_EQ(json["rules"][0]["priority"], 80);
    EXPECT_EQ(json["expiresAt"], "2030-03-17T17:46:40Z");
    EXPECT_EQ(json.get<SafetyRulePayload>(), payload);

    Json withNull = json;
    withNull["expiresAt"] = nullptr;
    withNull["rules"][1]["behavior"] = nullptr;
    const auto decoded = withNull.get<SafetyRulePayload>();
    EXPECT_FALSE(decoded.expiresAt.has_value());
    EXPECT_FALSE(decoded.rules[1].behavior.has_value());

    const SafetyDecision decision{SafetyClassification::blocked, RemovalBehavior::unsupported, "r", std::nullopt};
    const Json decisionJson = decision;
    EXPECT_FALSE(decisionJson.contains("ruleID"));
    EXPECT_EQ(decisionJson.get<SafetyDecision>(), decision);
}

TEST(SafetyRulePayload, MalformedDocumentsDoNotDecode) {
    const Json good = SafetyRulePayload::defaultLocalRules();
    struct Broken {
        const char* name;
        Json json;
    };
    auto with = [&](auto change) {
        Json copy = good;
        change(copy);
        return copy;
    };
    const Broken cases[] = {
        {"unknown match", with([](Json& j) { j["rules"][0]["match"] = "glob"; })},
        {"match in other case", with([](Json& j) { j["rules"][0]["match"] = "CandidateKind"; })},
        {"unknown classification", with([](Json& j) { j["rules"][0]["classification"] = "safe"; })},
        {"unknown behavior", with([](Json& j) { j["rules"][0]["behavior"] = "shred"; })},
        {"missing rules", with([](Json& j) { j.erase("rules"); })},
        {"missing version", with([](Json& j) { j.erase("version"); })},
        {"missing rule id", with([](Json& j) { j["rules"][2].erase("id"); })},
        {"missing blocks flag", with([](Json& j) { j["rules"][2].erase("blocksSystemCriticalPath"); })},
        {"priority as text", with([](Json& j) { j["rules"][0]["priority"] = "80"; })},
        {"fractional priority", with([](Json& j) { j["rules"][0]["priority"] = 80.5; })},
        {"priority past 64 bits", with([](Json& j) { j["rules"][0]["priority"] = 9223372036854775808ull; })},
        {"flag as number", with([](Json& j) { j["rules"][0]["blocksSystemCriticalPath"] = 1; })},
        {"fractional-second date", with([](Json& j) { j["issuedAt"] = "2026-05-25T00:00:00.5Z"; })},
        {"date without zone", with([](Json& j) { j["issuedAt"] = "2026-05-25T00:00:00"; })},
        {"rules not a list", with([](Json& j) { j["rules"] = Json::object(); })},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(c.json.get<SafetyRulePayload>(), CorvaneError) << c.name;
    }
}

} // namespace
} // namespace corvane
