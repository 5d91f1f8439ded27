#pragma once

// Small helpers the storage-map tests share: hand-built trees and blocks on disk.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CorvaneCore/StorageMap/StorageNode.hpp"

namespace corvane::storagemaptest {

inline StorageNode file(const std::string& path, std::int64_t size) {
    StorageNode node;
    node.path = path;
    node.name = path.substr(path.rfind('/') + 1);
    node.sizeBytes = size;
    return node;
}

inline StorageNode folder(const std::string& path, std::int64_t size, std::vector<StorageNode> children = {}) {
    StorageNode node = file(path, size);
    node.isDirectory = true;
    node.children = std::move(children);
    return node;
}

// Blocks on disk of one item, as the walker reads them.
inline std::int64_t allocatedOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return -1;
    return static_cast<std::int64_t>(info.st_blocks) * 512;
}

// A file whose blocks are really allocated (not sparse), without writing them.
inline void allocateFile(const std::filesystem::path& path, std::int64_t bytes) {
    std::filesystem::create_directories(path.parent_path());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    (void)::posix_fallocate(fd, 0, bytes);
    ::close(fd);
}

// The tree with every id cleared, for comparing two builds.
inline StorageNode withoutIDs(StorageNode node) {
    node.id.clear();
    for (auto& child : node.children) child = withoutIDs(std::move(child));
    return node;
}

inline std::size_t nodeCount(const StorageNode& node) {
    std::size_t count = 1;
    for (const auto& child : node.children) count += nodeCount(child);
    return count;
}

inline const StorageNode* childNamed(const StorageNode& node, const std::string& name) {
    for (const auto& child : node.children) {
        if (child.name == name) return &child;
    }
    return nullptr;
}

} // namespace corvane::storagemaptest
