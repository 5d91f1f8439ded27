/*
 * Sorts one list of scan findings into the position lists, byte totals and lookup tables the
 * review screens read. build walks the findings once, files each by its selection disposition and
 * removal behavior, and finally puts the safe ones into execution order. The buckets hold
 * positions in the finding list, so a position has meaning only for the index it came from.
 */
#include "CorvaneApp/VellScanScreen/ResultsIndex.hpp"

#include "CorvaneCore/Actions/ActionExecutor.hpp"
#include "CorvaneCore/Foundation/FindingFigures.hpp"
#include "CorvaneCore/Foundation/SaturatingArithmetic.hpp"

namespace corvane::app {

namespace {

// Permanent removal is not in this set, so an auto-selected finding with that behavior enters
// neither the safe list nor safeBytes.
bool resultsIndexSafeBehavior(RemovalBehavior behavior) {
    return behavior == RemovalBehavior::moveToTrash || behavior == RemovalBehavior::quarantine ||
           behavior == RemovalBehavior::providerCommand || behavior == RemovalBehavior::terminateProcess;
}

bool resultsIndexConfirmationBehavior(RemovalBehavior behavior) {
    return resultsIndexSafeBehavior(behavior) || behavior == RemovalBehavior::removePermanently;
}

// One static empty vector, so similarImageCluster can return a reference even without a cluster; a
// local one would dangle.
const std::vector<std::size_t>& resultsIndexNoCluster() {
    static const std::vector<std::size_t> none;
    return none;
}

} // namespace

// An unknown id gives size(), one past the last finding: with 5 findings a miss is 5. Compare with
// size() before using the result.
std::size_t ResultsIndex::position(const std::string& id) const {
    const auto found = positionsByID.find(id);
    return found == positionsByID.end() ? size() : found->second;
}

// Copies the findings in the order of the positions given, so the execution order kept in safe
// carries over to the result.
std::vector<ScanCandidate> ResultsIndex::select(const std::vector<std::size_t>& positions) const {
    std::vector<ScanCandidate> selected;
    selected.reserve(positions.size());
    for (const std::size_t position : positions) selected.push_back(at(position));
    return selected;
}

// The cluster includes the finding asked about, so it can hold just one position when no other
// finding has the same hash.
const std::vector<std::size_t>& ResultsIndex::similarImageCluster(std::size_t position) const {
    if (position >= size()) return resultsIndexNoCluster();
    const auto& candidate = at(position);
    if (candidate.kind != CandidateKind::similarImage) return resultsIndexNoCluster();
    const auto hash = candidate.metadata.find("perceptualHash");
    if (hash == candidate.metadata.end() || hash->second.empty()) return resultsIndexNoCluster();
    const auto found = similarImageClusters.find(hash->second);
    return found == similarImageClusters.end() ? resultsIndexNoCluster() : found->second;
}

std::shared_ptr<const ResultsIndex> ResultsIndex::build(std::vector<ScanCandidate> candidates) {
    return build(std::make_shared<const std::vector<ScanCandidate>>(std::move(candidates)));
}

std::shared_ptr<const ResultsIndex> ResultsIndex::build(std::shared_ptr<const std::vector<ScanCandidate>> candidates) {
    auto index = std::make_shared<ResultsIndex>();
    // A null list counts as an empty one; the reference taken below needs an object to refer to.
    if (!candidates) candidates = std::make_shared<const std::vector<ScanCandidate>>();
    index->candidates = candidates;
    const auto& list = *candidates;
    // A folder listed with its own children (a storage map) holds their bytes once.
    index->totalBytes = outermostItemBytes(list);
    index->groups = ScanResultGrouper().groups(list);
    index->dispositions.reserve(list.size());
    index->positionsByID.reserve(list.size());

    // These two run in parallel: entry k of both names the same finding.
    std::vector<const ScanCandidate*> safeCandidates;
    std::vector<std::size_t> safePositions;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& candidate = list[i];
        const auto disposition = vellScanSelectionDisposition(candidate);
        index->dispositions.push_back(disposition);
        // emplace keeps an existing entry, so of two findings with the same id the earlier
        // position wins.
        index->positionsByID.emplace(candidate.id, i);
        switch (disposition) {
        case VellScanSelectionDisposition::autoSelected:
            if (resultsIndexSafeBehavior(candidate.behavior)) {
                safeCandidates.push_back(&candidate);
                safePositions.push_back(i);
                index->safeBytes = saturatingAdd(index->safeBytes, candidate.sizeBytes);
            }
            break;
        case VellScanSelectionDisposition::needsReview:
            // Findings dropped here are in no review list, yet they keep their entry in
            // dispositions, which must stay one per finding.
            if (!resultsIndexConfirmationBehavior(candidate.behavior)) break;
            if (isReviewBatchCleanupEligible(candidate)) {
                index->batchReview.push_back(i);
                index->batchReviewBytes = saturatingAdd(index->batchReviewBytes, candidate.sizeBytes);
            } else {
                index->rowReview.push_back(i);
            }
            break;
        case VellScanSelectionDisposition::manualWorkflow: index->workflow.push_back(i); break;
        case VellScanSelectionDisposition::blocked: index->blocked.push_back(i); break;
        }
        // Runs for all dispositions, so a cluster can mix safe findings with ones that need
        // review.
        if (candidate.kind == CandidateKind::similarImage) {
            const auto hash = candidate.metadata.find("perceptualHash");
            if (hash != candidate.metadata.end() && !hash->second.empty()) {
                index->similarImageClusters[hash->second].push_back(i);
            }
        }
    }
    const auto order = ActionExecutor::executionOrder(safeCandidates);
    index->safe.reserve(order.size());
    // The order counts within safeCandidates, not the full list. With safe findings at 2, 5 and 9
    // and an order of 1, 0, 2, safe becomes 5, 2, 9.
    for (const std::size_t position : order) index->safe.push_back(safePositions[position]);
    return index;
}

} // namespace corvane::app
