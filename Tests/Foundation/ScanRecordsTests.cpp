/*
 * Checks the records a scan produces and the context it waits on. Most tests start from one fixed
 * sample candidate and change a few fields. A candidate's keys come from its content and not from
 * its id, and a report works out its totals from its candidates. JSON must read back equal to what
 * was written, and malformed input must throw CorvaneError instead of giving a partly filled
 * record.
 */
#include "CorvaneCore/Foundation/ScanRecords.hpp"

#include <nlohmann/json.hpp>
#include <thread>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// A whole number of seconds, because JSON dates here carry no fraction; this one is written as
// 2026-05-28T20:26:40Z.
const Date kFoundAt = dateFromUnixSeconds(1'780'000'000);

// The id and date are fixed, so two calls with the same arguments give equal candidates and whole
// records can be compared.
ScanCandidate candidate(Metadata metadata = {}, std::optional<std::string> path = std::nullopt) {
    return ScanCandidate{
        .id = "3F2504E0-4F89-41D3-9A0C-0305E82C3301",
        .module = CorvaneModule::files,
        .kind = CandidateKind::duplicateFile,
        .displayName = "Report.pdf",
        .path = std::move(path),
        .sizeBytes = 4096,
        .safety = SafetyClassification::reviewRecommended,
        .behavior = RemovalBehavior::moveToTrash,
        .reason = "An exact copy exists.",
        .metadata = std::move(metadata),
        .detectedAt = kFoundAt,
    };
}

TEST(ScanCandidate, StableAndGroupKeys) {
    // A stable key has five parts: module, kind, path or else display name, duplicateHash and
    // signatureID. A missing value leaves its place empty, so the separators stay: with neither
    // hash nor signature the key ends in "||".
    struct Case {
        const char* name;
        Metadata metadata;
        std::optional<std::string> path;
        std::string stableKey;
        std::optional<std::string> groupKey;
    };
    // The group key takes its prefix from the metadata present, and both duplicateHash and
    // perceptualHash win over signatureID. Presence counts, not content: an empty hash still gives
    // "duplicate:", and an empty path still replaces the name. Since a path may contain the
    // separator, a key can be compared but not reliably split back into parts.
    const Case cases[] = {
        {"no path, no metadata", {}, std::nullopt, "files|duplicateFile|Report.pdf||", std::nullopt},
        {"present but empty path", {}, std::string(), "files|duplicateFile|||", std::nullopt},
        {"path wins over the name", {}, "~/Documents/Report.pdf", "files|duplicateFile|~/Documents/Report.pdf||",
         std::nullopt},
        {"duplicate hash and signature", {{"duplicateHash", "abc"}, {"signatureID", "SIG-1"}}, std::nullopt,
         "files|duplicateFile|Report.pdf|abc|SIG-1", "duplicate:abc"},
        {"task key only", {{"taskKey", "flushDNS"}}, std::nullopt, "files|duplicateFile|Report.pdf||",
         "maintenance:flushDNS"},
        {"perceptual hash before signature", {{"perceptualHash", "p1"}, {"signatureID", "S"}}, std::nullopt,
         "files|duplicateFile|Report.pdf||S", "similar-image:p1"},
        {"signature alone", {{"signatureID", "S"}}, std::nullopt, "files|duplicateFile|Report.pdf||S", "malware:S"},
        {"empty value gives the bare prefix", {{"duplicateHash", ""}}, std::nullopt,
         "files|duplicateFile|Report.pdf||", "duplicate:"},
        {"separator inside the path is not escaped", {}, "~/a|b", "files|duplicateFile|~/a|b||", std::nullopt},
        {"other metadata takes no part", {{"artifactCategory", "x"}}, std::nullopt,
         "files|duplicateFile|Report.pdf||", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto item = candidate(c.metadata, c.path);
        EXPECT_EQ(item.stableKey(), c.stableKey) << c.name;
        EXPECT_EQ(item.groupKey(), c.groupKey) << c.name;
    }
}

TEST(ScanCandidate, StableKeyIgnoresIdSizeSafetyAndDate) {
    auto first = candidate({{"duplicateHash", "h"}});
    auto second = first;
    second.id = makeUUID();
    second.sizeBytes = 1;
    second.safety = SafetyClassification::blocked;
    second.detectedAt = kFoundAt + std::chrono::hours(5);
    second.metadata["note"] = "other";
    // The same finding must keep its key from one scan to the next, even when its id, size, safety
    // and date are new. Equality still sees those differences.
    EXPECT_EQ(first.stableKey(), second.stableKey());
    EXPECT_NE(first, second);
}

TEST(ScanCandidate, ReplacingKeepsTheFindingAndMergesMetadata) {
    const auto original = candidate({{"duplicateHash", "old"}, {"keep", "1"}}, "~/x");
    // An empty optional means "keep this field" and an empty map adds nothing, so the result
    // equals the original.
    EXPECT_EQ(original.replacing(std::nullopt, std::nullopt, std::nullopt, {}), original);

    // Metadata is merged key by key and the new value wins: duplicateHash goes from "old" to
    // "new", "keep" stays and "rule" is added.
    const auto changed = original.replacing(SafetyClassification::safeDefault, RemovalBehavior::quarantine,
                                            "Rule matched.", {{"duplicateHash", "new"}, {"rule", "R1"}});
    EXPECT_EQ(changed.id, original.id);
    EXPECT_EQ(changed.path, original.path);
    EXPECT_EQ(changed.sizeBytes, original.sizeBytes);
    EXPECT_EQ(changed.detectedAt, original.detectedAt);
    EXPECT_EQ(changed.safety, SafetyClassification::safeDefault);
    EXPECT_EQ(changed.behavior, RemovalBehavior::quarantine);
    EXPECT_EQ(changed.reason, "Rule matched.");
    EXPECT_EQ(changed.metadata, (Metadata{{"duplicateHash", "new"}, {"keep", "1"}, {"rule", "R1"}}));
    // The id is unchanged but the stable key is not, because replacing duplicateHash changes the
    // key's fourth part.
    EXPECT_EQ(changed.stableKey(), "files|duplicateFile|~/x|new|");

    // Leaving out the last argument keeps the metadata as it was.
    const auto onlyReason = original.replacing(std::nullopt, std::nullopt, "Other.");
    EXPECT_EQ(onlyReason.safety, original.safety);
    EXPECT_EQ(onlyReason.metadata, original.metadata);
}

TEST(ScanCandidate, MetadataLookupsAreExact) {
    ScanCandidate candidate;
    candidate.metadata = {{"flag", "true"}, {"empty", ""}};
    // A missing key gives a null pointer, so this must hold before the pointer is dereferenced.
    ASSERT_NE(metadataValue(candidate, "flag"), nullptr);
    EXPECT_EQ(*metadataValue(candidate, "flag"), "true");
    EXPECT_EQ(metadataValue(candidate, "missing"), nullptr);
    EXPECT_TRUE(hasMetadataValue(candidate, "flag", "true"));
    EXPECT_FALSE(hasMetadataValue(candidate, "flag", "True"));
    // A key with an empty value matches "", but a missing key does not; the two cases stay
    // distinct.
    EXPECT_TRUE(hasMetadataValue(candidate, "empty", ""));
    EXPECT_FALSE(hasMetadataValue(candidate, "missing", ""));
}

TEST(ScanCandidate, FreshCandidatesGetDistinctIds) {
    // Default construction alone must give each candidate a valid id of its own.
    ScanCandidate a, b;
    EXPECT_TRUE(isUUID(a.id));
    EXPECT_NE(a.id, b.id);
}

TEST(ScanReport, ByteTotalsAndCounts) {
    // Every item keeps the sample's id and name, so the totals must add each entry and not merge
    // those that look alike.
    auto item = [](CorvaneModule module, SafetyClassification safety, RemovalBehavior behavior, std::int64_t size) {
        auto c = candidate();
        c.module = module;
        c.safety = safety;
        c.behavior = behavior;
        c.sizeBytes = size;
        return c;
    };
    ScanReport report;
    report.candidates = {
        item(CorvaneModule::clean, SafetyClassification::blocked, RemovalBehavior::moveToTrash, 10),
        item(CorvaneModule::guardModule, SafetyClassification::highRisk, RemovalBehavior::quarantine, 5),
        item(CorvaneModule::clean, SafetyClassification::safeDefault, RemovalBehavior::revealOnly, 3),
        item(CorvaneModule::clean, SafetyClassification::safeDefault, RemovalBehavior::moveToTrash, 7),
        // A safe Trash bin is emptied through its own workflow, not by "Clean safe items".
        item(CorvaneModule::clean, SafetyClassification::safeDefault, RemovalBehavior::removePermanently, 16),
    };
    // The 10 is left out because it is blocked, and the 3 because revealOnly frees nothing. The 5
    // counts although it is highRisk, which gives 28.
    EXPECT_EQ(report.totalReclaimableBytes(), 5 + 7 + 16);
    // Of the three safeDefault items only the 7 counts: the 3 frees nothing and the 16 would be
    // removed permanently.
    EXPECT_EQ(report.safeDefaultBytes(), 7);
    // The counts take in every candidate, including the blocked one and the one that frees
    // nothing, so clean has 4.
    EXPECT_EQ(report.candidateCountByModule(),
              (std::map<CorvaneModule, int>{{CorvaneModule::clean, 4}, {CorvaneModule::guardModule, 1}}));

    const ScanReport empty;
    EXPECT_EQ(empty.totalReclaimableBytes(), 0);
    EXPECT_EQ(empty.safeDefaultBytes(), 0);
    EXPECT_TRUE(empty.candidateCountByModule().empty());

    // Outside numbers never overflow the totals.
    ScanReport huge;
    // Two of these exceed the 64-bit range, and signed overflow is undefined in C++, so the sum
    // has to stop at the maximum.
    const auto big = std::numeric_limits<std::int64_t>::max() - 1;
    huge.candidates = {item(CorvaneModule::clean, SafetyClassification::safeDefault, RemovalBehavior::moveToTrash, big),
                       item(CorvaneModule::clean, SafetyClassification::safeDefault, RemovalBehavior::moveToTrash, big)};
    EXPECT_EQ(huge.totalReclaimableBytes(), std::numeric_limits<std::int64_t>::max());
}

// A Linux file name is any bytes: a candidate and an issue naming one are written as valid JSON
// (text with U+FFFD plus the exact bytes) and read back exactly.
TEST(ScanRecordsJson, NamesThatAreNotUtf8SurviveTheRoundTrip) {
    // Neither \xE9 nor \xFF is valid UTF-8 here. A hex escape takes in every hex digit that
    // follows, so the space and the dot also serve to end them.
    const std::string name = "caf\xE9 \xFF.txt";
    auto item = candidate({{"archiveMember", name}, {"signatureID", "X"}}, "~/Downloads/" + name);
    item.displayName = name;
    item.reason = "Found in " + name + ".";
    const Json json = item;
    // The JSON library accepts any bytes in a string and by default throws only when dumping, so
    // the dump is what proves the text is valid.
    EXPECT_NO_THROW((void)json.dump());
    // Each bad byte becomes one U+FFFD, written EF BF BD. That text alone can't tell the two bytes
    // apart, so the equality below depends on the exact bytes being stored as well.
    EXPECT_EQ(json.at("path").get<std::string>(), "~/Downloads/caf\xEF\xBF\xBD \xEF\xBF\xBD.txt");
    EXPECT_EQ(json.get<ScanCandidate>(), item);

    const ScanIssue issue{.module = CorvaneModule::guardModule, .message = "Could not read " + name + ".", .recovery = name};
    const Json issueJson = issue;
    EXPECT_NO_THROW((void)issueJson.dump());
    EXPECT_EQ(issueJson.get<ScanIssue>(), issue);
}

TEST(ScanRecordsJson, CandidateRoundTripsAndOmitsAbsentPath) {
    const auto withoutPath = candidate({{"duplicateHash", "h"}});
    const Json json = withoutPath;
    // An absent path is left out when writing, yet an explicit null is also read as absent further
    // down.
    EXPECT_FALSE(json.contains("path"));
    EXPECT_EQ(json.at("detectedAt"), "2026-05-28T20:26:40Z");
    EXPECT_EQ(json.at("kind"), "duplicateFile");
    EXPECT_EQ(json.get<ScanCandidate>(), withoutPath);

    const auto withPath = candidate({}, "~/Downloads/a.dmg");
    EXPECT_EQ(Json(withPath).get<ScanCandidate>(), withPath);

    auto nullPath = json;
    nullPath["path"] = nullptr;
    EXPECT_EQ(nullPath.get<ScanCandidate>().path, std::nullopt);

    auto lowerId = json;
    // Ids are brought to upper case on reading, so the same UUID compares equal as text however it
    // was written.
    lowerId["id"] = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
    EXPECT_EQ(lowerId.get<ScanCandidate>().id, "3F2504E0-4F89-41D3-9A0C-0305E82C3301");
}

TEST(ScanRecordsJson, MalformedCandidatesFailToDecode) {
    const Json valid = candidate({{"a", "b"}}, "~/x");
    struct Change {
        const char* name;
        const char* key;
        Json value; // null removes the key
    };
    // Each row spoils one field of a valid candidate. The number rows need a stricter check than
    // the library's plain conversion, which would turn 3.5 into 3 and wrap the largest unsigned
    // 64-bit value to a negative size.
    const Change changes[] = {
        {"unknown kind", "kind", "bigFile"},
        {"unknown module", "module", "Clean"},
        {"unknown safety", "safety", "safe"},
        {"unknown behaviour", "behavior", "delete"},
        {"missing reason", "reason", nullptr},
        {"missing metadata", "metadata", nullptr},
        {"missing size", "sizeBytes", nullptr},
        {"fractional size", "sizeBytes", 3.5},
        {"size as text", "sizeBytes", "12"},
        {"size past 64 bits", "sizeBytes", std::numeric_limits<std::uint64_t>::max()},
        {"metadata with a number", "metadata", Json{{"a", 1}}},
        {"metadata as pairs", "metadata", Json::array({Json::array({"a", "b"})})},
        {"path not text", "path", 12},
        {"id not a UUID", "id", "not-a-uuid"},
        {"date with fraction", "detectedAt", "2026-05-28T20:26:40.5Z"},
    };
    for (const auto& change : changes) {
        auto json = valid;
        if (change.value.is_null()) {
            // The key is erased, not set to null, so these rows test a missing field.
            json.erase(change.key);
        } else {
            json[change.key] = change.value;
        }
        EXPECT_THROW(json.get<ScanCandidate>(), CorvaneError) << change.name;
    }
    // An array has no named fields, and this too must end in CorvaneError and not in the library's
    // own exception.
    EXPECT_THROW(Json::array().get<ScanCandidate>(), CorvaneError);
}

TEST(ScanRecordsJson, ReportAndIssueRoundTrip) {
    ScanReport report;
    report.startedAt = kFoundAt;
    report.completedAt = kFoundAt + std::chrono::seconds(42);
    report.candidates = {candidate({{"taskKey", "t"}}), candidate({}, "~/b")};
    report.issues = {ScanIssue{.id = makeUUID(), .module = CorvaneModule::apps, .message = "No access.",
                               .recovery = "Grant Full Disk Access."}};
    const Json json = report;
    EXPECT_EQ(json.at("candidates").size(), 2u);
    EXPECT_EQ(json.get<ScanReport>(), report);

    // One bad nested entry refuses the whole report; it isn't dropped while the rest is kept.
    auto badIssue = json;
    badIssue["issues"][0]["module"] = "nowhere";
    EXPECT_THROW(badIssue.get<ScanReport>(), CorvaneError);
    auto badCandidate = json;
    badCandidate["candidates"][1]["kind"] = "unknown";
    EXPECT_THROW(badCandidate.get<ScanReport>(), CorvaneError);
    // A missing list is an error and doesn't stand for an empty one.
    auto missingIssues = json;
    missingIssues.erase("issues");
    EXPECT_THROW(missingIssues.get<ScanReport>(), CorvaneError);
}

TEST(HealthSummary, InitialiserClampsButReadingKeepsTheStoredScore) {
    EXPECT_EQ(HealthSummary(140, {}, kFoundAt).score, 100);
    EXPECT_EQ(HealthSummary(-3, {}, kFoundAt).score, 0);
    EXPECT_EQ(HealthSummary(57, {}, kFoundAt).score, 57);
    // The clamp must come before any narrowing to 32 bits: the low 32 bits of 2^40 are all zero,
    // so narrowing first would give 0 and not 100.
    EXPECT_EQ(HealthSummary(1LL << 40, {}, kFoundAt).score, 100);

    const HealthSummary summary(80, {"Swap is high.", "Disk is nearly full."}, kFoundAt);
    EXPECT_EQ(Json(summary).get<HealthSummary>(), summary);

    Json stored = summary;
    stored["score"] = 140;
    // Reading doesn't go through the clamp, so code that uses a decoded summary can't rely on a
    // score between 0 and 100.
    EXPECT_EQ(stored.get<HealthSummary>().score, 140);
    stored["reasons"] = "not a list";
    EXPECT_THROW(stored.get<HealthSummary>(), CorvaneError);
}

TEST(ScanContext, WaitIfPausedWithAndWithoutToken) {
    ScanContext context;
    // Without a token there is nothing to wait for, so the answer is to go on.
    EXPECT_TRUE(context.waitIfPaused());

    context.cancellationToken = std::make_shared<ScanCancellationToken>();
    EXPECT_TRUE(context.waitIfPaused());
    context.cancellationToken->pause();
    // The thread holds its own share of the token. It may cancel before or after the wait below
    // begins, and both orders give false because a cancellation stays in force.
    std::thread canceller([token = context.cancellationToken] { token->cancel(); });
    EXPECT_FALSE(context.waitIfPaused());
    canceller.join();
}

} // namespace
} // namespace corvane
