#pragma once

// A whole subtree laid out as one flat, drawable list of rectangles with the selection and hover
// marks of the current selection: produced by the slice treemap (StorageMapViewBuilder) and by
// the nested squarified treemap (SquarifiedTreemapLayout::visualLayout), each naming itself in
// `layoutKind`.
//
// JSON: the field names below, in order, all required.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/StorageMap/StorageMapRectangle.hpp"

namespace corvane {

struct StorageMapVisualNode {
    std::string nodeID;
    std::string path;
    std::string displayName;
    std::int64_t sizeBytes = 0;
    int depth = 0; // 0 for the root
    StorageMapRectangle rectangle;
    bool selectable = false;
    bool selected = false;    // the selection's selected path is this node's
    bool highlighted = false; // the selected or the hovered path is this node's

    bool operator==(const StorageMapVisualNode&) const = default;
};

struct StorageMapVisualLayout {
    std::string rootPath;
    std::string layoutKind;
    std::vector<StorageMapVisualNode> nodes; // pre-order: a node, then its children's subtrees

    bool operator==(const StorageMapVisualLayout&) const = default;
};

void to_json(nlohmann::json& json, const StorageMapVisualNode& node);
void from_json(const nlohmann::json& json, StorageMapVisualNode& node);
void to_json(nlohmann::json& json, const StorageMapVisualLayout& layout);
void from_json(const nlohmann::json& json, StorageMapVisualLayout& layout);

} // namespace corvane
