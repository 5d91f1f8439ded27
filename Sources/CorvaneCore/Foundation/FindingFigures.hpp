#pragma once

// Figures that screens and scores derive from a list of findings, where a plain count or sum would
// report something the findings do not say.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CorvaneCore/Foundation/SaturatingArithmetic.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

// Whether a finding reports swap or memory pressure worth acting on. Every memory-pressure finding
// does; a swap finding does unless it is the silicon health scanner's baseline card: classified
// safe and measuring nothing (no swap in use, none written), which is information, not an issue.
bool reportsSwapHealthSignal(const ScanCandidate& candidate);

// The metadata key under which a finding records that acting on it frees less than its size: a
// file whose inode keeps another name frees nothing when this name goes ("0").
inline constexpr std::string_view reclaimableBytesMetadataKey = "reclaimableBytes";

// What acting on the finding frees: its "reclaimableBytes" record when there is one (clamped to
// 0 ... sizeBytes), else its size. The figure the plan, reclaimable totals and action records use.
std::int64_t reclaimableBytes(const ScanCandidate& candidate);

// The metadata key under which a finding records, as "true", that its size is only part of what
// lies at its place (a bounded measure left something out), so a screen shows it as partial.
inline constexpr std::string_view sizeIsPartialMetadataKey = "sizeIsPartial";
bool sizeIsPartial(const ScanCandidate& candidate);

// The metadata key under which a finding lists the shared pieces its size is made of, so a total
// over several findings counts a piece once (the blobs of models that share layers):
// "<id>=<bytes>" joined by ";". Entries that do not parse are ignored.
inline constexpr std::string_view contentPartsMetadataKey = "contentParts";

struct ContentPart {
    std::string id;
    std::int64_t bytes = 0;
};
std::vector<ContentPart> contentParts(const Metadata& metadata);
// Whether the metadata has the key (its entries may still not parse).
bool listsContentParts(const Metadata& metadata);

// Storage-map nodes are a map of the disk (the home and its largest folders), not items to act on:
// no total of findings (reclaimable, review, a module's, a header's) adds them.
bool isDiskMapNode(const ScanCandidate& candidate);

// Whether a finding adds to a report's reclaimable total (ScanReport::totalReclaimableBytes): it
// is not blocked, its behaviour moves, deletes, quarantines or runs a provider command, and it is
// no storage-map node.
bool addsToReclaimableTotal(const ScanCandidate& candidate);

// Whether `inner` lies inside `outer` by whole components ("~" holds "~/a", "/a" holds "/a/b" but
// not "/ab"); a path does not hold itself.
bool findingPathContains(std::string_view outer, std::string_view inner);

// The bytes the findings hold without counting anything twice: the sum of sizeBytes over the
// findings whose path lies inside no other listed finding's path (a folder and its own children
// count as the folder), one finding per path; a finding that lists content parts adds those of its
// parts no earlier counted finding added, instead of its size. Findings without a path always count. Paths contain
// each other by whole components ("~" holds "~/a", "/a" holds "/a/b" but not "/ab"). Saturates.
std::int64_t outermostItemBytes(const std::vector<ScanCandidate>& candidates);
// The same over findings held elsewhere (one module's findings of a report).
std::int64_t outermostItemBytes(const std::vector<const ScanCandidate*>& candidates);
// Which of the findings those totals count: each path's first, when it lies inside no other
// listed finding's path, and every finding without a path.
std::vector<bool> outermostFindings(const std::vector<const ScanCandidate*>& candidates);
// The same over the findings for which `counted` holds, so a total over part of a list (a
// partition of the selection plan, one safety class) also counts each byte once: a finding inside
// another finding of the same total adds nothing.
std::int64_t outermostItemBytes(const std::vector<ScanCandidate>& candidates,
                                const std::function<bool(const ScanCandidate&)>& counted);

// The same rule summing what acting frees (reclaimableBytes) instead of sizes: for the plan's and
// the report's reclaimable figures, where a second name of a file counts nothing.
std::int64_t outermostReclaimableBytes(const std::vector<ScanCandidate>& candidates,
                                       const std::function<bool(const ScanCandidate&)>& counted);
std::int64_t outermostReclaimableBytes(const std::vector<const ScanCandidate*>& candidates);

// How the findings of one list lie inside one another, worked out once for the list (one hash of
// each path, and a look-up of a folder on its way only where some listed path has that length), so
// that any number of totals over parts of the list (one module's, one card's, one action set's)
// each cost a walk of that part and hash no path again. Each total follows the rule above: a part
// of the list is given as positions into it, in the order the total meets them, and a finding
// counts when no finding of the part lists its path earlier or a folder on its way. Only a
// finding whose path is listed twice, lies inside a listed folder or is one can ever be left out
// or change what another adds; the nesting keeps those few, and every other finding adds its
// bytes to any total that holds it. The findings must stay in place, unchanged, while the
// nesting is used.
class FindingNesting {
public:
    explicit FindingNesting(const std::vector<ScanCandidate>& candidates);
    explicit FindingNesting(std::vector<const ScanCandidate*> candidates);

    std::size_t size() const { return size_; }
    const ScanCandidate& at(std::size_t position) const {
        return contiguous_ ? contiguous_[position] : *candidates_[position];
    }

    // outermostFindings, outermostItemBytes and outermostReclaimableBytes of the whole list.
    std::vector<bool> outermost() const;
    std::int64_t itemBytes() const;
    std::int64_t reclaimableBytes() const;
    // The same over the findings at `positions`: the flags are by place in `positions`.
    std::vector<bool> outermost(const std::vector<std::size_t>& positions) const;
    std::int64_t itemBytes(const std::vector<std::size_t>& positions) const;
    // The positions, ascending, of the findings at `positions` a total over them leaves out.
    std::vector<std::size_t> leftOut(const std::vector<std::size_t>& positions) const;
    // (position, first position listing the same path) of each finding that lists a path again,
    // ascending by position.
    const std::vector<std::pair<std::size_t, std::size_t>>& repeatedPaths() const { return repeats_; }

    // One total met a position at a time, for a caller that walks the list for other reasons too
    // (while the finding is at hand): a finding no total can leave out adds at once, and only
    // the others (and those listing content parts) are kept until the end.
    class Total {
    public:
        // Sums sizes, or what acting frees (reclaimableBytes) when `reclaimable`.
        explicit Total(const FindingNesting& nesting, bool reclaimable = false)
            : nesting_(&nesting), reclaimable_(reclaimable) {}
        void add(std::size_t position);
        std::int64_t bytes() const;
        // The same, also leaving out the findings at `leftOut` (positions, ascending): those that
        // a wider total, which this one is part of, counts through another finding.
        std::int64_t bytes(const std::vector<std::size_t>& leftOut) const;
        // The positions kept until the end, in the order added.
        const std::vector<std::size_t>& kept() const { return kept_; }

    private:
        const FindingNesting* nesting_;
        bool reclaimable_;
        std::int64_t counted_ = 0;
        std::vector<std::size_t> kept_;
    };

private:
    static constexpr std::size_t none = static_cast<std::size_t>(-1);
    template <class CandidateAt>
    void build(CandidateAt candidateAt);
    // The path of a nested finding, named by the position of the first finding listing it.
    std::size_t pathOf(std::size_t position) const;
    // The nearest listed folder on the way of a nested path (named as above), none at the top.
    std::size_t containerOf(std::size_t path) const;
    // The places (ascending) of the findings a total over `count` places leaves out.
    template <class PositionAt>
    std::vector<std::size_t> leftOutOf(std::size_t count, PositionAt positionAt) const;
    template <class PositionAt>
    std::vector<bool> outermostOf(std::size_t count, PositionAt positionAt) const;
    template <class PositionAt>
    std::int64_t bytesOf(std::size_t count, PositionAt positionAt, bool reclaimable) const;
    std::int64_t bytesOf(const ScanCandidate& candidate, bool reclaimable) const;

    // The list: in one piece when given as one, else by pointer.
    const ScanCandidate* contiguous_ = nullptr;
    std::vector<const ScanCandidate*> candidates_;
    std::size_t size_ = 0;
    // Per position: whether the finding is nested (one of the few above). Bytes, not bits: a
    // total reads one per finding added.
    std::vector<unsigned char> nested_;
    // (position, first position of its path) of each nested finding listing a path again, and
    // (path, its nearest listed folder) of each path inside a listed folder; both ascending.
    std::vector<std::pair<std::size_t, std::size_t>> repeats_;
    std::vector<std::pair<std::size_t, std::size_t>> containers_;
};

inline void FindingNesting::Total::add(std::size_t position) {
    const ScanCandidate& candidate = nesting_->at(position);
    if (nesting_->nested_[position] != 0 || (!candidate.metadata.empty() && listsContentParts(candidate.metadata))) {
        kept_.push_back(position);
        return;
    }
    counted_ = saturatingAdd(counted_, reclaimable_ ? corvane::reclaimableBytes(candidate) : candidate.sizeBytes);
}

// One item, one row: where findings of different modules list one path (Clean and Local AI both
// list a package cache), a list that shows several modules' findings shows them as one finding:
// the one of them classed most strictly (the first among equals) stays where it stood, whole, so
// the executor reads one finding's own behaviour, metadata and id, and the others go; its
// size is the best measure any of them took: a whole one before a partial one, then the larger.
// Findings of a single module at one path stay as that module listed them, and storage-map nodes
// (a map of the disk, not items) never fold. Paths are the same by their text, as for the totals.
// `nesting` is that of the list; absent when nothing folds, so the list can be kept as it is.
std::optional<std::vector<ScanCandidate>> withSharedPathsFolded(const FindingNesting& nesting);

// Collects the findings of one total as they are met and sums them by the rule above at the end.
class OutermostBytes {
public:
    void add(const ScanCandidate& candidate) { held_.push_back(&candidate); }
    std::int64_t total() const { return outermostItemBytes(held_); }
    std::int64_t reclaimable() const { return outermostReclaimableBytes(held_); }
    bool empty() const { return held_.empty(); }
    const std::vector<const ScanCandidate*>& findings() const { return held_; }

private:
    std::vector<const ScanCandidate*> held_;
};

} // namespace corvane
