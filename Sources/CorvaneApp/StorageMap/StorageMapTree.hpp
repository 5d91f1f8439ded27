#pragma once

// A built size tree with a path index made once per tree, so every look-up of the storage map
// view (the folder shown, a tapped item, the selection, the breadcrumbs) is a hash probe instead
// of a walk. Paths are unique in a tree the scanner builds; should one repeat, the first node in
// pre-order owns it, as a depth-first search would find it.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CorvaneCore/StorageMap/StorageNode.hpp"

namespace corvane::app {

class StorageMapTree {
public:
    explicit StorageMapTree(StorageNode root);
    StorageMapTree(const StorageMapTree&) = delete;
    StorageMapTree& operator=(const StorageMapTree&) = delete;

    const StorageNode& root() const { return root_; }
    // The node with exactly this path anywhere in the tree, or null.
    const StorageNode* node(std::string_view path) const;
    // The same, only when it is `within` itself or lies below it.
    const StorageNode* node(std::string_view path, const StorageNode& within) const;
    // The nodes from the root down to the one with this path, root first; empty when it is not in
    // the tree.
    std::vector<const StorageNode*> chain(std::string_view path) const;

private:
    struct Entry {
        const StorageNode* node = nullptr;
        const StorageNode* parent = nullptr;
    };
    void index(const StorageNode& node, const StorageNode* parent);

    StorageNode root_;
    std::unordered_map<std::string_view, Entry> byPath_;
};

} // namespace corvane::app
