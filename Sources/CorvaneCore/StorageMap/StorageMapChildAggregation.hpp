#pragma once

// The one rule by which every storage-map graphic picks the children of a folder it shows:
// children of positive size, largest first (equal sizes by path under canonical equivalence),
// each after the first only while fewer than `maximumTiles` are shown and its share of the
// folder's size is at least `minimumFraction`. Everything else the folder holds is one synthetic,
// non-selectable "Other" node whose id depends on the folder's path alone: the folder's size less
// what is shown (the children from the first that fails, the entries the tree did not keep, the
// folder's own blocks), so the shown children and "Other" add up to the folder. A folder whose
// size is below its children's sum (built by hand, or holding two names of one file) counts as
// that sum.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/StorageMap/StorageNode.hpp"

namespace corvane {

struct StorageMapVisibleChildren {
    std::vector<StorageNode> visible; // largest first
    std::optional<StorageNode> other; // absent when the shown children make the whole folder
    std::int64_t hiddenCount = 0;     // the folder's entries not shown (StorageNode::entries())
    std::int64_t hiddenBytes = 0;     // the folder's size less the shown children's
    std::int64_t totalBytes = 0;      // the folder's size (at least its positive children's sum); 0 without such children

    bool operator==(const StorageMapVisibleChildren&) const = default;
};

namespace StorageMapChildAggregation {

// Never fails. A folder without children of positive size gives an empty result.
StorageMapVisibleChildren visibleChildren(const StorageNode& node, double minimumFraction, int maximumTiles);

// A UUID from two 64-bit FNV-1a hashes of the seed's bytes (the second over the seed followed by
// "|treemap", from the standard basis with its halves swapped), most significant byte first, with
// no version or variant bits set: the same seed gives the same id on every run and machine.
std::string deterministicID(std::string_view seed);

// The path an "Other" node of `folderPath` carries: the folder's path, "/", U+2026, "Other".
std::string otherNodePath(std::string_view folderPath);

} // namespace StorageMapChildAggregation

// Stable sort of `nodes` by size, largest first, equal sizes by path in code-point order of the
// composed (NFC) form. Shared by the aggregation and the squarified step.
void sortStorageNodesBySizeThenPath(std::vector<const StorageNode*>& nodes);

} // namespace corvane
