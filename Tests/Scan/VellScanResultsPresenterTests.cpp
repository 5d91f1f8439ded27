#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Scan/VellScanControlState.hpp"
#include "CorvaneCore/Scan/VellScanResultsPresenter.hpp"
#include "ScanTestSupport.hpp"

namespace corvane {
namespace {

using testing::makeCandidate;
using testing::makeIssue;
using ::testing::ElementsAre;

ScanCandidate finding(CorvaneModule module, CandidateKind kind, std::string path, std::int64_t size = 1,
                      SafetyClassification safety = SafetyClassification::reviewRecommended) {
    auto candidate = makeCandidate(module, kind, safety, RemovalBehavior::moveToTrash, path, size);
    candidate.path = std::move(path);
    return candidate;
}

ScanReport presentedReportOf(std::vector<ScanCandidate> candidates, std::vector<ScanIssue> issues = {}) {
    ScanReport report;
    report.candidates = std::move(candidates);
    report.issues = std::move(issues);
    return report;
}

class PresenterTest : public ::testing::Test {
protected:
    const ScopedDistributionChannel direct{std::string("direct")};
    VellScanResultsPresenter presenter;
};

TEST_F(PresenterTest, EmptyReportHasNoCardsAndNoExplanation) {
    ActivitySummary activity;
    activity.totals.scanCount = 2;
    const auto model = presenter.presentation(ScanReport{}, VellScanSelectionPlan::empty(), activity);
    EXPECT_TRUE(model.cards.empty());
    EXPECT_FALSE(model.permissionExplanation.has_value());
    EXPECT_EQ(model.activitySummary, activity);
}

TEST_F(PresenterTest, CardsGroupByModuleAndKindWithSortedKeysAndTotals) {
    const auto cacheB = finding(CorvaneModule::clean, CandidateKind::userCache, "~/b", 5);
    const auto cacheA = finding(CorvaneModule::clean, CandidateKind::userCache, "~/a", 7);
    const auto log = finding(CorvaneModule::clean, CandidateKind::userLog, "~/log", 3);
    const auto cards = presenter.cards(presentedReportOf({log, cacheB, cacheA}), VellScanSelectionPlan::empty());
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0].id, "clean|userCache");
    EXPECT_EQ(cards[0].title, "Clean - User caches");
    EXPECT_THAT(cards[0].candidateKeys, ElementsAre(cacheA.stableKey(), cacheB.stableKey()));
    EXPECT_EQ(cards[0].totalBytes, 12);
    EXPECT_EQ(cards[0].reviewActionTitle, "Review");
    EXPECT_EQ(cards[1].id, "clean|userLog");
    EXPECT_EQ(cards[1].title, "Clean - User logs");
    EXPECT_EQ(cards[1].candidateKeys.size(), 1u);
}

TEST_F(PresenterTest, CountsFollowThePlansPrecedenceAndUnmentionedKeysNeedReview) {
    const auto both = finding(CorvaneModule::clean, CandidateKind::userCache, "~/both");
    const auto blockedManual = finding(CorvaneModule::clean, CandidateKind::userCache, "~/bm");
    const auto manual = finding(CorvaneModule::clean, CandidateKind::userCache, "~/m");
    const auto unmentioned = finding(CorvaneModule::clean, CandidateKind::userCache, "~/u");
    VellScanSelectionPlan plan;
    plan.selectedCandidateKeys = {both.stableKey()};
    plan.blockedCandidateKeys = {both.stableKey(), blockedManual.stableKey()};
    plan.manualWorkflowCandidateKeys = {blockedManual.stableKey(), manual.stableKey()};
    plan.reviewCandidateKeys = {manual.stableKey()};
    const auto cards = presenter.cards(presentedReportOf({both, blockedManual, manual, unmentioned}), plan);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].autoSelectedCount, 1);
    EXPECT_EQ(cards[0].blockedCount, 1);
    EXPECT_EQ(cards[0].manualWorkflowCount, 1);
    EXPECT_EQ(cards[0].reviewCount, 1);
    EXPECT_TRUE(cards[0].selected);

    plan.selectedCandidateKeys.clear();
    EXPECT_FALSE(presenter.cards(presentedReportOf({both}), plan)[0].selected);
}

TEST_F(PresenterTest, SelectableNeedsOneCandidateThatIsNeitherHighRiskNorBlocked) {
    const auto risky = finding(CorvaneModule::tune, CandidateKind::loginItem, "~/r", 1, SafetyClassification::highRisk);
    const auto blocked = finding(CorvaneModule::tune, CandidateKind::loginItem, "~/b", 1, SafetyClassification::blocked);
    const auto review = finding(CorvaneModule::tune, CandidateKind::loginItem, "~/v", 1);
    EXPECT_FALSE(presenter.cards(presentedReportOf({risky, blocked}), {})[0].selectable);
    EXPECT_TRUE(presenter.cards(presentedReportOf({risky, blocked, review}), {})[0].selectable);
}

TEST_F(PresenterTest, PermissionNotesNeedExactlyTheTextTrue) {
    auto limited = finding(CorvaneModule::files, CandidateKind::largeFile, "~/limited");
    limited.displayName = "Movies";
    limited.metadata["permissionLimited"] = "true";
    auto capitals = finding(CorvaneModule::files, CandidateKind::download, "~/caps");
    capitals.metadata["permissionLimited"] = "TRUE";
    auto digit = finding(CorvaneModule::files, CandidateKind::download, "~/digit");
    digit.metadata["permissionLimited"] = "1";

    const auto report = presentedReportOf({capitals, limited, digit},
                                 {makeIssue(CorvaneModule::files, "Could not read ~/Private.", "Grant access.")});
    const auto cards = presenter.cards(report, {});
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0].id, "files|download");
    EXPECT_FALSE(cards[0].permissionExplanation.has_value());
    EXPECT_EQ(cards[1].permissionExplanation, "This card contains permission-limited results.");

    const auto explanation = presenter.permissionExplanation(report);
    ASSERT_TRUE(explanation.has_value());
    EXPECT_EQ(explanation->title, "Some results are limited by macOS permissions.");
    EXPECT_THAT(explanation->details,
                ElementsAre("Could not read ~/Private. Grant access.", "Movies has permission-limited results."));
    EXPECT_THAT(presenter.permissionExplanation(presentedReportOf({}, {makeIssue(CorvaneModule::clean, "A.", "B.")}))->details,
                ElementsAre("A. B."));
}

TEST_F(PresenterTest, CardsSortByTheEditionsModuleTitle) {
    const auto guard = finding(CorvaneModule::guardModule, CandidateKind::malwareThreat, "~/g");
    const auto localAI = finding(CorvaneModule::localAI, CandidateKind::aiCache, "~/l");
    EXPECT_EQ(presenter.cards(presentedReportOf({localAI, guard}), {})[0].module, CorvaneModule::guardModule);
    const ScopedDistributionChannel store(std::string("mac-app-store-free"));
    const auto cards = presenter.cards(presentedReportOf({guard, localAI}), {});
    EXPECT_EQ(cards[0].module, CorvaneModule::localAI);
    EXPECT_EQ(cards[1].title, "Privacy - " + std::string(title(CandidateKind::malwareThreat)));
}

TEST_F(PresenterTest, PresentationJsonRoundTrips) {
    auto limited = finding(CorvaneModule::files, CandidateKind::largeFile, "~/x", 10);
    limited.metadata["permissionLimited"] = "true";
    const auto model = presenter.presentation(presentedReportOf({limited}), {}, ActivitySummary{});
    const Json json = model;
    EXPECT_EQ(json.get<VellScanPresentationModel>(), model);
    Json withoutNote = json;
    withoutNote["cards"][0].erase("permissionExplanation");
    EXPECT_FALSE(withoutNote.get<VellScanPresentationModel>().cards[0].permissionExplanation.has_value());
    withoutNote["cards"][0].erase("blockedCount");
    EXPECT_THROW(withoutNote.get<VellScanPresentationModel>(), CorvaneError);
}

TEST(VellScanControlStateTest, DerivedControlsFollowTheFlags) {
    VellScanControlState idle(false, false, false, false);
    EXPECT_FALSE(idle.canCancel());
    EXPECT_FALSE(idle.canPause());
    EXPECT_TRUE(idle.canPauseActionExecution());
    EXPECT_FALSE(idle.canResumeActionExecution());
    idle.pauseScanning();
    EXPECT_FALSE(idle.isPaused);

    VellScanControlState scanning(true, false, false, false);
    EXPECT_TRUE(scanning.canPause());
    EXPECT_TRUE(scanning.canCancel());
    scanning.pauseScanning();
    EXPECT_TRUE(scanning.isPaused);
    EXPECT_TRUE(scanning.canResume());
    scanning.requestCancel();
    EXPECT_TRUE(scanning.isPaused);
    EXPECT_FALSE(scanning.canResume());
    EXPECT_FALSE(scanning.canPause());
    EXPECT_FALSE(scanning.canCancel());
    EXPECT_FALSE(scanning.canPauseActionExecution());

    VellScanControlState batch(false, false, false, false);
    batch.pauseActionExecution();
    EXPECT_TRUE(batch.canResumeActionExecution());
    batch.resumeActionExecution();
    EXPECT_TRUE(batch.canPauseActionExecution());
    scanning.resumeScanning();
    EXPECT_FALSE(scanning.isPaused);
}

TEST(VellScanControlStateTest, JsonNeedsAllFourKeys) {
    const VellScanControlState state(true, true, false, true);
    const Json json = state;
    EXPECT_EQ(decodeVellScanControlState(json), state);
    for (const char* key : {"isScanning", "isPaused", "cancellationRequested", "actionExecutionPaused"}) {
        Json missing = json;
        missing.erase(key);
        EXPECT_THROW(decodeVellScanControlState(missing), CorvaneError) << key;
    }
    Json wrongType = json;
    wrongType["isPaused"] = "true";
    EXPECT_THROW(decodeVellScanControlState(wrongType), CorvaneError);
}

} // namespace
} // namespace corvane
