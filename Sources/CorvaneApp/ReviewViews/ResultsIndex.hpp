#pragma once

// What the review views read of one candidate list, worked out once when the list is published:
// the result grouper's cards, each finding's selection disposition, the action sets of the results
// action panel (the safe set already in the action executor's order), their byte totals and the
// similar-image clusters by perceptual hash. A redraw, a page turn or a press only reads it, so no
// view groups, sorts or scans the whole list. Immutable once built; build it off the main thread
// for long lists. Building walks the list once and allocates per card, per cluster and as its
// lists grow, never per finding.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Foundation/ScanResultGrouping.hpp"
#include "CorvaneCore/Foundation/VellScanSelectionDisposition.hpp"

namespace corvane::app {

struct ResultsIndex {
    // The list as published, in the host's order, one row per item: findings of several modules
    // at one path stand as one (withSharedPathsFolded), so a report lists a cache that Clean and
    // Local AI both found once. A module's own list is as its module gave it.
    std::shared_ptr<const std::vector<ScanCandidate>> candidates;
    // How many findings the published list held before that.
    std::size_t publishedCount = 0;
    std::vector<ScanResultGroup> groups;
    // One per candidate, by position.
    std::vector<VellScanSelectionDisposition> dispositions;

    // Action sets as positions into `candidates`. The safe set (auto-selected Trash, quarantine,
    // provider-command and process moves) is in execution order; the others in list order.
    // Batch-review and row-review split the needs-review Trash/quarantine/permanent/provider/
    // process findings by batch eligibility.
    std::vector<std::size_t> safe;
    std::vector<std::size_t> batchReview;
    std::vector<std::size_t> rowReview;
    std::vector<std::size_t> workflow;
    std::vector<std::size_t> blocked;

    // Saturating sums; each counts a finding inside another finding of the same sum (a folder's
    // own children) only through its container. totalBytes sums sizes (outermostItemBytes); the
    // action sets' totals what acting frees (outermostReclaimableBytes).
    std::int64_t totalBytes = 0;
    std::int64_t safeBytes = 0;
    std::int64_t batchReviewBytes = 0;
    std::int64_t reviewBytes = 0; // batch-review and row-review together
    // Whether a finding that totalBytes counts was measured only in part (sizeIsPartial), so the
    // total is too.
    bool totalIsPartial = false;

    // The cards (by id) holding a finding whose size was measured only in part (sizeIsPartial).
    std::unordered_set<std::string> partialGroupIDs;

    // Similar-image findings by their non-empty "perceptualHash", in list order.
    std::unordered_map<std::string, std::vector<std::size_t>> similarImageClusters;
    // Candidate id -> position (the first, should ids repeat), as an open-addressed table: at
    // least twice as many slots as candidates, a power of two, each id probed linearly from its
    // hash. A slot holds the position + 1 (0 when free) and the id's hash, so a probe compares
    // ids only when the hashes agree.
    struct PositionSlot {
        std::size_t heldPosition = 0;
        std::size_t hash = 0;
    };
    std::vector<PositionSlot> positionSlots;

    // The findings a user must review before anything acts on them: batch-review and row-review
    // together. Every "Review" figure over this list (the module's header, the action panel's
    // cell) shows this one count, so a batch-eligible finding never reads as reviewed in one
    // place and pending in the other.
    std::size_t reviewCount() const { return batchReview.size() + rowReview.size(); }

    std::size_t size() const { return candidates ? candidates->size() : 0; }
    const ScanCandidate& at(std::size_t position) const { return (*candidates)[position]; }
    // None (size()) when the id is not listed.
    std::size_t position(const std::string& id) const;
    // The candidates at `positions`, in that order.
    std::vector<ScanCandidate> select(const std::vector<std::size_t>& positions) const;
    // The compare cluster of the candidate at `position`: every listed similar image sharing its
    // non-empty hash, itself included, in list order; empty for any other candidate.
    const std::vector<std::size_t>& similarImageCluster(std::size_t position) const;
    // Whether the candidate's group holds two images or more to compare: its cluster, and the copy
    // the scan keeps in their place ("recommendedKeepPath", never listed itself).
    bool similarImageComparable(std::size_t position) const;

    static std::shared_ptr<const ResultsIndex> build(std::shared_ptr<const std::vector<ScanCandidate>> candidates);
    static std::shared_ptr<const ResultsIndex> build(std::vector<ScanCandidate> candidates);
};

} // namespace corvane::app
