#include "CorvaneCore/Cleanup/CleanScanner.hpp"

#include <chrono>
#include <system_error>

#include <unistd.h>

#include "CorvaneCore/Cleanup/DisposableLocations.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane {

namespace fsu = FileSystemUtilities;

namespace {

constexpr const char* kRunningOwnerSuffix =
    " The owning app appears to be running, so Corvane requires the app to be closed first.";

bool isHiddenName(const std::filesystem::path& path) {
    auto name = path.filename().string();
    return !name.empty() && name.front() == '.';
}

bool isReadableItem(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::symlink) return true;
    return ::access(path.c_str(), R_OK) == 0;
}

// Depth-first walk of the blocked-item probe below one readable folder.
void collectBlockedPaths(const std::filesystem::path& folder, const std::filesystem::path& home,
                         std::size_t maximumCount, std::vector<std::string>& found) {
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error) return;
    for (std::filesystem::directory_iterator end; it != end; it.increment(error)) {
        if (error) return;
        if (found.size() >= maximumCount) return;
        const auto& child = it->path();
        if (isHiddenName(child)) continue;
        if (!isReadableItem(child)) {
            found.push_back(fsu::pathRelativeToHome(child, home));
            continue;
        }
        std::error_code statusError;
        if (it->symlink_status(statusError).type() == std::filesystem::file_type::directory) {
            collectBlockedPaths(child, home, maximumCount, found);
            if (found.size() >= maximumCount) return;
        }
    }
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
    append(scanDisposableDirectories(context));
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

std::vector<ScanCandidate> CleanScanner::scanDisposableDirectories(const ScanContext& context) const {
    std::vector<ScanCandidate> candidates;
    const auto profile = disposableSizingProfile(context.maximumTraversalDepth);
    const CacheSafetyClassifier classifier;
    for (const auto& row : disposableLocations(context)) {
        std::error_code error;
        if (!std::filesystem::exists(row.location, error)) continue;
        auto size = fsu::directorySize(row.location, profile.depth, context.cancellationToken.get(),
                                       profile.fileBudget, fsu::highVolumeSkippedDirectoryNames());
        if (size <= 0) continue;

        auto classification =
            classifier.classification(row.location.string(), row.kind, activeProcessDetector.runningProcessNames());

        ScanCandidate candidate;
        candidate.module = CorvaneModule::clean;
        candidate.kind = row.kind;
        candidate.displayName = fsu::standardizedPath(row.location).filename().string();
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
        candidate.detectedAt = std::chrono::system_clock::now();
        candidates.push_back(std::move(candidate));
    }
    return candidates;
}

std::vector<std::filesystem::path> CleanScanner::directoryURLs(const std::filesystem::path& root, int maximumDepth,
                                                               const ScanCancellationToken* cancellationToken) {
    std::vector<std::filesystem::path> folders;
    if (maximumDepth < 0) return folders;
    if (cancellationToken && !cancellationToken->waitIfPaused()) return folders;
    std::error_code error;
    std::filesystem::directory_iterator it(root, error);
    if (error) return folders;
    for (std::filesystem::directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        const auto& child = it->path();
        if (isHiddenName(child)) continue;
        if (cancellationToken && !cancellationToken->waitIfPaused()) continue;
        std::error_code statusError;
        auto type = it->symlink_status(statusError).type();
        if (statusError || type != std::filesystem::file_type::directory) continue;
        folders.push_back(child);
        auto below = directoryURLs(child, maximumDepth - 1, cancellationToken);
        folders.insert(folders.end(), below.begin(), below.end());
    }
    return folders;
}

std::vector<std::string> CleanScanner::permissionBlockedPaths(const std::filesystem::path& root,
                                                              const std::filesystem::path& home,
                                                              std::size_t maximumCount) {
    std::vector<std::string> found;
    std::error_code error;
    if (!std::filesystem::exists(root, error)) return found;
    if (::access(root.c_str(), R_OK) != 0) return {fsu::pathRelativeToHome(root, home)};
    std::filesystem::directory_iterator probe(root, error);
    if (error) return {fsu::pathRelativeToHome(root, home)};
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
