#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Scan/VellScanSelectionPlanner.hpp"
#include "ScanTestSupport.hpp"

namespace corvane {
namespace {

using testing::makeCandidate;
using ::testing::ElementsAre;

using S = SafetyClassification;
using B = RemovalBehavior;
using K = CandidateKind;
using D = VellScanSelectionDisposition;

ScanCandidate finding(K kind, S safety, B behavior, std::string name, Metadata metadata = {}, std::int64_t size = 1) {
    auto candidate = makeCandidate(CorvaneModule::clean, kind, safety, behavior, std::move(name), size);
    candidate.path = "~/" + candidate.displayName;
    candidate.metadata = std::move(metadata);
    return candidate;
}

class SelectionPlannerTest : public ::testing::Test {
protected:
    VellScanSelectionPlanner planner{ActionExecutor("/tmp/quarantine-unused", "/home/tester")};
};

TEST_F(SelectionPlannerTest, DispositionAndBatchEligibilityPerCandidate) {
    struct Case {
        const char* label;
        ScanCandidate candidate;
        D disposition;
        bool batchEligible;
        bool guided;
    };
    const Case cases[] = {
        {"safe Trash", finding(K::userCache, S::safeDefault, B::moveToTrash, "a"), D::autoSelected, false, false},
        {"safe permanent delete", finding(K::userCache, S::safeDefault, B::removePermanently, "a"), D::manualWorkflow,
         false, true},
        {"safe revoke", finding(K::appPermission, S::safeDefault, B::revokePermission, "a"), D::manualWorkflow, false,
         true},
        {"review cache, manualReviewRequired false",
         finding(K::userCache, S::reviewRecommended, B::moveToTrash, "a", {{"manualReviewRequired", "false"}}),
         D::needsReview, true, false},
        {"review cache, manualReviewRequired False",
         finding(K::userCache, S::reviewRecommended, B::moveToTrash, "a", {{"manualReviewRequired", "False"}}),
         D::needsReview, false, false},
        {"review large file", finding(K::largeFile, S::reviewRecommended, B::moveToTrash, "a"), D::manualWorkflow,
         false, true},
        {"review large file, batch eligible",
         finding(K::largeFile, S::reviewRecommended, B::moveToTrash, "a", {{"batchCleanupEligible", "true"}}),
         D::needsReview, true, true},
        {"requiresReview false, quarantine",
         finding(K::appLeftover, S::reviewRecommended, B::quarantine, "a", {{"requiresReview", "false"}}),
         D::needsReview, true, false},
        {"low-risk suggestion",
         finding(K::download, S::safeWithAppClosed, B::moveToTrash, "a", {{"lowRiskDefaultSuggestion", "true"}}),
         D::needsReview, true, true},
        {"selectable after apps close",
         finding(K::aiCache, S::safeWithAppClosed, B::moveToTrash, "a",
                 {{"selectionPolicy", "selectable-after-apps-close"}, {"requiresWipeConfirmation", "true"}}),
         D::needsReview, true, true},
        {"same policy but review recommended",
         finding(K::aiCache, S::reviewRecommended, B::moveToTrash, "a",
                 {{"selectionPolicy", "selectable-after-apps-close"}, {"requiresWipeConfirmation", "true"}}),
         D::manualWorkflow, false, true},
        {"high risk with batch metadata",
         finding(K::userCache, S::highRisk, B::moveToTrash, "a", {{"batchCleanupEligible", "true"}}), D::blocked, false,
         false},
        {"blocked", finding(K::userLog, S::blocked, B::moveToTrash, "a"), D::blocked, false, false},
        {"review reveal only", finding(K::userLog, S::reviewRecommended, B::revealOnly, "a"), D::manualWorkflow,
         false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vellScanSelectionDisposition(c.candidate), c.disposition) << c.label;
        EXPECT_EQ(isReviewBatchCleanupEligible(c.candidate), c.batchEligible) << c.label;
        EXPECT_EQ(isGuidedReviewWorkflowCandidate(c.candidate), c.guided) << c.label;
    }
}

TEST_F(SelectionPlannerTest, GuidedWorkflowKindsAreExactlyTheNineteen) {
    const std::set<K> guided = {K::largeFile,       K::duplicateFile,   K::similarImage,       K::download,
                                K::appBundle,       K::privacyItem,     K::appPermission,      K::loginItem,
                                K::backgroundItem,  K::maintenanceTask, K::timeMachineSnapshot, K::cloudFile,
                                K::storageNode,     K::aiModelWeight,   K::aiCache,            K::aiPromptHistory,
                                K::vectorDatabase,  K::ssdSwapWriteRisk, K::memoryPressure};
    for (const auto kind : allCandidateKinds()) {
        EXPECT_EQ(isGuidedReviewWorkflowCandidate(finding(kind, S::reviewRecommended, B::moveToTrash, "a")),
                  guided.contains(kind))
            << toString(kind);
    }
    EXPECT_TRUE(isVellScanAutomaticActionEligible(B::quarantine));
    EXPECT_FALSE(isVellScanAutomaticActionEligible(B::disable));
}

TEST_F(SelectionPlannerTest, EmptyInputGivesTheEmptyPlan) {
    EXPECT_EQ(planner.plan(std::vector<ScanCandidate>{}), VellScanSelectionPlan::empty());
    EXPECT_EQ(planner.plan(ScanReport{}), VellScanSelectionPlan::empty());
}

TEST_F(SelectionPlannerTest, SelectedKeysFollowTheExecutorsOrder) {
    const auto trashZ = finding(K::userCache, S::safeDefault, B::moveToTrash, "aaa");
    const auto quarantineLast = finding(K::appLeftover, S::safeDefault, B::quarantine, "zzz");
    const auto beta = finding(K::userLog, S::safeDefault, B::moveToTrash, "beta");
    const auto alpha = finding(K::userLog, S::safeDefault, B::moveToTrash, "Alpha");
    const auto plan = planner.plan({trashZ, beta, quarantineLast, alpha});
    EXPECT_THAT(plan.selectedCandidateKeys,
                ElementsAre(quarantineLast.stableKey(), trashZ.stableKey(), alpha.stableKey(), beta.stableKey()));
    EXPECT_EQ(plan.selectedBytes, 4);
}

TEST_F(SelectionPlannerTest, OtherListsKeepInputOrderAndSkipKeysAlreadySelected) {
    const auto selected = finding(K::userCache, S::safeDefault, B::moveToTrash, "shared", {}, 10);
    auto sameKeyBlocked = selected;
    sameKeyBlocked.id = makeUUID();
    sameKeyBlocked.safety = S::blocked;
    const auto review2 = finding(K::userLog, S::reviewRecommended, B::moveToTrash, "r2", {}, 3);
    const auto manual = finding(K::largeFile, S::reviewRecommended, B::moveToTrash, "m", {}, 5);
    const auto review1 = finding(K::appLeftover, S::reviewRecommended, B::quarantine, "r1", {}, 7);
    const auto blocked = finding(K::userLog, S::highRisk, B::moveToTrash, "h", {}, 11);
    const auto plan = planner.plan({review2, sameKeyBlocked, manual, selected, review1, blocked});

    EXPECT_THAT(plan.selectedCandidateKeys, ElementsAre(selected.stableKey()));
    EXPECT_THAT(plan.reviewCandidateKeys, ElementsAre(review2.stableKey(), review1.stableKey()));
    EXPECT_THAT(plan.manualWorkflowCandidateKeys, ElementsAre(manual.stableKey()));
    EXPECT_THAT(plan.blockedCandidateKeys, ElementsAre(blocked.stableKey()));
    EXPECT_EQ(plan.selectedBytes, 10);
    EXPECT_EQ(plan.reviewBytes, 10);
    EXPECT_EQ(plan.manualWorkflowBytes, 5);
    EXPECT_EQ(plan.blockedBytes, 11);
    EXPECT_EQ(plan.reviewCount(), 2u);
}

TEST_F(SelectionPlannerTest, DuplicateKeysAreKeptAndTotalsAreExact) {
    const std::int64_t fourTB = 4'000'000'000'000;
    const auto a = finding(K::userCache, S::safeDefault, B::moveToTrash, "same", {}, fourTB);
    auto b = a;
    b.id = makeUUID();
    const auto review = finding(K::userLog, S::reviewRecommended, B::moveToTrash, "r", {}, fourTB);
    auto reviewTwin = review;
    reviewTwin.safety = S::blocked;
    const auto plan = planner.plan({a, b, review, reviewTwin});
    EXPECT_THAT(plan.selectedCandidateKeys, ElementsAre(a.stableKey(), a.stableKey()));
    EXPECT_EQ(plan.selectedBytes, fourTB);  // one item listed twice holds its bytes once
    const auto other = finding(K::userCache, S::safeDefault, B::moveToTrash, "other", {}, fourTB);
    EXPECT_EQ(planner.plan({a, other}).selectedBytes, 2 * fourTB);
    EXPECT_THAT(plan.reviewCandidateKeys, ElementsAre(review.stableKey()));
    EXPECT_THAT(plan.blockedCandidateKeys, ElementsAre(review.stableKey()));

    const auto huge = finding(K::userCache, S::safeDefault, B::moveToTrash, "huge", {},
                              std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(planner.plan({huge, a}).selectedBytes, std::numeric_limits<std::int64_t>::max());
}

TEST_F(SelectionPlannerTest, AFindingInsideAnotherOfTheSameListIsFreedWithItAndCountedOnce) {
    const auto at = [](K kind, S safety, const char* path, std::int64_t size) {
        auto candidate = finding(kind, safety, B::moveToTrash, std::filesystem::path(path).filename().string(), {}, size);
        candidate.path = path;
        return candidate;
    };
    const auto cache = at(K::userCache, S::safeDefault, "~/.cache/someapp", 10);
    const auto logsInside = at(K::userLog, S::safeDefault, "~/.cache/someapp/logs", 4);
    const auto besideByName = at(K::userCache, S::safeDefault, "~/.cache/someapp-2", 3); // not inside: counts
    const auto reviewed = at(K::userLog, S::reviewRecommended, "~/Library/Logs", 7);
    const auto reviewedInside = at(K::userLog, S::reviewRecommended, "~/Library/Logs/app.log", 2);
    const auto plan = planner.plan({logsInside, cache, besideByName, reviewedInside, reviewed});
    EXPECT_EQ(plan.selectedCount(), 3u); // still selected, so cleaning it when alone stays possible
    EXPECT_EQ(plan.selectedBytes, 13);
    EXPECT_EQ(plan.reviewCount(), 2u);
    EXPECT_EQ(plan.reviewBytes, 7);
}

// The plan's figures are what acting would free: the storage map (a map of the disk, the home
// itself) adds nothing, nor does a name of a file that keeps another name.
TEST_F(SelectionPlannerTest, MapNodesAndSecondNamesFreeNothing) {
    auto home = finding(K::storageNode, S::reviewRecommended, B::revealOnly, "home", {}, 3'520'000);
    home.module = CorvaneModule::storageMap;
    home.path = "~";
    auto folder = home;
    folder.displayName = "Documents";
    folder.path = "~/Documents";
    auto linked = finding(K::duplicateFile, S::reviewRecommended, B::moveToTrash, "tax.pdf",
                          {{"reclaimableBytes", "0"}}, 10'000);
    const auto copy = finding(K::duplicateFile, S::reviewRecommended, B::moveToTrash, "video.bin", {}, 10'000);
    const auto cache = finding(K::userCache, S::safeDefault, B::moveToTrash, "cache", {}, 40);
    const auto plan = planner.plan({home, folder, linked, copy, cache});
    EXPECT_EQ(plan.selectedBytes, 40);
    EXPECT_EQ(plan.reviewBytes + plan.manualWorkflowBytes + plan.blockedBytes, 10'000)
        << "the real copy only; the map's nodes are listed, never counted";
    EXPECT_EQ(plan.manualWorkflowCount() + plan.reviewCount() + plan.blockedCount(), 4u);
}

TEST_F(SelectionPlannerTest, PlanLooksUpDispositionsAndSelectedCandidates) {
    VellScanSelectionPlan plan;
    const auto inBoth = finding(K::userCache, S::safeDefault, B::moveToTrash, "both");
    const auto blockedAndManual = finding(K::userLog, S::blocked, B::moveToTrash, "bm");
    const auto manual = finding(K::largeFile, S::reviewRecommended, B::moveToTrash, "m");
    const auto unknown = finding(K::userLog, S::blocked, B::moveToTrash, "unknown");
    plan.selectedCandidateKeys = {inBoth.stableKey(), "missing", inBoth.stableKey()};
    plan.blockedCandidateKeys = {inBoth.stableKey(), blockedAndManual.stableKey()};
    plan.manualWorkflowCandidateKeys = {blockedAndManual.stableKey(), manual.stableKey()};

    EXPECT_EQ(plan.disposition(inBoth), D::autoSelected);
    EXPECT_EQ(plan.disposition(blockedAndManual), D::blocked);
    EXPECT_EQ(plan.disposition(manual), D::manualWorkflow);
    EXPECT_EQ(plan.disposition(unknown), D::needsReview);
    EXPECT_TRUE(plan.isAutoSelected(inBoth));
    EXPECT_FALSE(plan.isAutoSelected(manual));

    auto twin = inBoth;
    twin.id = makeUUID();
    const auto selected = plan.selectedCandidates({manual, inBoth, twin});
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0].id, inBoth.id);
    EXPECT_EQ(selected[1].id, inBoth.id);
}

TEST_F(SelectionPlannerTest, PlanJsonNeedsAllEightKeys) {
    const auto plan = planner.plan({finding(K::userCache, S::safeDefault, B::moveToTrash, "a", {}, 9),
                                    finding(K::userLog, S::highRisk, B::moveToTrash, "b", {}, 4)});
    const Json json = plan;
    EXPECT_EQ(json.get<VellScanSelectionPlan>(), plan);
    for (const auto& [key, value] : json.items()) {
        Json missing = json;
        missing.erase(key);
        EXPECT_THROW(missing.get<VellScanSelectionPlan>(), CorvaneError) << key;
    }
    Json fractional = json;
    fractional["selectedBytes"] = 9.5;
    EXPECT_THROW(fractional.get<VellScanSelectionPlan>(), CorvaneError);
}

TEST_F(SelectionPlannerTest, PlanJsonKeepsTheKeysOfNamesThatAreNotUtf8) {
    // A key holds the finding's path; a Latin-1 file name must neither stop the plan from being
    // written nor come back changed.
    const auto plan = planner.plan({finding(K::userCache, S::safeDefault, B::moveToTrash, "caf\xE9", {}, 9),
                                    finding(K::userLog, S::highRisk, B::moveToTrash, "\xFF", {}, 4)});
    ASSERT_FALSE(plan.selectedCandidateKeys.empty());
    const Json reread = Json::parse(Json(plan).dump());
    EXPECT_EQ(reread.get<VellScanSelectionPlan>(), plan);
}

} // namespace
} // namespace corvane
