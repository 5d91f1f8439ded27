#pragma once

// Figures that screens and scores derive from a list of findings, where a plain count or sum would
// report something the findings do not say.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

// Whether a finding reports swap or memory pressure worth acting on. Every memory-pressure finding
// does; a swap finding does unless it is the silicon health scanner's baseline card: classified
// safe and measuring nothing (no swap in use, none written), which is information, not an issue.
bool reportsSwapHealthSignal(const ScanCandidate& candidate);

// Whether `inner` lies inside `outer` by whole components ("~" holds "~/a", "/a" holds "/a/b" but
// not "/ab"); a path does not hold itself.
bool findingPathContains(std::string_view outer, std::string_view inner);

// The bytes the findings hold without counting anything twice: the sum of sizeBytes over the
// findings whose path lies inside no other listed finding's path (a folder and its own children
// count as the folder), one finding per path. Findings without a path always count. Paths contain
// each other by whole components ("~" holds "~/a", "/a" holds "/a/b" but not "/ab"). Saturates.
std::int64_t outermostItemBytes(const std::vector<ScanCandidate>& candidates);
// The same over findings held elsewhere (one module's findings of a report).
std::int64_t outermostItemBytes(const std::vector<const ScanCandidate*>& candidates);
// The same over the findings for which `counted` holds, so a total over part of a list (a
// partition of the selection plan, one safety class) also counts each byte once: a finding inside
// another finding of the same total adds nothing.
std::int64_t outermostItemBytes(const std::vector<ScanCandidate>& candidates,
                                const std::function<bool(const ScanCandidate&)>& counted);

// Collects the findings of one total as they are met and sums them by the rule above at the end.
class OutermostBytes {
public:
    void add(const ScanCandidate& candidate) { held_.push_back(&candidate); }
    std::int64_t total() const { return outermostItemBytes(held_); }
    bool empty() const { return held_.empty(); }

private:
    std::vector<const ScanCandidate*> held_;
};

} // namespace corvane
