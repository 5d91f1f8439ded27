#pragma once

// One file or folder of the storage map's size tree. A folder's children come largest first;
// the tree is bounded where it is built (StorageMapScanner), and every layout and view reads it
// as a plain value.
//
// JSON: "id", "name", "path", "sizeBytes", "isDirectory", "children", "selectable", all required;
// "fullyRead" only when false (a missing key reads as true), "entryCount" only when above 0.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

struct StorageNode {
    std::string id = makeUUID(); // new for every node built; two builds never share one
    std::string name;            // last path component; the whole path when that is empty
    std::string path;            // absolute, never "~"
    // Bytes on disk: a file's own blocks; a folder's the larger of its own blocks and everything
    // below it at any depth, whether or not the tree keeps those nodes.
    std::int64_t sizeBytes = 0;
    bool isDirectory = false;
    std::vector<StorageNode> children; // largest first; empty for files and folders not expanded
    bool selectable = true;            // false at or inside a system-critical location
    // False when this folder, or one below it, could not be read: its size counts only what could.
    bool fullyRead = true;
    // The entries a measured folder holds, however many of them the tree keeps as children (0 for
    // files and for folders built by hand); entries() is the figure to read.
    std::int64_t entryCount = 0;

    // What the folder holds: its listed entries, at least its kept children.
    std::int64_t entries() const {
        const auto kept = static_cast<std::int64_t>(children.size());
        return entryCount > kept ? entryCount : kept;
    }

    bool operator==(const StorageNode&) const = default;
};

void to_json(nlohmann::json& json, const StorageNode& node);
void from_json(const nlohmann::json& json, StorageNode& node);

} // namespace corvane
