#include "CorvaneCore/Files/FileScanner.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <future>
#include <iterator>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "CorvaneCore/Files/FilePresentationMetadata.hpp"
#include "CorvaneCore/Files/LargeFileClassification.hpp"
#include "CorvaneCore/Files/ParallelIndexing.hpp"
#include "CorvaneCore/Files/StandardPathText.hpp"
#include "CorvaneCore/Foundation/CloudSyncRoots.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/FindingFigures.hpp"
#include "CorvaneCore/Foundation/FolderAccessTexts.hpp"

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

// True when a root lies inside another (or is the same place): only then can two walks list the
// same path.
bool rootsNest(const FileScanScope& scope) {
    std::vector<std::string> paths;
    for (const auto& root : scope.roots) paths.push_back(standardizedText(root.url));
    for (std::size_t i = 0; i < paths.size(); ++i) {
        for (std::size_t j = 0; j < paths.size(); ++j) {
            if (i != j && FileSystemUtilities::isContained(paths[i], paths[j])) return true;
        }
    }
    return false;
}



// Deep Scan widens every budget but its own: at Deep the step that helps is a narrower folder.
bool deepScanWouldHelp(const FileScanOptions& options) { return !(options == FileScanOptions::vellScanDeep()); }

} // namespace

// ------------------------------------------------------------------ indexing

FileScanner::Index FileScanner::indexScope(const ScanContext& context, const FileScanScope& scope,
                                           const FileScanOptions& options,
                                           const std::function<void(int, const std::string&)>& progress) const {
    Index index;
    if (scope.roots.empty()) return index;
    FileSystemUtilities::UnreadableTally unreadable;
    auto walked = walkScopeInParallel(context, scope, options, progress, &unreadable, &index.limitReached);
    index.unreadableCount = unreadable.count();
    index.firstUnreadablePath = unreadable.firstPath();

    std::size_t reserve = 0;
    for (const auto& files : walked) reserve += files.size();
    // One root's files become the index as they are; several are moved into one vector.
    if (walked.size() > 1) index.files.reserve(reserve);
    index.rootOfFile.reserve(reserve);
    for (std::size_t i = 0; i < scope.roots.size(); ++i) {
        auto& files = walked[i];
        index.rootOfFile.insert(index.rootOfFile.end(), files.size(), i);
        if (walked.size() == 1) {
            index.files.swap(files);
            // The walk lists past a budget before it learns where the cut falls; the records it
            // kept move into a buffer of their own size, so the rest isn't held to the end.
            if (index.files.capacity() - index.files.size() > index.files.size() / 8) index.files.shrink_to_fit();
        } else {
            std::move(files.begin(), files.end(), std::back_inserter(index.files));
        }
        std::vector<FileMetadata>().swap(files);
    }
    if (rootsNest(scope)) {
        // Only nested roots can list one path twice; the first root in scope order keeps it.
        std::unordered_set<std::string> seen;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < index.files.size(); ++i) {
            if (!seen.insert(standardizedText(index.files[i].url)).second) continue;
            if (kept != i) {
                index.files[kept] = std::move(index.files[i]);
                index.rootOfFile[kept] = index.rootOfFile[i];
            }
            ++kept;
        }
        index.files.resize(kept);
        index.rootOfFile.resize(kept);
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
    // Far enough back that the first report is due, near enough that the subtraction cannot overflow.
    auto lastIndexingReport = started - std::chrono::hours(1);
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

    const auto& files = index.files;
    const int fileCount = static_cast<int>(files.size());
    std::optional<std::string> lastPath;
    if (!files.empty()) lastPath = files.back().url.string();

    // The download folders the index did not reach are listed on another thread while the other
    // finders run; the download findings wait for that listing at the end.
    auto downloadFolders = std::async(std::launch::async, [&] {
        return downloadFolderFiles(context, files, scope, options);
    });

    // Cut to the analysis budget only when it bites: otherwise the index itself is read, not a copy.
    const auto& duplicateBudget = options.maximumDuplicateAnalysisFiles;
    const bool duplicatesCut = duplicateBudget && *duplicateBudget < fileCount;
    std::vector<FileMetadata> cutDuplicateFiles =
        duplicatesCut ? analysisFiles(files, duplicateBudget) : std::vector<FileMetadata>();
    const std::vector<FileMetadata>& duplicateFiles = duplicatesCut ? cutDuplicateFiles : files;
    auto imageFiles =
        similarImageAnalysisFiles(files, options.maximumSimilarImageAnalysisFiles, options.maximumSimilarImageFileBytes);
    const int imageCandidateCount = similarImageCandidateFileCount(files, options.maximumSimilarImageFileBytes);

    FileScanResult result;
    result.issues = unreadableScopeIssues(scope, index, context.homeLayout.kind());
    // Folders below the roots that could not be read hold files the findings and sizes miss.
    if (index.unreadableCount > 0) {
        result.issues.push_back(filesIssue(unreadableItemsMessage("Files scan", index.unreadableCount, index.firstUnreadablePath),
                                           unreadableItemsRecovery(context.homeLayout.kind())));
    }
    for (auto& issue : coverageLimitIssues(fileCount, index.limitReached, static_cast<int>(duplicateFiles.size()),
                                           static_cast<int>(imageFiles.size()), imageCandidateCount, options)) {
        result.issues.push_back(std::move(issue));
    }

    report(Stage::largeFiles, fileCount, fileCount, lastPath, 0, 0.36);
    const auto selectionContext = DuplicateSelectionContext::make(context, settings, detectCloudRoots(context));

    std::vector<ScanCandidate> candidates;
    auto append = [&](FileCandidateBatch batch, const char* title, std::optional<int> limit) {
        for (auto& candidate : batch.candidates) candidates.push_back(std::move(candidate));
        if (limit && batch.limitReached) result.issues.push_back(candidateSurfaceLimitIssue(title, *limit, options));
    };
    auto count = [&] { return static_cast<int>(candidates.size()); };

    append(largeAndOldCandidates(files, context, scope, options.maximumLargeFileCandidates), "Large file",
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
    std::vector<FileMetadata>().swap(cutDuplicateFiles);
    report(Stage::similarImages, 0, fileCount, std::nullopt, count(), 0.70);

    append(similarImageCandidates(imageFiles, context, scope, settings, options.maximumSimilarImageCandidates,
                                  stageProgress(Stage::similarImages, 0.70, 0.14)),
           "Similar-image", options.maximumSimilarImageCandidates);
    std::vector<FileMetadata>().swap(imageFiles);
    report(Stage::downloads, fileCount, fileCount, std::nullopt, count(), 0.86);

    append(downloadCandidates(context, files, downloadFolders.get(), scope, options), "Download",
           options.maximumDownloadCandidates);
    report(Stage::finishing, fileCount, fileCount, lastPath, count(), 0.96);

    result.candidates = deduplicated(candidates);
    return result;
}

// ------------------------------------------------------------------ large and old files

FileCandidateBatch FileScanner::largeAndOldCandidates(const std::vector<FileMetadata>& files, const ScanContext& context,
                                                      const FileScanScope& scope, std::optional<int> limit) const {
    std::vector<const FileMetadata*> large;
    for (const auto& file : files) {
        if (!file.isDirectory && file.allocatedSize >= context.largeFileThresholdBytes) large.push_back(&file);
    }
    std::stable_sort(large.begin(), large.end(), [](const FileMetadata* a, const FileMetadata* b) {
        if (a->allocatedSize != b->allocatedSize) return a->allocatedSize > b->allocatedSize;
        return a->url.native() < b->url.native();
    });
    // Names of one file (one device and inode) are one large file: its first name in this order.
    std::set<std::pair<std::uint64_t, std::uint64_t>> seenFiles;
    std::erase_if(large, [&](const FileMetadata* file) {
        return file->inode != 0 && !seenFiles.insert({file->deviceID, file->inode}).second;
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
        // Another name keeps the file's blocks when this one goes.
        if (file->linkCount > 1) candidate.metadata[std::string(reclaimableBytesMetadataKey)] = "0";
        candidate.detectedAt = std::chrono::system_clock::now();
        batch.candidates.push_back(std::move(candidate));
    }
    return batch;
}

// ------------------------------------------------------------------ helpers

namespace {

// Positions of the first file of each standardised path among `count` files; order kept. Keys are
// views of the paths' own text (standard already, as the walker lists them) or of standardized
// copies kept here; no string is built per file otherwise.
template <typename FileAt>
std::vector<std::size_t> firstOfEachStandardPath(std::size_t count, FileAt fileAt) {
    std::unordered_set<std::string_view> seen;
    seen.reserve(count);
    std::deque<std::string> standardized;
    std::vector<std::size_t> unique;
    unique.reserve(count);
    std::string scratch;
    for (std::size_t i = 0; i < count; ++i) {
        std::string_view key = standardPathText(fileAt(i).url, scratch);
        if (key.data() == scratch.data()) key = standardized.emplace_back(std::move(scratch));
        if (seen.insert(key).second) unique.push_back(i);
    }
    return unique;
}

// Positions of the files an analysis under `limit` reads, in the order analysisFiles gives them;
// nothing when the limit does not cut. The order's keys are taken once per file; ties keep the
// files' own order, as a stable sort of the whole list would.
template <typename FileAt>
std::optional<std::vector<std::size_t>> analysisCut(std::size_t count, FileAt fileAt, std::optional<int> limit,
                                                    const std::set<std::string>* preferredExtensions) {
    if (!limit || *limit >= static_cast<int>(count)) return std::nullopt;
    struct AnalysisKey {
        bool preferred;
        std::int64_t size;
        const std::string* path;
        std::size_t index;
    };
    std::vector<AnalysisKey> keys;
    keys.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const FileMetadata& file = fileAt(i);
        const bool preferred = preferredExtensions && preferredExtensions->count(lowercasedPathExtension(file.url)) > 0;
        keys.push_back(AnalysisKey{preferred, file.allocatedSize, &file.url.native(), i});
    }
    const auto kept = static_cast<std::size_t>(std::max(*limit, 0));
    const auto before = [](const AnalysisKey& a, const AnalysisKey& b) {
        if (a.preferred != b.preferred) return a.preferred;
        if (a.size != b.size) return a.size > b.size;
        if (const int order = a.path->compare(*b.path); order != 0) return order < 0;
        return a.index < b.index;
    };
    // The order is total (positions break ties), so selecting the kept keys and then sorting only
    // them gives exactly a partial sort's first `kept`, in linear time plus a sort of those.
    const auto end = keys.begin() + static_cast<std::ptrdiff_t>(kept);
    std::nth_element(keys.begin(), end, keys.end(), before);
    std::sort(keys.begin(), end, before);
    std::vector<std::size_t> positions(kept);
    for (std::size_t i = 0; i < kept; ++i) positions[i] = keys[i].index;
    return positions;
}

} // namespace

std::vector<FileMetadata> FileScanner::uniqueFiles(const std::vector<FileMetadata>& files) {
    std::vector<FileMetadata> unique;
    for (std::size_t i : firstOfEachStandardPath(files.size(), [&](std::size_t at) -> const FileMetadata& {
             return files[at];
         })) {
        unique.push_back(files[i]);
    }
    return unique;
}

std::vector<const FileMetadata*> FileScanner::uniqueFiles(const std::vector<const FileMetadata*>& files) {
    std::vector<const FileMetadata*> unique;
    for (std::size_t i : firstOfEachStandardPath(files.size(), [&](std::size_t at) -> const FileMetadata& {
             return *files[at];
         })) {
        unique.push_back(files[i]);
    }
    return unique;
}

std::vector<FileMetadata> FileScanner::analysisFiles(const std::vector<FileMetadata>& files, std::optional<int> limit,
                                                     const std::set<std::string>* preferredExtensions) {
    const auto cut = analysisCut(files.size(), [&](std::size_t at) -> const FileMetadata& { return files[at]; }, limit,
                                 preferredExtensions);
    if (!cut) return files;
    std::vector<FileMetadata> kept;
    kept.reserve(cut->size());
    for (std::size_t i : *cut) kept.push_back(files[i]);
    return kept;
}

std::vector<const FileMetadata*> FileScanner::analysisFiles(const std::vector<const FileMetadata*>& files,
                                                            std::optional<int> limit,
                                                            const std::set<std::string>* preferredExtensions) {
    const auto cut = analysisCut(files.size(), [&](std::size_t at) -> const FileMetadata& { return *files[at]; },
                                 limit, preferredExtensions);
    if (!cut) return files;
    std::vector<const FileMetadata*> kept;
    kept.reserve(cut->size());
    for (std::size_t i : *cut) kept.push_back(files[i]);
    return kept;
}

namespace {

// Which finding of a file stays when several finders list it: the one that says most about it. A
// download finding already carries what the duplicate finder knows of it (its copy elsewhere).
int specificity(CandidateKind kind) {
    switch (kind) {
    case CandidateKind::download: return 0;
    case CandidateKind::duplicateFile: return 1;
    case CandidateKind::similarImage: return 2;
    case CandidateKind::largeFile: return 3;
    default: return 4;
    }
}

std::string listedItemKey(const ScanCandidate& candidate) {
    if (candidate.path) return "path:" + *candidate.path;
    return "name:" + std::string(toString(candidate.kind)) + ":" + candidate.displayName;
}

} // namespace

std::vector<ScanCandidate> FileScanner::deduplicated(const std::vector<ScanCandidate>& candidates) {
    std::unordered_map<std::string, int> mostSpecific;
    for (const auto& candidate : candidates) {
        const auto [entry, inserted] = mostSpecific.try_emplace(listedItemKey(candidate), specificity(candidate.kind));
        if (!inserted) entry->second = std::min(entry->second, specificity(candidate.kind));
    }
    std::unordered_set<std::string> listed;
    std::vector<ScanCandidate> shown;
    for (const auto& candidate : candidates) {
        auto key = listedItemKey(candidate);
        if (mostSpecific.at(key) != specificity(candidate.kind)) continue;
        if (listed.insert(std::move(key)).second) shown.push_back(candidate);
    }
    return shown;
}

ScanIssue FileScanner::candidateSurfaceLimitIssue(const std::string& title, int limit, const FileScanOptions& options) {
    return filesIssue(title + " results were limited to " + std::to_string(limit) + " surfaced item(s).",
                      deepScanWouldHelp(options)
                          ? "Corvane grouped the remaining matches to avoid flooding review and memory. Run a selected-folder "
                            "review or Deep Scan with a narrower folder when you need to inspect every matching file."
                          : "Corvane kept the largest matches to avoid flooding review and memory. Run a selected-folder "
                            "review of a narrower folder when you need to inspect every matching file.");
}

std::vector<ScanIssue> FileScanner::unreadableScopeIssues(const FileScanScope& scope, const Index& index,
                                                          HomeLayoutKind layout) {
    std::vector<bool> productive(scope.roots.size(), false);
    for (std::size_t i : index.rootOfFile) {
        if (i < productive.size()) productive[i] = true;
    }
    std::unordered_set<std::string> productiveRoots;
    for (std::size_t i = 0; i < productive.size(); ++i) {
        if (productive[i]) productiveRoots.insert(standardizedText(scope.roots[i].url));
    }
    std::vector<ScanIssue> issues;
    for (const auto& root : scope.roots) {
        struct stat info {};
        if (::stat(root.url.c_str(), &info) != 0) continue;
        if (productiveRoots.count(standardizedText(root.url)) > 0) continue;
        const auto metadata = FileSystemUtilities::metadata(root.url);
        if (!metadata || !metadata->isDirectory) continue;
        if (FileSystemUtilities::canListFolder(root.url)) continue;
        issues.push_back(filesIssue("Files scan could not read " + root.url.string() + ".",
                                    std::string(unreadableFolderRecovery(layout))));
    }
    return issues;
}

std::vector<ScanIssue> FileScanner::coverageLimitIssues(int indexedFileCount, bool indexingLimitReached,
                                                        int duplicateAnalysisFileCount, int similarImageAnalysisFileCount,
                                                        int similarImageCandidateFileCount, const FileScanOptions& options) {
    std::vector<ScanIssue> issues;
    // Below Deep, Deep Scan is the step that helps; at Deep only a narrower folder does.
    const bool deeper = deepScanWouldHelp(options);
    if (indexingLimitReached) {
        issues.push_back(filesIssue(
            "Files scan reached the configured file-indexing budget after " + std::to_string(indexedFileCount) + " file(s).",
            std::string("Results are scoped to the indexed portion. ") +
                (deeper ? "Run Deep Scan or choose a narrower folder to inspect remaining files."
                        : "Choose a narrower folder to inspect remaining files.") +
                " Current file budget: " + options.fileBudgetDescription() + "."));
    }
    if (options.maximumDuplicateAnalysisFiles && *options.maximumDuplicateAnalysisFiles > 0 &&
        duplicateAnalysisFileCount < indexedFileCount) {
        issues.push_back(filesIssue("Duplicate analysis was limited to " + std::to_string(duplicateAnalysisFileCount) +
                                        " of " + std::to_string(indexedFileCount) + " indexed file(s).",
                                    std::string(deeper ? "Run Deep Scan or a selected-folder duplicate review"
                                                       : "Run a selected-folder duplicate review of a narrower folder") +
                                        " when you need duplicate detection beyond the " +
                                        std::to_string(*options.maximumDuplicateAnalysisFiles) + "-file analysis budget."));
    }
    if (options.maximumSimilarImageAnalysisFiles && *options.maximumSimilarImageAnalysisFiles > 0 &&
        similarImageAnalysisFileCount < similarImageCandidateFileCount) {
        issues.push_back(filesIssue("Similar-image analysis was limited to " + std::to_string(similarImageAnalysisFileCount) +
                                        " of " + std::to_string(similarImageCandidateFileCount) + " image file(s).",
                                    std::string(deeper ? "Run Deep Scan or scan a narrower photo folder"
                                                       : "Scan a narrower photo folder") +
                                        " when you need broader similar-image matching beyond the " +
                                        std::to_string(*options.maximumSimilarImageAnalysisFiles) + "-image budget."));
    }
    return issues;
}

} // namespace corvane
