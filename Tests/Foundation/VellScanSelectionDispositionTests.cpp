/*
 * Fixes how a candidate's kind, safety, behavior and metadata lead to a selection disposition, and
 * when it may join a review batch cleanup. Two table tests build their candidates through one
 * helper and differ in what they vary: the first mixes all inputs, the second holds the kind
 * still. The last test ties the dispositions to their JSON spelling and their listed order.
 */
#include "CorvaneCore/Foundation/VellScanSelectionDisposition.hpp"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {
namespace {

using D = VellScanSelectionDisposition;
using S = SafetyClassification;
using B = RemovalBehavior;
using K = CandidateKind;

// Sets just the four fields the tests vary and leaves the rest at their defaults. Omitted metadata
// is an empty map, so such a row has no key that could make it batch eligible.
ScanCandidate candidate(K kind, S safety, B behavior, Metadata metadata = {}) {
    ScanCandidate c;
    c.kind = kind;
    c.safety = safety;
    c.behavior = behavior;
    c.metadata = std::move(metadata);
    return c;
}

TEST(VellScanSelectionDisposition, FirstMatchingRuleDecides) {
    struct Case { const char* name; ScanCandidate c; D expected; };
    // Rows are best read in pairs that differ in one input. A reviewRecommended largeFile is
    // manualWorkflow, but becomes needsReview once batchCleanupEligible is "true". A userCache
    // moved to Trash is needsReview, yet revealOnly makes it manualWorkflow and highRisk makes it
    // blocked. Even safeDefault loses autoSelected when the behavior is removePermanently.
    const std::vector<Case> cases{
        {"high risk beats safe kind", candidate(K::userCache, S::highRisk, B::moveToTrash), D::blocked},
        {"blocked", candidate(K::trash, S::blocked, B::quarantine), D::blocked},
        {"safe default to Trash", candidate(K::largeFile, S::safeDefault, B::moveToTrash), D::autoSelected},
        {"safe default quarantined", candidate(K::malwareThreat, S::safeDefault, B::quarantine), D::autoSelected},
        {"safe default deleted for good", candidate(K::userCache, S::safeDefault, B::removePermanently),
         D::manualWorkflow},
        {"batch eligible large file", candidate(K::largeFile, S::reviewRecommended, B::moveToTrash,
                                                {{"batchCleanupEligible", "true"}}), D::needsReview},
        {"review cache", candidate(K::userCache, S::reviewRecommended, B::moveToTrash), D::needsReview},
        {"review large file", candidate(K::largeFile, S::reviewRecommended, B::moveToTrash), D::manualWorkflow},
        {"app closed download", candidate(K::download, S::safeWithAppClosed, B::quarantine), D::manualWorkflow},
        {"leftover", candidate(K::appLeftover, S::safeWithAppClosed, B::moveToTrash), D::needsReview},
        {"installer", candidate(K::appInstaller, S::reviewRecommended, B::quarantine), D::needsReview},
        {"mail attachment", candidate(K::mailAttachment, S::reviewRecommended, B::moveToTrash), D::needsReview},
        {"privacy item", candidate(K::privacyItem, S::reviewRecommended, B::moveToTrash), D::manualWorkflow},
        {"memory pressure", candidate(K::memoryPressure, S::reviewRecommended, B::moveToTrash), D::manualWorkflow},
        {"login item disabled", candidate(K::loginItem, S::reviewRecommended, B::disable), D::manualWorkflow},
        {"cache reveal only", candidate(K::userCache, S::reviewRecommended, B::revealOnly), D::manualWorkflow},
    };
    for (const auto& c : cases) EXPECT_EQ(vellScanSelectionDisposition(c.c), c.expected) << c.name;
}

TEST(VellScanSelectionDisposition, BatchEligibilityNeedsExactMetadata) {
    struct Case { S safety; B behavior; Metadata metadata; bool expected; };
    // Values must match exactly, so "TRUE" does not count, and manualReviewRequired speaks for
    // eligibility only as "false". The selectionPolicy row passes with requiresWipeConfirmation
    // and safeWithAppClosed together; dropping the confirmation or changing the safety to
    // reviewRecommended turns it false. Good metadata does not rescue safeDefault, highRisk or
    // removePermanently.
    const std::vector<Case> cases{
        {S::reviewRecommended, B::moveToTrash, {{"batchCleanupEligible", "true"}}, true},
        {S::reviewRecommended, B::quarantine, {{"manualReviewRequired", "false"}}, true},
        {S::safeWithAppClosed, B::moveToTrash, {{"requiresReview", "false"}}, true},
        {S::reviewRecommended, B::moveToTrash, {{"lowRiskDefaultSuggestion", "true"}}, true},
        {S::safeWithAppClosed, B::moveToTrash,
         {{"selectionPolicy", "selectable-after-apps-close"}, {"requiresWipeConfirmation", "true"}}, true},
        {S::reviewRecommended, B::moveToTrash,
         {{"selectionPolicy", "selectable-after-apps-close"}, {"requiresWipeConfirmation", "true"}}, false},
        {S::safeWithAppClosed, B::moveToTrash, {{"selectionPolicy", "selectable-after-apps-close"}}, false},
        {S::reviewRecommended, B::moveToTrash, {{"batchCleanupEligible", "TRUE"}}, false},
        {S::reviewRecommended, B::moveToTrash, {{"manualReviewRequired", "true"}}, false},
        {S::reviewRecommended, B::moveToTrash, {}, false},
        {S::safeDefault, B::moveToTrash, {{"batchCleanupEligible", "true"}}, false},
        {S::highRisk, B::moveToTrash, {{"batchCleanupEligible", "true"}}, false},
        {S::reviewRecommended, B::removePermanently, {{"batchCleanupEligible", "true"}}, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        // The kind stays largeFile, so a differing result comes from safety, behavior or metadata.
        // Rows have no names, hence the index in the failure message.
        EXPECT_EQ(isReviewBatchCleanupEligible(candidate(K::largeFile, c.safety, c.behavior, c.metadata)), c.expected)
            << "case " << i;
    }
}

TEST(VellScanSelectionDisposition, RawValues) {
    EXPECT_EQ(nlohmann::json(D::manualWorkflow), "manualWorkflow");
    EXPECT_EQ(nlohmann::json("autoSelected").get<D>(), D::autoSelected);
    // Spelling is case-sensitive, and an unknown name throws instead of falling back to some
    // default disposition.
    EXPECT_THROW(nlohmann::json("AutoSelected").get<D>(), CorvaneError);
    // Order counts in this comparison, so rearranging the dispositions fails here too.
    EXPECT_EQ(allVellScanSelectionDispositions(),
              (std::array<D, 4>{D::autoSelected, D::needsReview, D::manualWorkflow, D::blocked}));
}

} // namespace
} // namespace corvane
