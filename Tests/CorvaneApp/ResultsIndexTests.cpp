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
        // Each module's findings in a folder of their own: paths repeat within a module, never
        // across modules (those fold into one row, tested on their own below).
        if (candidate.module == CorvaneModule::files) candidate.path = "~/Downloads/" + candidate.displayName;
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

ScanCandidate indexFindingAt(const std::string& path, CorvaneModule module, CandidateKind kind,
                             SafetyClassification safety, std::int64_t bytes, bool partial = false) {
    auto candidate = reviewCandidate(path.substr(path.rfind('/') + 1), safety, RemovalBehavior::moveToTrash, kind, module,
                                     bytes);
    candidate.path = path;
    if (partial) candidate.metadata["sizeIsPartial"] = "true";
    return candidate;
}

std::vector<std::string> indexRows(const ResultsIndex& index) {
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < index.size(); ++i) {
        rows.push_back(std::string(toString(index.at(i).module)) + " " + index.at(i).path.value_or(""));
    }
    return rows;
}

// One item, one row: findings of several modules at one path (Clean and Local AI both list the
// pip cache) are one row in a list of several modules' findings, classed the stricter way, sized
// by the whole measure and counted once, so each card is the sum of its rows. A storage-map node
// at the path (a map of the disk) and a module's own list stay as they are.
TEST(ResultsIndex, FindingsOfSeveralModulesAtOnePathAreOneRow) {
    using M = CorvaneModule;
    using K = CandidateKind;
    using S = SafetyClassification;
    const auto cleanPip = indexFindingAt("~/.cache/pip", M::clean, K::userCache, S::safeWithAppClosed, 20'000, true);
    const auto localPip = indexFindingAt("~/.cache/pip", M::localAI, K::aiCache, S::reviewRecommended, 31'000);
    auto localPipAsSafe = localPip;
    localPipAsSafe.safety = S::safeWithAppClosed;
    const auto mapPip = indexFindingAt("~/.cache/pip", M::storageMap, K::storageNode, S::reviewRecommended, 31'500);
    const auto npm = indexFindingAt("~/.cache/npm", M::clean, K::userCache, S::safeWithAppClosed, 12'000);
    const auto model = indexFindingAt("~/.ollama/models", M::localAI, K::aiModelWeight, S::reviewRecommended, 80'000);
    const auto logA = indexFindingAt("~/.cache/app/log", M::clean, K::userLog, S::safeDefault, 300);
    const auto logB = indexFindingAt("~/.cache/app/log", M::clean, K::userLog, S::safeDefault, 300);

    struct Case {
        const char* what;
        std::vector<ScanCandidate> list;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"two modules at one path", {cleanPip, npm, localPip, model},
         {"clean ~/.cache/npm", "localAI ~/.cache/pip", "localAI ~/.ollama/models"}},
        {"the first of equals stays", {npm, cleanPip, localPipAsSafe}, {"clean ~/.cache/npm", "clean ~/.cache/pip"}},
        {"a map node at the path stays", {cleanPip, localPip, mapPip}, {"localAI ~/.cache/pip", "storageMap ~/.cache/pip"}},
        {"one module's own list", {localPip, model}, {"localAI ~/.cache/pip", "localAI ~/.ollama/models"}},
        {"one module twice at a path", {logA, logB}, {"clean ~/.cache/app/log", "clean ~/.cache/app/log"}},
    };
    for (const auto& c : cases) {
        const auto index = ResultsIndex::build(c.list);
        EXPECT_EQ(indexRows(*index), c.rows) << c.what;
        EXPECT_EQ(index->publishedCount, c.list.size()) << c.what;
    }

    const auto index = ResultsIndex::build({cleanPip, npm, localPip, model});
    const auto& pip = index->at(1);
    EXPECT_EQ(pip.safety, S::reviewRecommended);   // the stricter class, with its own finding's id
    EXPECT_EQ(pip.id, localPip.id);
    EXPECT_EQ(pip.sizeBytes, 31'000);              // the whole measure, not the partial one
    EXPECT_FALSE(sizeIsPartial(pip));
    EXPECT_EQ(index->totalBytes, 31'000 + 12'000 + 80'000);
    EXPECT_FALSE(index->totalIsPartial);
    EXPECT_EQ(index->rowReview.size() + index->batchReview.size() + index->safe.size() + index->workflow.size(), 3u);
    std::int64_t cards = 0;
    for (const auto& group : index->groups) {
        std::int64_t rows = 0;
        int count = 0;
        for (std::size_t i = 0; i < index->size(); ++i) {
            if (scanResultGroupingKey(index->at(i)) != group.id) continue;
            rows += index->at(i).sizeBytes;
            ++count;
        }
        EXPECT_EQ(group.totalBytes, rows) << group.title;
        EXPECT_EQ(group.count, count) << group.title;
        cards += group.totalBytes;
    }
    EXPECT_EQ(cards, index->totalBytes);
}

// The total is partial exactly when a finding it counts is: not one it counts through the folder
// it lies in, and not a storage-map node, which no total counts.
TEST(ResultsIndex, TheTotalIsPartialWhenAFindingItCountsIs) {
    using M = CorvaneModule;
    using K = CandidateKind;
    using S = SafetyClassification;
    const auto whole = indexFindingAt("~/.cache/app", M::clean, K::userCache, S::safeDefault, 7'000);
    const auto partInside = indexFindingAt("~/.cache/app/logs", M::clean, K::userLog, S::safeDefault, 500, true);
    const auto partBeside = indexFindingAt("~/.cache/other", M::clean, K::userCache, S::safeDefault, 500, true);
    const auto partMap = indexFindingAt("~", M::storageMap, K::storageNode, S::reviewRecommended, 90'000, true);
    struct Case {
        const char* what;
        std::vector<ScanCandidate> list;
        bool partial;
    };
    const Case cases[] = {
        {"all whole", {whole}, false},
        {"a partial finding beside", {whole, partBeside}, true},
        {"a partial finding inside a whole one", {partInside, whole}, false},
        {"a partial storage-map node", {partMap, whole}, false},
        {"a partial finding alone", {partInside}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(ResultsIndex::build(c.list)->totalIsPartial, c.partial) << c.what;
}

} // namespace
} // namespace corvane::app::reviewtest
