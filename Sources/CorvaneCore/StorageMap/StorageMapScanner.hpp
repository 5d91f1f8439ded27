#pragma once

// Where the space under a folder goes: a size tree of StorageNode values, and for the one-pass
// scan its 32 largest items as review-only findings (they can be revealed or inspected; removal
// goes through the map's own final selection, StorageMapViewBuilder::removalReviewPlan).
//
// Sizes are measured in full, as `du -s -B1` counts each folder: the whole tree below the root is
// read once on the folder walker's bounded-parallel form, and a folder's size is its own blocks
// plus everything inside it at any depth, its subfolders' own blocks included. A file with
// several hard links counts once: its node is the name whose path sorts first (its other names'
// nodes count 0), and every folder that holds any of its names counts it once, as `du -s` of
// that folder does; the root's size is then the totals' allocated bytes. A folder on another
// file system is not entered and counts its own entry; hidden entries, the walker's
// always-skipped names and the high-volume build and dependency folders are left out everywhere.
//
// The tree keeps at most 900 nodes (the root included), down to `maximumDepth` levels below the
// root. A folder's entries are taken largest first (ties by name), at most 150 of them and no
// more than the budget left, each built depth first before the next; the 100 largest built are
// kept. Deeper or dropped entries still count in every ancestor's size, so a folder's size is at
// least the sum of its kept children's (unless two of them hold names of one hard-linked file,
// which each counts, as `du` does). The tree depends on the file system alone, never on the
// number of threads or their timing (only the random node ids differ between builds).
//
// Under the freedesktop layout hidden entries and the high-volume folders count as well, so the
// totals are those of `du -x` (a Linux home keeps most of its bytes in dot-folders).
//
// Pause and cancel: the walk checks the context's token before each folder, the build before
// every node; a cancelled build returns the part built so far (nothing when cancelled before the
// root was read). Never throws.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/StorageMap/StorageMapScanScope.hpp"
#include "CorvaneCore/StorageMap/StorageNode.hpp"

namespace corvane {

struct StorageMapScanResult {
    std::vector<ScanCandidate> candidates;
    std::vector<ScanIssue> issues;

    bool operator==(const StorageMapScanResult&) const = default;
};

// What the walk measured below a root, counted the way `du -x` counts: every file once, and
// every folder's own entry added (the root's included).
struct StorageTreeTotals {
    std::int64_t allocatedBytes = 0; // blocks on disk
    std::int64_t apparentBytes = 0;  // lengths (a folder's own length as the file system gives it)
    std::int64_t fileCount = 0;      // files counted (each item once)
    std::int64_t folderCount = 0;    // folders counted, the root included

    bool operator==(const StorageTreeTotals&) const = default;
};

struct StorageTreeMeasurement {
    std::optional<StorageNode> root;
    StorageTreeTotals totals;
    // Folders below the root that could not be read (their sizes are not counted), and the first
    // of them in path order.
    std::int64_t unreadableCount = 0;
    std::string firstUnreadablePath;
};

class StorageMapScanner {
public:
    static constexpr int mapDepth = 4;
    static constexpr int nodeBudget = 900;
    static constexpr int listedEntriesPerFolder = 150;
    static constexpr int keptChildrenPerFolder = 100;
    static constexpr int previewLimit = 32;

    // `maximumThreads` bounds the walk's pool (0: one thread per hardware thread).
    explicit StorageMapScanner(unsigned maximumThreads = 0) : maximumThreads_(maximumThreads) {}

    // Absent when the root is missing, unreadable or a symbolic link, or when the scan was
    // cancelled before the root was read. A file as root gives a one-node tree.
    std::optional<StorageNode> buildTree(const std::filesystem::path& root, const ScanContext& context,
                                         int maximumDepth) const;
    // The same build with the walk's totals beside it.
    StorageTreeMeasurement measureTree(const std::filesystem::path& root, const ScanContext& context,
                                       int maximumDepth) const;

    // The one-pass scan: the tree of `root` (the context's home folder when absent) at depth 4,
    // its preview candidates, or one issue when no tree could be built.
    StorageMapScanResult scan(const ScanContext& context, const std::optional<std::filesystem::path>& root = {}) const;
    // Every root of the scope in turn; candidates with the same stable key are kept once (the
    // first), issues all.
    StorageMapScanResult scan(const ScanContext& context, const StorageMapScanScope& scope) const;

    // The root, then its (limit - 1) largest descendants: every node of the tree ordered by size,
    // largest first, equal sizes by path in byte order. None for a limit below 1.
    static std::vector<StorageNode> largestPreviewNodes(const StorageNode& root, int limit);
    // One review-only candidate per preview node, in preview order.
    static std::vector<ScanCandidate> previewCandidates(const StorageNode& root, const std::filesystem::path& home);

private:
    unsigned maximumThreads_;
};

} // namespace corvane
