/*
 * Pins down how an AppRecord becomes an update assessment and how the scanner turns that into a
 * candidate. A parameterised table covers source kind, risk, trust and warning for combinations of
 * install source, signature status and metadata. The tests after it look at the flat metadata map,
 * cask tokens and the JSON form, and the last one follows records through AppScanner to the
 * finished candidate.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AppsTestFixtures.hpp"
#include "CorvaneCore/Apps/AppScanner.hpp"
#include "CorvaneCore/Apps/AppUpdateAssessment.hpp"
#include "CorvaneCore/Foundation/CorvaneError.hpp"

namespace corvane {
namespace {

using Risk = AppUpdateRiskCategory;
using Source = AppUpdateSourceKind;

// Used by the table and by the candidate test, which expects it at the end of the reason and again
// under updateWarning.
constexpr const char* kUnknownSignatureWarning =
    "Current app signature could not be verified locally; verify the downloaded update before installation.";
constexpr const char* kInvalidSignatureWarning =
    "Current app signature is invalid; do not install an update without explicit review and signature verification.";

struct AssessmentCase {
    const char* description;
    const char* installSource;
    const char* signatureStatus;
    std::map<std::string, std::string> metadata;
    std::optional<Source> source; // none: no assessment
    // From here down the values are not read when source is none, because the test returns first;
    // such rows hold fillers.
    Risk risk;
    bool trusted;
    std::optional<std::string> warning;
    const char* latestVersion;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// AssessmentCase. Without it a failing row would be shown as raw bytes.
void PrintTo(const AssessmentCase& c, std::ostream* out) { *out << c.description; }

class AppUpdateAssessmentTableTest : public ::testing::TestWithParam<AssessmentCase> {};

TEST_P(AppUpdateAssessmentTableTest, SourceRiskTrustAndWarning) {
    const auto& c = GetParam();
    AppRecord record;
    record.name = "Tool";
    // Every row gets this Caskroom path, also the App Store and direct ones. "direct without
    // metadata" still expects no assessment, so a Caskroom path alone must not select Homebrew.
    record.path = "/opt/homebrew/Caskroom/tool/1.0/Tool.app";
    record.installSource = c.installSource;
    record.signatureStatus = c.signatureStatus;
    record.metadata = c.metadata;
    const auto assessment = AppUpdateRiskAssessor().assessment(record);
    if (!c.source) {
        EXPECT_EQ(assessment, std::nullopt);
        return;
    }
    ASSERT_TRUE(assessment.has_value());
    EXPECT_EQ(assessment->sourceKind, *c.source);
    EXPECT_EQ(assessment->riskCategory, c.risk);
    EXPECT_EQ(assessment->trustedUpdateSource, c.trusted);
    EXPECT_EQ(assessment->warning, c.warning);
    EXPECT_EQ(assessment->latestVersion, c.latestVersion);
    // The status comes back as it was given: the "VALID" row is rated low like a valid one but
    // must still report "VALID".
    EXPECT_EQ(assessment->signatureStatus, c.signatureStatus);
    // No row sets record.version, so this is the text for a missing version.
    EXPECT_EQ(assessment->currentVersion, "unknown");
}

const std::map<std::string, std::string> kSparkleFeed{{"sparkleFeedURL", "https://example.com/appcast.xml"}};
const std::map<std::string, std::string> kVendorPage{{"vendorUpdateURL", "https://example.com/update"}};
const std::map<std::string, std::string> kCatalogEntry{{"corvaneUpdateCatalogID", "tool"}};

// The rows show that risk depends on source and signature together. From valid to unknown to
// invalid a cask goes low, medium, high, while an App Store app stays low for unknown and reaches
// only medium for invalid. A vendor page starts at medium and is untrusted even with a valid
// signature. An unknown signature adds a warning but leaves cask, App Store and Sparkle apps
// trusted.
INSTANTIATE_TEST_SUITE_P(
    Table, AppUpdateAssessmentTableTest,
    ::testing::Values(
        AssessmentCase{"cask valid", "Homebrew Cask", "valid", {}, Source::homebrewCask, Risk::low, true, std::nullopt,
                       "Check with Homebrew"},
        AssessmentCase{"cask unknown", "Homebrew Cask", "unknown", {}, Source::homebrewCask, Risk::medium, true,
                       kUnknownSignatureWarning, "Check with Homebrew"},
        AssessmentCase{"cask invalid", "Homebrew Cask", "invalid", {}, Source::homebrewCask, Risk::high, false,
                       kInvalidSignatureWarning, "Check with Homebrew"},
        AssessmentCase{"App Store valid", "Mac App Store", "valid", {}, Source::macAppStore, Risk::low, true,
                       std::nullopt, "Open App Store"},
        AssessmentCase{"App Store unknown", "Mac App Store", "unknown", {}, Source::macAppStore, Risk::low, true,
                       kUnknownSignatureWarning, "Open App Store"},
        AssessmentCase{"App Store invalid", "Mac App Store", "invalid", {}, Source::macAppStore, Risk::medium, false,
                       kInvalidSignatureWarning, "Open App Store"},
        AssessmentCase{"Sparkle valid", "Direct", "VALID", kSparkleFeed, Source::sparkle, Risk::low, true,
                       "Sparkle updates must verify appcast signatures and downloaded app signatures before "
                       "installation.",
                       "Check Sparkle feed"},
        AssessmentCase{"Sparkle unknown", "Direct", "unknown", kSparkleFeed, Source::sparkle, Risk::medium, true,
                       kUnknownSignatureWarning, "Check Sparkle feed"},
        AssessmentCase{"vendor valid", "Direct", "valid", kVendorPage, Source::vendorCatalog, Risk::medium, false,
                       "Vendor update metadata requires user review before installation.", "Check vendor site"},
        AssessmentCase{"vendor revoked", "Setapp", "revoked", kVendorPage, Source::vendorCatalog, Risk::high, false,
                       "Current app signature is revoked; do not install an update without explicit review and "
                       "signature verification.",
                       "Check vendor site"},
        AssessmentCase{"catalogue before Sparkle", "Direct", "valid", [] {
                           // Copies the feed map and adds the catalogue key, giving a record with
                           // two possible sources; the expected corvaneCatalog shows which one
                           // wins. insert() would keep an existing key, but the two maps share
                           // none.
                           auto both = kSparkleFeed;
                           both.insert(kCatalogEntry.begin(), kCatalogEntry.end());
                           return both;
                       }(),
                       Source::corvaneCatalog, Risk::low, true, std::nullopt, "Check Corvane catalog"},
        AssessmentCase{"system with a feed", "System", "valid", kSparkleFeed, std::nullopt, Risk::low, true,
                       std::nullopt, ""},
        AssessmentCase{"direct without metadata", "Direct", "valid", {}, std::nullopt, Risk::low, true, std::nullopt,
                       ""},
        AssessmentCase{"mounted without metadata", "Mounted Volume", "valid", {}, std::nullopt, Risk::low, true,
                       std::nullopt, ""}));

// The token is the folder after Caskroom in lower case: Example-App becomes example-app, which
// then ends the release notes address.
TEST(AppUpdateAssessmentTest, CaskTokenReleaseNotesAndFlatMetadata) {
    AppRecord record;
    record.path = "/opt/homebrew/Caskroom/Example-App/2.0/Example.app";
    record.installSource = "Homebrew Cask";
    record.signatureStatus = "valid";
    record.version = "1.2";
    const auto assessment = AppUpdateRiskAssessor().assessment(record);
    ASSERT_TRUE(assessment.has_value());
    EXPECT_EQ(assessment->caskToken, "example-app");
    EXPECT_EQ(assessment->releaseNotesURL, "https://formulae.brew.sh/cask/example-app");
    // Compares the whole map, so an added, dropped or renamed key fails here. A valid cask has no
    // warning, hence no key for one.
    EXPECT_EQ(assessment->metadata(), (std::map<std::string, std::string>{
                                          {"currentVersion", "1.2"},
                                          {"latestVersion", "Check with Homebrew"},
                                          {"updateSource", "homebrew-cask"},
                                          {"riskCategory", "low"},
                                          {"trustedUpdateSource", "true"},
                                          {"signatureStatus", "valid"},
                                          {"requiresSignatureVerification", "true"},
                                          {"releaseNotesURL", "https://formulae.brew.sh/cask/example-app"},
                                          {"caskToken", "example-app"},
                                          {"supportsIndividualUpdate", "true"},
                                          {"supportsBulkUpdate", "true"},
                                          {"requiresDownloadedSignatureVerification", "true"},
                                      }));

    // Only the path changes. The install source still selects Homebrew, so an assessment exists,
    // but with no Caskroom folder there is no token, and without a token no release notes address.
    record.path = "/Applications/Example.app";
    const auto withoutToken = AppUpdateRiskAssessor().assessment(record);
    EXPECT_EQ(withoutToken->caskToken, std::nullopt);
    EXPECT_EQ(withoutToken->releaseNotesURL, std::nullopt);
}

TEST(AppUpdateAssessmentTest, AnEmptyFeedStillSelectsSparkle) {
    AppRecord record;
    record.installSource = "Direct";
    record.signatureStatus = "valid";
    record.metadata = {{"sparkleFeedURL", ""}};
    // A Sparkle assessment carries the feed address under two keys, releaseNotesURL and
    // sparkleFeedURL. at() throws if a key is absent, so leaving one out cannot pass as a blank
    // value.
    const auto flat = AppUpdateRiskAssessor().assessment(record)->metadata();
    EXPECT_EQ(flat.at("updateSource"), "sparkle");
    EXPECT_EQ(flat.at("releaseNotesURL"), "");
    EXPECT_EQ(flat.at("sparkleFeedURL"), "");
    // A yes from canAssess is no promise of a result: the table expects no assessment for a System
    // app with a feed key.
    EXPECT_TRUE(AppUpdateRiskAssessor::canAssess("System", record.metadata));
    EXPECT_FALSE(AppUpdateRiskAssessor::canAssess("Direct", {}));
}

TEST(AppUpdateAssessmentTest, CaskTokens) {
    // The rows cover trimming and matching: " tool " gives tool, a path that ends at Caskroom has
    // no folder left to name the cask, and lower-case caskroom is not recognised.
    const struct {
        const char* path;
        std::optional<std::string> token;
    } cases[] = {
        {"/opt/homebrew/Caskroom/Example-App/2.0/Example.app", "example-app"},
        {"/usr/local/Caskroom/ tool /1/T.app", "tool"},
        {"/opt/homebrew/Caskroom", std::nullopt},
        {"/Applications/T.app", std::nullopt},
        {"/x/caskroom/tool/T.app", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(AppUpdateRiskAssessor::homebrewCaskToken(c.path), c.token) << c.path;
}

TEST(AppUpdateAssessmentTest, JsonLeavesOutAbsentTextsAndReadsBack) {
    const auto system = AppUpdateRiskAssessor::macOSSoftwareUpdateAssessment("14.2");
    const Json json = system;
    EXPECT_EQ(json.at("sourceKind"), "system-settings");
    EXPECT_EQ(json.at("riskCategory"), "low");
    EXPECT_FALSE(json.contains("warning"));
    EXPECT_FALSE(json.contains("caskToken"));
    EXPECT_EQ(json.get<AppUpdateAssessment>(), system);
    EXPECT_EQ(system.metadata().at("handoffURL"), "x-apple.systempreferences:com.apple.Software-Update-Settings.extension");

    Json unknownKind = json;
    // A source kind outside the known set must be refused, not mapped to a default. The error has
    // to be CorvaneError, so the JSON library's own exceptions must not get through.
    unknownKind["sourceKind"] = "ftp";
    EXPECT_THROW(unknownKind.get<AppUpdateAssessment>(), CorvaneError);
    Json missing = json;
    // Unlike warning and caskToken, which may be absent, extraMetadata is required on reading.
    missing.erase("extraMetadata");
    EXPECT_THROW(missing.get<AppUpdateAssessment>(), CorvaneError);
}

TEST(AppUpdateCandidatesTest, OneUpdateCheckPerAssessableApp) {
    AppRecord store;
    store.name = "Pages";
    store.path = "/Applications/Pages.app";
    store.installSource = "Mac App Store";
    store.signatureStatus = "unknown";
    store.bundleIdentifier = "com.example.pages";
    // Copied and then changed only in name and install source, so the differing outcome comes from
    // the install source.
    AppRecord direct = store;
    direct.name = "Plain";
    direct.installSource = "Direct";

    const auto candidates = AppScanner().appUpdateCandidates({store, direct}, ScanContext{});
    // The Direct app has no update metadata and so yields no candidate. ASSERT guards the index
    // below.
    ASSERT_EQ(candidates.size(), 1u);
    const auto& update = candidates[0];
    EXPECT_EQ(update.displayName, "Pages update check");
    EXPECT_EQ(update.path, "/Applications/Pages.app");
    EXPECT_EQ(update.kind, CandidateKind::appBundle);
    EXPECT_EQ(update.behavior, RemovalBehavior::update);
    EXPECT_EQ(update.safety, SafetyClassification::reviewRecommended);
    EXPECT_EQ(update.reason, "This app is App Store managed. Corvane can show the update state and hand off "
                             "installation to the Mac App Store. " +
                                 std::string(kUnknownSignatureWarning));
    EXPECT_EQ(update.metadata.at("bundleIdentifier"), "com.example.pages");
    EXPECT_EQ(update.metadata.at("installSource"), "Mac App Store");
    EXPECT_EQ(update.metadata.at("publisher"), "Unknown Publisher");
    EXPECT_EQ(update.metadata.at("riskCategory"), "low");
    EXPECT_EQ(update.metadata.at("updateWarning"), kUnknownSignatureWarning);
}

} // namespace
} // namespace corvane
