#pragma once

// The scanner of the local AI module. It reads the catalogue (LocalAIInventory.hpp), keeps the
// rows whose location exists, measures each within a file budget that grows with the scan depth
// (depth <= 4: 5,000 files, <= 8: 20,000, deeper: maximumFilesPerArtifact; never more than that)
// and at most 8 folder levels, and turns each row into at most one finding of module localAI.
// Findings come largest first (equal sizes in catalogue order). The one notice it raises is that
// a row held more files than its budget. It never throws: a missing, unreadable or empty
// location gives no finding.
//
// Every finding carries "provider", "family", "rootPath", "fileCount", "scanLimitReached",
// "scanFileBudget", "containsModelWeights", "containsVectorIndex", "containsPromptHistory",
// "safePurgePolicy", "privacyRisk", "recreateHint", "artifactCategory", "managementAction",
// "selectionPolicy", "cleanupRisk" and, where a file was measured, "largestFile" and
// "largestFileBytes"; the row's own metadata wins over all of these. A row's "sizeOverrideBytes"
// (an Ollama model's blob total) replaces the measured size.
//
// A location's size is the allocated size of its files; a folder's own blocks are not content
// (an empty folder measures 0 and gives no finding), while a location that is one file measures
// that file. Symbolic links are never followed, entered or measured.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/FileMetadata.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/LocalAI/LocalAIInventoryItem.hpp"
#include "CorvaneCore/LocalAI/LocalAIScanProgress.hpp"

namespace corvane {

namespace FileSystemUtilities {
class UnreadableTally;
} // namespace FileSystemUtilities

struct LocalAITraversalSummary {
    std::int64_t sizeBytes = 0;
    std::int64_t fileCount = 0;
    bool fileLimitReached = false;
    bool containsModelWeights = false;
    bool containsVectorIndex = false;
    std::optional<FileMetadata> largestFile;

    bool operator==(const LocalAITraversalSummary&) const = default;
};

// One listing report passed on while a location is measured. `mappedBytes` is the location's
// running byte count, 0 while it is still being listed.
struct LocalAITraversalProgress {
    std::int64_t scannedFiles = 0;
    std::string currentPath;
    std::int64_t mappedBytes = 0;

    bool operator==(const LocalAITraversalProgress&) const = default;
};

using LocalAITraversalProgressHandler = std::function<void(const LocalAITraversalProgress&)>;

struct LocalAIScanResult {
    std::vector<ScanCandidate> candidates;
    std::vector<ScanIssue> issues;
};

struct LocalAIScanner {
    // The upper file budget of one location.
    std::int64_t maximumFilesPerArtifact = 50'000;
    // Where user caches live when the freedesktop layout applies (LocalAIHomeLayout.hpp); absent:
    // the scan context's home layout decides (its XDG cache folder under freedesktop, every
    // location as written under macOS).
    std::optional<std::filesystem::path> freedesktopCacheHome;

    static constexpr int maximumArtifactDepth = 8;

    // The whole scan over the context's home folder. Pauses and stops only through the context's
    // token: before each row and, inside the listing, before each folder and entry; a cancelled
    // scan still reports "finishing" and returns what it found, sorted.
    LocalAIScanResult scan(const ScanContext& context, const LocalAIScanProgressHandler& progressHandler = {}) const;

    // The catalogue's rows at their places for the context's home and layout, whether or not
    // anything exists there (what scan() measures).
    std::vector<LocalAIInventoryItem> inventory(const ScanContext& context) const;

    // One row's finding; absent when nothing exists at its location or it measures 0 or less.
    // What could not be read there (the location itself included) is noted in `unreadable`.
    std::optional<ScanCandidate> candidate(const LocalAIInventoryItem& item, const ScanContext& context,
                                           const LocalAITraversalProgressHandler& progressHandler = {},
                                           FileSystemUtilities::UnreadableTally* unreadable = nullptr) const;

    // The file budget at a traversal depth.
    std::int64_t fileBudget(int maximumTraversalDepth) const;

    // Sums the first maximumFileCount files below the location in listing order (hidden names,
    // links, and high-volume build and dependency folders left out; one statx per file, no record
    // kept per file); one file more marks the budget as reached. Listing reports are passed on for
    // the first 10 files, every 50th, and otherwise at most every 0.55 s.
    static LocalAITraversalSummary traversalSummary(const std::filesystem::path& location, int maximumDepth,
                                                    std::int64_t maximumFileCount,
                                                    const ScanCancellationToken* cancellationToken = nullptr,
                                                    const LocalAITraversalProgressHandler& progressHandler = {},
                                                    FileSystemUtilities::UnreadableTally* unreadable = nullptr);
};

} // namespace corvane
