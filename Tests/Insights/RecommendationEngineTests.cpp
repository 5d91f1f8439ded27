/*
 * Runs the recommendation engine on hand-built inputs and checks which cards come back, in what
 * order, and with what impact, wording and metadata. Small helpers build scan candidates, list
 * card ids and find a card by id. Where one input is under test the others are left empty or
 * absent, and an empty ScanReport often stands in for none, because a missing report brings up the
 * first-scan card. The permission cards and the removal of duplicates are tested through static
 * functions, without a full engine run.
 */
#include <gtest/gtest.h>

#include <limits>

#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Insights/RecommendationEngine.hpp"
#include "CorvaneCore/Monitoring/AppleSiliconHealthScanner.hpp"
#include "CorvaneCore/Scan/VellScanSelectionPlanner.hpp"

namespace corvane {
namespace {

// Shared by the tests below, which is possible because it is const and each call gets all its
// inputs as arguments. Tests that need another edition or layout build their own engine.
const RecommendationEngine recommendationFullEngine{CorvaneDistributionPolicy("direct"), HomeLayoutKind::macOS};

// Keeps the order of the cards, so comparing the result checks the ranking as well as the set of
// cards.
std::vector<std::string> recommendationIds(const std::vector<CorvaneRecommendation>& cards) {
    std::vector<std::string> ids;
    for (const auto& card : cards) ids.push_back(card.id);
    return ids;
}

// Sets just the fields that the scan cards are tested on. Safety, path and metadata keep their
// defaults, so a test that depends on one of them must set it afterwards.
ScanCandidate recommendationCandidate(CorvaneModule module, CandidateKind kind, std::int64_t size,
                                      RemovalBehavior behavior = RemovalBehavior::revealOnly) {
    ScanCandidate candidate;
    candidate.module = module;
    candidate.kind = kind;
    candidate.sizeBytes = size;
    candidate.behavior = behavior;
    return candidate;
}

// The pointer refers into the vector passed in, so the caller must keep the cards in a named
// variable while using it. Null means that no card has the id, which several tests expect.
const CorvaneRecommendation* recommendationFind(const std::vector<CorvaneRecommendation>& cards, const std::string& id) {
    for (const auto& card : cards) {
        if (card.id == id) return &card;
    }
    return nullptr;
}

// Separates "never scanned" from "scanned and found nothing": with no report there is one
// onboarding card, and with an empty report there is none.
TEST(RecommendationEngine, NothingKnownGivesOnlyTheFirstScanCard) {
    const auto cards = recommendationFullEngine.recommendations(std::nullopt, std::nullopt, PermissionReadinessReport{},
                                                                CorvaneSettings{}, std::nullopt);
    // Stops the test unless there is exactly one card, since cards[0] is read next.
    ASSERT_EQ(recommendationIds(cards), std::vector<std::string>{"run-first-vellscan"});
    EXPECT_EQ(cards[0].rankingScore(), 29);
    EXPECT_EQ(cards[0].source, "onboarding");

    // Default settings, an empty permission report and absent health and system data add no card
    // of their own. Other tests rely on this when they count the cards.
    const auto empty = recommendationFullEngine.recommendations(ScanReport{}, std::nullopt, PermissionReadinessReport{},
                                                                CorvaneSettings{}, std::nullopt);
    EXPECT_TRUE(empty.empty());
}

// The candidates are listed in a different order from the expected cards, so input order cannot
// give the right answer by chance. The threat is third in the input and must come out first.
TEST(RecommendationEngine, ScanCardsRankThreatsFirstAndTiesByTitle) {
    ScanReport report;
    report.candidates = {
        recommendationCandidate(CorvaneModule::files, CandidateKind::duplicateFile, 10),
        recommendationCandidate(CorvaneModule::apps, CandidateKind::appBundle, 0, RemovalBehavior::update),
        recommendationCandidate(CorvaneModule::files, CandidateKind::malwareThreat, 5),
        recommendationCandidate(CorvaneModule::siliconHealth, CandidateKind::memoryPressure, 0),
        recommendationCandidate(CorvaneModule::tune, CandidateKind::memoryPressure, 0),
    };
    const auto cards = recommendationFullEngine.recommendations(report, std::nullopt, PermissionReadinessReport{},
                                                                CorvaneSettings{}, std::nullopt);
    // Five candidates give four cards, because the two memory-pressure candidates do not lead to
    // two swap cards.
    EXPECT_EQ(recommendationIds(cards), (std::vector<std::string>{"quarantine-threats", "reduce-swap-pressure",
                                                                  "update-apps", "review-file-clutter"}));
    EXPECT_EQ(cards[0].metadata.at("threatCount"), "1");
    // The report holds a memory-pressure candidate from siliconHealth and one from tune, yet the
    // count is 1: the kind alone does not make a candidate count, the module matters too.
    EXPECT_EQ(recommendationFind(cards, "reduce-swap-pressure")->metadata.at("candidateCount"), "1");
}

// The baseline card of an idle machine reports no pressure, so there is no swap to reduce; a real
// swap finding beside it is the only signal counted.
TEST(RecommendationEngine, TheSwapBaselineCardAsksForNoSwapReduction) {
    using Scanner = AppleSiliconHealthScanner;
    const SwapHealthTrendSummary firstScan{};
    const VMStatSnapshot noWrites{16384, 0, 0};
    ScanReport idle;
    // The candidates come from the scanner's own factory functions instead of the local helper, so
    // the engine is tested against the metadata and kinds the scanner really produces. A change on
    // either side that breaks the match shows up here.
    idle.candidates = {Scanner::healthyBaselineCandidate(SwapUsageSnapshot{}, noWrites, std::nullopt, firstScan)};
    const auto none = recommendationFullEngine.recommendations(idle, std::nullopt, PermissionReadinessReport{},
                                                               CorvaneSettings{}, std::nullopt);
    EXPECT_EQ(recommendationFind(none, "reduce-swap-pressure"), nullptr);

    // Starts from a copy of the idle report so that the baseline stays beside the real finding. A
    // count of 2 below would mean that the baseline was taken as a swap signal.
    ScanReport swapping = idle;
    swapping.candidates.push_back(
        Scanner::swapCandidate(SwapUsageSnapshot{4'000'000'000, 1'000'000'000, 3'000'000'000}, noWrites, std::nullopt,
                               firstScan, true));
    const auto cards = recommendationFullEngine.recommendations(swapping, std::nullopt, PermissionReadinessReport{},
                                                                CorvaneSettings{}, std::nullopt);
    const auto* card = recommendationFind(cards, "reduce-swap-pressure");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->metadata.at("candidateCount"), "1");
}

// Each group places values on both sides of a limit, so turning a "less than" into "less than or
// equal" in the engine fails a case here.
TEST(RecommendationEngine, ThresholdsDecideCardsAndImpact) {
    struct Case {
        const char* name;
        std::int64_t safeBytes;
        RecommendationImpact impact;
    };
    // The card appears in both cases and just its impact changes: 999,999,999 bytes is medium, and
    // one byte more, 1,000,000,000, is already high.
    for (const Case& testCase : {Case{"one below", 999'999'999, RecommendationImpact::medium},
                                 Case{"at threshold", 1'000'000'000, RecommendationImpact::high}}) {
        ScanReport report;
        auto candidate = recommendationCandidate(CorvaneModule::clean, CandidateKind::userCache, testCase.safeBytes,
                                                 RemovalBehavior::moveToTrash);
        // The helper leaves safety at its default. This card counts bytes classified as safe
        // default, so the classification has to be set here.
        candidate.safety = SafetyClassification::safeDefault;
        report.candidates = {candidate};
        const auto cards = recommendationFullEngine.recommendations(report, std::nullopt, PermissionReadinessReport{},
                                                                    CorvaneSettings{}, std::nullopt);
        const auto* card = recommendationFind(cards, "remove-safe-cleanup");
        ASSERT_NE(card, nullptr) << testCase.name;
        EXPECT_EQ(card->impact, testCase.impact) << testCase.name;
        EXPECT_EQ(card->metadata.at("safeDefaultBytes"), std::to_string(testCase.safeBytes));
    }

    struct StorageCase {
        std::int64_t available;
        std::int64_t total;
        bool card;
    };
    // Free space of 99 out of 1000 is 9.9 percent and gives a card; 100 out of 1000 is exactly 10
    // percent and does not. A total of 0 means there is nothing to measure, so it must give no
    // card instead of counting as a full disk.
    for (const auto& storageCase : {StorageCase{99, 1000, true}, StorageCase{100, 1000, false}, StorageCase{0, 0, false}}) {
        SystemSnapshot snapshot;
        // The metric takes the total before the available bytes, the reverse of StorageCase.
        // Swapping them would turn 99 of 1000 free into 1000 of 99.
        snapshot.storage = StorageMetric{"/", storageCase.total, storageCase.available, storageCase.available};
        const auto cards = recommendationFullEngine.recommendations(ScanReport{}, std::nullopt, PermissionReadinessReport{},
                                                                    CorvaneSettings{}, snapshot);
        EXPECT_EQ(recommendationFind(cards, "low-free-storage") != nullptr, storageCase.card) << storageCase.available;
    }
    // The Mac says "startup disk"; on this desktop the card names the volume it measured, by its mount point.
    for (const auto layout : {HomeLayoutKind::macOS, HomeLayoutKind::freedesktop}) {
        SystemSnapshot snapshot;
        // 50 of 1000 is 5 percent, well below the limit, so both layouts get the card and just the
        // wording differs.
        snapshot.storage = StorageMetric{"/home", 1000, 50, 50};
        const auto cards = RecommendationEngine(CorvaneDistributionPolicy(), layout)
                               .recommendations(ScanReport{}, std::nullopt, PermissionReadinessReport{}, CorvaneSettings{},
                                                snapshot);
        const auto* card = recommendationFind(cards, "low-free-storage");
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->detail, layout == HomeLayoutKind::macOS ? "Available startup-disk space is below 10 percent."
                                                                : "Available space on /home is below 10 percent.");
    }

    struct HealthCase {
        int score;
        std::vector<std::string> reasons;
        std::optional<RecommendationImpact> impact;
        std::string detail;
    };
    // A score of 80 gives no card even with a reason present, 79 gives a medium one and 49 a high
    // one. The detail joins the first two reasons with a space, so "three" is dropped, and it is
    // empty when there are no reasons.
    for (const auto& healthCase : {HealthCase{80, {"a"}, std::nullopt, ""}, HealthCase{79, {}, RecommendationImpact::medium, ""},
                                   HealthCase{49, {"one", "two", "three"}, RecommendationImpact::high, "one two"}}) {
        HealthSummary health;
        health.score = healthCase.score;
        health.reasons = healthCase.reasons;
        const auto cards = recommendationFullEngine.recommendations(ScanReport{}, health, PermissionReadinessReport{},
                                                                    CorvaneSettings{}, std::nullopt);
        const auto* card = recommendationFind(cards, "review-health-score");
        // An empty impact in the table means that no card is expected, so presence is compared
        // first. The checks inside the if then run just for cases that have both a card and an
        // expected impact.
        ASSERT_EQ(card != nullptr, healthCase.impact.has_value()) << healthCase.score;
        if (card) {
            EXPECT_EQ(card->impact, *healthCase.impact);
            EXPECT_EQ(card->detail, healthCase.detail);
        }
    }
}

// The first size is already the largest 64-bit value, so adding 10 has no valid signed result. The
// sum has to stop at the maximum; a wrapped one would be negative and would also lose the high
// impact.
TEST(RecommendationEngine, LocalAIBytesSaturateInsteadOfWrapping) {
    ScanReport report;
    report.candidates = {
        recommendationCandidate(CorvaneModule::localAI, CandidateKind::userCache, std::numeric_limits<std::int64_t>::max()),
        recommendationCandidate(CorvaneModule::localAI, CandidateKind::userCache, 10),
    };
    const auto cards = recommendationFullEngine.recommendations(report, std::nullopt, PermissionReadinessReport{},
                                                                CorvaneSettings{}, std::nullopt);
    const auto* card = recommendationFind(cards, "review-local-ai-storage");
    ASSERT_NE(card, nullptr);
    // The metadata holds the exact byte count as decimal text, which makes the saturated value
    // visible where a rounded size in the detail would not.
    EXPECT_EQ(card->metadata.at("bytes"), std::to_string(std::numeric_limits<std::int64_t>::max()));
    EXPECT_EQ(card->impact, RecommendationImpact::high);
}

// The safe-cleanup card speaks of what "Clean safe items" takes (the selection plan's figure, which
// the dashboard and Clean show), never of a safe Trash bin that has its own workflow, and it is
// gone once those items are: a Trash left over keeps no card saying there is safe cleanup.
TEST(RecommendationEngine, SafeCleanupCardShowsThePlansFigureWhileItIsTrue) {
    auto cache = recommendationCandidate(CorvaneModule::clean, CandidateKind::userCache, 107'400'000,
                                         RemovalBehavior::moveToTrash);
    cache.safety = SafetyClassification::safeDefault;
    cache.path = "~/.cache/appA";
    auto trash = recommendationCandidate(CorvaneModule::clean, CandidateKind::trash, 16'000'000,
                                         RemovalBehavior::removePermanently);
    trash.safety = SafetyClassification::safeDefault;
    trash.path = "~/.local/share/Trash";
    ScanReport report;
    report.candidates = {cache, trash};
    // The planner gives the reference figure, so card and plan are compared with each other and
    // not just with a constant.
    const auto plan = VellScanSelectionPlanner(ActionExecutor("/nonexistent/q", "/nonexistent")).plan(report);
    // The cache alone is selected. With the 16,000,000 bytes of Trash the figure would be
    // 123,400,000, although both candidates are classified as safe default.
    ASSERT_EQ(plan.selectedBytes, 107'400'000);
    // The report's own sum must leave the Trash out as well, or the card and the selection would
    // show different sizes.
    EXPECT_EQ(report.safeDefaultBytes(), plan.selectedBytes);

    const auto cards = recommendationFullEngine.recommendations(report, std::nullopt, PermissionReadinessReport{},
                                                                CorvaneSettings{}, std::nullopt);
    const auto* card = recommendationFind(cards, "remove-safe-cleanup");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->detail, formatFileSize(plan.selectedBytes) + " is classified as safe default cleanup.");

    ScanReport cleaned;
    // The Trash candidate is unchanged and still classified as safe default, so the card has to go
    // because of what the candidate is and not because the report is empty.
    cleaned.candidates = {trash};
    const auto after = recommendationFullEngine.recommendations(cleaned, std::nullopt, PermissionReadinessReport{},
                                                                CorvaneSettings{}, std::nullopt);
    EXPECT_EQ(recommendationFind(after, "remove-safe-cleanup"), nullptr);
}

// Models sharing a blob count it once in the local AI card, as the Local AI screen counts the store.
TEST(RecommendationEngine, LocalAICardCountsASharedBlobOnce) {
    auto tiny = recommendationCandidate(CorvaneModule::localAI, CandidateKind::aiModelWeight, 30);
    tiny.path = "~/.ollama/models/manifests/registry.ollama.ai/library/tiny/latest";
    tiny.metadata["contentParts"] = "sha256-a=30";
    auto small = recommendationCandidate(CorvaneModule::localAI, CandidateKind::aiModelWeight, 50);
    small.path = "~/.ollama/models/manifests/registry.ollama.ai/library/small/latest";
    // Each part is a blob name and its size, separated by semicolons, and the parts add up to the
    // candidate's size: 30 + 20 = 50. The blob sha256-a also belongs to the other model.
    small.metadata["contentParts"] = "sha256-a=30;sha256-b=20";
    ScanReport report;
    report.candidates = {tiny, small};
    const auto cards = recommendationFullEngine.recommendations(report, std::nullopt, PermissionReadinessReport{},
                                                                CorvaneSettings{}, std::nullopt);
    const auto* card = recommendationFind(cards, "review-local-ai-storage");
    ASSERT_NE(card, nullptr);
    // Adding the candidate sizes would give 30 + 50 = 80. Counting sha256-a once gives 30 + 20 =
    // 50.
    EXPECT_EQ(card->metadata.at("bytes"), "50");
    // Compares just the start of the detail, so the words after the size can change without
    // touching this test.
    EXPECT_EQ(card->detail.substr(0, formatFileSize(50).size()), formatFileSize(50));
}

// Calls the static function directly, which keeps ranking and the cards from other inputs out of
// the result.
TEST(RecommendationEngine, PermissionCardsFollowTheChecklist) {
    PermissionChecklistItem entitlement;
    entitlement.id = PermissionRequirementID::realtimeMalwareMonitor;
    entitlement.title = "Real-time malware monitor";
    entitlement.status = PermissionReadinessStatus::unavailable;
    entitlement.severity = PermissionReadinessSeverity::recommended;
    entitlement.repairAction = PermissionRepairAction::requestEndpointSecurityEntitlement;
    // The item brings its own "status" key to collide with the one the engine writes. The engine's
    // value must win, while a key it does not use passes through.
    entitlement.metadata = {{"status", "mine"}, {"extra", "kept"}};
    // A copy that keeps the severity and the repair action, so the ready status is what leaves it
    // without a card.
    PermissionChecklistItem ready = entitlement;
    ready.id = PermissionRequirementID::notifications;
    ready.status = PermissionReadinessStatus::ready;
    PermissionReadinessReport permissions;
    permissions.items = {entitlement, ready};

    const auto cards = RecommendationEngine::permissionRecommendations(permissions, HomeLayoutKind::macOS);
    ASSERT_EQ(cards.size(), 1U);
    EXPECT_EQ(cards[0].id, "permission-realtimeMalwareMonitor");
    EXPECT_EQ(cards[0].module, CorvaneModule::settings);
    EXPECT_EQ(cards[0].actionTitle, "Review entitlement");
    EXPECT_EQ(cards[0].rankingScore(), 17);
    // Compares the whole map, so an additional key fails the test as well as a wrong value.
    EXPECT_EQ(cards[0].metadata, (std::map<std::string, std::string>{
                                     {"status", "unavailable"}, {"repairAction", "requestEndpointSecurityEntitlement"},
                                     {"extra", "kept"}}));
}

// The second card shares the id but has critical impact. Keeping the first one means that the
// order of the input decides, so whoever builds the list must put the preferred card first.
TEST(RecommendationEngine, DuplicatesKeepTheFirstCardWhateverItsScore) {
    CorvaneRecommendation low;
    low.id = "same";
    low.title = "first";
    CorvaneRecommendation high = low;
    high.title = "second";
    high.impact = RecommendationImpact::critical;
    const auto kept = RecommendationEngine::deduplicate({low, high});
    ASSERT_EQ(kept.size(), 1U);
    EXPECT_EQ(kept[0].title, "first");
}

// With automatic updates off, both editions show one card, but the store edition speaks of App
// Store updates. The empty scan report keeps the first-scan card away, so the size check of 1
// holds.
TEST(RecommendationEngine, UpdatesCardWordingFollowsTheEdition) {
    CorvaneSettings settings;
    settings.automaticUpdatesEnabled = false;
    const RecommendationEngine store(CorvaneDistributionPolicy("mac-app-store-free"), HomeLayoutKind::macOS);
    const auto storeCards = store.recommendations(ScanReport{}, std::nullopt, {}, settings, std::nullopt);
    ASSERT_EQ(storeCards.size(), 1U);
    EXPECT_EQ(storeCards[0].detail, "Automatic App Store updates keep the app current.");
    const auto fullCards = recommendationFullEngine.recommendations(ScanReport{}, std::nullopt, {}, settings, std::nullopt);
    ASSERT_EQ(fullCards.size(), 1U);
    EXPECT_EQ(fullCards[0].rankingScore(), 19);
}

} // namespace
} // namespace corvane
