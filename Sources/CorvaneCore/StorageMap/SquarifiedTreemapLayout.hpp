#pragma once

// One folder of the size tree as rectangular tiles whose areas are proportional to its
// children's sizes: the children chosen by StorageMapChildAggregation (plus their "Other" node)
// are taken largest first and packed in rows along the shorter side of the space still free; a
// row grows while the next tile does not make its worst aspect ratio larger. A pure computation:
// equal inputs give equal tiles, ids included; unusable input gives fewer tiles or none.
//
// StorageMapTile JSON: the field names below, in order, all required.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/StorageMap/StorageMapNavigation.hpp"
#include "CorvaneCore/StorageMap/StorageMapRectangle.hpp"
#include "CorvaneCore/StorageMap/StorageMapVisualLayout.hpp"
#include "CorvaneCore/StorageMap/StorageNode.hpp"

namespace corvane {

struct StorageMapTile {
    std::string nodeID;
    std::string path;
    std::string displayName;
    std::int64_t sizeBytes = 0;
    bool isDirectory = false;
    bool selectable = false; // never for the "Other" tile
    bool isAggregate = false;
    std::int64_t aggregatedChildCount = 0; // children folded into "Other"; 0 on every other tile
    double fraction = 0;                   // share of the folder's total, in [0, 1]
    StorageMapRectangle rectangle;

    bool operator==(const StorageMapTile&) const = default;
};

void to_json(nlohmann::json& json, const StorageMapTile& tile);
void from_json(const nlohmann::json& json, StorageMapTile& tile);

class SquarifiedTreemapLayout {
public:
    static constexpr std::string_view layoutKind = "corvane-squarified-treemap";

    struct Options {
        double minimumTileFraction = 0.01; // a child after the first needs at least this share
        int maximumTiles = 48;             // children with a tile of their own; "Other" comes on top

        bool operator==(const Options&) const = default;
    };

    // A placed tile and the child it shows (absent for the "Other" tile).
    struct PlacedTile {
        std::optional<StorageNode> source;
        StorageMapTile tile;
    };

    SquarifiedTreemapLayout(); // the storage map's own options (the defaults above)
    explicit SquarifiedTreemapLayout(Options options) : options_(options) {}
    const Options& options() const { return options_; }

    // The tiles of the node's children inside `rectangle`, in placement order.
    std::vector<StorageMapTile> tiles(const StorageNode& node, const StorageMapRectangle& rectangle) const;
    // tiles() over the rectangle (0, 0, 1, 1).
    std::vector<StorageMapTile> unitTiles(const StorageNode& node) const;
    std::vector<PlacedTile> placedTiles(const StorageNode& node, const StorageMapRectangle& rectangle) const;

    // The nested treemap of a subtree: the root fills width x height, every folder tile is
    // subdivided by its own children's tiles down to `maximumDepth` levels (no margins), with
    // the selection's marks on every node. Files and the "Other" tile are never subdivided.
    StorageMapVisualLayout visualLayout(const StorageNode& root, const StorageMapSelectionState& selection, double width,
                                        double height, int maximumDepth) const;

private:
    void appendDescendants(const StorageNode& node, const StorageMapRectangle& rectangle, int depth, int maximumDepth,
                           const StorageMapSelectionState& selection, std::vector<StorageMapVisualNode>& nodes) const;

    Options options_;
};

} // namespace corvane
