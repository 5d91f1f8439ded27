#include "CorvaneCore/Files/FileScanner.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "CorvaneCore/Cloud/CloudSyncRoots.hpp"
#include "CorvaneCore/Files/FilePresentationMetadata.hpp"
#include "CorvaneCore/Files/LargeFileClassification.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane {
namespace {

using Clock = std::chrono::steady_clock;

std::string standardizedText(const std::filesystem::path& path) {
    return FileSystemUtilities::standardizedPath(path).string();
}

ScanIssue filesIssue(std::string message, std::string recovery) {
    ScanIssue issue;
    issue.module = CorvaneModule::files;
    issue.message = std::move(message);
    issue.recovery = std::move(recovery);
    return issue;
}

bool canListFolder(const std::filesystem::path& folder) {
    DIR* directory = ::opendir(folder.c_str());
    if (!directory) return false;
    ::closedir(directory);
    return true;
}

// The walk limit of one root when roots are walked side by side: the most it could be asked
// for when walked in turn, plus one file to tell an overflowing root from one that fits.
std::optional<std::int64_t> parallelWalkLimit(const FileScanOptions& options) {
    std::optional<std::int64_t> cap;
    if (options.maximumFilesPerRoot) cap = std::max(*options.maximumFilesPerRoot, 0);
    if (options.maximumTotalFiles) {
        const std::int64_t total = std::max(*options.maximumTotalFiles, 0);
        cap = cap ? std::min(*cap, total) : total;
    }
    if (cap) return *cap + 1;
    return std::nullopt;
}

// The cap of the next root in scope order after `indexedSoFar` files, as walking in turn would
// give it; none for no cap. `exhausted` is set when the total is already reached.
std::optional<std::int64_t> rootCap(const FileScanOptions& options, std::int64_t indexedSoFar, bool& exhausted) {
    exhausted = false;
    std::optional<std::int64_t> cap;
    if (options.maximumTotalFiles) {
        if (indexedSoFar >= *options.maximumTotalFiles) {
            exhausted = true;
            return std::nullopt;
        }
        cap = std::max<std::int64_t>(*options.maximumTotalFiles - indexedSoFar, 0);
        if (options.maximumFilesPerRoot && *options.maximumFilesPerRoot < *cap) cap = *options.maximumFilesPerRoot;
    } else if (options.maximumFilesPerRoot) {
        cap = *options.maximumFilesPerRoot;
    }
    return cap;
}

// Walks the scope's roots on a bounded pool while the calling thread mirrors pause and cancel
// onto every walk, stops walks that can no longer contribute, and reports progress.
class ParallelIndexer {
public:
    ParallelIndexer(const ScanContext& context, const FileScanScope& scope, const FileScanOptions& options)
        : context_(context), scope_(scope), options_(options), roots_(scope.roots.size()) {
        for (auto& root : roots_) root.token = std::make_shared<ScanCancellationToken>();
    }

    std::vector<std::vector<FileMetadata>> run(const std::function<void(int, const std::string&)>& progress) {
        mirrorToken();
        const unsigned workerCount = boundedWorkerCount(roots_.size());
        std::vector<std::thread> workers;
        workers.reserve(workerCount);
        for (unsigned i = 0; i < workerCount; ++i) workers.emplace_back([this] { walkRoots(); });
        coordinate(progress);
        for (auto& worker : workers) worker.join();
        std::vector<std::vector<FileMetadata>> files;
        files.reserve(roots_.size());
        for (auto& root : roots_) files.push_back(std::move(root.files));
        return files;
    }

private:
    struct RootWalk {
        std::shared_ptr<ScanCancellationToken> token;
        std::vector<FileMetadata> files;
        std::atomic<std::int64_t> seen{0};
        bool done = false; // guarded by mutex_
        std::string lastPath; // guarded by mutex_
    };

    void walkRoots() {
        const auto limit = parallelWalkLimit(options_);
        for (;;) {
            const std::size_t index = nextRoot_.fetch_add(1);
            if (index >= roots_.size()) return;
            auto& root = roots_[index];
            auto files = FileSystemUtilities::recursivelyEnumerateFiles(
                scope_.roots[index].url, context_.maximumTraversalDepth, root.token.get(), limit,
                options_.skippedDirectoryNames, [&](const FileEnumerationProgress& progress) {
                    root.seen.store(progress.filesSeen, std::memory_order_relaxed);
                    if (progress.filesSeen <= 10 || progress.filesSeen % 64 == 0) {
                        std::lock_guard lock(mutex_);
                        root.lastPath = progress.currentPath;
                    }
                });
            std::lock_guard lock(mutex_);
            root.files = std::move(files);
            root.done = true;
            changed_.notify_one();
        }
    }

    bool allDone() const {
        return std::all_of(roots_.begin(), roots_.end(), [](const RootWalk& root) { return root.done; });
    }

    // Files the roots would keep if walked in turn, from what each has seen so far; once the
    // finished roots at the front already fill the total, later walks are stopped.
    std::int64_t indexedEstimate() {
        std::int64_t indexed = 0;
        bool prefixDone = true;
        for (std::size_t i = 0; i < roots_.size(); ++i) {
            bool exhausted = false;
            const auto cap = rootCap(options_, indexed, exhausted);
            if (exhausted) {
                if (prefixDone) stopFrom(i);
                break;
            }
            std::int64_t seen = roots_[i].done ? static_cast<std::int64_t>(roots_[i].files.size())
                                               : roots_[i].seen.load(std::memory_order_relaxed);
            if (cap) seen = std::min(seen, *cap);
            indexed += seen;
            prefixDone = prefixDone && roots_[i].done;
        }
        return indexed;
    }

    void stopFrom(std::size_t first) {
        for (std::size_t i = first; i < roots_.size(); ++i) {
            if (!roots_[i].done) roots_[i].token->cancel();
        }
    }

    void mirrorToken() {
        const auto& token = context_.cancellationToken;
        if (!token) return;
        if (token->isCancelled()) {
            stopFrom(0);
        } else if (token->isPaused() != paused_) {
            paused_ = token->isPaused();
            for (auto& root : roots_) paused_ ? root.token->pause() : root.token->resume();
        }
    }

    void coordinate(const std::function<void(int, const std::string&)>& progress) {
        std::int64_t lastReported = 0;
        std::unique_lock lock(mutex_);
        while (!allDone()) {
            changed_.wait_for(lock, std::chrono::milliseconds(20));
            mirrorToken();
            const std::int64_t indexed = indexedEstimate();
            if (progress && indexed != lastReported) {
                std::string path;
                for (const auto& root : roots_) {
                    if (!root.lastPath.empty()) path = root.lastPath;
                }
                lastReported = indexed;
                lock.unlock();
                progress(static_cast<int>(std::min<std::int64_t>(indexed, INT32_MAX)), path);
                lock.lock();
            }
        }
    }

    const ScanContext& context_;
    const FileScanScope& scope_;
    const FileScanOptions& options_;
    std::vector<RootWalk> roots_;
    std::atomic<std::size_t> nextRoot_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool paused_ = false;
};

} // namespace

// ------------------------------------------------------------------ indexing

FileScanner::Index FileScanner::indexScope(const ScanContext& context, const FileScanScope& scope,
                                           const FileScanOptions& options,
                                           const std::function<void(int, const std::string&)>& progress) const {
    Index index;
    if (scope.roots.empty()) return index;
    auto walked = ParallelIndexer(context, scope, options).run(progress);

    std::int64_t indexed = 0;
    std::size_t reserve = 0;
    for (const auto& files : walked) reserve += files.size();
    index.entries.reserve(reserve);
    for (std::size_t i = 0; i < scope.roots.size(); ++i) {
        bool exhausted = false;
        const auto cap = rootCap(options, indexed, exhausted);
        if (exhausted) {
            index.limitReached = true;
            break;
        }
        auto& files = walked[i];
        if (cap && static_cast<std::int64_t>(files.size()) > *cap) {
            index.limitReached = true;
            files.resize(static_cast<std::size_t>(*cap));
        }
        indexed += static_cast<std::int64_t>(files.size());
        for (auto& file : files) index.entries.push_back({std::move(file), scope.roots[i]});
    }
    return index;
}

// ------------------------------------------------------------------ the scan

FileScanResult FileScanner::scan(const ScanContext& context, const std::optional<std::vector<std::filesystem::path>>& roots,
                                 const CorvaneSettings& settings, const FileScanOptions& options,
                                 const FileScanProgressHandler& progressHandler) const {
    const auto scope = roots ? FileScanScope::selectedFolders(*roots) : FileScanScope::homeFolder(context);
    return scan(context, scope, settings, options, progressHandler);
}

FileScanResult FileScanner::scan(const ScanContext& context, const FileScanScope& scope, const CorvaneSettings& settings,
                                 const FileScanOptions& options, const FileScanProgressHandler& progressHandler) const {
    using Stage = FileScanProgress::Stage;
    const auto started = Clock::now();
    auto lastIndexingReport = Clock::time_point::min();
    const auto estimate = options.estimatedTotalFiles(scope.roots.size());
    auto report = [&](Stage stage, int scanned, std::optional<int> total, std::optional<std::string> path, int count,
                      double fraction) {
        if (progressHandler) progressHandler(FileScanProgress(stage, scanned, total, std::move(path), count, fraction));
    };

    std::optional<std::string> firstRoot;
    if (!scope.roots.empty()) firstRoot = scope.roots.front().url.string();
    report(Stage::indexing, 0, estimate, firstRoot, 0, 0.02);

    int lastIndexedCount = 0;
    auto index = indexScope(context, scope, options, [&](int indexed, const std::string& path) {
        const auto now = Clock::now();
        const bool crossedHundred = indexed / 100 != lastIndexedCount / 100;
        const bool due = indexed <= 10 || crossedHundred || now - lastIndexingReport >= std::chrono::milliseconds(650);
        lastIndexedCount = indexed;
        if (!due) return;
        lastIndexingReport = now;
        const double elapsed = std::chrono::duration<double>(now - started).count();
        report(Stage::indexing, indexed, estimate, path, 0, FileScanProgress::indexingFraction(indexed, elapsed));
    });

    const auto entries = uniqueEntries(index.entries);
    std::vector<FileMetadata> files;
    files.reserve(entries.size());
    for (const auto& entry : entries) files.push_back(entry.file);
    const int fileCount = static_cast<int>(files.size());
    std::optional<std::string> lastPath;
    if (!files.empty()) lastPath = files.back().url.string();

    const auto duplicateFiles = analysisFiles(files, options.maximumDuplicateAnalysisFiles);
    const auto imageFiles =
        similarImageAnalysisFiles(files, options.maximumSimilarImageAnalysisFiles, options.maximumSimilarImageFileBytes);
    const int imageCandidateCount = similarImageCandidateFileCount(files, options.maximumSimilarImageFileBytes);

    FileScanResult result;
    result.issues = unreadableScopeIssues(scope, entries);
    for (auto& issue : coverageLimitIssues(fileCount, index.limitReached, static_cast<int>(duplicateFiles.size()),
                                           static_cast<int>(imageFiles.size()), imageCandidateCount, options)) {
        result.issues.push_back(std::move(issue));
    }

    report(Stage::largeFiles, fileCount, fileCount, lastPath, 0, 0.36);
    const auto selectionContext = DuplicateSelectionContext::make(context, settings, detectCloudRoots(context));

    std::vector<ScanCandidate> candidates;
    auto append = [&](FileCandidateBatch batch, const char* title, std::optional<int> limit) {
        for (auto& candidate : batch.candidates) candidates.push_back(std::move(candidate));
        if (limit && batch.limitReached) result.issues.push_back(candidateSurfaceLimitIssue(title, *limit));
    };
    auto count = [&] { return static_cast<int>(candidates.size()); };

    append(largeAndOldCandidates(entries, context, scope, options.maximumLargeFileCandidates), "Large file",
           options.maximumLargeFileCandidates);
    report(Stage::duplicates, 0, fileCount, std::nullopt, count(), 0.44);

    auto stageProgress = [&](Stage stage, double start, double span) {
        return [&, stage, start, span](int processed, int total, const std::optional<std::string>& path) {
            double fraction = start + span;
            if (total >= 1) {
                const double ratio = static_cast<double>(processed) / total;
                fraction = std::isnan(ratio) ? start : start + span * std::clamp(ratio, 0.0, 1.0);
            }
            report(stage, processed, total, path, count(), fraction);
        };
    };

    append(duplicateCandidates(duplicateFiles, context, scope, selectionContext, options.maximumDuplicateCandidates,
                               stageProgress(Stage::duplicates, 0.44, 0.24)),
           "Duplicate", options.maximumDuplicateCandidates);
    report(Stage::similarImages, 0, fileCount, std::nullopt, count(), 0.70);

    append(similarImageCandidates(imageFiles, context, scope, settings, options.maximumSimilarImageCandidates,
                                  stageProgress(Stage::similarImages, 0.70, 0.14)),
           "Similar-image", options.maximumSimilarImageCandidates);
    report(Stage::downloads, fileCount, fileCount, std::nullopt, count(), 0.86);

    append(downloadCandidates(context, files, scope, options), "Download", options.maximumDownloadCandidates);
    report(Stage::finishing, fileCount, fileCount, lastPath, count(), 0.96);

    result.candidates = deduplicated(candidates);
    return result;
}

// ------------------------------------------------------------------ large and old files

FileCandidateBatch FileScanner::largeAndOldCandidates(const std::vector<FileScanEntry>& entries, const ScanContext& context,
                                                      const FileScanScope& scope, std::optional<int> limit) const {
    std::vector<const FileMetadata*> large;
    for (const auto& entry : entries) {
        if (!entry.file.isDirectory && entry.file.allocatedSize >= context.largeFileThresholdBytes) large.push_back(&entry.file);
    }
    std::stable_sort(large.begin(), large.end(), [](const FileMetadata* a, const FileMetadata* b) {
        if (a->allocatedSize != b->allocatedSize) return a->allocatedSize > b->allocatedSize;
        return a->url.string() < b->url.string();
    });
    FileCandidateBatch batch;
    if (limit && *limit < static_cast<int>(large.size())) {
        large.resize(static_cast<std::size_t>(std::max(*limit, 0)));
        batch.limitReached = true;
    }

    const LargeFileClassifier classifier;
    for (const FileMetadata* file : large) {
        const auto classification = classifier.classify(*file, context.now);
        Metadata metadata{
            {"group", "large-and-old"},
            {"largeFileGroupKey", classification.groupKey()},
            {"fileKind", std::string(toString(classification.kind))},
            {"sizeBucket", std::string(toString(classification.sizeBucket))},
            {"accessBucket", std::string(toString(classification.accessBucket))},
            {"thresholdBytes", std::to_string(context.largeFileThresholdBytes)},
            {"autoSelected", "false"},
            {"reviewRequired", "true"},
            {"lastAccessed", classification.accessDate ? formatISO8601(*classification.accessDate) : "unknown"},
        };
        if (classification.creationDate) metadata["creationDate"] = formatISO8601(*classification.creationDate);
        if (classification.modificationDate) metadata["modifiedDate"] = formatISO8601(*classification.modificationDate);
        FilePresentationMetadata::mergeKeepingExisting(metadata,
                                                       FilePresentationMetadata::metadata(*file, context.homeDirectory));
        FilePresentationMetadata::mergeKeepingExisting(
            metadata, FilePresentationMetadata::scopeMetadata(file->url, scope, context.homeDirectory));

        ScanCandidate candidate;
        candidate.module = CorvaneModule::files;
        candidate.kind = CandidateKind::largeFile;
        candidate.displayName = file->url.filename().string();
        candidate.path = FileSystemUtilities::pathRelativeToHome(file->url, context.homeDirectory);
        candidate.sizeBytes = file->allocatedSize;
        candidate.safety = SafetyClassification::reviewRecommended;
        candidate.behavior = RemovalBehavior::moveToTrash;
        candidate.reason = "Large user files are never auto-selected. Review the file before removal.";
        candidate.metadata = std::move(metadata);
        candidate.detectedAt = std::chrono::system_clock::now();
        batch.candidates.push_back(std::move(candidate));
    }
    return batch;
}

// ------------------------------------------------------------------ helpers

std::vector<FileScanEntry> FileScanner::uniqueEntries(const std::vector<FileScanEntry>& entries) {
    std::unordered_set<std::string> seen;
    std::vector<FileScanEntry> unique;
    unique.reserve(entries.size());
    for (const auto& entry : entries) {
        if (seen.insert(standardizedText(entry.file.url)).second) unique.push_back(entry);
    }
    return unique;
}

std::vector<FileMetadata> FileScanner::uniqueFiles(const std::vector<FileMetadata>& files) {
    std::unordered_set<std::string> seen;
    std::vector<FileMetadata> unique;
    unique.reserve(files.size());
    for (const auto& file : files) {
        if (seen.insert(standardizedText(file.url)).second) unique.push_back(file);
    }
    return unique;
}

std::vector<FileMetadata> FileScanner::analysisFiles(const std::vector<FileMetadata>& files, std::optional<int> limit,
                                                     const std::set<std::string>* preferredExtensions) {
    if (!limit || *limit >= static_cast<int>(files.size())) return files;
    std::vector<FileMetadata> sorted = files;
    auto preferred = [&](const FileMetadata& file) {
        return preferredExtensions && preferredExtensions->count(lowercasedPathExtension(file.url)) > 0;
    };
    std::stable_sort(sorted.begin(), sorted.end(), [&](const FileMetadata& a, const FileMetadata& b) {
        const bool aPreferred = preferred(a);
        const bool bPreferred = preferred(b);
        if (aPreferred != bPreferred) return aPreferred;
        if (a.allocatedSize != b.allocatedSize) return a.allocatedSize > b.allocatedSize;
        return a.url.string() < b.url.string();
    });
    sorted.resize(static_cast<std::size_t>(std::max(*limit, 0)));
    return sorted;
}

std::vector<ScanCandidate> FileScanner::deduplicated(const std::vector<ScanCandidate>& candidates) {
    std::unordered_set<std::string> seen;
    std::vector<ScanCandidate> unique;
    unique.reserve(candidates.size());
    for (const auto& candidate : candidates) {
        const std::string key = std::string(toString(candidate.kind)) + ":" + candidate.path.value_or(candidate.displayName);
        if (seen.insert(key).second) unique.push_back(candidate);
    }
    return unique;
}

ScanIssue FileScanner::candidateSurfaceLimitIssue(const std::string& title, int limit) {
    return filesIssue(title + " results were limited to " + std::to_string(limit) + " surfaced item(s).",
                      "Corvane grouped the remaining matches to avoid flooding review and memory. Run a selected-folder "
                      "review or Deep Scan with a narrower folder when you need to inspect every matching file.");
}

std::vector<ScanIssue> FileScanner::unreadableScopeIssues(const FileScanScope& scope,
                                                          const std::vector<FileScanEntry>& entries) {
    std::unordered_set<std::string> productiveRoots;
    for (const auto& entry : entries) productiveRoots.insert(standardizedText(entry.root.url));
    std::vector<ScanIssue> issues;
    for (const auto& root : scope.roots) {
        struct stat info {};
        if (::stat(root.url.c_str(), &info) != 0) continue;
        if (productiveRoots.count(standardizedText(root.url)) > 0) continue;
        const auto metadata = FileSystemUtilities::metadata(root.url);
        if (!metadata || !metadata->isDirectory) continue;
        if (canListFolder(root.url)) continue;
        issues.push_back(filesIssue("Files scan could not read " + root.url.string() + ".",
                                    "Grant Full Disk Access or choose a folder you can read."));
    }
    return issues;
}

std::vector<ScanIssue> FileScanner::coverageLimitIssues(int indexedFileCount, bool indexingLimitReached,
                                                        int duplicateAnalysisFileCount, int similarImageAnalysisFileCount,
                                                        int similarImageCandidateFileCount, const FileScanOptions& options) {
    std::vector<ScanIssue> issues;
    if (indexingLimitReached) {
        issues.push_back(filesIssue(
            "Files scan reached the configured file-indexing budget after " + std::to_string(indexedFileCount) + " file(s).",
            "Results are scoped to the indexed portion. Run Deep Scan or choose a narrower folder to inspect remaining "
            "files. Current file budget: " + options.fileBudgetDescription() + "."));
    }
    if (options.maximumDuplicateAnalysisFiles && *options.maximumDuplicateAnalysisFiles > 0 &&
        duplicateAnalysisFileCount < indexedFileCount) {
        issues.push_back(filesIssue("Duplicate analysis was limited to " + std::to_string(duplicateAnalysisFileCount) +
                                        " of " + std::to_string(indexedFileCount) + " indexed file(s).",
                                    "Run Deep Scan or a selected-folder duplicate review when you need duplicate detection "
                                    "beyond the " + std::to_string(*options.maximumDuplicateAnalysisFiles) +
                                        "-file analysis budget."));
    }
    if (options.maximumSimilarImageAnalysisFiles && *options.maximumSimilarImageAnalysisFiles > 0 &&
        similarImageAnalysisFileCount < similarImageCandidateFileCount) {
        issues.push_back(filesIssue("Similar-image analysis was limited to " + std::to_string(similarImageAnalysisFileCount) +
                                        " of " + std::to_string(similarImageCandidateFileCount) + " image file(s).",
                                    "Run Deep Scan or scan a narrower photo folder when you need broader similar-image "
                                    "matching beyond the " + std::to_string(*options.maximumSimilarImageAnalysisFiles) +
                                        "-image budget."));
    }
    return issues;
}

} // namespace corvane
