/*
 * Follows a signed rule update from raw bytes to the rules in force: decoding, signature and
 * expiry checks, the comparison with the current rules, the writes to the rules file and the
 * history, and later rollback and freshness. Bundles are signed in process with a generated key
 * that the store and the service both trust. Order matters in many tests, because an update is
 * accepted only if it is newer than what the store loads at that moment. Refusals come back as a
 * result value, so tests compare its status, version and message and then confirm that the files
 * are unchanged.
 */
#include "CorvaneCore/Safety/SafetyRuleUpdateService.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "CorvaneCore/Foundation/Base64.hpp"
#include "CorvaneCore/Foundation/FileOperationError.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"
#include "Support/TempDir.hpp"
#include "Support/DatabaseUpdatePrinters.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::TempDir;

// Dates in the clock's past are fine for issue dates; expiry dates the store checks against the
// clock lie far in the future, so no test depends on today's date.
const Date kBuiltInIssued = SafetyRulePayload::bundledIssuedAt(); // 2026-05-25T00:00:00Z
// A week after the built-in issue date, so a first update issued at this moment counts as newer
// than the built-in set.
const Date kJune = dateFromUnixSeconds(1'780'272'000);            // 2026-06-01T00:00:00Z
const Date kUpdateNow = dateFromUnixSeconds(1'798'761'600);             // 2027-01-01T00:00:00Z
// Serves as an expiry that the system clock has not reached, and in the boundary tests also as the
// moment passed in or the base for it.
const Date kFarFuture = dateFromUnixSeconds(4'102'444'800);       // 2100-01-01T00:00:00Z

// The rules themselves are copied from the built-in set, so two payloads made here differ in
// version and dates alone unless a test edits a rule.
SafetyRulePayload rules(const std::string& version, Date issuedAt, std::optional<Date> expiresAt = std::nullopt) {
    auto payload = SafetyRulePayload::defaultLocalRules();
    payload.version = version;
    payload.issuedAt = issuedAt;
    payload.expiresAt = expiresAt;
    return payload;
}

// A file that cannot be opened reads as an empty string, so tests that care about absence ask
// fs::exists instead.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SafetyRuleUpdateServiceTest : public ::testing::Test {
protected:
    SafetyRuleUpdateServiceTest()
        : publisher_(P256PrivateKey::generate()),
          service_(SafetyRuleUpdateService::atDefaultLocations(CorvanePaths(home_.path()), publisher_.publicKey())) {}

    // Produces the bytes in the layout used for the rules file, so what the service receives has
    // the same form as what the store reads.
    std::string signedBytes(const SafetyRulePayload& payload) const {
        return SignedFileStore::encodeSignedFile(SignedSafetyRuleBundle::sign(payload, publisher_));
    }

    DatabaseUpdateResult apply(const SafetyRulePayload& payload, Date now = kUpdateNow) const {
        return service_.applySignedUpdate(signedBytes(payload), now);
    }

    const fs::path& rulesFile() const { return service_.store.url; }
    const fs::path& historyFile() const { return service_.historyURL; }

    // Members are initialized in declaration order. The service is built from the path of home_
    // and the key of publisher_, so it has to stay last.
    TempDir home_;
    P256PrivateKey publisher_;
    SafetyRuleUpdateService service_;
};

TEST_F(SafetyRuleUpdateServiceTest, UsesTheDefaultFilesWithTheSameKeyInStoreAndService) {
    const CorvanePaths paths(home_.path());
    EXPECT_EQ(service_.store.url, paths.defaultSafetyRulesURL());
    EXPECT_EQ(service_.historyURL, paths.defaultSafetyRulesHistoryURL());
    // The key is held twice, and an update must satisfy both holders: the service checks the
    // incoming bundle, and the store decides whether the written file is used.
    EXPECT_EQ(service_.store.trustedPublicKey, publisher_.publicKey());
    EXPECT_EQ(service_.trustedPublicKey, publisher_.publicKey());
}

TEST_F(SafetyRuleUpdateServiceTest, AnAppliedUpdateIsInForceAndRecorded) {
    const auto update = rules("signed-rules-2", kJune);
    const auto bundle = SignedSafetyRuleBundle::sign(update, publisher_);
    const auto result = service_.applySignedUpdate(SignedFileStore::encodeSignedFile(bundle), kUpdateNow);
    EXPECT_EQ(result, (DatabaseUpdateResult{DatabaseUpdateStatus::applied, "signed-rules-2", "Safety rule update applied."}));
    EXPECT_EQ(service_.store.load(), update);
    // The file keeps the complete bundle with its signature, not just the payload, because the
    // store verifies it again on loading.
    EXPECT_EQ(Json::parse(readFile(rulesFile())).get<SignedSafetyRuleBundle>(), bundle);

    const auto history = service_.history();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0], (SafetyRuleUpdateHistory{kUpdateNow, bundle}));
    // Reads the raw JSON to pin the stored form: a top-level array, whole-second UTC dates and
    // these member names. Changing them would make existing history files unreadable.
    const auto file = Json::parse(readFile(historyFile()));
    ASSERT_TRUE(file.is_array());
    EXPECT_EQ(file[0].at("acceptedAt"), "2027-01-01T00:00:00Z");
    EXPECT_EQ(file[0].at("bundle").at("payload").at("version"), "signed-rules-2");
    EXPECT_EQ(file[0].at("bundle").at("signatureBase64"), bundle.signatureBase64);
}

// One candidate measured against version 1.9. The issue date decides first and the version only
// breaks a tie, so 0.1 issued a second later wins and 9.0 issued a second earlier loses.
struct NewerCase {
    const char* name;
    Date issuedAt;
    const char* version;
    bool applied;
};

// For equal dates 1.10 beats 1.9 because the parts compare as numbers, 10 against 9. Compared as
// plain text, 1.10 would sort lower.
TEST_F(SafetyRuleUpdateServiceTest, OnlyANewerBundleIsApplied) {
    // In force before each case: "1.9" issued in June.
    const NewerCase cases[] = {
        {"same date, 1.10 after 1.9", kJune, "1.10", true},
        {"same date, same version", kJune, "1.9", false},
        {"same date, lower version", kJune, "1.8", false},
        {"later date, lower version", kJune + 1s, "0.1", true},
        {"earlier date, higher version", kJune - 1s, "9.0", false},
    };
    for (const auto& c : cases) {
        // A separate home for each case, so an update applied in one row does not become the rules
        // in force for the next.
        TempDir home;
        const auto service = SafetyRuleUpdateService::atDefaultLocations(CorvanePaths(home.path()), publisher_.publicKey());
        ASSERT_EQ(service.applySignedUpdate(signedBytes(rules("1.9", kJune)), kUpdateNow).status, DatabaseUpdateStatus::applied);
        const std::string before = readFile(service.store.url);

        const auto result = service.applySignedUpdate(signedBytes(rules(c.version, c.issuedAt)), kUpdateNow + 1h);
        // A bundle that decodes has its version reported whether it is applied or refused.
        EXPECT_EQ(result.version, c.version) << c.name;
        if (c.applied) {
            EXPECT_EQ(result.status, DatabaseUpdateStatus::applied) << c.name;
            EXPECT_EQ(service.store.load().version, c.version) << c.name;
            EXPECT_EQ(service.history().size(), 2u) << c.name;
        } else {
            EXPECT_EQ(result.status, DatabaseUpdateStatus::rejected) << c.name;
            EXPECT_EQ(result.message, "Safety rule update is not newer than the current rules.") << c.name;
            EXPECT_EQ(readFile(service.store.url), before) << c.name;
            EXPECT_EQ(service.history().size(), 1u) << c.name;
        }
    }
    // Against the built-in set: its own issue date and version are not newer.
    const auto same = apply(rules("local-safety-rules-1", kBuiltInIssued));
    // Nothing has been applied through service_ in this test, so the built-in rules are still in
    // force, and a tie on both date and version is not enough.
    EXPECT_EQ(same.message, "Safety rule update is not newer than the current rules.");
}

TEST_F(SafetyRuleUpdateServiceTest, RefusedUpdatesChangeNothingOnDisk) {
    const std::string check = "Safety rule update signature or expiration check failed.";
    auto brokenLines = SignedSafetyRuleBundle::sign(rules("r-lines", kJune), publisher_);
    brokenLines.signatureBase64.insert(20, "\n");
    auto rawSignature = SignedSafetyRuleBundle::sign(rules("r-raw", kJune), publisher_);
    // A raw P-256 signature is 32 bytes of r followed by 32 bytes of s. A DER signature is a
    // sequence starting with 0x30, so 64 bytes of 0x01 cannot be parsed as one.
    rawSignature.signatureBase64 = encodeBase64(std::string(64, '\x01'));
    auto tampered = SignedSafetyRuleBundle::sign(rules("r-tampered", kJune), publisher_);
    // Changes one number after signing, so the signature no longer fits the payload.
    tampered.payload.rules[0].priority += 1;
    const auto otherKey = P256PrivateKey::generate();
    std::string fractional = signedBytes(rules("r-fraction", kJune));
    // The replaced date text is 20 characters long. If the encoder wrote it differently, find
    // would return npos and replace would throw, so the setup cannot silently do nothing.
    fractional.replace(fractional.find("2026-06-01T00:00:00Z"), 20, "2026-06-01T00:00:00.5Z");

    // version tells how far the update got: it is set once the bundle has been decoded and empty
    // when decoding failed. The first kind is compared with a full message, the second with a
    // prefix.
    struct Case {
        const char* name;
        std::string data;
        std::optional<std::string> version;
        std::string message; // for decoding failures: the prefix
        Date now;
    };
    // The second row separates two clocks. Its rules expire at 2000-01-01T00:00:00Z and the moment
    // passed in lies in 1998, so that check passes, but the store loads by the system clock and
    // would refuse the file.
    const Case cases[] = {
        {"expired a second ago", signedBytes(rules("r-expired", kJune, kUpdateNow - 1s)), "r-expired", check, kUpdateNow},
        {"expired for the store's clock", signedBytes(rules("r-old", kJune, dateFromUnixSeconds(946'684'800))), "r-old",
         check, dateFromUnixSeconds(900'000'000)},
        {"signature with a line break", SignedFileStore::encodeSignedFile(brokenLines), "r-lines", check, kUpdateNow},
        {"raw r and s instead of DER", SignedFileStore::encodeSignedFile(rawSignature), "r-raw", check, kUpdateNow},
        {"payload changed after signing", SignedFileStore::encodeSignedFile(tampered), "r-tampered", check, kUpdateNow},
        {"signed with another key",
         SignedFileStore::encodeSignedFile(SignedSafetyRuleBundle::sign(rules("r-other", kJune), otherKey)), "r-other",
         check, kUpdateNow},
        {"not JSON", "not a bundle", std::nullopt, "Safety rule update could not be decoded: ", kUpdateNow},
        {"no payload", R"({"algorithm":"x","signatureBase64":""})", std::nullopt,
         "Safety rule update could not be decoded: ", kUpdateNow},
        {"fractional seconds", fractional, std::nullopt, "Safety rule update could not be decoded: ", kUpdateNow},
    };
    for (const auto& c : cases) {
        const auto result = service_.applySignedUpdate(c.data, c.now);
        EXPECT_EQ(result.status, DatabaseUpdateStatus::rejected) << c.name;
        EXPECT_EQ(result.version, c.version) << c.name;
        if (c.version) {
            EXPECT_EQ(result.message, c.message) << c.name;
        } else {
            EXPECT_TRUE(result.message.starts_with(c.message)) << c.name << ": " << result.message;
            // Something must follow the prefix, so the caller learns why decoding failed.
            EXPECT_GT(result.message.size(), c.message.size()) << c.name;
        }
        // The rows share one service, so a file left by an earlier row would make a later one fail
        // too.
        EXPECT_FALSE(fs::exists(rulesFile())) << c.name;
        EXPECT_FALSE(fs::exists(historyFile())) << c.name;
    }
}

TEST_F(SafetyRuleUpdateServiceTest, AnExpiryEqualToNowPasses) {
    // The expiry and the moment passed in are the same instant, so a set counts as expired only
    // strictly after its expiry. The instant also lies ahead of the system clock, which the store
    // uses.
    const auto result = apply(rules("r-edge", kJune, kFarFuture), kFarFuture);
    EXPECT_EQ(result.status, DatabaseUpdateStatus::applied) << result.message;
}

TEST_F(SafetyRuleUpdateServiceTest, WithoutATrustedKeyInTheStoreNothingIsReportedApplied) {
    // The store would keep serving the built-in set, so "applied" would be untrue.
    auto service = service_;
    // Only the copy's store loses its key. The service's own key still fits the signature, so the
    // refusal comes from the store alone.
    service.store.trustedPublicKey.reset();
    const auto bytes = signedBytes(rules("signed-rules-2", kJune));
    // The second attempt must get the same answer, which shows that the first left nothing behind
    // that changes the outcome.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto result = service.applySignedUpdate(bytes, kUpdateNow);
        EXPECT_EQ(result, (DatabaseUpdateResult{
                              DatabaseUpdateStatus::rejected, "signed-rules-2",
                              "No trusted key is configured for safety rule updates, so the update would never be used."}));
    }
    EXPECT_FALSE(fs::exists(rulesFile()));
    EXPECT_FALSE(fs::exists(historyFile()));

    // A store that trusts another key would not load the bundle either.
    service.store.trustedPublicKey = P256PrivateKey::generate().publicKey();
    // The bundle is valid for the service's key but not for the store's, and the store's key is
    // enough to refuse it.
    EXPECT_EQ(service.applySignedUpdate(bytes, kUpdateNow).message, "Safety rule update signature or expiration check failed.");
    EXPECT_FALSE(fs::exists(rulesFile()));
}

TEST_F(SafetyRuleUpdateServiceTest, AnUpdateLargerThanTheStoreLoadsIsRefused) {
    auto large = rules("r-large", kJune);
    // The description alone fills the size limit, so the surrounding JSON pushes the file over it.
    // The signature is valid, which leaves size as the reason for refusal.
    large.rules[0].description = std::string(SignedFileStore::maximumFileBytes, 'd');
    const auto result = apply(large);
    EXPECT_EQ(result, (DatabaseUpdateResult{DatabaseUpdateStatus::rejected, "r-large",
                                            "Safety rule update is larger than the rule store can load."}));
    EXPECT_FALSE(fs::exists(rulesFile()));
    EXPECT_FALSE(fs::exists(historyFile()));
    EXPECT_EQ(service_.store.load(), SafetyRulePayload::defaultLocalRules());
}

TEST_F(SafetyRuleUpdateServiceTest, AFailedWriteLeavesTheRulesAndTheHistoryAsTheyWere) {
    ASSERT_EQ(apply(rules("1.0", kJune)).status, DatabaseUpdateStatus::applied);
    const std::string rulesBefore = readFile(rulesFile());
    const std::string historyBefore = readFile(historyFile());

    // Fails each of the two writes in turn. The files have to change together, so whichever has
    // already been replaced must get its old content back.
    for (const fs::path* failing : {&rulesFile(), &historyFile()}) {
        // The hook runs after the temporary file is written and before it is renamed onto the
        // target; throwing there imitates a full disk at the last step.
        StoreFile::testing::ScopedBeforeRenameHook diskFull([&](const fs::path& temporary, const fs::path& target) {
            if (target == *failing) throw FileOperationError("write", temporary, ENOSPC);
        });
        const auto result = apply(rules("2.0", kJune + 1s));
        EXPECT_EQ(result.status, DatabaseUpdateStatus::rejected) << *failing;
        // A failed write is reported without a version and with the same message prefix as a
        // decoding failure, so the prefix alone does not tell the two apart.
        EXPECT_FALSE(result.version.has_value()) << *failing;
        EXPECT_TRUE(result.message.starts_with("Safety rule update could not be decoded: Could not write"))
            << result.message;
        EXPECT_EQ(readFile(rulesFile()), rulesBefore) << *failing;
        EXPECT_EQ(readFile(historyFile()), historyBefore) << *failing;
        EXPECT_EQ(service_.store.load().version, "1.0") << *failing;
    }

    // The first update ever, failing at the rules file, leaves no history behind either.
    TempDir home;
    const auto fresh = SafetyRuleUpdateService::atDefaultLocations(CorvanePaths(home.path()), publisher_.publicKey());
    StoreFile::testing::ScopedBeforeRenameHook diskFull([&](const fs::path& temporary, const fs::path& target) {
        if (target == fresh.store.url) throw FileOperationError("write", temporary, ENOSPC);
    });
    EXPECT_EQ(fresh.applySignedUpdate(signedBytes(rules("1.0", kJune)), kUpdateNow).status, DatabaseUpdateStatus::rejected);
    // There was no earlier content to restore, so undoing the update means that the file is gone,
    // not that it is empty.
    EXPECT_FALSE(fs::exists(fresh.historyURL));
    EXPECT_FALSE(fs::exists(fresh.store.url));
}

TEST_F(SafetyRuleUpdateServiceTest, TheHistoryKeepsTheTwentyLatestEvenWhenTheyAreLarge) {
    // About 40 KiB a bundle: twenty of them are well past what a 512 KiB history could hold.
    auto payloadNumber = [](int n) {
        // The issue date grows with n, so each payload is newer than the one before. The version
        // text could not be relied on alone for that order.
        auto payload = rules("r-" + std::to_string(n), kJune + std::chrono::seconds(n));
        // n from 1 to 21 gives the letters b to v, a different one for each payload, so entries
        // that were mixed up would not compare equal.
        payload.rules[0].description = std::string(40'000, 'a' + static_cast<char>(n % 26));
        return payload;
    };
    // One update more than the history keeps, so r-1 is dropped and r-2 becomes the oldest entry.
    for (int n = 1; n <= 21; ++n) {
        ASSERT_EQ(apply(payloadNumber(n), kUpdateNow + std::chrono::seconds(n)).status, DatabaseUpdateStatus::applied) << n;
    }
    const auto history = service_.history();
    ASSERT_EQ(history.size(), 20u);
    EXPECT_GT(fs::file_size(historyFile()), 20u * 40'000u);
    for (std::size_t i = 0; i < history.size(); ++i) {
        // Latest first: index 0 holds payload 21 and index 19 holds payload 2.
        EXPECT_EQ(history[i].bundle.payload, payloadNumber(21 - static_cast<int>(i))) << i;
        EXPECT_EQ(history[i].acceptedAt, kUpdateNow + std::chrono::seconds(21 - static_cast<int>(i))) << i;
    }

    EXPECT_EQ(service_.rollback("r-1"),
              (DatabaseUpdateResult{DatabaseUpdateStatus::rejected, "r-1",
                                    "No accepted safety rule version exists for rollback."}));
    // Rolling back is exempt from the rule that an update must be newer: r-2 replaces r-21
    // although it was issued 19 seconds earlier.
    EXPECT_EQ(service_.rollback("r-2"),
              (DatabaseUpdateResult{DatabaseUpdateStatus::rolledBack, "r-2", "Safety rules rolled back to r-2."}));
    EXPECT_EQ(service_.store.load(), payloadNumber(2));
    EXPECT_EQ(service_.history().size(), 20u) << "a rollback adds no entry";
}

TEST_F(SafetyRuleUpdateServiceTest, TheHistoryIsTrimmedToWhatItsReadCapHolds) {
    // Five entries of 7 MiB each pass the 32 MiB cap: the oldest go, the newest always stays.
    std::vector<SafetyRuleUpdateHistory> entries;
    // Counts down so that the list starts with the newest entry, the order in which the history is
    // kept.
    for (int n = 5; n >= 1; --n) {
        auto payload = rules("big-" + std::to_string(n), kJune);
        // 7 x 1,048,576 bytes. Five of these come to 35 MiB, which is over the cap, while four
        // come to 28 MiB and fit with their JSON around them.
        payload.rules[0].description = std::string(7 * 1'048'576, 'b');
        // Nothing is signed here: encoding and reading the history handle the entries by structure
        // and do not check signatures.
        entries.push_back({kUpdateNow + std::chrono::seconds(n), {"P256.Signing.ECDSA.SHA256", payload, "c2ln"}});
    }
    // encodeHistory trims the list it is given, so a copy is passed and the original remains for
    // comparison.
    auto kept = entries;
    const auto text = SignedDatabaseUpdates::encodeHistory(kept);
    ASSERT_TRUE(text.has_value());
    EXPECT_LE(static_cast<std::int64_t>(text->size()), SignedDatabaseUpdates::maximumHistoryBytes);
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept.front(), entries.front());

    home_.write("history.json", *text);
    // The read cap and the trimming must agree. If trimming allowed more than the reader accepts,
    // the next read would return an empty history.
    EXPECT_EQ(SignedDatabaseUpdates::history<SafetyRulePayload>(home_ / "history.json"), kept);
}

TEST_F(SafetyRuleUpdateServiceTest, ReadingTheHistory) {
    const auto entry = [&](const char* version, long long seconds) {
        return SafetyRuleUpdateHistory{dateFromUnixSeconds(seconds), SignedSafetyRuleBundle::sign(rules(version, kJune), publisher_)};
    };
    // Out of order on disk, two of one moment: sorted latest first, ties in file order.
    const std::vector<SafetyRuleUpdateHistory> onDisk{entry("a", 100), entry("b", 300), entry("c", 200),
                                                      entry("d", 300)};
    // Writes the file directly, without the service, because accepted updates could not produce
    // this order.
    home_.write("Library/Application Support/Corvane/safety-rules-history.json", Json(onDisk).dump(2));
    const auto read = service_.history();
    ASSERT_EQ(read.size(), 4u);
    // b and d were both accepted at second 300 and b comes first in the file, so the sort must be
    // stable. c at 200 and a at 100 follow.
    EXPECT_EQ(read[0].bundle.payload.version, "b");
    EXPECT_EQ(read[1].bundle.payload.version, "d");
    EXPECT_EQ(read[2].bundle.payload.version, "c");
    EXPECT_EQ(read[3].bundle.payload.version, "a");

    Json missingKey = Json(onDisk);
    // One incomplete entry makes the whole history read as empty; the three good ones are not
    // salvaged.
    missingKey[2].erase("acceptedAt");
    // Three kinds of damage: broken syntax, an entry without a required member, and valid JSON
    // that is not an array. None of them may throw.
    for (const std::string& damaged : {std::string("[{"), missingKey.dump(), std::string("{}")}) {
        home_.write("Library/Application Support/Corvane/safety-rules-history.json", damaged);
        EXPECT_TRUE(service_.history().empty()) << damaged;
    }
    // Over the cap, even though it is valid JSON.
    home_.write("Library/Application Support/Corvane/safety-rules-history.json",
                "[" + std::string(SignedDatabaseUpdates::maximumHistoryBytes, ' ') + "]");
    EXPECT_TRUE(service_.history().empty());
}

TEST_F(SafetyRuleUpdateServiceTest, ADamagedHistoryIsMovedAsideAndReplacedByTheNewEntry) {
    home_.write("Library/Application Support/Corvane/safety-rules-history.json", "[{damaged");
    // A damaged history does not block an update. The new list starts from nothing, and the old
    // bytes are kept under another name.
    ASSERT_EQ(apply(rules("r-1", kJune)).status, DatabaseUpdateStatus::applied);
    EXPECT_EQ(service_.history().size(), 1u);
    int asides = 0;
    for (const auto& item : fs::directory_iterator(historyFile().parent_path())) {
        // The folder also holds the new history and possibly other files, so the match is on the
        // prefix that marks a file as moved aside.
        if (item.path().filename().string().starts_with("safety-rules-history.json.unreadable-")) {
            ++asides;
            EXPECT_EQ(readFile(item.path()), "[{damaged");
        }
    }
    EXPECT_EQ(asides, 1);
}

TEST_F(SafetyRuleUpdateServiceTest, RollingBack) {
    // Two accepted bundles carry "same": the rollback takes the one accepted later.
    auto earlierSame = rules("same", kJune);
    auto laterSame = rules("same", kJune + 2s);
    // Both payloads are called "same", so the changed priority is what shows which of them was
    // restored.
    laterSame.rules[0].priority = 999;
    // Each update is issued a second after the previous one; without that, the later ones would be
    // refused as not newer and would be missing from the history.
    ASSERT_EQ(apply(earlierSame, kUpdateNow).status, DatabaseUpdateStatus::applied);
    ASSERT_EQ(apply(rules("between", kJune + 1s), kUpdateNow + 1s).status, DatabaseUpdateStatus::applied);
    ASSERT_EQ(apply(laterSame, kUpdateNow + 2s).status, DatabaseUpdateStatus::applied);
    ASSERT_EQ(apply(rules("caf\u00e9", kJune + 3s), kUpdateNow + 3s).status, DatabaseUpdateStatus::applied);
    ASSERT_EQ(apply(rules("latest", kJune + 4s), kUpdateNow + 4s).status, DatabaseUpdateStatus::applied);
    const std::string historyBefore = readFile(historyFile());

    EXPECT_EQ(service_.rollback("same"),
              (DatabaseUpdateResult{DatabaseUpdateStatus::rolledBack, "same", "Safety rules rolled back to same."}));
    EXPECT_EQ(service_.store.load(), laterSame);

    // Canonically equivalent text names the same version; the sentence repeats what was asked.
    const std::string decomposed = "cafe\u0301";
    // The accepted version spells the last letter as one code point, U+00E9, and the request as e
    // followed by U+0301. The lookup treats them as equal, which a byte comparison would not.
    EXPECT_EQ(service_.rollback(decomposed),
              (DatabaseUpdateResult{DatabaseUpdateStatus::rolledBack, decomposed,
                                    "Safety rules rolled back to " + decomposed + "."}));
    // The restored rules keep the spelling that was signed, not the one that was asked for.
    EXPECT_EQ(service_.store.load().version, "caf\u00e9");

    const std::string rulesBefore = readFile(rulesFile());
    // Canonical equivalence does not extend to letter case, so "SAME" and "Latest" find nothing
    // even though "same" and "latest" are in the history.
    for (const char* unknown : {"never-accepted", "SAME", "Latest"}) {
        EXPECT_EQ(service_.rollback(unknown),
                  (DatabaseUpdateResult{DatabaseUpdateStatus::rejected, unknown,
                                        "No accepted safety rule version exists for rollback."}));
    }
    EXPECT_EQ(readFile(rulesFile()), rulesBefore);

    {
        // Throws for whichever file is being replaced. The extra block ends the hook's life before
        // the checks that follow.
        StoreFile::testing::ScopedBeforeRenameHook diskFull(
            [](const fs::path& temporary, const fs::path&) { throw FileOperationError("write", temporary, ENOSPC); });
        const auto failed = service_.rollback("latest");
        EXPECT_EQ(failed.status, DatabaseUpdateStatus::rejected);
        // Unlike a failed update, a failed rollback still reports the version, since the caller
        // supplied it.
        EXPECT_EQ(failed.version, "latest");
        EXPECT_TRUE(failed.message.starts_with("Safety rule rollback failed: Could not write")) << failed.message;
    }
    EXPECT_EQ(readFile(rulesFile()), rulesBefore);
    EXPECT_EQ(readFile(historyFile()), historyBefore) << "rollbacks never touch the history";
}

TEST_F(SafetyRuleUpdateServiceTest, RollingBackWithoutAHistoryWritesNothing) {
    // The built-in set is in force but was not accepted as an update, so its version cannot be a
    // rollback target.
    EXPECT_EQ(service_.rollback("local-safety-rules-1"),
              (DatabaseUpdateResult{DatabaseUpdateStatus::rejected, "local-safety-rules-1",
                                    "No accepted safety rule version exists for rollback."}));
    EXPECT_FALSE(fs::exists(rulesFile()));
    EXPECT_FALSE(fs::exists(historyFile()));
}

TEST_F(SafetyRuleUpdateServiceTest, FreshnessOfTheRulesInForce) {
    // 14 x 86,400 seconds; the window is given in seconds.
    const double fourteenDays = 1'209'600.0;
    // The window is inclusive: an age of exactly 14 days, reached on 2026-06-08T00:00:00Z, is
    // still current, and one second more is stale.
    EXPECT_EQ(service_.freshness(kBuiltInIssued + 14 * 24h, fourteenDays),
              (DatabaseFreshness{DatabaseFreshnessStatus::current, "local-safety-rules-1", "Safety rule database is current."}));
    EXPECT_EQ(service_.freshness(kBuiltInIssued + 14 * 24h + 1s, fourteenDays),
              (DatabaseFreshness{DatabaseFreshnessStatus::stale, "local-safety-rules-1",
                                 "Safety rule database is older than the freshness window."}));

    // The far expiry keeps the set loadable by the system clock; with an expiry already past, the
    // store would serve the built-in set instead.
    ASSERT_EQ(apply(rules("signed-rules-2", kJune, kFarFuture)).status, DatabaseUpdateStatus::applied);
    EXPECT_EQ(service_.freshness(kJune, fourteenDays).version, "signed-rules-2");
    // At this moment the rules are also far older than 14 days, so expired takes precedence over
    // stale. The signed version is still the one reported, not the built-in one.
    EXPECT_EQ(service_.freshness(kFarFuture + 1s, fourteenDays),
              (DatabaseFreshness{DatabaseFreshnessStatus::expired, "signed-rules-2", "Safety rule database has expired."}));
}

} // namespace
} // namespace corvane
