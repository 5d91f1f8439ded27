#pragma once

// Small fixture homes for the local AI tests: files written below a temporary home folder, Ollama
// manifests and blobs, and the scan context over that home.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/LocalAI/LocalAIInventoryItem.hpp"
#include "Support/TempDir.hpp"

namespace corvane::testing {

struct LocalAIHome {
    TempDir temp;
    std::filesystem::path home = std::filesystem::canonical(temp.mkdir("home"));

    std::filesystem::path file(const std::string& relative, std::size_t bytes = 10) const {
        const auto target = home / relative;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary) << std::string(bytes, 'x');
        return target;
    }
    std::filesystem::path text(const std::string& relative, const std::string& contents) const {
        const auto target = home / relative;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary) << contents;
        return target;
    }
    std::filesystem::path folder(const std::string& relative) const {
        std::filesystem::create_directories(home / relative);
        return home / relative;
    }
    // What the scanner measures for one item: its blocks on disk.
    static std::int64_t allocated(const std::filesystem::path& path) {
        const auto metadata = FileSystemUtilities::metadata(path);
        return metadata ? metadata->allocatedSize : -1;
    }

    ScanContext context(int depth = 12) const {
        ScanContext context;
        context.homeDirectory = home;
        context.maximumTraversalDepth = depth;
        return context;
    }
};

inline std::string sha256Digest(char fill) { return "sha256:" + std::string(64, fill); }
inline std::string sha256Blob(char fill) { return "sha256-" + std::string(64, fill); }

// A manifest with the given layers ({digest, size}) and an optional config digest.
std::string ollamaManifestText(const std::vector<std::pair<std::string, nlohmann::json>>& layers,
                               const std::string& configDigest = {}, std::int64_t configSize = 0);

inline const LocalAIInventoryItem* rowAt(const std::vector<LocalAIInventoryItem>& items, const std::filesystem::path& url) {
    for (const auto& item : items) {
        if (item.url == url) return &item;
    }
    return nullptr;
}

} // namespace corvane::testing
