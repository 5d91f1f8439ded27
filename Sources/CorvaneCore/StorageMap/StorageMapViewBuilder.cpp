#include "CorvaneCore/StorageMap/StorageMapViewBuilder.hpp"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>
#include <sys/statvfs.h>

#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/SaturatingArithmetic.hpp"

namespace corvane {

namespace {

std::int64_t nonNegativeSize(std::int64_t size) { return size < 0 ? 0 : size; }

void appendSliceNodes(const StorageNode& node, const StorageMapSelectionState& selection, const StorageMapRectangle& rectangle,
                      int depth, bool horizontal, std::vector<StorageMapVisualNode>& nodes) {
    nodes.push_back(StorageMapVisualNode{node.id, node.path, node.name, node.sizeBytes, depth, rectangle, node.selectable,
                                         selection.isSelected(node.path), selection.isHighlighted(node.path)});
    std::int64_t total = 0;
    for (const auto& child : node.children) total = saturatingAdd(total, nonNegativeSize(child.sizeBytes));
    const double divisor = total >= 2 ? static_cast<double>(total) : 1.0;
    double offset = 0;
    for (const auto& child : node.children) {
        const double fraction = static_cast<double>(nonNegativeSize(child.sizeBytes)) / divisor;
        StorageMapRectangle childRectangle = rectangle;
        double extent = 0;
        if (horizontal) {
            extent = fraction * rectangle.width;
            childRectangle.x = rectangle.x + offset;
            childRectangle.width = extent;
        } else {
            extent = fraction * rectangle.height;
            childRectangle.y = rectangle.y + offset;
            childRectangle.height = extent;
        }
        appendSliceNodes(child, selection, childRectangle, depth + 1, !horizontal, nodes);
        offset += extent;
    }
}

void appendListItems(const StorageNode& node, const StorageMapSelectionState& selection, int depth,
                     std::vector<StorageMapListItem>& items) {
    static const std::vector<FileReviewAction> reviewActions(allFileReviewActions().begin(), allFileReviewActions().end());
    items.push_back(StorageMapListItem{node.id, node.path, node.name, node.sizeBytes, depth, node.isDirectory, node.selectable,
                                       selection.isSelected(node.path), selection.isHighlighted(node.path), reviewActions});
    for (const auto& child : node.children) appendListItems(child, selection, depth + 1, items);
}

// A top-down merge sort through one buffer of the same length. Each merge step compares only
// the two heads of the runs it merges, and takes from the right run only when its head comes
// strictly before the left one's: equal items keep their order, and a comparison that is not a
// strict weak order can change the result's order but never makes the sort read or write
// outside the list.
template <typename T, typename ComesBefore>
void stableMergeSort(std::vector<T>& items, ComesBefore comesBefore) {
    if (items.size() < 2) return;
    std::vector<T> buffer(items.size());
    const auto sortRange = [&](const auto& self, std::size_t begin, std::size_t end) -> void {
        if (end - begin < 2) return;
        const std::size_t middle = begin + (end - begin) / 2;
        self(self, begin, middle);
        self(self, middle, end);
        std::size_t left = begin;
        std::size_t right = middle;
        std::size_t out = begin;
        while (left < middle && right < end) {
            if (comesBefore(items[right], items[left])) {
                buffer[out++] = std::move(items[right++]);
            } else {
                buffer[out++] = std::move(items[left++]);
            }
        }
        while (left < middle) buffer[out++] = std::move(items[left++]);
        while (right < end) buffer[out++] = std::move(items[right++]);
        std::move(buffer.begin() + static_cast<std::ptrdiff_t>(begin), buffer.begin() + static_cast<std::ptrdiff_t>(end),
                  items.begin() + static_cast<std::ptrdiff_t>(begin));
    };
    sortRange(sortRange, 0, items.size());
}

std::int64_t selectedStorageBytes(const StorageNode& node, const std::set<std::string, std::less<>>& selectedPaths) {
    std::int64_t total = selectedPaths.contains(node.path) ? node.sizeBytes : 0;
    for (const auto& child : node.children) total = saturatingAdd(total, selectedStorageBytes(child, selectedPaths));
    return total;
}

std::int64_t clampedVolumeBytes(unsigned long long units, unsigned long long unitSize) {
    unsigned long long bytes = 0;
    constexpr auto largest = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
    if (__builtin_mul_overflow(units, unitSize, &bytes) || bytes > largest) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(bytes);
}

} // namespace

namespace StorageMapViewBuilder {

StorageMapVisualLayout visualLayout(const StorageNode& root, const StorageMapSelectionState& selection, double width,
                                    double height) {
    StorageMapVisualLayout layout;
    layout.rootPath = root.path;
    layout.layoutKind = std::string(sliceTreemapLayoutKind);
    appendSliceNodes(root, selection, StorageMapRectangle{0, 0, width, height}, 0, true, layout.nodes);
    return layout;
}

std::vector<StorageMapListItem> listItems(const StorageNode& root, const StorageMapSelectionState& selection,
                                          bool accessibleListOnly) {
    std::vector<StorageMapListItem> items;
    appendListItems(root, selection, 0, items);
    stableMergeSort(items, [accessibleListOnly](const StorageMapListItem& a, const StorageMapListItem& b) {
        if (a.depth == b.depth) return a.sizeBytes > b.sizeBytes;
        if (accessibleListOnly) return a.path < b.path;
        return a.depth < b.depth;
    });
    return items;
}

std::optional<StorageVolumeCapacities> volumeCapacities(const std::string& path) {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0) return std::nullopt;
    const unsigned long long unit = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
    StorageVolumeCapacities capacities;
    capacities.totalBytes = clampedVolumeBytes(info.f_blocks, unit);
    capacities.availableBytes = clampedVolumeBytes(info.f_bavail, unit);
    return capacities;
}

StorageMapBreakdown breakdown(const StorageNode& root, const std::set<std::string, std::less<>>& selectedPaths) {
    return breakdown(root, selectedPaths, volumeCapacities(root.path));
}

StorageMapBreakdown breakdown(const StorageNode& root, const std::set<std::string, std::less<>>& selectedPaths,
                              const std::optional<StorageVolumeCapacities>& capacities) {
    const StorageVolumeCapacities read = capacities.value_or(StorageVolumeCapacities{});
    const std::int64_t total = read.totalBytes.value_or(root.sizeBytes);
    const std::int64_t available = read.availableBytes.value_or(0);
    const std::int64_t important = read.availableForImportantUsageBytes.value_or(available);
    StorageMapBreakdown result;
    result.rootPath = root.path;
    result.totalBytes = total;
    std::int64_t used = 0;
    if (__builtin_sub_overflow(total, available, &used)) used = available > 0 ? 0 : std::numeric_limits<std::int64_t>::max();
    result.usedBytes = std::max<std::int64_t>(used, 0);
    result.freeBytes = available;
    result.purgeableBytes = important > available ? important - available : 0;
    result.selectedBytes = selectedStorageBytes(root, selectedPaths);
    return result;
}

StorageMapRemovalReviewPlan removalReviewPlan(const std::vector<ScanCandidate>& candidates,
                                              const std::set<std::string, std::less<>>& selectedStableKeys) {
    StorageMapRemovalReviewPlan plan;
    for (const auto& candidate : candidates) {
        if (candidate.module != CorvaneModule::storageMap || candidate.safety == SafetyClassification::blocked) continue;
        if (!selectedStableKeys.contains(candidate.stableKey())) continue;
        plan.candidates.push_back(candidate.replacing(std::nullopt, RemovalBehavior::moveToTrash, std::string(finalSelectionReason),
                                                      {{"finalStorageMapSelection", "true"},
                                                       {"directCleanupCandidate", "true"},
                                                       {"requiresFinalReview", "true"}}));
        plan.totalBytes = saturatingAdd(plan.totalBytes, plan.candidates.back().sizeBytes);
    }
    return plan;
}

} // namespace StorageMapViewBuilder

void to_json(nlohmann::json& json, const StorageMapListItem& item) {
    json = nlohmann::json{
        {"nodeID", item.nodeID},
        {"path", item.path},
        {"displayName", item.displayName},
        {"sizeBytes", item.sizeBytes},
        {"depth", item.depth},
        {"isDirectory", item.isDirectory},
        {"selectable", item.selectable},
        {"selected", item.selected},
        {"highlighted", item.highlighted},
        {"reviewActions", item.reviewActions},
    };
}

void from_json(const nlohmann::json& json, StorageMapListItem& item) {
    StorageMapListItem decoded;
    decoded.nodeID = requireUUID(json, "nodeID");
    decoded.path = requireMember<std::string>(json, "path");
    decoded.displayName = requireMember<std::string>(json, "displayName");
    decoded.sizeBytes = requireMember<std::int64_t>(json, "sizeBytes");
    decoded.depth = requireMember<int>(json, "depth");
    decoded.isDirectory = requireMember<bool>(json, "isDirectory");
    decoded.selectable = requireMember<bool>(json, "selectable");
    decoded.selected = requireMember<bool>(json, "selected");
    decoded.highlighted = requireMember<bool>(json, "highlighted");
    decoded.reviewActions = requireMember<std::vector<FileReviewAction>>(json, "reviewActions");
    item = std::move(decoded);
}

void to_json(nlohmann::json& json, const StorageMapBreakdown& breakdown) {
    json = nlohmann::json{
        {"rootPath", breakdown.rootPath},
        {"totalBytes", breakdown.totalBytes},
        {"usedBytes", breakdown.usedBytes},
        {"freeBytes", breakdown.freeBytes},
        {"purgeableBytes", breakdown.purgeableBytes},
        {"selectedBytes", breakdown.selectedBytes},
    };
}

void from_json(const nlohmann::json& json, StorageMapBreakdown& breakdown) {
    StorageMapBreakdown decoded;
    decoded.rootPath = requireMember<std::string>(json, "rootPath");
    decoded.totalBytes = requireMember<std::int64_t>(json, "totalBytes");
    decoded.usedBytes = requireMember<std::int64_t>(json, "usedBytes");
    decoded.freeBytes = requireMember<std::int64_t>(json, "freeBytes");
    decoded.purgeableBytes = requireMember<std::int64_t>(json, "purgeableBytes");
    decoded.selectedBytes = requireMember<std::int64_t>(json, "selectedBytes");
    breakdown = std::move(decoded);
}

void to_json(nlohmann::json& json, const StorageMapRemovalReviewPlan& plan) {
    json = nlohmann::json{
        {"candidates", plan.candidates},
        {"totalBytes", plan.totalBytes},
        {"requiresFinalReview", plan.requiresFinalReview},
        {"message", plan.message},
    };
}

void from_json(const nlohmann::json& json, StorageMapRemovalReviewPlan& plan) {
    StorageMapRemovalReviewPlan decoded;
    decoded.candidates = requireMember<std::vector<ScanCandidate>>(json, "candidates");
    decoded.totalBytes = requireMember<std::int64_t>(json, "totalBytes");
    decoded.requiresFinalReview = requireMember<bool>(json, "requiresFinalReview");
    decoded.message = requireMember<std::string>(json, "message");
    plan = std::move(decoded);
}

} // namespace corvane
