/*
 * Turns leftover installer files into cleanup candidates, and app records into update-check
 * candidates. For installers, control runs source by source: a cache folder is first measured as a
 * whole and, if large enough, becomes one summary candidate, while any other source, or a cache
 * that gave no summary, is walked file by file. Each source's candidates are then sorted and cut
 * to a budget before they join the result. One set of seen paths is shared by all sources, so the
 * order of the source list decides which source keeps an item found twice. The update part is
 * independent: it asks a risk assessor about each record and words the reason by update source.
 */
#include "CorvaneCore/Apps/AppScanner.hpp"

#include <algorithm>
#include <chrono>
#include <set>

#include <unicode/locid.h>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Files/DownloadClassifier.hpp"

namespace corvane {

namespace fsu = FileSystemUtilities;

namespace {

// Used for a single file listed from a cache source, which happens only when that cache did not
// yield a summary candidate.
constexpr const char* kInstallerCacheFileReason =
    "Installer cache artifacts can be removed and rebuilt by the owning installer or package manager.";
constexpr const char* kInstallerFileReason =
    "Installer files are often no longer needed after app installation. Review before removal.";
constexpr const char* kInstallerCacheSummaryReason =
    "Installer cache can be rebuilt by macOS or the package manager. Corvane summarizes it as one safe cleanup "
    "action instead of asking for file-by-file review.";
constexpr const char* kInstallerBudgetRecovery =
    "Corvane capped this source to avoid thousands of manual review rows. Use Balanced or Deep Scan for a larger "
    "budget, or narrow the scan from the Applications section.";

// The extension without its dot, lower-cased ("" for none).
std::string installerExtension(const std::filesystem::path& file) {
    // The result is compared with bare lower-case names, so "Setup.PKG" gives "pkg". Only the last
    // extension counts: "tool.tar.zip" gives "zip". A file named just ".dmg" has no extension for
    // std::filesystem and gives "".
    auto extension = file.extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    return asciiLowercased(extension);
}

// Safety and batch eligibility are separate answers. Safety depends only on whether the source is
// a cache, while eligibility also looks at file type and age. An old installer in the downloads
// folder can therefore be batch eligible and still be marked reviewRecommended.
ScanCandidate installerFileCandidate(const FileMetadata& file, const InstallerSource& source,
                                     const ScanContext& context) {
    const auto fileType = DownloadClassifier::fileType(file.url);
    const auto ageBucket = DownloadClassifier::ageBucket(file.contentModificationDate, context.now);
    // This one flag fills manualReviewRequired, batchCleanupEligible and batchCleanupReason below,
    // so the three cannot contradict each other.
    const bool eligible = AppScanner::installerCanUseBatchReview(source, fileType, ageBucket);
    const bool cache = source.isCache();

    ScanCandidate candidate;
    candidate.module = CorvaneModule::apps;
    candidate.kind = CandidateKind::appInstaller;
    candidate.displayName = file.url.filename().string();
    candidate.path = fsu::pathRelativeToHome(file.url, context.homeDirectory);
    // A negative size is raised to 0 here, which keeps it from lowering a total. The size bucket
    // below is still derived from the value as read.
    candidate.sizeBytes = std::max<std::int64_t>(0, file.allocatedSize);
    candidate.safety = cache ? SafetyClassification::safeDefault : SafetyClassification::reviewRecommended;
    candidate.behavior = RemovalBehavior::moveToTrash;
    candidate.reason = cache ? kInstallerCacheFileReason : kInstallerFileReason;
    candidate.metadata = {
        {"source", source.label},
        {"installerType", installerExtension(file.url)},
        {"downloadFileType", std::string(toString(fileType))},
        {"downloadAgeBucket", std::string(toString(ageBucket))},
        {"downloadSizeBucket", std::string(toString(DownloadClassifier::sizeBucket(file.allocatedSize)))},
        {"manualReviewRequired", eligible ? "false" : "true"},
        {"batchCleanupEligible", eligible ? "true" : "false"},
        {"batchCleanupReason", eligible ? "stale-or-cache-installer-artifact" : "recent-installer-requires-row-review"},
    };
    candidate.detectedAt = std::chrono::system_clock::now();
    return candidate;
}

} // namespace

// The label doubles as the type switch: "installer-cache", "homebrew-cache" and
// "software-update-cache" count as caches, "downloads" and "desktop" do not. The match is
// case-sensitive. Renaming a label can thus change the safety class, the walk depth, the file cap
// and whether a summary is tried.
bool InstallerSource::isCache() const { return label.find("cache") != std::string::npos; }

// Lists where to look without checking that the folders exist; a missing one simply yields nothing
// later. The order matters, because installerCandidates gives a path to the first source that
// reaches it.
std::vector<InstallerSource> AppScanner::installerSources(const ScanContext& context) {
    const auto& home = context.homeDirectory;
    const auto& layout = context.homeLayout;
    // The user folders where the desktop puts them, and Homebrew's cache in each user cache
    // folder (~/.cache/Homebrew on Linux).
    std::vector<InstallerSource> sources;
    for (const auto& folder : layout.userFolders(home, UserFolder::downloads)) sources.push_back({folder, "downloads"});
    for (const auto& folder : layout.userFolders(home, UserFolder::desktop)) sources.push_back({folder, "desktop"});
    sources.push_back({home / "Library/Caches/com.apple.installer", "installer-cache"});
    for (const auto& caches : layout.userCacheFolders(home)) sources.push_back({caches / "Homebrew", "homebrew-cache"});
    sources.push_back({home / "Library/Application Support/com.apple.installer", "installer-cache"});
    // These two folders lie under the system root rather than the home folder, so they are added
    // only when the context asks for system paths.
    if (context.includeSystemPaths) {
        sources.push_back({context.systemRoot / "Library/Updates", "software-update-cache"});
        sources.push_back({context.systemRoot / "Library/InstallerSandboxes", "installer-cache"});
    }
    return sources;
}

// The budget applies to each source, not to the whole scan. Depth 4 gives 80, depths 5 to 8 give
// 200, and 9 or more gives 500, so at depth 4 downloads and desktop may each contribute up to 80
// candidates.
std::size_t AppScanner::installerReviewBudget(int maximumTraversalDepth) {
    if (maximumTraversalDepth < 5) return 80;
    if (maximumTraversalDepth < 9) return 200;
    return 500;
}

// Judges by name alone and never opens the file. The installer formats are accepted from any
// source. A zip is ambiguous, so outside a cache its name must also hint at an installer.
bool AppScanner::isInstallerArtifact(const std::filesystem::path& file, const InstallerSource& source) {
    const auto extension = installerExtension(file);
    if (extension == "dmg" || extension == "pkg" || extension == "mpkg" || extension == "xip" ||
        extension == "appinstaller") {
        return true;
    }
    if (extension != "zip") return false;
    if (source.isCache()) return true;
    const auto stem = asciiLowercased(file.stem().string());
    // These are substring matches on the lower-cased stem, not whole words: "MyApp-1.2.zip" passes
    // through "app", and so does "mapping.zip", while "photos.zip" is left out.
    for (const auto* word : {"install", "setup", "update", "upgrade", "app"}) {
        if (stem.find(word) != std::string::npos) return true;
    }
    return false;
}

// A cache source passes whatever the type and age. Elsewhere both tests must hold: the type must
// be installer or application, and the age must fall in one of the three listed buckets. Any other
// bucket leaves the file to be reviewed row by row.
bool AppScanner::installerCanUseBatchReview(const InstallerSource& source, DownloadFileType fileType,
                                            DownloadAgeBucket ageBucket) {
    if (source.isCache()) return true;
    if (fileType != DownloadFileType::installer && fileType != DownloadFileType::application) return false;
    return ageBucket == DownloadAgeBucket::last30Days || ageBucket == DownloadAgeBucket::last90Days ||
           ageBucket == DownloadAgeBucket::olderThan90Days;
}

// An explicit batchCleanupEligible value decides, even when it is "false". Only when that key is
// absent does manualReviewRequired count, which is how summary candidates, written without the
// first key, still come out as ready.
bool AppScanner::installerBatchReady(const ScanCandidate& candidate) {
    if (const auto* eligible = metadataValue(candidate, "batchCleanupEligible")) return *eligible == "true";
    return hasMetadataValue(candidate, "manualReviewRequired", "false");
}

// Collects metadata for the matching files of one source. The cap limits files kept, not entries
// visited, and reaching it ends the walk without any mark in the result.
std::vector<FileMetadata> AppScanner::installerFiles(const InstallerSource& source, const ScanContext& context,
                                                     fsu::UnreadableTally* unreadable) {
    const bool cache = source.isCache();
    const auto cap = static_cast<std::size_t>(cache ? installerCacheInspectionCap : installerInspectionCap);
    // The walker counts entries directly inside the folder as depth 0.
    const int walkDepth = (cache ? installerCacheWalkDepth : installerWalkDepth) - 1;
    const auto& skipped = fsu::highVolumeSkippedDirectoryNames();
    std::vector<FileMetadata> files;
    fsu::noteIfUnlistable(source.folder, unreadable);
    fsu::walkEntries(source.folder, walkDepth, context.cancellationToken.get(), [&](const fsu::WalkEntry& entry) {
        // Tested before anything else, so once the cap is full the next entry of whatever kind
        // stops the walk.
        if (files.size() >= cap) return fsu::WalkStep::stop;
        // This must precede the folder test: a skipped name is then never descended into, and
        // everything below it is left out as well.
        if (skipped.contains(entry.name)) return fsu::WalkStep::next;
        // Folders are entered, never reported, even if their name ends in ".pkg" or ".mpkg". Only
        // files can become installer entries.
        if (entry.kind == fsu::EntryKind::folder) return fsu::WalkStep::descend;
        // Links are never reported: their metadata is not read through them.
        if (entry.kind != fsu::EntryKind::other) return fsu::WalkStep::next;
        const std::filesystem::path path(entry.path);
        // The name test comes first because it costs no disk access; metadata is read only for
        // files that pass it.
        if (!isInstallerArtifact(path, source)) return fsu::WalkStep::next;
        auto metadata = fsu::metadata(path);
        // A file whose metadata cannot be read is dropped without ending the walk, and it does not
        // use up the cap.
        if (metadata && !metadata->isDirectory) files.push_back(std::move(*metadata));
        return fsu::WalkStep::next;
    }, unreadable);
    return files;
}

// Returns nothing when the folder is missing, is not a directory or measures below the minimum.
// The caller takes that as the signal to list the cache's files singly, so a small cache still
// shows up.
std::optional<ScanCandidate> AppScanner::installerCacheSummaryCandidate(const InstallerSource& source,
                                                                        const ScanContext& context,
                                                                        fsu::UnreadableTally* unreadable) {
    const auto folder = fsu::metadata(source.folder);
    if (!folder || !folder->isDirectory) return std::nullopt;
    fsu::WalkOptions walk;
    walk.maximumDepth = installerCacheWalkDepth;
    walk.cancellationToken = context.cancellationToken.get();
    walk.unreadable = unreadable;
    fsu::noteIfUnlistable(source.folder, unreadable);
    const auto size = fsu::directorySize(source.folder, walk);
    if (size < installerCacheSummaryMinimumBytes) return std::nullopt;
    if (size < installerCacheSummaryMinimumBytes) return std::nullopt;

    ScanCandidate candidate;
    candidate.module = CorvaneModule::apps;
    candidate.kind = CandidateKind::appInstaller;
    candidate.displayName = fsu::standardizedPath(source.folder).filename().string();
    candidate.path = fsu::pathRelativeToHome(source.folder, context.homeDirectory);
    candidate.sizeBytes = size;
    candidate.safety = SafetyClassification::safeDefault;
    candidate.behavior = RemovalBehavior::moveToTrash;
    candidate.reason = kInstallerCacheSummaryReason;
    // batchCleanupEligible is left out here, so installerBatchReady falls back to
    // manualReviewRequired and sorts the summary among the ready candidates.
    candidate.metadata = {{"source", source.label},
                          {"installerType", "cache"},
                          {"manualReviewRequired", "false"},
                          {"summarizedCache", "true"}};
    candidate.detectedAt = std::chrono::system_clock::now();
    return candidate;
}

// Gathers candidates source by source and returns what it has when the scan is stopped, so a
// result may be partial. Sorting happens within a source; the sources themselves stay in list
// order.
AppScanResult AppScanner::installerCandidates(const ScanContext& context, fsu::UnreadableTally* unreadable) const {
    const auto budget = installerReviewBudget(context.maximumTraversalDepth);
    const LocaleCollator collator(icu::Locale::getDefault(), LocaleCollator::Sensitivity::ignoreCase);
    // Batch-ready candidates come first, then larger ones, then names by locale without regard to
    // case. A ready 1 MB file thus precedes a 5 GB file that needs review.
    const auto before = [&](const ScanCandidate& a, const ScanCandidate& b) {
        const bool readyA = installerBatchReady(a);
        const bool readyB = installerBatchReady(b);
        if (readyA != readyB) return readyA;
        if (a.sizeBytes != b.sizeBytes) return a.sizeBytes > b.sizeBytes;
        return collator.compare(a.displayName, b.displayName) < 0;
    };

    AppScanResult result;
    std::set<std::string> seen;
    for (const auto& source : installerSources(context)) {
        if (!context.waitIfPaused()) return result;
        std::vector<ScanCandidate> found;
        std::optional<ScanCandidate> summary;
        if (source.isCache()) summary = installerCacheSummaryCandidate(source, context, unreadable);
        if (summary) {
            // The summary stands for the whole folder: its files are not listed again beside it.
            if (seen.insert(summary->path.value_or(summary->displayName)).second) found.push_back(std::move(*summary));
        } else {
            // A cache's measuring walk above already noted what this listing of it meets.
            for (const auto& file : installerFiles(source, context, source.isCache() ? nullptr : unreadable)) {
                // Stopping here leaves only the file loop: what was already found for this source
                // is still sorted, trimmed and added.
                if (!context.waitIfPaused()) break;
                // A path stays in the set even if its candidate is later cut by the budget, so a
                // later source cannot bring it back.
                if (!seen.insert(fsu::standardizedPath(file.url).string()).second) continue;
                found.push_back(installerFileCandidate(file, source, context));
            }
        }
        // Sorting must come before the cut, since the cut drops the tail. The stable sort keeps
        // candidates that tie on all three tests in the order found.
        std::stable_sort(found.begin(), found.end(), before);
        // Exactly reaching the budget raises no issue. With a budget of 80 and 95 candidates, the
        // first 80 stay, 15 are dropped and one issue names the source.
        if (found.size() > budget) {
            found.resize(budget);
            ScanIssue issue;
            issue.module = CorvaneModule::apps;
            issue.message = "Installer scan reached the " + source.label + " review budget after surfacing " +
                            std::to_string(budget) + " item(s).";
            issue.recovery = kInstallerBudgetRecovery;
            result.issues.push_back(std::move(issue));
        }
        for (auto& candidate : found) result.candidates.push_back(std::move(candidate));
    }
    return result;
}

// The suffix is appended as it is, so the caller must supply the separating space. Only the
// systemSettings text depends on the layout.
std::string AppScanner::updateReason(AppUpdateSourceKind kind, std::string_view warningSuffix, HomeLayoutKind layout) {
    std::string text;
    switch (kind) {
    case AppUpdateSourceKind::homebrewCask:
        text = "This app appears to be installed by Homebrew Cask. Corvane can check cask metadata, show release "
               "notes, and hand off only trusted updates after review.";
        break;
    case AppUpdateSourceKind::macAppStore:
        text = "This app is App Store managed. Corvane can show the update state and hand off installation to the "
               "Mac App Store.";
        break;
    case AppUpdateSourceKind::sparkle:
        text = "This app declares a Sparkle feed. Corvane can surface the appcast and require signature "
               "verification before an update is installed.";
        break;
    case AppUpdateSourceKind::vendorCatalog:
        text = "This app exposes vendor update metadata. Corvane can show the vendor update link and require user "
               "review.";
        break;
    case AppUpdateSourceKind::corvaneCatalog:
        text = "This app has a Corvane update catalog entry. Corvane can use signed catalog metadata and block "
               "unsigned downloads.";
        break;
    case AppUpdateSourceKind::systemSettings:
        text = layout == HomeLayoutKind::freedesktop
                   ? "System updates are installed with your system's software updater."
                   : "macOS system updates must be installed through Software Update in System Settings.";
        break;
    case AppUpdateSourceKind::direct:
    case AppUpdateSourceKind::unknown:
        text = "This app does not expose a fully automated trusted updater. Corvane can show available metadata and "
               "require review.";
        break;
    }
    return text + std::string(warningSuffix);
}

// Makes one candidate per record the assessor has an answer for; the other records are passed
// over. The size is 0 because an update frees no space, and the behavior is update rather than a
// move to the trash.
std::vector<ScanCandidate> AppScanner::appUpdateCandidates(const std::vector<AppRecord>& records,
                                                           const ScanContext& context) const {
    const AppUpdateRiskAssessor assessor;
    std::vector<ScanCandidate> candidates;
    for (const auto& record : records) {
        const auto assessment = assessor.assessment(record);
        if (!assessment) continue;
        ScanCandidate candidate;
        candidate.module = CorvaneModule::apps;
        candidate.kind = CandidateKind::appBundle;
        candidate.displayName = record.name + " update check";
        candidate.path = record.path;
        candidate.sizeBytes = 0;
        candidate.safety = SafetyClassification::reviewRecommended;
        candidate.behavior = RemovalBehavior::update;
        candidate.reason =
            updateReason(assessment->sourceKind, assessment->warning ? " " + *assessment->warning : std::string(),
                         context.homeLayout.kind());
        // The assessment's map is assigned first and the three keys are set on top, so on a clash
        // the record's own values win.
        candidate.metadata = assessment->metadata();
        candidate.metadata["bundleIdentifier"] = record.bundleIdentifier.value_or("unknown");
        candidate.metadata["installSource"] = record.installSource;
        candidate.metadata["publisher"] = record.publisher.value_or("Unknown Publisher");
        candidate.detectedAt = std::chrono::system_clock::now();
        candidates.push_back(std::move(candidate));
    }
    return candidates;
}

} // namespace corvane
