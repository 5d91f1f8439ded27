#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include <gtest/gtest.h>

#include "CorvaneCore/Actions/ShredRecords.hpp"
#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;
using Validation = ShredTokenValidation;

Date fixedNow() { return dateFromUnixSeconds(1'800'000'000); }

TEST(ShredPassPlanTest, ConstructorBringsPassesIntoOneToSeven) {
    const struct {
        long long requested;
        int expected;
    } cases[] = {{0, 1}, {-3, 1}, {12, 7}, {1, 1}, {4, 4}, {7, 7}, {8, 7}};
    for (const auto& c : cases) {
        EXPECT_EQ(ShredPassPlan(c.requested, ShredPassPattern::random).passes, c.expected) << c.requested;
    }
    EXPECT_EQ(ShredPassPlan::singleRandom(), ShredPassPlan(1, ShredPassPattern::random));
    EXPECT_EQ(ShredPassPlan::threePassPattern(), ShredPassPlan(3, ShredPassPattern::alternating));
}

TEST(ShredPassPlanTest, TradeoffExplanationsAreExact) {
    const struct {
        ShredPassPlan plan;
        std::string text;
    } cases[] = {
        {ShredPassPlan::singleRandom(),
         "1 pass of cryptographically random data, then truncate and unlink. This is the honest default: it is the "
         "fastest option, adds the least SSD wear, and on modern drives no tool has demonstrated recovery of randomly "
         "overwritten logical blocks. More passes cost time and flash wear without a proven benefit."},
        {ShredPassPlan(2, ShredPassPattern::random),
         "2 passes of cryptographically random data, then truncate and unlink. Each extra pass multiplies the time and "
         "SSD write wear; on modern flash storage it does not measurably lower recovery risk compared with a single "
         "pass."},
        {ShredPassPlan::threePassPattern(),
         "3 passes alternating 0x55 and 0xAA, ending with cryptographically random data (a DoD 5220.22-M style "
         "pattern for 3 passes), then truncate and unlink. This triples-plus the time and SSD write wear versus one "
         "random pass, and it is NOT more certain on APFS snapshots or wear-leveling flash storage."},
    };
    for (const auto& c : cases) EXPECT_EQ(c.plan.tradeoffExplanation(), c.text) << c.plan.passes;
}

TEST(ShredPassPlanTest, JsonKeepsStoredPassesAndRejectsUnknownPatterns) {
    const Json encoded = ShredPassPlan::threePassPattern();
    EXPECT_EQ(encoded, Json::parse(R"({"passes": 3, "pattern": "alternating"})"));
    EXPECT_EQ(encoded.get<ShredPassPlan>(), ShredPassPlan::threePassPattern());

    const auto decoded = Json::parse(R"({"passes": 12, "pattern": "random"})").get<ShredPassPlan>();
    EXPECT_EQ(decoded.passes, 12);
    EXPECT_EQ(decoded.clamped().passes, 7);
    EXPECT_THROW(Json::parse(R"({"passes": 1, "pattern": "Random"})").get<ShredPassPlan>(), CorvaneError);
    EXPECT_THROW(Json::parse(R"({"pattern": "random"})").get<ShredPassPlan>(), CorvaneError);
}

TEST(ShredConfirmationTokenTest, ValidationFollowsCanonicalPathAndExpiry) {
    testing::TempDir temp;
    const fs::path real = temp.mkdir("real");
    fs::create_directory_symlink(real, temp / "linked");
    const fs::path file = real / "secret.txt";
    const auto token = ShredConfirmationToken::issue(real / "sub" / ".." / "secret.txt", 300, fixedNow());
    EXPECT_EQ(token.canonicalPath, file.string());
    EXPECT_EQ(token.expiresAt, fixedNow() + seconds(300));

    const struct {
        const char* name;
        fs::path url;
        Date now;
        Validation expected;
    } cases[] = {
        {"named directly", file, fixedNow(), Validation::valid},
        {"at the expiry instant", file, fixedNow() + seconds(300), Validation::valid},
        {"one second later", file, fixedNow() + seconds(301), Validation::expired},
        {"another path", real / "other.txt", fixedNow(), Validation::mismatched},
        {"another path, also expired", real / "other.txt", fixedNow() + seconds(900), Validation::mismatched},
        {"through a linked folder", temp / "linked" / "secret.txt", fixedNow(), Validation::mismatched},
    };
    for (const auto& c : cases) EXPECT_EQ(token.validate(c.url, c.now), c.expected) << c.name;
}

TEST(ShredConfirmationTokenTest, OnlyUnchangedTokensOfThisProcessValidate) {
    const fs::path file = "/tmp/corvane-shred-token/a.txt";
    const auto token = ShredConfirmationToken::issue(file, 300, fixedNow());

    ShredConfirmationToken handMade{token.id, token.canonicalPath, token.issuedAt, token.expiresAt, ""};
    EXPECT_EQ(handMade.validate(file, fixedNow()), Validation::mismatched);

    auto extended = token;
    extended.expiresAt += std::chrono::hours(24);
    EXPECT_EQ(extended.validate(file, fixedNow() + std::chrono::hours(1)), Validation::mismatched);

    auto redirected = token;
    redirected.canonicalPath = "/tmp/corvane-shred-token/b.txt";
    EXPECT_EQ(redirected.validate("/tmp/corvane-shred-token/b.txt", fixedNow()), Validation::mismatched);

    // A token read back from its JSON form is the same confirmation.
    const auto decoded = Json(token).get<ShredConfirmationToken>();
    EXPECT_EQ(decoded, token);
    EXPECT_EQ(decoded.validate(file, fixedNow()), Validation::valid);
}

TEST(ShredConfirmationTokenTest, RedeemUsesTheTokenUpOnce) {
    const fs::path file = "/tmp/corvane-shred-token/once.txt";
    const auto token = ShredConfirmationToken::issue(file, 300, fixedNow());
    EXPECT_EQ(token.redeem("/tmp/corvane-shred-token/other.txt", fixedNow()), Validation::mismatched);
    EXPECT_EQ(token.validate(file, fixedNow()), Validation::valid) << "a refused redeem uses nothing up";
    EXPECT_EQ(token.redeem(file, fixedNow()), Validation::valid);
    EXPECT_EQ(token.redeem(file, fixedNow()), Validation::expired);
    EXPECT_EQ(token.validate(file, fixedNow()), Validation::expired);
}

TEST(ShredConfirmationTokenTest, JsonUsesTheFieldNames) {
    const auto token = ShredConfirmationToken::issue("/tmp/x.txt", 300, fixedNow());
    const Json json = token;
    EXPECT_EQ(json.at("canonicalPath"), "/tmp/x.txt");
    EXPECT_EQ(json.at("issuedAt"), formatISO8601(fixedNow()));
    EXPECT_EQ(json.at("expiresAt"), formatISO8601(fixedNow() + seconds(300)));
    auto lowerCase = json;
    const std::string id = asciiLowercased(token.id);
    lowerCase["id"] = id;
    EXPECT_EQ(lowerCase.get<ShredConfirmationToken>().id, token.id);
    lowerCase["id"] = "not-a-uuid";
    EXPECT_THROW(lowerCase.get<ShredConfirmationToken>(), CorvaneError);
}

ShredFileResult resultWith(ShredOutcomeStatus status, std::int64_t bytes) {
    ShredFileResult result;
    result.status = status;
    result.bytes = bytes;
    return result;
}

TEST(ShredBatchResultTest, SummariesCountOnlyWhatTheirStatusSays) {
    using S = ShredOutcomeStatus;
    const struct {
        const char* name;
        ShredBatchResult batch;
        std::string summary;
    } cases[] = {
        {"empty real run", {{}, ShredPassPlan::singleRandom(), false, "", {}},
         "Shredding complete: 0 shredded (0 bytes reclaimed), 0 refused, 0 failed."},
        {"empty dry run", {{}, ShredPassPlan::singleRandom(), true, "", {}},
         "Dry run: 0 of 0 file(s) passed every safety check and would be shredded with 1 pass(es). 0 refused. "
         "Nothing was modified."},
        {"failed and refused sizes add nothing",
         {{resultWith(S::shredded, 4096), resultWith(S::failed, 1'000'000), resultWith(S::refused, 77)},
          ShredPassPlan::threePassPattern(), false, "", {}},
         "Shredding complete: 1 shredded (4096 bytes reclaimed), 1 refused, 1 failed."},
        {"dry run counts dry-run results",
         {{resultWith(S::dryRun, 10), resultWith(S::refused, 0), resultWith(S::dryRun, 20)},
          ShredPassPlan::threePassPattern(), true, "", {}},
         "Dry run: 2 of 3 file(s) passed every safety check and would be shredded with 3 pass(es). 1 refused. "
         "Nothing was modified."},
    };
    for (const auto& c : cases) EXPECT_EQ(c.batch.summaryMessage(), c.summary) << c.name;
    EXPECT_EQ(cases[2].batch.totalBytes(), 4096);
}

TEST(ShredRecordsTest, RawValuesAreTheCaseNames) {
    EXPECT_EQ(Json(ShredRefusalReason::alreadyInProgress), "alreadyInProgress");
    EXPECT_EQ(Json(ShredOutcomeStatus::dryRun), "dryRun");
    EXPECT_EQ(parseShredRefusalReason("outsideWritableSpace"), ShredRefusalReason::outsideWritableSpace);
    EXPECT_EQ(parseShredOutcomeStatus("Shredded"), std::nullopt);
    EXPECT_EQ(kShredRefusalReasonNames.allCases().size(), 13u);
    EXPECT_EQ(Json(ShredRefusalReason::hardLinkRefused), "hardLinkRefused");
}

} // namespace
} // namespace corvane
