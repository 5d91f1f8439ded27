#pragma once

// The scanner of the Files module. It indexes the files below a scope's roots once, within the
// option set's budgets, and derives its findings from that one index, in this order: large
// files, exact duplicates, similar images and downloads. Beside the findings it returns
// coverage notices: roots it could not read, budgets that cut the index or an analysis, and
// finding lists that were capped. It never changes anything on disk.
//
// Roots are walked in parallel on a bounded pool and merged in scope order, so the index is the
// same as walking them one after another. Each finder is a member function over the index;
// similar-image detection and download findings live in their own source files.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CorvaneCore/Files/ContentGrouping.hpp"
#include "CorvaneCore/Files/DuplicateGroup.hpp"
#include "CorvaneCore/Files/DuplicateSmartSelection.hpp"
#include "CorvaneCore/Files/FileScanOptions.hpp"
#include "CorvaneCore/Files/FileScanScope.hpp"
#include "CorvaneCore/Foundation/FileMetadata.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Imaging/SimilarImageAnalysis.hpp"

namespace corvane {

struct CorvaneSettings;

// What one finder produced, and whether it stopped at its finding limit.
struct FileCandidateBatch {
    std::vector<ScanCandidate> candidates;
    bool limitReached = false;
};

// Where the download findings look (FileScanner::downloadFolderFiles).
struct DownloadFolderFiles {
    std::vector<const FileMetadata*> indexed; // into the index, in index order
    std::vector<std::vector<FileMetadata>> listed; // per folder listed on its own, in folder order
};

struct FileScanResult {
    std::vector<ScanCandidate> candidates;
    std::vector<ScanIssue> issues;
};

using FileScanProgressHandler = std::function<void(const FileScanProgress&)>;

class FileScanner {
public:
    FileScanner() = default;

    // The whole scan. Never throws; the progress handler is called on this thread.
    FileScanResult scan(const ScanContext& context, const FileScanScope& scope, const CorvaneSettings& settings,
                        const FileScanOptions& options, const FileScanProgressHandler& progressHandler = {}) const;
    // Without roots: the home folder; with roots: one selected-folder root per path.
    FileScanResult scan(const ScanContext& context, const std::optional<std::vector<std::filesystem::path>>& roots,
                        const CorvaneSettings& settings, const FileScanOptions& options,
                        const FileScanProgressHandler& progressHandler = {}) const;

    // ---- exact duplicates

    // Groups of identical files, each ascending by path.
    std::vector<DuplicateGroup> duplicateGroups(const std::vector<FileMetadata>& files,
                                                const ScanCancellationToken* cancellationToken = nullptr,
                                                const FileAnalysisProgressHandler& progressHandler = {}) const;
    // The groups, minus ignored ones, each with its keep choice.
    std::vector<DuplicateSmartSelectionGroup> smartDuplicateSelectionGroups(
        const std::vector<FileMetadata>& files, const DuplicateSelectionContext& selectionContext,
        const ScanCancellationToken* cancellationToken = nullptr,
        const FileAnalysisProgressHandler& progressHandler = {}) const;
    // Standardised path of every grouped file to its group's hash.
    std::map<std::string, std::string> duplicateHashByPath(const std::vector<FileMetadata>& files,
                                                           const ScanCancellationToken* cancellationToken = nullptr) const;
    // One finding per copy that is not kept.
    FileCandidateBatch duplicateCandidates(const std::vector<FileMetadata>& files, const ScanContext& context,
                                           const FileScanScope& scope, const DuplicateSelectionContext& selectionContext,
                                           std::optional<int> limit,
                                           const FileAnalysisProgressHandler& progressHandler = {}) const;
    Metadata duplicateMetadata(const DuplicateSmartSelectionGroup& group, const DuplicateSelectionDecision& decision,
                               const DuplicateSelectionDecision& keeper, const std::string& candidatePath,
                               const std::string& keeperPath, std::int64_t selectedBytes, std::int64_t reviewableBytes,
                               const ScanContext& context, const FileScanScope& scope) const;

    // ---- large and old files

    FileCandidateBatch largeAndOldCandidates(const std::vector<FileMetadata>& files, const ScanContext& context,
                                             const FileScanScope& scope, std::optional<int> limit) const;

    // ---- similar images (SimilarImageDetection.cpp)

    // Image files similar-image detection may read: the largest first, at most `limit`.
    std::vector<FileMetadata> similarImageAnalysisFiles(const std::vector<FileMetadata>& files,
                                                        std::optional<int> limit,
                                                        std::optional<std::int64_t> maximumFileBytes) const;
    // How many files would qualify without a count limit.
    int similarImageCandidateFileCount(const std::vector<FileMetadata>& files,
                                       std::optional<std::int64_t> maximumFileBytes) const;
    // Groups of two or more images whose perceptual hashes lie within the grouping distance.
    // Images are hashed on a bounded pool of threads; the result does not depend on timing.
    // Progress (n, total, path) is reported on this thread for the first ten hashed images,
    // every twentieth and the last. Once the token is cancelled no further image is hashed.
    std::vector<SimilarImageGroup> similarImageGroups(const std::vector<FileMetadata>& files,
                                                      const ScanCancellationToken* cancellationToken = nullptr,
                                                      const FileAnalysisProgressHandler& progressHandler = {}) const;
    FileCandidateBatch similarImageCandidates(const std::vector<FileMetadata>& files, const ScanContext& context,
                                              const FileScanScope& scope, const CorvaneSettings& settings,
                                              std::optional<int> limit,
                                              const FileAnalysisProgressHandler& progressHandler = {}) const;

    // ---- downloads (DownloadFindings.cpp)

    FileCandidateBatch downloadCandidates(const ScanContext& context, const std::vector<FileMetadata>& scannedFiles,
                                          const FileScanScope& scope, const FileScanOptions& options) const;
    // The files of the download folders: the indexed ones, and a listing of each folder the index
    // did not reach that the scope covers. The scan gathers them as soon as the index is made, so
    // that listing runs beside the other finders.
    DownloadFolderFiles downloadFolderFiles(const ScanContext& context, const std::vector<FileMetadata>& scannedFiles,
                                            const FileScanScope& scope, const FileScanOptions& options) const;
    // `scannedFiles` must outlive `folders`, which points into it.
    FileCandidateBatch downloadCandidates(const ScanContext& context, const std::vector<FileMetadata>& scannedFiles,
                                          const DownloadFolderFiles& folders, const FileScanScope& scope,
                                          const FileScanOptions& options) const;

    // ---- shared helpers

    // The first of several files with the same standardised path; order kept. The second form
    // picks among records held elsewhere, copying none.
    static std::vector<FileMetadata> uniqueFiles(const std::vector<FileMetadata>& files);
    static std::vector<const FileMetadata*> uniqueFiles(const std::vector<const FileMetadata*>& files);
    // The files handed to an analysis under a budget: unchanged without a limit or when it is not
    // below their number; otherwise preferred extensions first, then largest, then by path.
    static std::vector<FileMetadata> analysisFiles(const std::vector<FileMetadata>& files, std::optional<int> limit,
                                                   const std::set<std::string>* preferredExtensions = nullptr);
    static std::vector<const FileMetadata*> analysisFiles(const std::vector<const FileMetadata*>& files,
                                                          std::optional<int> limit,
                                                          const std::set<std::string>* preferredExtensions = nullptr);
    // One finding per listed item: per path, the first of its most specific kind (download, duplicate,
    // similar image, large file, anything else); per kind and display name without a path. Order kept.
    static std::vector<ScanCandidate> deduplicated(const std::vector<ScanCandidate>& candidates);
    // The recovery names a step that would help with these options: Deep Scan below Deep, a
    // narrower folder at Deep.
    static ScanIssue candidateSurfaceLimitIssue(const std::string& title, int limit, const FileScanOptions& options);
    struct Index;
    // A notice for each root that exists as a folder, produced no file and cannot be listed.
    static std::vector<ScanIssue> unreadableScopeIssues(const FileScanScope& scope, const Index& index,
                                                        HomeLayoutKind layout);
    static std::vector<ScanIssue> coverageLimitIssues(int indexedFileCount, bool indexingLimitReached,
                                                      int duplicateAnalysisFileCount, int similarImageAnalysisFileCount,
                                                      int similarImageCandidateFileCount, const FileScanOptions& options);

    // The index of a scope: its files in scope order, each with the position of the scope root it
    // was found below, and whether a budget cut it. A path found below two nested roots is kept
    // once, for the first root. The progress callback receives (files indexed so far, path of a
    // file just indexed) on this thread.
    struct Index {
        std::vector<FileMetadata> files;
        std::vector<std::size_t> rootOfFile;
        bool limitReached = false;
        // Folders and files below the roots that could not be read, and the first of them.
        std::int64_t unreadableCount = 0;
        std::string firstUnreadablePath;
    };
    Index indexScope(const ScanContext& context, const FileScanScope& scope, const FileScanOptions& options,
                     const std::function<void(int, const std::string&)>& progress = {}) const;
};

} // namespace corvane
