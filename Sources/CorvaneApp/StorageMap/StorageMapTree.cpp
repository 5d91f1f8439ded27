/*
 * Makes one pre-order walk at construction to map each path to its node and parent, then answers
 * look-ups from that map. Nodes carry no parent link of their own here, so ancestry is found by
 * climbing the recorded parents towards the root. The map holds pointers and views into the owned
 * root, which must therefore stay unchanged afterwards.
 */
#include "CorvaneApp/StorageMap/StorageMapTree.hpp"

#include <algorithm>

namespace corvane::app {

StorageMapTree::StorageMapTree(StorageNode root) : root_(std::move(root)) { index(root_, nullptr); }

void StorageMapTree::index(const StorageNode& node, const StorageNode* parent) {
    // Keys view the nodes' own path strings, which never move once the root is in place.
    byPath_.emplace(std::string_view(node.path), Entry{&node, parent});
    for (const auto& child : node.children) index(child, &node);
}

const StorageNode* StorageMapTree::node(std::string_view path) const {
    const auto found = byPath_.find(path);
    return found == byPath_.end() ? nullptr : found->second.node;
}

const StorageNode* StorageMapTree::node(std::string_view path, const StorageNode& within) const {
    const auto found = byPath_.find(path);
    if (found == byPath_.end()) return nullptr;
    for (auto entry = found->second;;) {
        // Tested before the parent check, so a path naming the root still matches when within is
        // the root.
        if (entry.node == &within) return found->second.node;
        if (!entry.parent) return nullptr;
        entry = byPath_.at(entry.parent->path);
    }
}

std::vector<const StorageNode*> StorageMapTree::chain(std::string_view path) const {
    std::vector<const StorageNode*> nodes;
    auto found = byPath_.find(path);
    if (found == byPath_.end()) return nodes;
    for (auto entry = found->second;;) {
        nodes.push_back(entry.node);
        if (!entry.parent) break;
        entry = byPath_.at(entry.parent->path);
    }
    // The climb collected the deepest node first.
    std::reverse(nodes.begin(), nodes.end());
    return nodes;
}

} // namespace corvane::app
