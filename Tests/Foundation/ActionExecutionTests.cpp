/*
 * Checks the record of an executed action and the confirmation token that goes with it. Issuing
 * ties a token to one candidate or maintenance plan, a behaviour, an expiry and, when known, the
 * identity of the item on disk. Validating compares these and the signature with the subject and a
 * time passed in; redeeming does the same and then spends the token. Spent tokens are remembered
 * in a registry shared between tokens, so one token's state can depend on how many others were
 * redeemed. The JSON tests check that a stored token still works and that editing a signed field
 * stops it validating.
 */
#include "CorvaneCore/Foundation/ActionExecution.hpp"
#include "CorvaneCore/Foundation/AsciiText.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <thread>
#include <vector>

namespace corvane {
namespace {

using namespace std::chrono_literals;

// A whole second, 2026-05-20T08:00:00Z, so writing it to JSON, which has no fraction here, loses
// nothing.
const Date kNow = dateFromUnixSeconds(1779264000);

// The id is left to the default of ScanCandidate. Tests that need the same candidate with one
// difference copy a single result of this function, because a token is bound to the id as well as
// to the fields set here.
ScanCandidate cachesCandidate() {
    ScanCandidate candidate;
    candidate.module = CorvaneModule::clean;
    candidate.kind = CandidateKind::userCache;
    candidate.displayName = "Caches";
    candidate.path = "~/Library/Caches/com.example";
    candidate.behavior = RemovalBehavior::moveToTrash;
    candidate.safety = SafetyClassification::safeDefault;
    return candidate;
}

// The last two fields are the reclaim target in bytes and the volume path. Both are absent here,
// which leaves two empty places in the stable key.
MaintenancePlanIdentity dnsPlan() {
    return {"dns", "Flush DNS cache", std::string("/usr/bin/dscacheutil"), {"-flushcache"}, std::nullopt, std::nullopt};
}

TEST(ActionExecutionStatus, RawValuesAreExactAndCaseSensitive) {
    EXPECT_EQ(toString(ActionExecutionStatus::completed), "completed");
    EXPECT_EQ(parseActionExecutionStatus("skipped"), ActionExecutionStatus::skipped);
    EXPECT_EQ(parseActionExecutionStatus("failed"), ActionExecutionStatus::failed);
    EXPECT_EQ(parseActionExecutionStatus("Completed"), std::nullopt);
}

TEST(ActionExecutionResult, JsonRoundTripsAndRefusesBadDocuments) {
    const ActionExecutionResult result{makeUUID(), makeUUID(), "Caches", ActionExecutionStatus::completed,
                                       "Moved Caches to the Trash."};
    const Json json = result;
    // Five keys, because a result that is not marked already absent leaves that mark out of the
    // document altogether.
    EXPECT_EQ(json.size(), 5u);
    EXPECT_EQ(json.get<ActionExecutionResult>(), result);

    Json lowerCase = json;
    // Ids read from JSON are brought back to the upper-case form, so a writer that uses lower case
    // still yields an id that compares equal.
    const std::string lower = asciiLowercased(result.id);
    lowerCase["id"] = lower;
    lowerCase["unknownKey"] = 1;  // ignored
    EXPECT_EQ(lowerCase.get<ActionExecutionResult>().id, result.id);

    // Each entry spoils one key of an otherwise good document, so a throw can be blamed on that
    // key. A wrong type, a null and an unknown word are all refused with the same error type.
    const struct {
        const char* key;
        Json value;
    } bad[] = {{"status", "Completed"}, {"status", 1}, {"id", "not-a-uuid"}, {"message", nullptr}, {"displayName", 3}};
    for (const auto& b : bad) {
        SCOPED_TRACE(b.key);
        Json broken = json;
        broken[b.key] = b.value;
        EXPECT_THROW(broken.get<ActionExecutionResult>(), CorvaneError);
    }
    // An absent key is an error too; it is not filled with a default.
    Json missing = json;
    missing.erase("candidateID");
    EXPECT_THROW(missing.get<ActionExecutionResult>(), CorvaneError);

    // An item found already gone travels as an extra key that older readers ignore.
    ActionExecutionResult gone = result;
    gone.alreadyAbsent = true;
    const Json goneJson = gone;
    EXPECT_EQ(goneJson.size(), 6u);
    EXPECT_EQ(goneJson.at("alreadyAbsent"), true);
    EXPECT_EQ(goneJson.get<ActionExecutionResult>(), gone);
    // The contradictory mark is dropped on reading and the document is still accepted, unlike the
    // bad values above, which throw.
    Json notCompleted = goneJson;
    notCompleted["status"] = "failed";  // the mark belongs to completed results only
    EXPECT_FALSE(notCompleted.get<ActionExecutionResult>().alreadyAbsent);
}

TEST(ActionConfirmationToken, IssueBindsTheCandidate) {
    const auto candidate = cachesCandidate();
    const auto token = ActionConfirmationToken::issue(candidate, 300, kNow);
    EXPECT_TRUE(isUUID(token.id));
    EXPECT_EQ(token.candidateID, candidate.id);
    EXPECT_EQ(token.candidateStableKey, candidate.stableKey());
    EXPECT_EQ(token.behavior, RemovalBehavior::moveToTrash);
    EXPECT_EQ(token.issuedAt, kNow);
    EXPECT_EQ(token.expiresAt, kNow + 300s);
    EXPECT_EQ(token.summary, "moveToTrash: Caches");
    // Equal input still gives a fresh id, so spending one token does not spend another issued for
    // the same candidate at the same instant.
    EXPECT_NE(ActionConfirmationToken::issue(candidate, 300, kNow).id, token.id);
}

TEST(ActionConfirmationToken, ValidatesOnlyTheSameCandidateBehaviourAndTime) {
    const auto candidate = cachesCandidate();
    const auto token = ActionConfirmationToken::issue(candidate, 300, kNow);

    // Each copy below changes one bound property and keeps the rest, so a refusal shows that this
    // property alone is enough to break the binding.
    auto laterScan = candidate;
    laterScan.id = makeUUID();  // same file, new scan
    auto otherBehaviour = candidate;
    otherBehaviour.behavior = RemovalBehavior::quarantine;
    auto otherPath = candidate;
    otherPath.path = "~/Library/Caches/other";
    auto otherMetadata = candidate;
    otherMetadata.metadata["duplicateHash"] = "abc";  // changes the stable key

    // The expiry is inclusive: with 300 seconds, kNow + 300s passes and one millisecond more
    // fails. There is no lower bound, so a clock that has gone back 10 seconds does not refuse the
    // token. The candidates are held by reference and must outlive this table.
    const struct {
        const char* name;
        const ScanCandidate& candidate;
        Date now;
        bool valid;
    } cases[] = {
        {"at issue", candidate, kNow, true},
        {"issued in the future", candidate, kNow - 10s, true},
        {"at the expiry instant", candidate, kNow + 300s, true},
        {"one millisecond after", candidate, kNow + 300s + 1ms, false},
        {"later scan's candidate", laterScan, kNow, false},
        {"behaviour changed", otherBehaviour, kNow, false},
        {"other path", otherPath, kNow, false},
        {"stable key changed", otherMetadata, kNow, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(token.validates(c.candidate, c.now), c.valid);
    }
}

TEST(ActionConfirmationToken, LifetimeEdges) {
    const auto candidate = cachesCandidate();
    // With no lifetime the expiry equals the issue time. The inclusive comparison still accepts
    // that one instant, and a millisecond later is too late.
    const auto zero = ActionConfirmationToken::issue(candidate, 0, kNow);
    EXPECT_TRUE(zero.validates(candidate, kNow));
    EXPECT_FALSE(zero.validates(candidate, kNow + 1ms));
    // This token expires at kNow - 1s, so it is already out of date when issued.
    const auto negative = ActionConfirmationToken::issue(candidate, -1, kNow);
    EXPECT_FALSE(negative.validates(candidate, kNow));
    // Outside numbers never make date arithmetic undefined.
    EXPECT_FALSE(ActionConfirmationToken::issue(candidate, std::nan(""), kNow).validates(candidate, kNow + 1s));
    // 1e300 seconds is far beyond what a date can hold. The token must still get a late expiry,
    // not one that wrapped round into the past.
    EXPECT_TRUE(ActionConfirmationToken::issue(candidate, 1e300, kNow).validates(candidate, kNow + 24h));
}

TEST(ActionConfirmationToken, OnlyTokensIssuedHereAndUnchangedValidate) {
    const auto candidate = cachesCandidate();
    const auto issued = ActionConfirmationToken::issue(candidate, 300, kNow);

    // A token assembled by hand with every binding field right is still refused.
    auto forged = issued;
    // The other fields are untouched, so the refusal can come from nothing but the empty
    // signature.
    forged.signature.clear();
    EXPECT_FALSE(forged.validates(candidate, kNow));

    auto extended = issued;
    // The check at 1000 seconds lies after the original expiry of 300 and before the edited one of
    // 3600. A comparison of times alone would accept it; the signature over the expiry is what
    // refuses it.
    extended.expiresAt = kNow + 3600s;
    EXPECT_FALSE(extended.validates(candidate, kNow + 1000s));

    auto retargeted = issued;
    // The copy differs from the candidate in its id only, and the token is given that same id.
    // Every direct comparison therefore matches, which leaves the signature to notice the change.
    auto other = candidate;
    other.id = makeUUID();
    retargeted.candidateID = other.id;
    EXPECT_FALSE(retargeted.validates(other, kNow));

    // The summary is for people and is not bound.
    auto relabelled = issued;
    relabelled.summary = "anything";
    EXPECT_TRUE(relabelled.validates(candidate, kNow));
}

TEST(ActionConfirmationToken, RedeemsOnlyOnce) {
    const auto candidate = cachesCandidate();
    const auto token = ActionConfirmationToken::issue(candidate, 300, kNow);
    // A refused attempt must leave the token usable, or a late or mistaken call would burn a
    // confirmation. The successful redeem at kNow below relies on this.
    EXPECT_FALSE(token.redeem(candidate, kNow + 301s));  // expired: not consumed
    EXPECT_FALSE(token.isRedeemed());
    EXPECT_TRUE(token.redeem(candidate, kNow));
    EXPECT_TRUE(token.isRedeemed());
    EXPECT_FALSE(token.redeem(candidate, kNow));
    // Redemption also ends plain validation, even though the time and the candidate still match.
    EXPECT_FALSE(token.validates(candidate, kNow));

    // Of many threads redeeming one token at once, exactly one succeeds.
    const auto shared = ActionConfirmationToken::issue(candidate, 300, kNow);
    // The counter is atomic because the threads add to it at the same time. They capture locals by
    // reference, so they are joined before the count is read and before those locals go away.
    std::atomic<int> successes{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            if (shared.redeem(candidate, kNow)) ++successes;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(successes.load(), 1);
}

// A large batch redeems thousands of tokens: spent ones stay refused while they could still
// validate, and the registry forgets them once they are long expired, so it stays bounded.
TEST(ActionConfirmationToken, LongExpiredRedemptionsAreForgottenAsTheRegistryGrows) {
    const auto candidate = cachesCandidate();
    const auto first = ActionConfirmationToken::issue(candidate, 300, kNow);
    ASSERT_TRUE(first.redeem(candidate, kNow));
    // With the first token this makes 3001 redemptions at the same instant. None has expired at
    // that time, so growth alone must not push the first one out.
    for (int i = 0; i < 3000; ++i) ASSERT_TRUE(ActionConfirmationToken::issue(candidate, 300, kNow).redeem(candidate, kNow));
    EXPECT_TRUE(first.isRedeemed());
    // One second before its expiry the first token would still validate if it had been forgotten,
    // so this refusal depends on the registry.
    EXPECT_FALSE(first.redeem(candidate, kNow + 299s));

    // Two hours on, the first batch expired more than an hour ago.
    const Date later = kNow + 2h;
    int redeemedLater = 0;
    // The first token expired at kNow + 300s, which is 6900 seconds before this time. Redeeming
    // further tokens at the later time is what lets the registry drop it. The cap of 20,000 turns
    // a registry that never forgets into a failed test, not an endless loop.
    while (first.isRedeemed() && redeemedLater < 20'000) {
        ASSERT_TRUE(ActionConfirmationToken::issue(candidate, 300, later).redeem(candidate, later));
        ++redeemedLater;
    }
    EXPECT_FALSE(first.isRedeemed());
}

TEST(ActionConfirmationToken, MaintenanceStableKeyFields) {
    auto plan = dnsPlan();
    // The fields are the word maintenance, the plan id, the reclaim target, the volume path, the
    // command and the arguments. Absent optional values stay as empty fields, so the later ones
    // keep their position.
    EXPECT_EQ(maintenanceStableKey(plan), "maintenance|dns|||/usr/bin/dscacheutil|-flushcache");
    plan.command.reset();
    plan.arguments.clear();
    // A plan without a command gets the word internal in that field, and no arguments leave the
    // last field empty.
    EXPECT_EQ(maintenanceStableKey(plan), "maintenance|dns|||internal|");
    plan = {"periodic", "Run periodic scripts", std::string("/usr/sbin/periodic"), {"daily", "weekly"}, 1024,
            std::string("/")};
    // Arguments are joined with the control character 0x1F, so two arguments give a different key
    // from one argument with a space in it. The escape in this literal ends before the w, which is
    // not a hexadecimal digit.
    EXPECT_EQ(maintenanceStableKey(plan), "maintenance|periodic|1024|/|/usr/sbin/periodic|daily\x1Fweekly");
}

TEST(ActionConfirmationToken, MaintenanceTokensBindThePlanExactly) {
    const auto plan = dnsPlan();
    const auto token = ActionConfirmationToken::issue(plan, 300, kNow);
    // A plan has no candidate id or removal behaviour of its own, so its tokens carry a fixed id
    // and revealOnly. The plan is told apart by its stable key.
    EXPECT_EQ(token.candidateID, maintenanceTokenCandidateID);
    EXPECT_EQ(token.behavior, RemovalBehavior::revealOnly);
    EXPECT_EQ(token.summary, "maintenance: Flush DNS cache");
    EXPECT_TRUE(token.validates(plan, kNow + 300s));
    EXPECT_FALSE(token.validates(plan, kNow + 301s));

    // Each copy alters a different part of the plan while its id and title stay the same, so
    // matching on the id would wrongly accept all four.
    auto changedArgument = plan;
    changedArgument.arguments = {"-flushcache", "-extra"};
    auto changedTarget = plan;
    changedTarget.targetReclaimBytes = 1;
    auto changedVolume = plan;
    changedVolume.targetVolumePath = "/Volumes/Data";
    auto changedCommand = plan;
    changedCommand.command = "/bin/sh";
    for (const auto& other : {changedArgument, changedTarget, changedVolume, changedCommand}) {
        EXPECT_FALSE(token.validates(other, kNow));
    }

    // Neither kind of token validates the other kind of subject.
    auto candidate = cachesCandidate();
    EXPECT_FALSE(token.validates(candidate, kNow));
    // With revealOnly the candidate's behaviour equals that of a maintenance token. The refusal
    // must therefore come from the id or the stable key.
    candidate.behavior = RemovalBehavior::revealOnly;
    EXPECT_FALSE(ActionConfirmationToken::issue(candidate, 300, kNow).validates(plan, kNow));
}

TEST(ActionConfirmationToken, JsonRoundTripKeepsItValidAndRefusesBadDocuments) {
    const auto candidate = cachesCandidate();
    const auto token = ActionConfirmationToken::issue(candidate, 300, kNow);
    const Json json = token;
    // The signature is not in this list, yet the decoded token validates below, so it has to
    // travel in the document as well.
    for (const char* key : {"id", "candidateID", "candidateStableKey", "behavior", "issuedAt", "expiresAt", "summary"}) {
        EXPECT_TRUE(json.contains(key)) << key;
    }
    EXPECT_EQ(json.at("behavior"), "moveToTrash");
    EXPECT_EQ(json.at("issuedAt"), "2026-05-20T08:00:00Z");
    const auto decoded = json.get<ActionConfirmationToken>();
    EXPECT_EQ(decoded, token);
    // Checked at the very last valid instant, so an expiry that lost time on its way through JSON
    // would fail here.
    EXPECT_TRUE(decoded.validates(candidate, kNow + 300s));

    for (const char* key : {"behavior", "expiresAt", "summary"}) {
        Json broken = json;
        broken.erase(key);
        EXPECT_THROW(broken.get<ActionConfirmationToken>(), CorvaneError) << key;
    }
    // An unknown behaviour must stop the reading; falling back to some default would change what
    // was confirmed.
    Json unknownBehaviour = json;
    unknownBehaviour["behavior"] = "shred";
    EXPECT_THROW(unknownBehaviour.get<ActionConfirmationToken>(), CorvaneError);
}

TEST(ActionConfirmationToken, CarriesTheConfirmedItemsIdentitySignedAndInJsonOnlyWhenKnown) {
    auto candidate = cachesCandidate();
    // A token for an item nobody looked at has no identity and keeps the wire form it always had.
    const auto plain = ActionConfirmationToken::issue(candidate, 300, kNow);
    EXPECT_FALSE(plain.itemIdentity);
    const Json plainJson = plain;
    EXPECT_FALSE(plainJson.contains("itemDeviceID") || plainJson.contains("itemInode"));
    EXPECT_TRUE(plainJson.get<ActionConfirmationToken>().validates(candidate, kNow));

    // What the issuer saw, unless the scanner recorded the item in the candidate's metadata.
    const auto observed = ActionConfirmationToken::issue(candidate, 300, kNow, ItemIdentity{64769, 1234});
    EXPECT_EQ(observed.itemIdentity, (ItemIdentity{64769, 1234}));
    // The inode is the largest unsigned 64-bit value. It would not survive a signed integer or a
    // double, so it tests the metadata parser, the token and the JSON number alike. The recorded
    // pair also wins over the identity passed to issue.
    candidate.metadata = {{"deviceID", "2049"}, {"inode", "18446744073709551615"}};
    const auto recorded = ActionConfirmationToken::issue(candidate, 300, kNow, ItemIdentity{64769, 1234});
    EXPECT_EQ(recorded.itemIdentity, (ItemIdentity{2049, 18446744073709551615ULL}));
    EXPECT_EQ(recordedItemIdentity(candidate), recorded.itemIdentity);

    const Json json = recorded;
    EXPECT_EQ(json.at("itemDeviceID"), 2049u);
    EXPECT_EQ(json.at("itemInode"), 18446744073709551615ULL);
    const auto decoded = json.get<ActionConfirmationToken>();
    EXPECT_EQ(decoded, recorded);
    EXPECT_TRUE(decoded.validates(candidate, kNow));

    // The identity is signed: a token moved onto another item never validates.
    for (const char* key : {"itemDeviceID", "itemInode"}) {
        Json edited = json;
        edited[key] = 7u;
        EXPECT_FALSE(edited.get<ActionConfirmationToken>().validates(candidate, kNow)) << key;
        // Device and inode mean something only as a pair, so one without the other is a malformed
        // document and throws.
        Json half = json;
        half.erase(key);
        EXPECT_THROW(half.get<ActionConfirmationToken>(), CorvaneError) << key;
    }
    // Without either key the document has the legal form of a token with no identity, so it can be
    // read. It still fails to validate, because the identity was part of what was signed.
    Json dropped = json;
    dropped.erase("itemDeviceID");
    dropped.erase("itemInode");
    EXPECT_FALSE(dropped.get<ActionConfirmationToken>().validates(candidate, kNow));
}

// The size and modification time the scan saw travel with the identity: read from the
// metadata, signed in the token (an edited one never validates), and written to JSON only when
// present.
TEST(ActionConfirmationToken, CarriesTheScannedSizeAndModificationTimeSigned) {
    auto candidate = cachesCandidate();
    candidate.metadata = {{"deviceID", "2049"},
                          {"inode", "77"},
                          {"itemSizeBytes", "4096"},
                          {"itemModificationTime", "-1500000000"}};
    // The braces set device and inode; size and time start out absent and are filled separately,
    // as they are optional within an identity.
    ItemIdentity expected{2049, 77};
    expected.sizeBytes = 4096;
    // Minus 1.5 seconds in nanoseconds. A negative value shows that times before the epoch are
    // read with their sign, unlike device and inode, where a sign is refused.
    expected.modificationNanoseconds = -1'500'000'000;
    EXPECT_EQ(recordedItemIdentity(candidate), expected);
    const auto token = ActionConfirmationToken::issue(candidate, 300, kNow);
    EXPECT_EQ(token.itemIdentity, expected);
    const Json json = token;
    EXPECT_EQ(json.at("itemSizeBytes"), 4096);
    EXPECT_EQ(json.at("itemModificationTime"), -1'500'000'000);
    EXPECT_TRUE(json.get<ActionConfirmationToken>().validates(candidate, kNow));
    for (const char* key : {"itemSizeBytes", "itemModificationTime"}) {
        Json edited = json;
        edited[key] = 5;
        EXPECT_FALSE(edited.get<ActionConfirmationToken>().validates(candidate, kNow)) << key;
        // Size and time are each optional, so a document that lacks one is still readable, unlike
        // one that lacks the inode. The signature covers their presence, and validation fails.
        Json dropped = json;
        dropped.erase(key);
        EXPECT_FALSE(dropped.get<ActionConfirmationToken>().validates(candidate, kNow)) << key;
    }
    // A size or time that is not a whole decimal number is not recorded; the identity still is.
    candidate.metadata["itemSizeBytes"] = "4 KB";
    candidate.metadata["itemModificationTime"] = "";
    EXPECT_EQ(recordedItemIdentity(candidate), (ItemIdentity{2049, 77}));
}

TEST(ActionConfirmationToken, ReadsOnlyWholeDecimalIdentitiesFromMetadata) {
    // The text must be digits from end to end: a sign, a space, a hexadecimal prefix or a trailing
    // letter rejects it. 18446744073709551616 is one more than 64 bits can hold and is refused,
    // not wrapped to 0. Zero itself is a proper value.
    const struct {
        const char* device;
        const char* inode;
        bool recorded;
    } cases[] = {
        {"1", "2", true},   {"0", "0", true},   {"", "2", false},  {"1", "-2", false},
        {"1", "2x", false}, {"0x1", "2", false}, {"1", "18446744073709551616", false}, {" 1", "2", false},
    };
    for (const auto& c : cases) {
        auto candidate = cachesCandidate();
        candidate.metadata = {{"deviceID", c.device}, {"inode", c.inode}};
        EXPECT_EQ(recordedItemIdentity(candidate).has_value(), c.recorded) << c.device << " " << c.inode;
    }
    auto deviceOnly = cachesCandidate();
    deviceOnly.metadata = {{"deviceID", "1"}};
    EXPECT_FALSE(recordedItemIdentity(deviceOnly));
}

} // namespace
} // namespace corvane
