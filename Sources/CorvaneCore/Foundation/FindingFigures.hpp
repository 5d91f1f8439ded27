#pragma once

// Figures that screens and scores derive from a list of findings, where a plain count or sum would
// report something the findings do not say.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// Storage-map nodes are a map of the disk (the home and its largest folders), not items to act on:
// no total of findings (reclaimable, review, a module's, a header's) adds them.
bool isDiskMapNode(const ScanCandidate& candidate);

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
