// Download findings: installers in the download folders, and installer-like archives there that
// have an identical copy somewhere in the scanned area. Every other download is left alone.

#include <algorithm>
#include <array>
#include <chrono>
#include <set>
#include <string_view>

#include "CorvaneCore/Files/DownloadClassifier.hpp"
#include "CorvaneCore/Files/FilePresentationMetadata.hpp"
#include "CorvaneCore/Files/FileScanner.hpp"
#include "CorvaneCore/Files/StandardPathText.hpp"
#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/MetadataText.hpp"

namespace corvane {
namespace {

constexpr std::chrono::seconds staleDownloadAge{2'592'000}; // 30 days

Metadata downloadMetadata(const DownloadClassification& classification, HomeLayoutKind layout) {
    std::vector<std::string> storeSources;
    for (const auto& store : classification.browserHistoryStores) storeSources.emplace_back(slug(store.sourceApp));
    Metadata metadata{
        {"source", "Downloads"},
        {"sourceApp", std::string(title(classification.sourceApp, layout))},
        {"sourceAppSlug", std::string(slug(classification.sourceApp))},
        {"downloadType", std::string(toString(classification.fileType))},
        {"ageBucket", std::string(toString(classification.ageBucket))},
        {"sizeBucket", std::string(toString(classification.sizeBucket))},
        {"downloadGroupKey", classification.groupKey()},
        {"downloadGroupLabel", classification.groupLabel()},
        {"browserHistorySeparated", "true"},
        {"browserHistoryAction", "review-download-history-in-privacy-module"},
        {"browserHistoryStoreCount", std::to_string(classification.browserHistoryStorePaths.size())},
        {"browserHistoryStoreSources", joinedText(storeSources)},
        {"requiresReview", metadataFlag(classification.requiresReview())},
        {"isInstaller", metadataFlag(classification.isInstaller())},
        {"isArchive", metadataFlag(classification.isArchive())},
        {"lowRiskArchiveDuplicate", metadataFlag(classification.isLowRiskArchiveDuplicate())},
        {"lowRiskDefaultSuggestion", metadataFlag(classification.isLowRiskDefaultSuggestion())},
    };
    if (classification.modifiedDate) metadata["modifiedDate"] = formatISO8601(*classification.modifiedDate);
    if (classification.exactDuplicateHash) metadata["exactDuplicateHash"] = *classification.exactDuplicateHash;
    if (!classification.browserHistoryStorePaths.empty()) {
        metadata["browserHistoryStores"] = joinedText(classification.browserHistoryStorePaths);
    }
    return metadata;
}

std::string downloadReason(const DownloadClassification& classification) {
    if (classification.exactDuplicateHash && classification.isLowRiskArchiveDuplicate()) {
        return "This is a duplicate installer-like archive download. Corvane can suggest it by default because an exact "
               "duplicate exists and the archive name matches a one-time-use installer/update pattern.";
    }
    if (classification.exactDuplicateHash && classification.isInstaller()) {
        return "This is a duplicate installer download. Corvane can suggest it by default because an exact duplicate "
               "exists and it is not a personal document, photo, video, audio file, source file, or general archive.";
    }
    return "Installer downloads are commonly one-time-use files, but this one is not auto-selected unless it is an "
           "exact duplicate.";
}

// Installers always; archives only as low-risk duplicates; nothing else.
bool qualifies(const DownloadClassification& classification) {
    if (classification.isInstaller()) return true;
    return classification.isArchive() && classification.exactDuplicateHash && classification.isLowRiskArchiveDuplicate();
}

bool isInstallerOrArchive(const FileMetadata& file, HomeLayoutKind layout) {
    const auto type = DownloadClassifier::fileType(file.url, layout);
    return type == DownloadFileType::installer || type == DownloadFileType::archive;
}

const std::set<std::string>& installerAndArchiveExtensions() {
    // The Linux installers too: a duplicate of one is found under either layout's rule.
    static const std::set<std::string> extensions{"dmg", "pkg", "mpkg",     "appinstaller", "zip",  "rar", "7z",
                                                  "tar", "gz",  "bz2",      "xz",           "deb",  "rpm", "appimage",
                                                  "flatpakref", "snap", "run"};
    return extensions;
}

// The lower-cased extension of the path's last component, by lowercasedPathExtension's rule (a
// leading dot starts no extension), into `buffer`; empty when it has none or one longer than the
// buffer, which no installer or archive extension is.
std::string_view downloadExtensionView(std::string_view path, std::array<char, 16>& buffer) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const std::string_view name = path.substr(path.rfind('/') + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    const std::string_view extension = name.substr(dot + 1);
    if (extension.size() > buffer.size()) return {};
    for (std::size_t i = 0; i < extension.size(); ++i) buffer[i] = asciiLowercase(extension[i]);
    return std::string_view(buffer.data(), extension.size());
}

// An installer or archive by its extension, told without building a string.
bool mayBeInstallerOrArchive(const FileMetadata& file) {
    std::array<char, 16> buffer{};
    const std::string_view extension = downloadExtensionView(file.url.native(), buffer);
    if (extension.empty()) return false;
    const auto& known = installerAndArchiveExtensions();
    return known.find(std::string(extension)) != known.end();
}

} // namespace

DownloadFolderFiles FileScanner::downloadFolderFiles(const ScanContext& context,
                                                    const std::vector<FileMetadata>& scannedFiles,
                                                    const FileScanScope& scope, const FileScanOptions& options) const {
    const DownloadClassifier classifier;
    const auto roots = classifier.downloadedFileRoots(context);

    // Which indexed files lie in a download folder, and which folders the index reached: each
    // path's standardized text is read once (the walker's paths are standard already) and tested
    // against the roots' texts.
    std::vector<std::string> rootTexts;
    rootTexts.reserve(roots.size());
    for (const auto& root : roots) rootTexts.push_back(FileSystemUtilities::standardizedPath(root).string());
    DownloadFolderFiles folders;
    std::vector<bool> covered(roots.size(), false);
    std::string scratch;
    for (const auto& file : scannedFiles) {
        const std::string_view path = standardPathText(file.url, scratch);
        bool inside = false;
        for (std::size_t r = 0; r < rootTexts.size(); ++r) {
            if (!standardPathIsWithin(path, rootTexts[r])) continue;
            inside = true;
            covered[r] = true;
        }
        if (inside) folders.indexed.push_back(&file);
    }

    // A download folder the index did not reach is listed on its own when the scope covers it.
    for (std::size_t r = 0; r < roots.size(); ++r) {
        const auto& root = roots[r];
        if (covered[r]) continue;
        if (!scope.includesWholeHomeOrDrive() && !scope.contains(root)) continue;
        std::optional<std::int64_t> cap;
        if (options.maximumFilesPerRoot) cap = *options.maximumFilesPerRoot;
        folders.listed.push_back(FileSystemUtilities::recursivelyEnumerateFiles(
            root, 4, context.cancellationToken.get(), cap, options.skippedDirectoryNames));
    }
    return folders;
}

FileCandidateBatch FileScanner::downloadCandidates(const ScanContext& context, const std::vector<FileMetadata>& scannedFiles,
                                                   const FileScanScope& scope, const FileScanOptions& options) const {
    return downloadCandidates(context, scannedFiles, downloadFolderFiles(context, scannedFiles, scope, options), scope,
                              options);
}

FileCandidateBatch FileScanner::downloadCandidates(const ScanContext& context, const std::vector<FileMetadata>& scannedFiles,
                                                   const DownloadFolderFiles& folders, const FileScanScope& scope,
                                                   const FileScanOptions& options) const {
    const DownloadClassifier classifier;
    // Downloads and the files hashed below are picked by address: only the few files handed to
    // hashing are copied.
    std::vector<const FileMetadata*> downloadList = folders.indexed;
    for (const auto& files : folders.listed) {
        for (const auto& file : files) downloadList.push_back(&file);
    }
    auto downloads = uniqueFiles(downloadList);
    std::vector<const FileMetadata*>().swap(downloadList);
    // Where the finding limit cuts the list, the largest downloads are the ones kept.
    if (options.maximumDownloadCandidates) {
        std::stable_sort(downloads.begin(), downloads.end(), [](const FileMetadata* a, const FileMetadata* b) {
            return a->allocatedSize > b->allocatedSize;
        });
    }

    // An identical installer or archive anywhere in the scanned area makes a download a duplicate.
    // Only installers and archives are gathered (every name of one path shares its extension), then
    // the first of each path is kept.
    std::vector<const FileMetadata*> installersAndArchives;
    auto gather = [&](const FileMetadata& file) {
        if (!file.isDirectory && mayBeInstallerOrArchive(file) && isInstallerOrArchive(file, context.homeLayout.kind())) {
            installersAndArchives.push_back(&file);
        }
    };
    for (const auto& file : scannedFiles) gather(file);
    for (const FileMetadata* file : downloads) gather(*file);
    std::vector<FileMetadata> hashed;
    {
        const auto chosen = analysisFiles(uniqueFiles(installersAndArchives), options.maximumDuplicateAnalysisFiles,
                                          &installerAndArchiveExtensions());
        hashed.reserve(chosen.size());
        for (const FileMetadata* file : chosen) hashed.push_back(*file);
    }
    const auto hashes = duplicateHashByPath(hashed, context.cancellationToken.get());
    std::vector<FileMetadata>().swap(hashed);

    const Date staleCutoff = context.now - staleDownloadAge;
    FileCandidateBatch batch;
    const auto historyStores = classifier.browserHistoryStores(context);
    std::string key;
    std::string scratch;
    for (const FileMetadata* listed : downloads) {
        const FileMetadata& file = *listed;
        if (file.isDirectory) continue;
        std::optional<std::string> hash;
        if (!hashes.empty()) {
            key.assign(standardPathText(file.url, scratch));
            if (auto it = hashes.find(key); it != hashes.end()) hash = it->second;
        }
        // Only installers, and archives with an identical copy, can qualify: anything else is
        // passed over before it is classified.
        const auto type = DownloadClassifier::fileType(file.url, context.homeLayout.kind());
        if (type != DownloadFileType::installer && !(type == DownloadFileType::archive && hash)) continue;
        const auto classification = classifier.classify(file, context, hash, historyStores);
        if (!qualifies(classification)) continue;
        if (options.maximumDownloadCandidates &&
            static_cast<int>(batch.candidates.size()) >= *options.maximumDownloadCandidates) {
            batch.limitReached = true;
            return batch;
        }
        const std::string relativePath = FileSystemUtilities::pathRelativeToHome(file.url, context.homeDirectory);
        Metadata metadata = downloadMetadata(classification, context.homeLayout.kind());
        FilePresentationMetadata::mergeKeepingExisting(metadata,
                                                       FilePresentationMetadata::metadata(file, context.homeDirectory));
        FilePresentationMetadata::mergeKeepingExisting(
            metadata, FilePresentationMetadata::scopeMetadata(file.url, scope, context.homeDirectory));
        const bool stale = file.contentModificationDate && *file.contentModificationDate < staleCutoff;
        metadata["staleDownload"] = metadataFlag(stale);
        metadata["staleCutoffDays"] = "30";
        metadata["oneTimeUseInstaller"] = metadataFlag(classification.isInstaller());
        metadata["defaultSuggestionPolicy"] =
            "only exact duplicate installers and low-risk installer-like archives are auto-suggested";
        metadata["downloadedFilePath"] = relativePath;
        metadata["browserHistoryCleanupHandledSeparately"] = "true";

        ScanCandidate candidate;
        candidate.module = CorvaneModule::files;
        candidate.kind = CandidateKind::download;
        candidate.displayName = file.url.filename().string();
        candidate.path = relativePath;
        candidate.sizeBytes = file.allocatedSize;
        candidate.safety = classification.isLowRiskDefaultSuggestion() ? SafetyClassification::safeDefault
                                                                       : SafetyClassification::reviewRecommended;
        candidate.behavior = RemovalBehavior::moveToTrash;
        candidate.reason = downloadReason(classification);
        candidate.metadata = std::move(metadata);
        candidate.detectedAt = std::chrono::system_clock::now();
        batch.candidates.push_back(std::move(candidate));
    }
    return batch;
}

} // namespace corvane
