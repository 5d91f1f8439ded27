/*
 * Turns one folder's children into tiles, and a whole subtree into nested tiles. placedTiles takes
 * the visible children and the "Other" node from the aggregation, scales their byte sizes to areas
 * of the target rectangle and hands them to TreemapRows, which sorts them and cuts rows off the
 * free space. tiles and unitTiles strip that result down to the plain tiles, while
 * appendDescendants calls placedTiles again inside each folder tile and adds to one flat node
 * list. No state outlives a call except the options, so a layout object can be reused for
 * different folders.
 */
#include "CorvaneCore/StorageMap/SquarifiedTreemapLayout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Safety/UnicodeComposition.hpp"
#include "CorvaneCore/StorageMap/StorageMapChildAggregation.hpp"

namespace corvane {

namespace {

// `source` is not owned and must outlive the packing. `area` is set before packing, and
// `rectangle` stays zero until flushRow places the item.
struct TreemapItem {
    const StorageNode* source;
    std::int64_t size;
    bool isAggregate;
    double area;
    StorageMapRectangle rectangle;
};

// The squarified step: items placed row by row along the shorter side of the space left.
class TreemapRows {
public:
    explicit TreemapRows(const StorageMapRectangle& rectangle) : remaining_(rectangle) {}

    // Single use: the free space shrinks as rows are placed, and the result is moved out at the
    // end. In a 6 x 4 rectangle with areas 6, 6, 4, ..., the side is 4: the first 6 alone has a
    // worst ratio of 2.67, both sixes together 1.5, and adding the 4 would give 4. So the row
    // closes with the two sixes.
    std::vector<TreemapItem> place(std::vector<TreemapItem> items) {
        sortByAreaThenPath(items);
        for (auto& item : items) {
            if (!(item.area > 0)) continue; // not positive, or not a number: no tile
            if (row_.empty()) {
                row_.push_back(item);
                rowArea_ = item.area;
                continue;
            }
            const double side = std::min(remaining_.width, remaining_.height);
            const double current = worst(row_, rowArea_, side);
            // The item joins only for the trial measurement and is taken out again, so both
            // outcomes below start from the unchanged row.
            row_.push_back(item);
            const double candidate = worst(row_, rowArea_ + item.area, side);
            row_.pop_back();
            if (current >= candidate) { // ties join; a NaN on either side starts a new row
                row_.push_back(item);
                rowArea_ += item.area;
            } else {
                flushRow();
                row_.push_back(item);
                rowArea_ = item.area;
            }
        }
        // Inside the loop a row is placed only when the next item is refused, so the last row is
        // still pending here.
        flushRow();
        return std::move(placed_);
    }

private:
    // Sorted by target area, largest first; equal areas by the source's path; stable.
    static void sortByAreaThenPath(std::vector<TreemapItem>& items) {
        // Keys and indexes refer to the original positions, so the items must stay put until
        // sorting is done; they are copied into the new order afterwards.
        std::vector<std::string> keys;
        keys.reserve(items.size());
        std::vector<std::size_t> indexes(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            indexes[i] = i;
            keys.push_back(composedUnicode(items[i].source->path));
        }
        std::stable_sort(indexes.begin(), indexes.end(), [&](std::size_t a, std::size_t b) {
            if (items[a].area != items[b].area) return items[a].area > items[b].area;
            return keys[a] < keys[b];
        });
        std::vector<TreemapItem> sorted;
        sorted.reserve(items.size());
        for (const std::size_t i : indexes) sorted.push_back(items[i]);
        items = std::move(sorted);
    }

    // The row's largest width-to-height ratio, taken either way round, if its tiles filled `side`
    // together. A tile of area a is area / side thick and a * side / area long, so only the
    // smallest and largest tile can be the worst. For areas 6 and 6 on side 4: max(144 / 96, 96 /
    // 144) = 1.5. Unusable input gives infinity, the worst possible score.
    static double worst(const std::vector<TreemapItem>& row, double area, double side) {
        constexpr double infinity = std::numeric_limits<double>::infinity();
        if (row.empty()) return infinity;
        double largest = row.front().area;
        double smallest = row.front().area;
        for (const auto& item : row) {
            largest = std::max(largest, item.area);
            smallest = std::min(smallest, item.area);
        }
        if (!(area > 0) || !(side > 0) || !(largest > 0) || !(smallest > 0)) return infinity;
        const double areaSquared = area * area;
        const double sideSquared = side * side;
        return std::max(areaSquared / (sideSquared * smallest), (sideSquared * largest) / areaSquared);
    }

    // Places the pending row against the free space and cuts its band off. With 6 x 4 free and a
    // row of 6 and 6, the thickness is 12 / 4 = 3 and each tile is 2 long, stacked down the left
    // edge; 3 x 4 stays free from x = 3. When the space is taller than wide, the row runs along
    // the top edge instead.
    void flushRow() {
        const double side = std::min(remaining_.width, remaining_.height);
        if (!row_.empty() && rowArea_ > 0 && side > 0) {
            const double thickness = rowArea_ / side;
            double offset = 0;
            // Must be decided before the free space is reduced, since the cut below has to match
            // the direction in which the tiles were laid.
            const bool strip = remaining_.height > remaining_.width;
            for (auto& item : row_) {
                const double length = thickness > 0 ? item.area / thickness : 0;
                if (strip) {
                    item.rectangle = {remaining_.x + offset, remaining_.y, length, thickness};
                } else {
                    item.rectangle = {remaining_.x, remaining_.y + offset, thickness, length};
                }
                offset += length;
                placed_.push_back(item);
            }
            if (strip) {
                remaining_.y += thickness;
                // Rounding can make the last row slightly thicker than what is left; clamping
                // keeps the free space from turning negative.
                remaining_.height = nonNegative(remaining_.height - thickness);
            } else {
                remaining_.x += thickness;
                remaining_.width = nonNegative(remaining_.width - thickness);
            }
        }
        // Cleared even when no side was left to place on, in which case the row's items get no
        // tile.
        row_.clear();
        rowArea_ = 0;
    }

    static double nonNegative(double value) { return value > 0 ? value : 0; } // NaN gives 0

    StorageMapRectangle remaining_;
    std::vector<TreemapItem> row_;
    double rowArea_ = 0;
    std::vector<TreemapItem> placed_;
};

// The negated test sends NaN to 0 along with negative values.
double clampedFraction(double value) {
    if (!(value >= 0)) return 0;
    return std::min(value, 1.0);
}

} // namespace

SquarifiedTreemapLayout::SquarifiedTreemapLayout() : options_(Options{}) {}

std::vector<SquarifiedTreemapLayout::PlacedTile> SquarifiedTreemapLayout::placedTiles(const StorageNode& node,
                                                                                       const StorageMapRectangle& r) const {
    if (!(r.width > 0) || !(r.height > 0)) return {};
    const StorageMapVisibleChildren v =
        StorageMapChildAggregation::visibleChildren(node, options_.minimumTileFraction, options_.maximumTiles);
    std::vector<TreemapItem> items;
    // The items point into `v`, which therefore has to stay alive and unmodified until the tiles
    // are built.
    for (const auto& child : v.visible) items.push_back(TreemapItem{&child, child.sizeBytes, false, 0, {}});
    // "Other" is appended last but gets no fixed place: the packing sorts by area, so an "Other"
    // holding half the folder can come first.
    if (v.other) items.push_back(TreemapItem{&*v.other, v.other->sizeBytes, true, 0, {}});
    if (v.totalBytes <= 0 || items.empty()) return {};

    const double area = r.width * r.height;
    const auto total = static_cast<double>(v.totalBytes);
    double sum = 0;
    for (auto& item : items) {
        // Converted to double before multiplying, so large byte counts can't overflow. A child of
        // 30 bytes in a folder of 120, drawn in 10 x 10, gets an area of 25.
        item.area = static_cast<double>(item.size) * area / total;
        sum += item.area;
    }
    // The largest visible child takes the rounding, so the areas add up to the rectangle's.
    if (sum > 0) items.front().area += area - sum;

    std::vector<PlacedTile> placed;
    // place returns its vector by value, which keeps it alive for the loop although the
    // TreemapRows temporary is gone by then.
    for (const auto& item : TreemapRows(r).place(std::move(items))) {
        PlacedTile tile;
        const StorageNode& source = *item.source;
        tile.tile.nodeID = source.id;
        tile.tile.path = source.path;
        tile.tile.displayName = source.name;
        tile.tile.sizeBytes = item.size;
        tile.tile.isDirectory = source.isDirectory;
        tile.tile.selectable = !item.isAggregate && source.selectable;
        tile.tile.isAggregate = item.isAggregate;
        tile.tile.aggregatedChildCount = item.isAggregate ? v.hiddenCount : 0;
        tile.tile.fraction = clampedFraction(static_cast<double>(item.size) / total);
        tile.tile.rectangle = item.rectangle;
        // A copy, because the aggregation result it comes from ends with this call. Leaving it
        // empty for "Other" is what later stops that tile from being subdivided.
        if (!item.isAggregate) tile.source = source;
        placed.push_back(std::move(tile));
    }
    return placed;
}

std::vector<StorageMapTile> SquarifiedTreemapLayout::tiles(const StorageNode& node, const StorageMapRectangle& rectangle) const {
    std::vector<StorageMapTile> result;
    for (auto& placed : placedTiles(node, rectangle)) result.push_back(std::move(placed.tile));
    return result;
}

std::vector<StorageMapTile> SquarifiedTreemapLayout::unitTiles(const StorageNode& node) const {
    return tiles(node, StorageMapRectangle{0, 0, 1, 1});
}

StorageMapVisualLayout SquarifiedTreemapLayout::visualLayout(const StorageNode& root, const StorageMapSelectionState& selection,
                                                             double width, double height, int maximumDepth) const {
    StorageMapVisualLayout layout;
    layout.rootPath = root.path;
    layout.layoutKind = std::string(layoutKind);
    const StorageMapRectangle rectangle{0, 0, width, height};
    // The root is added before any layout, at depth 0, so it is present even when the size is
    // unusable or maximumDepth is 0.
    layout.nodes.push_back(StorageMapVisualNode{root.id, root.path, root.name, root.sizeBytes, 0, rectangle, root.selectable,
                                                selection.isSelected(root.path), selection.isHighlighted(root.path)});
    appendDescendants(root, rectangle, 0, maximumDepth, selection, layout.nodes);
    return layout;
}

// Depth first: each node is followed by its whole subtree before its next sibling. Child
// rectangles are computed inside the parent tile's own rectangle, so all coordinates share the
// root's plane and need no later offset.
void SquarifiedTreemapLayout::appendDescendants(const StorageNode& node, const StorageMapRectangle& rectangle, int depth,
                                                int maximumDepth, const StorageMapSelectionState& selection,
                                                std::vector<StorageMapVisualNode>& nodes) const {
    if (depth >= maximumDepth) return;
    for (const auto& placed : placedTiles(node, rectangle)) {
        const StorageMapTile& tile = placed.tile;
        nodes.push_back(StorageMapVisualNode{tile.nodeID, tile.path, tile.displayName, tile.sizeBytes, depth + 1, tile.rectangle,
                                             tile.selectable, selection.isSelected(tile.path), selection.isHighlighted(tile.path)});
        // The "Other" node is itself marked as a directory, so the test for a source is needed to
        // leave it undivided.
        if (placed.source && placed.source->isDirectory) {
            appendDescendants(*placed.source, tile.rectangle, depth + 1, maximumDepth, selection, nodes);
        }
    }
}

void to_json(nlohmann::json& json, const StorageMapTile& tile) {
    json = nlohmann::json{
        {"nodeID", tile.nodeID},
        {"path", tile.path},
        {"displayName", tile.displayName},
        {"sizeBytes", tile.sizeBytes},
        {"isDirectory", tile.isDirectory},
        {"selectable", tile.selectable},
        {"isAggregate", tile.isAggregate},
        {"aggregatedChildCount", tile.aggregatedChildCount},
        {"fraction", tile.fraction},
        {"rectangle", tile.rectangle},
    };
}

void from_json(const nlohmann::json& json, StorageMapTile& tile) {
    // Decoded into a local first, so a member that throws leaves the caller's tile as it was.
    StorageMapTile decoded;
    decoded.nodeID = requireUUID(json, "nodeID");
    decoded.path = requireMember<std::string>(json, "path");
    decoded.displayName = requireMember<std::string>(json, "displayName");
    decoded.sizeBytes = requireMember<std::int64_t>(json, "sizeBytes");
    decoded.isDirectory = requireMember<bool>(json, "isDirectory");
    decoded.selectable = requireMember<bool>(json, "selectable");
    decoded.isAggregate = requireMember<bool>(json, "isAggregate");
    decoded.aggregatedChildCount = requireMember<std::int64_t>(json, "aggregatedChildCount");
    decoded.fraction = requireMember<double>(json, "fraction");
    decoded.rectangle = requireMember<StorageMapRectangle>(json, "rectangle");
    tile = std::move(decoded);
}

} // namespace corvane
