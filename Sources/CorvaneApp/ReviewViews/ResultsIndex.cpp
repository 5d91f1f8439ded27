#include "CorvaneApp/ReviewViews/ResultsIndex.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>

#include "CorvaneCore/Actions/ActionExecutor.hpp"
#include "CorvaneCore/Foundation/FindingFigures.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"

namespace corvane::app {

namespace {

bool resultsIndexSafeBehavior(RemovalBehavior behavior) {
    return behavior == RemovalBehavior::moveToTrash || behavior == RemovalBehavior::quarantine ||
           behavior == RemovalBehavior::providerCommand || behavior == RemovalBehavior::terminateProcess;
}

bool resultsIndexConfirmationBehavior(RemovalBehavior behavior) {
    return resultsIndexSafeBehavior(behavior) || behavior == RemovalBehavior::removePermanently;
}

// The slot of the id with this hash: the one holding its position, else the free slot where it
// would go. The table is never more than half full, so a free slot is always found.
std::size_t resultsIndexSlot(const std::vector<ResultsIndex::PositionSlot>& slotTable, const std::vector<ScanCandidate>& list,
                             std::string_view id, std::size_t hash) {
    const std::size_t mask = slotTable.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const auto& held = slotTable[slot];
        if (held.heldPosition == 0 || (held.hash == hash && list[held.heldPosition - 1].id == id)) return slot;
    }
}

const std::string& resultsIndexPerceptualHashKey() {
    static const std::string key = "perceptualHash";
    return key;
}

const std::vector<std::size_t>& resultsIndexNoCluster() {
    static const std::vector<std::size_t> none;
    return none;
}

} // namespace

std::size_t ResultsIndex::position(const std::string& id) const {
    if (positionSlots.empty()) return size();
    const std::size_t hash = std::hash<std::string_view>()(id);
    const std::size_t held = positionSlots[resultsIndexSlot(positionSlots, *candidates, id, hash)].heldPosition;
    return held == 0 ? size() : held - 1;
}

std::vector<ScanCandidate> ResultsIndex::select(const std::vector<std::size_t>& positions) const {
    std::vector<ScanCandidate> selected;
    selected.reserve(positions.size());
    for (const std::size_t position : positions) selected.push_back(at(position));
    return selected;
}

const std::vector<std::size_t>& ResultsIndex::similarImageCluster(std::size_t position) const {
    if (position >= size()) return resultsIndexNoCluster();
    const auto& candidate = at(position);
    if (candidate.kind != CandidateKind::similarImage) return resultsIndexNoCluster();
    const auto* hash = metadataValue(candidate, resultsIndexPerceptualHashKey());
    if (!hash || hash->empty()) return resultsIndexNoCluster();
    const auto found = similarImageClusters.find(*hash);
    return found == similarImageClusters.end() ? resultsIndexNoCluster() : found->second;
}

bool ResultsIndex::similarImageComparable(std::size_t position) const {
    const auto& cluster = similarImageCluster(position);
    if (cluster.size() >= 2) return true;
    if (cluster.empty()) return false;
    const auto* kept = metadataValue(at(position), "recommendedKeepPath");
    return kept != nullptr && !kept->empty();
}

std::shared_ptr<const ResultsIndex> ResultsIndex::build(std::vector<ScanCandidate> candidates) {
    return build(std::make_shared<const std::vector<ScanCandidate>>(std::move(candidates)));
}

std::shared_ptr<const ResultsIndex> ResultsIndex::build(std::shared_ptr<const std::vector<ScanCandidate>> candidates) {
    auto index = std::make_shared<ResultsIndex>();
    if (!candidates) candidates = std::make_shared<const std::vector<ScanCandidate>>();
    index->publishedCount = candidates->size();
    // How the findings lie inside one another, worked out once for every total below: a folder
    // listed with its own children (a storage map) holds their bytes once in each. The same
    // nesting tells which paths several findings list; where modules meet at one, the list is
    // folded to one row per item and its nesting worked out again (rare, so usually free).
    std::optional<FindingNesting> nested(std::in_place, *candidates);
    if (auto folded = withSharedPathsFolded(*nested)) {
        candidates = std::make_shared<const std::vector<ScanCandidate>>(std::move(*folded));
        nested.emplace(*candidates);
    }
    const FindingNesting& nesting = *nested;
    index->candidates = candidates;
    const auto& list = *candidates;
    index->dispositions.reserve(list.size());
    std::size_t slotCount = 1;
    while (slotCount < list.size() * 2) slotCount <<= 1;
    index->positionSlots.assign(slotCount, {});

    // One walk of the list feeds the cards, the dispositions, the id table, the action sets and
    // the clusters.
    ScanResultCardCollector cards(nesting, HomeLayout::processKind());
    // Storage-map nodes are a map of the disk: never part of the results' total. The action sets
    // say what acting would free: a name of a file that keeps another frees nothing.
    FindingNesting::Total totalBytes(nesting);
    FindingNesting::Total safeBytes(nesting, true), batchReviewBytes(nesting, true), reviewBytes(nesting, true);
    std::vector<const ScanCandidate*> safeCandidates;
    std::vector<std::size_t> safePositions;
    std::vector<std::size_t> partialInTotal; // ascending
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& candidate = list[i];
        const bool partial = sizeIsPartial(candidate);
        if (!isDiskMapNode(candidate)) {
            totalBytes.add(i);
            if (partial) partialInTotal.push_back(i);
        }
        const auto disposition = cards.add(candidate);
        index->dispositions.push_back(disposition);
        const std::size_t hash = std::hash<std::string_view>()(candidate.id);
        auto& slot = index->positionSlots[resultsIndexSlot(index->positionSlots, list, candidate.id, hash)];
        if (slot.heldPosition == 0) slot = {i + 1, hash};
        switch (disposition) {
        case VellScanSelectionDisposition::autoSelected:
            if (resultsIndexSafeBehavior(candidate.behavior)) {
                safeCandidates.push_back(&candidate);
                safePositions.push_back(i);
                safeBytes.add(i);
            }
            break;
        case VellScanSelectionDisposition::needsReview:
            if (!resultsIndexConfirmationBehavior(candidate.behavior)) break;
            reviewBytes.add(i);
            if (isReviewBatchCleanupEligible(candidate)) {
                index->batchReview.push_back(i);
                batchReviewBytes.add(i);
            } else {
                index->rowReview.push_back(i);
            }
            break;
        case VellScanSelectionDisposition::manualWorkflow: index->workflow.push_back(i); break;
        case VellScanSelectionDisposition::blocked: index->blocked.push_back(i); break;
        }
        if (partial) index->partialGroupIDs.insert(scanResultGroupingKey(candidate));
        if (candidate.kind == CandidateKind::similarImage) {
            const auto* hash = metadataValue(candidate, resultsIndexPerceptualHashKey());
            if (hash && !hash->empty()) index->similarImageClusters[*hash].push_back(i);
        }
    }
    index->groups = cards.cards();
    index->totalBytes = totalBytes.bytes();
    // A partial finding inside another the total counts (a log folder inside its cache) adds
    // nothing, so only the others make the total partial.
    if (!partialInTotal.empty()) {
        const auto leftOut = nesting.leftOut(totalBytes.kept());
        index->totalIsPartial = std::any_of(partialInTotal.begin(), partialInTotal.end(), [&](std::size_t position) {
            return !std::binary_search(leftOut.begin(), leftOut.end(), position);
        });
    }
    index->safeBytes = safeBytes.bytes();
    index->batchReviewBytes = batchReviewBytes.bytes();
    index->reviewBytes = reviewBytes.bytes();
    const auto order = ActionExecutor::executionOrder(safeCandidates);
    index->safe.reserve(order.size());
    for (const std::size_t position : order) index->safe.push_back(safePositions[position]);
    return index;
}

} // namespace corvane::app
