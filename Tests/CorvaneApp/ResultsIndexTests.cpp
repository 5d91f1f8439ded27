// The results index is built in one walk of the list; what it holds must be what each part gives
// when asked on its own: the grouper's cards, each finding's disposition, the safe set in the
// executor's order, the review, workflow and blocked sets in list order, the saturating totals,
// the similar-image clusters and the id look-up (the first position of a repeated id).

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "CorvaneCore/Actions/ActionExecutor.hpp"
#include "CorvaneCore/Foundation/FindingFigures.hpp"
#include "ReviewFixtures.hpp"

namespace corvane::app::reviewtest {
namespace {

// Every disposition and behaviour, names that collate ignoring case, repeated ids, metadata that
// splits cards (one value holding the key's separator), similar images with and without a hash,
// and sizes that overflow when summed.
std::vector<ScanCandidate> indexFixture() {
    const CandidateKind kinds[] = {CandidateKind::userCache,  CandidateKind::similarImage, CandidateKind::appBundle,
                                   CandidateKind::appLeftover, CandidateKind::malwareThreat, CandidateKind::duplicateFile};
    const char* names[] = {"beta", "Alpha", "alpha", "Émile", "zeta", "", "Beta"};
    std::vector<ScanCandidate> list;
    for (int i = 0; i < 420; ++i) {
        auto candidate = reviewCandidate(std::string(names[i % 7]) + (i % 3 == 0 ? "" : std::to_string(i % 11)),
                                         static_cast<SafetyClassification>(i % 5),
                                         static_cast<RemovalBehavior>((i / 5) % 10), kinds[(i / 3) % 6],
                                         i % 4 == 0 ? CorvaneModule::files : CorvaneModule::clean,
                                         i % 53 == 0 ? std::numeric_limits<std::int64_t>::max() / 2 : 100 + i);
        if (i % 9 == 0) candidate.id = "repeated-" + std::to_string(i % 4);
        if (i % 8 == 0) candidate.metadata["batchCleanupEligible"] = "true";
        if (i % 10 == 0) candidate.metadata["provider"] = i % 20 == 0 ? "a|b" : "a";
        if (i % 15 == 0) candidate.metadata["source"] = "b";
        if (i % 6 == 1) candidate.metadata["perceptualHash"] = i % 5 == 0 ? "" : "hash-" + std::to_string(i % 4);
        if (i % 12 == 5) candidate.metadata["duplicateHash"] = "dup";
        list.push_back(std::move(candidate));
    }
    return list;
}

std::vector<std::string> indexIDs(const ResultsIndex& index, const std::vector<std::size_t>& positions) {
    std::vector<std::string> ids;
    for (const auto position : positions) ids.push_back(index.at(position).id);
    return ids;
}

TEST(ResultsIndex, OneWalkHoldsWhatEachPartGivesOnItsOwn) {
    const auto list = indexFixture();
    const auto index = ResultsIndex::build(list);
    ASSERT_EQ(index->size(), list.size());

    EXPECT_EQ(index->groups, ScanResultGrouper().groups(list));

    std::vector<ScanCandidate> safe, batchFindings, reviewFindings;
    std::vector<std::size_t> batch, row, workflow, blocked;
    const auto confirmable = [](RemovalBehavior behavior) {
        return behavior == RemovalBehavior::moveToTrash || behavior == RemovalBehavior::quarantine ||
               behavior == RemovalBehavior::providerCommand || behavior == RemovalBehavior::terminateProcess ||
               behavior == RemovalBehavior::removePermanently;
    };
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto disposition = vellScanSelectionDisposition(list[i]);
        EXPECT_EQ(index->dispositions.at(i), disposition) << i;
        if (disposition == VellScanSelectionDisposition::autoSelected && confirmable(list[i].behavior) &&
            list[i].behavior != RemovalBehavior::removePermanently) {
            safe.push_back(list[i]);
        }
        if (disposition == VellScanSelectionDisposition::needsReview && confirmable(list[i].behavior)) {
            (isReviewBatchCleanupEligible(list[i]) ? batch : row).push_back(i);
            if (isReviewBatchCleanupEligible(list[i])) batchFindings.push_back(list[i]);
            reviewFindings.push_back(list[i]);
        }
        if (disposition == VellScanSelectionDisposition::manualWorkflow) workflow.push_back(i);
        if (disposition == VellScanSelectionDisposition::blocked) blocked.push_back(i);
    }
    std::vector<std::string> safeIDs;
    for (const auto& candidate : ActionExecutor::executionPlan(safe)) safeIDs.push_back(candidate.id);
    EXPECT_EQ(indexIDs(*index, index->safe), safeIDs);
    EXPECT_EQ(index->batchReview, batch);
    EXPECT_EQ(index->rowReview, row);
    EXPECT_EQ(index->workflow, workflow);
    EXPECT_EQ(index->blocked, blocked);
    // The fixture reaches every set, so the comparisons above say something.
    EXPECT_FALSE(safe.empty() || batch.empty() || row.empty() || workflow.empty() || blocked.empty());
    // Findings at the same place count once in every total, as the banner's figure does.
    EXPECT_EQ(index->safeBytes, outermostItemBytes(safe));
    EXPECT_EQ(index->batchReviewBytes, outermostItemBytes(batchFindings));
    EXPECT_EQ(index->reviewBytes, outermostItemBytes(reviewFindings));
    EXPECT_EQ(index->totalBytes, outermostItemBytes(list));
}

TEST(ResultsIndex, AFindingInsideAnotherOfTheSameSetCountsOnceInItsBytes) {
    auto cache = reviewCandidate("someapp", SafetyClassification::safeDefault);
    cache.path = "~/.cache/someapp";
    auto logs = reviewCandidate("someapp/logs", SafetyClassification::safeDefault, RemovalBehavior::moveToTrash,
                                CandidateKind::userLog, CorvaneModule::clean, 400);
    logs.path = "~/.cache/someapp/logs";
    auto beside = reviewCandidate("someapp-2", SafetyClassification::safeDefault, RemovalBehavior::moveToTrash,
                                  CandidateKind::userCache, CorvaneModule::clean, 30);
    beside.path = "~/.cache/someapp-2";
    auto folder = reviewCandidate("old", SafetyClassification::reviewRecommended, RemovalBehavior::moveToTrash,
                                  CandidateKind::largeFile, CorvaneModule::files, 700);
    folder.path = "~/Downloads/old";
    folder.metadata["batchCleanupEligible"] = "true";
    auto inFolder = folder;
    inFolder.id = makeUUID();
    inFolder.path = "~/Downloads/old/a.iso";
    inFolder.sizeBytes = 500;
    const auto index = ResultsIndex::build({logs, cache, beside, inFolder, folder});
    EXPECT_EQ(index->safe.size(), 3u);
    EXPECT_EQ(index->safeBytes, 1030);
    EXPECT_EQ(index->batchReview.size(), 2u);
    EXPECT_EQ(index->batchReviewBytes, 700);
}

TEST(ResultsIndex, IdLookUpAndClustersOverTheWholeList) {
    const auto list = indexFixture();
    const auto index = ResultsIndex::build(list);
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::size_t first = 0;
        while (list[first].id != list[i].id) ++first;
        EXPECT_EQ(index->position(list[i].id), first) << i;

        std::vector<std::size_t> cluster;
        const auto* hash = metadataValue(list[i], "perceptualHash");
        if (list[i].kind == CandidateKind::similarImage && hash && !hash->empty()) {
            for (std::size_t j = 0; j < list.size(); ++j) {
                if (list[j].kind == CandidateKind::similarImage && hasMetadataValue(list[j], "perceptualHash", *hash)) {
                    cluster.push_back(j);
                }
            }
        }
        EXPECT_EQ(index->similarImageCluster(i), cluster) << i;
    }
    EXPECT_EQ(index->position("not listed"), list.size());
    EXPECT_TRUE(index->similarImageCluster(list.size()).empty());

    const auto empty = ResultsIndex::build(std::vector<ScanCandidate>{});
    EXPECT_EQ(empty->position("anything"), 0u);
    EXPECT_TRUE(empty->groups.empty());
    EXPECT_TRUE(empty->safe.empty());
}

} // namespace
} // namespace corvane::app::reviewtest
