#include "CorvaneCore/Cleanup/CleanScanner.hpp"

#include <chrono>
#include <limits>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "CorvaneCore/Cleanup/DisposableLocations.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/FindingFigures.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/FolderAccessTexts.hpp"

namespace corvane {

namespace fsu = FileSystemUtilities;

namespace {

constexpr const char* kRunningOwnerSuffix =
    " The owning app appears to be running, so Corvane requires the app to be closed first.";

// Depth-first walk of the blocked-item probe below one readable folder: an item that can't be
// read is listed and not entered; a link counts as readable (it is never followed).
void collectBlockedPaths(const std::filesystem::path& folder, const std::filesystem::path& home,
                         std::size_t maximumCount, std::vector<std::string>& found) {
    fsu::walkEntries(folder, std::numeric_limits<int>::max(), nullptr, [&](const fsu::WalkEntry& entry) {
        if (found.size() >= maximumCount) return fsu::WalkStep::stop;
        const bool readable = entry.kind == fsu::EntryKind::symbolicLink ||
                              ::faccessat(entry.folderDescriptor, std::string(entry.name).c_str(), R_OK, 0) == 0;
        if (!readable) {
            found.push_back(fsu::pathRelativeToHome(std::string(entry.path), home));
            return fsu::WalkStep::next;
        }
        return entry.kind == fsu::EntryKind::folder ? fsu::WalkStep::descend : fsu::WalkStep::next;
    });
}

} // namespace

CleanScanner::CleanScanner(MailClientStateDetector mailClientStateDetector, ActiveProcessDetector activeProcessDetector,
                           std::shared_ptr<const TrashMoving> trash)
    : mailClientStateDetector(std::move(mailClientStateDetector)),
      activeProcessDetector(std::move(activeProcessDetector)),
      trash(std::move(trash)) {}

CleanScanResult CleanScanner::scan(const ScanContext& context, const CorvaneSettings& settings) const {
    CleanScanResult result;
    auto append = [&result](std::vector<ScanCandidate> found) {
        for (auto& candidate : found) result.candidates.push_back(std::move(candidate));
    };
    append(scanDisposableDirectories(context, &result.issues));
    append(scanIOSBackups(context));
    append(scanDeletedUserRemnants(context));
    append(scanDocumentVersions(context));
    append(scanBrokenPreferences(context));
    append(scanBrokenLoginItems(context));
    append(scanLanguageResources(context));
    append(scanUniversalBinaries(context));
    if (settings.mailAttachmentScanningEnabled) append(scanMailAttachments(context, settings));
    append(scanLocalMailTrash(context));
    append(scanTrashBins(context, result.issues));
    return result;
}

std::vector<ScanCandidate> CleanScanner::scanDisposableDirectories(const ScanContext& context,
                                                                   std::vector<ScanIssue>* issues) const {
    std::vector<ScanCandidate> candidates;
    const auto profile = disposableSizingProfile(context.maximumTraversalDepth);
    const CacheSafetyClassifier classifier;
    std::vector<DisposableLocation> rows;
    std::vector<std::filesystem::path> locations;
    for (auto& row : listedDisposableLocations(context)) {
        std::error_code error;
        if (!std::filesystem::exists(row.location, error)) continue;
        locations.push_back(row.location);
        rows.push_back(std::move(row));
    }
    // The locations are independent: measured side by side, reported in table order.
    fsu::WalkOptions walk;
    walk.maximumDepth = profile.depth;
    walk.cancellationToken = context.cancellationToken.get();
    walk.maximumFileCount = profile.fileBudget;
    walk.additionalSkippedDirectoryNames = fsu::highVolumeSkippedDirectoryNames();
    // A row's size is what du says of its folder: the folders' own blocks count, and a file with
    // several names inside it counts once.
    walk.countFolderBlocks = true;
    walk.countLinkedFilesOnce = true;
    fsu::UnreadableTally unreadable;
    walk.unreadable = &unreadable;
    auto sizes = fsu::measuredDirectorySizesInParallel(locations, walk);
    // A location whose files all lie below the profile's depth met no file, yet holds some:
    // it is measured again to any depth, within the same file budget, so a cache is never dropped
    // as empty for where its files lie (its row then says its size, or that it is partial).
    std::vector<std::size_t> deeper;
    std::vector<std::filesystem::path> deeperLocations;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (sizes[i].fileCount > 0 || !sizes[i].partial) continue;
        deeper.push_back(i);
        deeperLocations.push_back(locations[i]);
    }
    if (!deeper.empty()) {
        walk.maximumDepth = std::numeric_limits<int>::max();
        walk.unreadable = nullptr; // noted by the first measure already
        const auto deeperSizes = fsu::measuredDirectorySizesInParallel(deeperLocations, walk);
        for (std::size_t k = 0; k < deeper.size(); ++k) sizes[deeper[k]] = deeperSizes[k];
    }
    if (issues != nullptr) {
        appendUnreadableItemsIssue(*issues, CorvaneModule::clean, "Clean scan", unreadable, context.homeLayout.kind());
    }
    // Here a cache also belongs to a running program that holds a file open below it, whatever
    // the folder's name: the processes' open files are read once, on the first cache that asks.
    // A folder one of our own programs writes into (a shader cache of the running app) is never
    // offered. Only the user's own programs count as owners by name: another user's process or a
    // kernel thread ("kworker/R-xfs_mru_cache") says nothing about what this user must close.
    const bool desktop = context.homeLayout.kind() == HomeLayoutKind::freedesktop;
    std::optional<FoldersInUse> foldersInUse;
    std::set<std::string> running;
    for (const auto& process : activeProcessDetector.userProcesses()) {
        if (auto name = process.name(); !name.empty()) running.insert(std::move(name));
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        const auto size = sizes[i].bytes;
        // Folders alone (their own blocks) are nothing to clean.
        if (size <= 0 || sizes[i].fileCount == 0) continue;
        if (desktop) {
            if (!foldersInUse) foldersInUse = activeProcessDetector.foldersInUse();
            if (foldersInUse->heldByOwnProgram(fsu::standardizedPath(row.location).string())) continue;
        }

        auto classification = classifier.classification(row.location.string(), row.kind, running);
        if (!classification.safety) {
            for (const auto& executable : row.ownerExecutables) {
                if (!running.contains(executable)) continue;
                classification = {SafetyClassification::safeWithAppClosed, executable};
                break;
            }
        }
        const bool isCache = row.kind == CandidateKind::userCache || row.kind == CandidateKind::systemCache;
        if (!classification.safety && isCache && desktop) {
            if (auto owner = foldersInUse->owner(fsu::standardizedPath(row.location).string())) {
                classification = {SafetyClassification::safeWithAppClosed, std::move(*owner)};
            }
        }

        ScanCandidate candidate;
        candidate.module = CorvaneModule::clean;
        candidate.kind = row.kind;
        candidate.displayName =
            row.displayName.empty() ? fsu::standardizedPath(row.location).filename().string() : row.displayName;
        candidate.path = fsu::pathRelativeToHome(row.location, context.homeDirectory);
        candidate.sizeBytes = size;
        candidate.safety = classification.safety.value_or(row.safety);
        candidate.behavior = RemovalBehavior::moveToTrash;
        candidate.reason = row.reason;
        if (classification.activeProcessName) candidate.reason += kRunningOwnerSuffix;
        candidate.metadata = {
            {"source", row.identifier},
            {"systemScope",
             row.kind == CandidateKind::systemCache || row.kind == CandidateKind::systemLog ? "system" : "user"},
            {"sizeEstimate", "bounded"},
            {"sizingDepth", std::to_string(profile.depth)},
            {"sizingFileBudget", std::to_string(profile.fileBudget)},
        };
        if (classification.activeProcessName) candidate.metadata["activeProcess"] = *classification.activeProcessName;
        // The bounded measure left something out (hidden entries, skipped folders, what lies below
        // its depth or past its budget): the size is less than du's and the row says so.
        if (sizes[i].partial) candidate.metadata[std::string(sizeIsPartialMetadataKey)] = "true";
        candidate.detectedAt = std::chrono::system_clock::now();
        candidates.push_back(std::move(candidate));
    }
    return candidates;
}

std::vector<std::filesystem::path> CleanScanner::directoryURLs(const std::filesystem::path& root, int maximumDepth,
                                                               const ScanCancellationToken* cancellationToken) {
    std::vector<std::filesystem::path> folders;
    fsu::walkEntries(root, maximumDepth, cancellationToken, [&](const fsu::WalkEntry& entry) {
        if (entry.kind != fsu::EntryKind::folder) return fsu::WalkStep::next;
        folders.emplace_back(entry.path);
        return fsu::WalkStep::descend;
    });
    return folders;
}

std::vector<std::string> CleanScanner::permissionBlockedPaths(const std::filesystem::path& root,
                                                              const std::filesystem::path& home,
                                                              std::size_t maximumCount) {
    std::vector<std::string> found;
    std::error_code error;
    if (!std::filesystem::exists(root, error)) return found;
    if (::access(root.c_str(), R_OK) != 0 || !fsu::canListFolder(root)) return {fsu::pathRelativeToHome(root, home)};
    if (maximumCount == 0) return found;
    collectBlockedPaths(root, home, maximumCount, found);
    return found;
}

std::optional<std::string> CleanScanner::mailboxHint(const std::filesystem::path& root,
                                                     const std::optional<std::filesystem::path>& file) {
    if (!file) return std::nullopt;
    std::vector<std::string> rootParts;
    for (const auto& part : fsu::standardizedPath(root)) rootParts.push_back(part.string());
    std::vector<std::string> fileParts;
    for (const auto& part : fsu::standardizedPath(*file)) fileParts.push_back(part.string());
    if (fileParts.size() < rootParts.size() + 2) return std::nullopt;
    return fileParts[rootParts.size()];
}

} // namespace corvane
