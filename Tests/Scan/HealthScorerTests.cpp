#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CorvaneCore/Monitoring/AppleSiliconHealthScanner.hpp"
#include "CorvaneCore/Scan/HealthScorer.hpp"
#include "ScanTestSupport.hpp"

namespace corvane {
namespace {

using testing::makeCandidate;
using ::testing::ElementsAre;

constexpr std::int64_t GiB = 1'073'741'824;

ScanCandidate finding(CandidateKind kind, SafetyClassification safety = SafetyClassification::reviewRecommended,
                      RemovalBehavior behavior = RemovalBehavior::revealOnly, std::int64_t size = 0,
                      CorvaneModule module = CorvaneModule::clean) {
    return makeCandidate(module, kind, safety, behavior, "item", size);
}

ScanReport healthReportOf(std::vector<ScanCandidate> candidates) {
    ScanReport report;
    report.candidates = std::move(candidates);
    return report;
}

std::vector<ScanCandidate> repeated(int count, const ScanCandidate& candidate) {
    return std::vector<ScanCandidate>(static_cast<std::size_t>(count), candidate);
}

TEST(HealthScorerTest, ChecksDeductWithTheirCapsAndStrictThresholds) {
    const auto threat = finding(CandidateKind::malwareThreat);
    const auto safe = [](std::int64_t bytes) {
        return finding(CandidateKind::userCache, SafetyClassification::safeDefault, RemovalBehavior::moveToTrash, bytes);
    };
    const auto appUpdate = finding(CandidateKind::appBundle, SafetyClassification::reviewRecommended,
                                   RemovalBehavior::update);
    const auto swap = finding(CandidateKind::ssdSwapWriteRisk);
    const auto pressure = finding(CandidateKind::memoryPressure);
    const auto model = [](std::int64_t bytes, SafetyClassification safety) {
        return finding(CandidateKind::aiModelWeight, safety, RemovalBehavior::moveToTrash, bytes, CorvaneModule::localAI);
    };
    struct Case {
        const char* label;
        std::vector<ScanCandidate> candidates;
        int score;
        std::vector<std::string> reasons;
    };
    const std::string none = "No urgent Corvane issues detected in the current scan scope.";
    const Case cases[] = {
        {"empty", {}, 100, {none}},
        {"two threats", repeated(2, threat), 70, {"2 malware threat(s) need quarantine or removal."}},
        {"four threats, capped", repeated(4, threat), 60, {"4 malware threat(s) need quarantine or removal."}},
        {"12 GiB safe", {safe(12 * GiB)}, 85, {"More than 10 GB of safe cleanup is available."}},
        {"exactly 10 GiB safe", {safe(10 * GiB)}, 92, {"More than 1 GB of safe cleanup is available."}},
        {"exactly 1 GiB safe", {safe(GiB)}, 100, {none}},
        {"seven updates, capped", repeated(7, appUpdate), 90,
         {"7 app update source(s) need review before Corvane can confirm availability."}},
        {"five swap or pressure signals, capped", {swap, swap, pressure, pressure, swap}, 88,
         {"5 Apple Silicon memory or SSD swap health signal(s) need review."}},
        {"60 GiB of local AI data, whatever the safety",
         {model(30 * GiB, SafetyClassification::highRisk), model(30 * GiB, SafetyClassification::reviewRecommended)},
         90,
         {"More than 50 GB of local AI models, caches, or vector stores are available for review.",
          "1 high-risk item(s) require manual review and are never auto-selected."}},
        {"exactly 50 GiB of local AI data", {model(50 * GiB, SafetyClassification::reviewRecommended)}, 100, {none}},
        {"blocked threat counts twice", {finding(CandidateKind::malwareThreat, SafetyClassification::blocked)}, 80,
         {"1 malware threat(s) need quarantine or removal.", "1 item(s) need permissions or are blocked for safety."}},
        {"only high risk", {finding(CandidateKind::userCache, SafetyClassification::highRisk)}, 100,
         {"1 high-risk item(s) require manual review and are never auto-selected."}},
    };
    const HealthScorer scorer(HomeLayoutKind::macOS);
    for (const auto& c : cases) {
        const auto summary = scorer.score(healthReportOf(c.candidates), dateFromUnixSeconds(1000));
        EXPECT_EQ(summary.score, c.score) << c.label;
        EXPECT_EQ(summary.reasons, c.reasons) << c.label;
        EXPECT_EQ(summary.generatedAt, dateFromUnixSeconds(1000));
    }
}

TEST(HealthScorerTest, EveryCheckAtItsCapScoresEightWithReasonsInTableOrder) {
    std::vector<ScanCandidate> candidates;
    // Deliberately the reverse of the table's order.
    candidates.push_back(finding(CandidateKind::userCache, SafetyClassification::highRisk));
    for (int i = 0; i < 4; ++i) candidates.push_back(finding(CandidateKind::memoryPressure));
    candidates.push_back(finding(CandidateKind::aiCache, SafetyClassification::reviewRecommended,
                                 RemovalBehavior::moveToTrash, 51 * GiB, CorvaneModule::localAI));
    for (int i = 0; i < 5; ++i) {
        candidates.push_back(finding(CandidateKind::appBundle, SafetyClassification::reviewRecommended,
                                     RemovalBehavior::update));
    }
    candidates.push_back(finding(CandidateKind::userLog, SafetyClassification::blocked));
    candidates.push_back(finding(CandidateKind::userCache, SafetyClassification::safeDefault,
                                 RemovalBehavior::moveToTrash, 11 * GiB));
    for (int i = 0; i < 3; ++i) candidates.push_back(finding(CandidateKind::malwareThreat));

    const auto summary = HealthScorer(HomeLayoutKind::macOS).score(healthReportOf(candidates));
    EXPECT_EQ(summary.score, 8);
    EXPECT_THAT(summary.reasons,
                ElementsAre("3 malware threat(s) need quarantine or removal.",
                            "More than 10 GB of safe cleanup is available.",
                            "1 item(s) need permissions or are blocked for safety.",
                            "5 app update source(s) need review before Corvane can confirm availability.",
                            "More than 50 GB of local AI models, caches, or vector stores are available for review.",
                            "4 Apple Silicon memory or SSD swap health signal(s) need review.",
                            "1 high-risk item(s) require manual review and are never auto-selected."));
}

// The silicon health scanner's baseline card says there is no swap pressure; scoring it as a
// signal took points off an idle machine. The scanner's own findings are scored here.
TEST(HealthScorerTest, TheSwapBaselineCardTakesNoPoints) {
    using Scanner = AppleSiliconHealthScanner;
    const SwapHealthTrendSummary firstScan{};
    const auto baseline = Scanner::healthyBaselineCandidate(SwapUsageSnapshot{2 * GiB, 0, 2 * GiB},
                                                            VMStatSnapshot{16384, 0, 0}, std::nullopt, firstScan);
    const auto swapInUse = Scanner::swapCandidate(SwapUsageSnapshot{2 * GiB, GiB, GiB}, VMStatSnapshot{16384, 0, 0},
                                                  std::nullopt, firstScan, false);
    const HealthScorer scorer(HomeLayoutKind::macOS);

    const auto idle = scorer.score(healthReportOf({baseline}));
    EXPECT_EQ(idle.score, 100);
    EXPECT_THAT(idle.reasons, ElementsAre("No urgent Corvane issues detected in the current scan scope."));

    const auto swapping = scorer.score(healthReportOf({swapInUse}));
    EXPECT_EQ(swapping.score, 97);
    EXPECT_EQ(swapping.reasons.size(), 1u);
    EXPECT_EQ(swapping.reasons.front().substr(0, 2), "1 ");

    // A memory-heavy process beside the card still counts, once.
    const auto pressure = finding(CandidateKind::memoryPressure, SafetyClassification::safeWithAppClosed,
                                  RemovalBehavior::revealOnly, 2 * GiB, CorvaneModule::siliconHealth);
    const auto busy = scorer.score(healthReportOf({baseline, pressure}));
    EXPECT_EQ(busy.score, 97);
    EXPECT_EQ(busy.reasons.front().substr(0, 2), "1 ");
}

TEST(HealthScorerTest, HugeSizesDoNotOverflowTheLocalAITotal) {
    const auto huge = finding(CandidateKind::aiModelWeight, SafetyClassification::reviewRecommended,
                              RemovalBehavior::moveToTrash, std::numeric_limits<std::int64_t>::max(),
                              CorvaneModule::localAI);
    const auto summary = HealthScorer(HomeLayoutKind::macOS).score(healthReportOf({huge, huge}));
    EXPECT_EQ(summary.score, 90);
}

} // namespace
} // namespace corvane
