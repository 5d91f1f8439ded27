// corvane-bench storage-map DIR [--threads N] : the storage map's size tree of DIR (depth 4,
// 900 nodes) with its 32 preview findings, and the walk's totals counted as du -x counts them
// (every folder's own blocks added), for side-by-side runs with disk-usage tools.
//
// A preview path is "~" or "~/..." only inside the user's home; every other path is absolute. Its
// "pathBase64" member (present when the path is not UTF-8) holds the item's exact absolute path.
// "childCount" is the number of entries the folder holds, however many the tree keeps, and
// "threads" the number of threads the walk ran on.
//
// JSON on stdout; the time on stderr.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Foundation/Base64.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/JsonByteText.hpp"
#include "CorvaneCore/Foundation/ParallelWork.hpp"
#include "CorvaneCore/StorageMap/StorageMapScanner.hpp"

namespace corvane::bench {
namespace {

std::size_t storageMapNodeCount(const StorageNode& node) {
    std::size_t count = 1;
    for (const auto& child : node.children) count += storageMapNodeCount(child);
    return count;
}

// The user's home as the walk names folders: a home given as a link is the folder it points
// to, as the folder given on the command line is.
std::filesystem::path storageMapHome() {
    auto home = FileSystemUtilities::standardizedPath(CorvanePaths::currentHomeDirectory());
    std::error_code error;
    if (std::filesystem::is_symlink(home, error)) {
        auto resolved = std::filesystem::canonical(home, error);
        if (!error) home = std::move(resolved);
    }
    return home;
}

int runStorageMap(const CommandArguments& arguments) {
    const auto positional = arguments.operands();
    if (positional.size() != 1) throw UsageError("one folder is required");
    // Absent: one thread per usable processor.
    const auto threads = static_cast<unsigned>(arguments.wholeNumber("--threads", 0));
    const std::string folder = existingFolder(positional.front()).string();

    ScanContext context;
    // "~" in the preview is the user's home, never the folder measured.
    context.homeDirectory = storageMapHome();
    // Under the freedesktop layout (the default here) hidden entries count, as du counts them.
    context.homeLayout = HomeLayout::fromProcessEnvironment(context.homeDirectory);
    const StorageMapScanner scanner(threads);
    const auto start = std::chrono::steady_clock::now();
    const auto measured = scanner.measureTree(folder, context, StorageMapScanner::mapDepth);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!measured.root) {
        std::cerr << "corvane-bench storage-map: cannot read " << folder << "\n";
        return 1;
    }

    // The candidates come in the order of the preview nodes, each with its node's shown path.
    const auto nodes = StorageMapScanner::largestPreviewNodes(*measured.root, StorageMapScanner::previewLimit);
    const auto candidates = StorageMapScanner::previewCandidates(*measured.root, context.homeDirectory);
    nlohmann::json preview = nlohmann::json::array();
    for (std::size_t i = 0; i < candidates.size() && i < nodes.size(); ++i) {
        const auto& candidate = candidates[i];
        nlohmann::json row{{"sizeBytes", candidate.sizeBytes},
                           {"isDirectory", candidate.metadata.at("isDirectory") == "true"},
                           {"childCount", std::stoll(candidate.metadata.at("childCount"))}};
        setByteTextMember(row, "path", candidate.path.value_or(nodes[i].path));
        // The exact bytes are the item's own path, whatever the shown form abbreviates.
        if (const auto bytesKey = byteTextBytesKey("path"); row.contains(bytesKey)) row[bytesKey] = encodeBase64(nodes[i].path);
        preview.push_back(std::move(row));
    }
    nlohmann::json result = {
        {"threads", boundedWorkerCount(std::numeric_limits<unsigned>::max(), threads)},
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
