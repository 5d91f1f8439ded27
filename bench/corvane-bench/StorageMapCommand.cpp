// corvane-bench storage-map DIR [--threads N] : the storage map's size tree of DIR (depth 4,
// 900 nodes) with its 32 preview findings, and the walk's totals counted as du -x counts them
// (every folder's own blocks added), for side-by-side runs with disk-usage tools.
//
// JSON on stdout; the time on stderr.

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/JsonByteText.hpp"
#include "CorvaneCore/StorageMap/StorageMapScanner.hpp"

namespace corvane::bench {
namespace {

std::size_t storageMapNodeCount(const StorageNode& node) {
    std::size_t count = 1;
    for (const auto& child : node.children) count += storageMapNodeCount(child);
    return count;
}

int runStorageMap(const CommandArguments& arguments) {
    const auto positional = arguments.operands();
    if (positional.size() != 1) throw UsageError("one folder is required");
    // Absent: one thread per processor.
    const auto threads = static_cast<unsigned>(arguments.wholeNumber("--threads", 0));
    const std::string folder = existingFolder(positional.front()).string();

    ScanContext context;
    context.homeDirectory = folder;
    // Under the freedesktop layout (the default here) hidden entries count, as du counts them.
    context.homeLayout = commandHome(folder).layout;
    const StorageMapScanner scanner(threads);
    const auto start = std::chrono::steady_clock::now();
    const auto measured = scanner.measureTree(folder, context, StorageMapScanner::mapDepth);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!measured.root) {
        std::cerr << "corvane-bench storage-map: cannot read " << folder << "\n";
        return 1;
    }

    nlohmann::json preview = nlohmann::json::array();
    for (const auto& candidate : StorageMapScanner::previewCandidates(*measured.root, folder)) {
        nlohmann::json row{{"sizeBytes", candidate.sizeBytes},
                           {"isDirectory", candidate.metadata.at("isDirectory") == "true"},
                           {"childCount", std::stoll(candidate.metadata.at("childCount"))}};
        setByteTextMember(row, "path", candidate.path.value_or(""));
        preview.push_back(std::move(row));
    }
    nlohmann::json result = {
        {"threads", threads},
        {"rootSizeBytes", measured.root->sizeBytes},
        {"nodeCount", storageMapNodeCount(*measured.root)},
        {"preview", preview},
        {"totals",
         {{"allocatedBytes", measured.totals.allocatedBytes},
          {"apparentBytes", measured.totals.apparentBytes},
          {"files", measured.totals.fileCount},
          {"folders", measured.totals.folderCount}}},
        {"seconds", seconds},
    };
    setByteTextMember(result, "folder", folder);
    printJson(result);
    std::fprintf(stderr, "storage-map: %lld files, %lld folders, %lld bytes in %.3f s\n",
                 static_cast<long long>(measured.totals.fileCount), static_cast<long long>(measured.totals.folderCount),
                 static_cast<long long>(measured.root->sizeBytes), seconds);
    reportUnreadable("storage-map", measured.unreadableCount, measured.firstUnreadablePath);
    return measured.unreadableCount == 0 ? 0 : 1;
}

const bool storageMapRegistered = registerCommand("storage-map", {"DIR", {threadsOption()}}, runStorageMap);

} // namespace
} // namespace corvane::bench
