/*
 * Converts laid-out nodes, and the layout that holds them, to and from JSON objects. Writing a
 * layout reaches the node writer through its list of nodes, and reading one reaches the node
 * reader the same way. Each reader fills a local record first and hands it over only at the end.
 */
#include "CorvaneCore/StorageMap/StorageMapVisualLayout.hpp"

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

void to_json(nlohmann::json& json, const StorageMapVisualNode& node) {
    json = nlohmann::json{
        {"nodeID", node.nodeID},
        {"path", node.path},
        {"displayName", node.displayName},
        {"sizeBytes", node.sizeBytes},
        {"depth", node.depth},
        {"rectangle", node.rectangle},
        {"selectable", node.selectable},
        {"selected", node.selected},
        {"highlighted", node.highlighted},
    };
}

void from_json(const nlohmann::json& json, StorageMapVisualNode& node) {
    StorageMapVisualNode decoded;
    decoded.nodeID = requireUUID(json, "nodeID");
    decoded.path = requireMember<std::string>(json, "path");
    decoded.displayName = requireMember<std::string>(json, "displayName");
    decoded.sizeBytes = requireMember<std::int64_t>(json, "sizeBytes");
    decoded.depth = requireMember<int>(json, "depth");
    decoded.rectangle = requireMember<StorageMapRectangle>(json, "rectangle");
    decoded.selectable = requireMember<bool>(json, "selectable");
    decoded.selected = requireMember<bool>(json, "selected");
    decoded.highlighted = requireMember<bool>(json, "highlighted");
    // Assigned last, so an exception while a member is decoded leaves the caller's node as it was.
    node = std::move(decoded);
}

void to_json(nlohmann::json& json, const StorageMapVisualLayout& layout) {
    json = nlohmann::json{
        {"rootPath", layout.rootPath},
        {"layoutKind", layout.layoutKind},
        {"nodes", layout.nodes},
    };
}

void from_json(const nlohmann::json& json, StorageMapVisualLayout& layout) {
    StorageMapVisualLayout decoded;
    decoded.rootPath = requireMember<std::string>(json, "rootPath");
    decoded.layoutKind = requireMember<std::string>(json, "layoutKind");
    // The elements are decoded by the node reader above, so one node that throws stops the whole
    // layout before the assignment below.
    decoded.nodes = requireMember<std::vector<StorageMapVisualNode>>(json, "nodes");
    layout = std::move(decoded);
}

} // namespace corvane
