#pragma once

// The presentation records of a storage map built from a size tree and a selection: a slice
// treemap of the whole tree, a flat list of its nodes with their review actions, the root
// volume's capacity with the bytes of the selected nodes, and the removal review plan that turns
// the user's final selection of storage-map findings into Trash candidates. Stateless; all but
// the breakdown (which asks the file system about the root's volume) are pure functions.
//
// JSON of every record: the field names below, in order, all required; candidates and review
// actions in their own forms.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Files/FileReviewActions.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/StorageMap/StorageMapNavigation.hpp"
#include "CorvaneCore/StorageMap/StorageMapVisualLayout.hpp"
#include "CorvaneCore/StorageMap/StorageNode.hpp"

namespace corvane {

struct StorageMapListItem {
    std::string nodeID;
    std::string path;
    std::string displayName;
    std::int64_t sizeBytes = 0;
    int depth = 0;
    bool isDirectory = false;
    bool selectable = false;
    bool selected = false;
    bool highlighted = false;
    // revealInFinder, getInfo, quickLook on every item, selectable or not.
    std::vector<FileReviewAction> reviewActions;

    bool operator==(const StorageMapListItem&) const = default;
};

struct StorageMapBreakdown {
    std::string rootPath;
    std::int64_t totalBytes = 0;
    std::int64_t usedBytes = 0;
    std::int64_t freeBytes = 0;
    std::int64_t purgeableBytes = 0; // no figure for it here: always 0 (see breakdown())
    std::int64_t selectedBytes = 0;

    bool operator==(const StorageMapBreakdown&) const = default;
};

struct StorageMapRemovalReviewPlan {
    std::vector<ScanCandidate> candidates; // the rewritten copies, in input order
    std::int64_t totalBytes = 0;
    bool requiresFinalReview = true;
    std::string message{removalReviewMessage};

    static constexpr std::string_view removalReviewMessage = "Review selected Storage Map files and folders before removal.";

    bool operator==(const StorageMapRemovalReviewPlan&) const = default;
};

// What a volume query gave; a figure the query left out is absent.
struct StorageVolumeCapacities {
    std::optional<std::int64_t> totalBytes;
    std::optional<std::int64_t> availableBytes;
    std::optional<std::int64_t> availableForImportantUsageBytes;

    bool operator==(const StorageVolumeCapacities&) const = default;
};

namespace StorageMapViewBuilder {

inline constexpr std::string_view sliceTreemapLayoutKind = "corvane-slice-treemap";
inline constexpr std::string_view finalSelectionReason =
    "Storage Map final selection. Review selected files and folders before removal.";

// Every node once, in pre-order: depth 0 slices its children side by side left to right, depth
// 1 stacks them top to bottom, alternating per level, each child's share its size (negative as 0)
// over its siblings' total (1 when that is below 2). No minimum size and no sorting.
StorageMapVisualLayout visualLayout(const StorageNode& root, const StorageMapSelectionState& selection, double width,
                                    double height);

// Every node, sorted stably: by default level by level (the root, then depth 1 largest first,
// then depth 2 ...); with `accessibleListOnly`, items of different depths by path. That second
// order is not transitive (siblings ordered by size against their descendants ordered by path),
// so the list is sorted by a merge sort of our own, which reads and writes only inside the list
// whatever the comparison answers, and keeps equal items in pre-order.
std::vector<StorageMapListItem> listItems(const StorageNode& root, const StorageMapSelectionState& selection,
                                          bool accessibleListOnly);

// The capacity of the volume holding the root (statvfs: f_blocks and f_bavail in f_frsize units),
// with the sizes of the nodes whose path is selected (a selected folder and items inside it all
// count). Linux keeps no figure for space the system could purge, so purgeable is 0. When the
// query fails the root's size stands for the total and nothing is free.
StorageMapBreakdown breakdown(const StorageNode& root, const std::set<std::string, std::less<>>& selectedPaths);
// The same from capacities already read (absent: the query failed as a whole).
StorageMapBreakdown breakdown(const StorageNode& root, const std::set<std::string, std::less<>>& selectedPaths,
                              const std::optional<StorageVolumeCapacities>& capacities);
// statvfs of the path; absent when it fails.
std::optional<StorageVolumeCapacities> volumeCapacities(const std::string& path);

// The selected storage-map candidates that are not blocked, rewritten to move to the Trash after
// the user's final review; everything else is left out without a message.
StorageMapRemovalReviewPlan removalReviewPlan(const std::vector<ScanCandidate>& candidates,
                                              const std::set<std::string, std::less<>>& selectedStableKeys);

} // namespace StorageMapViewBuilder

void to_json(nlohmann::json& json, const StorageMapListItem& item);
void from_json(const nlohmann::json& json, StorageMapListItem& item);
void to_json(nlohmann::json& json, const StorageMapBreakdown& breakdown);
void from_json(const nlohmann::json& json, StorageMapBreakdown& breakdown);
void to_json(nlohmann::json& json, const StorageMapRemovalReviewPlan& plan);
void from_json(const nlohmann::json& json, StorageMapRemovalReviewPlan& plan);

} // namespace corvane
