/*
 * Converts a size tree to and from JSON, recursing through the children, with two optional keys
 * that are left out at their defaults and read leniently.
 */
#include "CorvaneCore/StorageMap/StorageNode.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace corvane {

void to_json(nlohmann::json& json, const StorageNode& node) {
    json = nlohmann::json{
        {"id", node.id},
        {"name", node.name},
        {"path", node.path},
        {"sizeBytes", node.sizeBytes},
        {"isDirectory", node.isDirectory},
        {"children", node.children},
        {"selectable", node.selectable},
    };
    if (!node.fullyRead) json["fullyRead"] = false;
    if (node.entryCount > 0) json["entryCount"] = node.entryCount;
}

void from_json(const nlohmann::json& json, StorageNode& node) {
    StorageNode decoded;
    decoded.id = requireUUID(json, "id");
    decoded.name = requireMember<std::string>(json, "name");
    decoded.path = requireMember<std::string>(json, "path");
    decoded.sizeBytes = requireMember<std::int64_t>(json, "sizeBytes");
    decoded.isDirectory = requireMember<bool>(json, "isDirectory");
    decoded.children = requireMember<std::vector<StorageNode>>(json, "children");
    decoded.selectable = requireMember<bool>(json, "selectable");
    // A value that is not a boolean is ignored like a missing key, so the node keeps its default
    // of true.
    if (const auto read = json.find("fullyRead"); read != json.end() && read->is_boolean()) decoded.fullyRead = read->get<bool>();
    if (const auto count = json.find("entryCount"); count != json.end() && count->is_number_integer()) {
        // A negative count becomes 0: with -3 stored and two children kept, entries() then answers
        // 2.
        decoded.entryCount = std::max<std::int64_t>(count->get<std::int64_t>(), 0);
    }
    node = std::move(decoded);
}

} // namespace corvane
