// The finders of user data that takes much space but must never be removed without review:
// local device backups, folders left by deleted user accounts, and document-version stores.

#include <algorithm>
#include <chrono>
#include <set>
#include <system_error>

#include "CorvaneCore/Cleanup/CleanScanner.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Platform/PropertyListReader.hpp"

namespace corvane {

namespace fsu = FileSystemUtilities;

namespace {

constexpr std::int64_t kBackupInfoPlistLimit = 1024 * 1024;
// Stands in for any detail that could not be read. It is compared with std::string values, so the
// comparison is by content, and a device really named "unknown" is treated as unnamed.
constexpr const char* kUnknown = "unknown";

// The direct, non-hidden sub-folders of a folder in listing order (symbolic links left out);
// empty when the folder cannot be listed.
std::vector<std::filesystem::path> visibleSubfolders(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    const auto entries = fsu::folderEntries(folder);
    if (!entries) return found;
    for (const auto& entry : *entries) {
        if (entry.kind == fsu::EntryKind::folder) found.push_back(folder / entry.name);
    }
    return found;
}

// Gives the three finders here one policy: review recommended, and removal by moving to the Trash.
// It adds no batch cleanup keys, so the metadata holds just what the caller passes in.
ScanCandidate reviewCandidate(CandidateKind kind, std::string displayName, std::string path, std::int64_t size,
                              std::string reason, Metadata metadata) {
    ScanCandidate candidate;
    candidate.module = CorvaneModule::clean;
    candidate.kind = kind;
    candidate.displayName = std::move(displayName);
    candidate.path = std::move(path);
    candidate.sizeBytes = size;
    candidate.safety = SafetyClassification::reviewRecommended;
    candidate.behavior = RemovalBehavior::moveToTrash;
    candidate.reason = std::move(reason);
    candidate.metadata = std::move(metadata);
    candidate.detectedAt = std::chrono::system_clock::now();
    return candidate;
}

} // namespace

// Returns the same seven keys for every backup, whatever could be read, so a reader of the
// metadata need not test for missing ones.
Metadata CleanScanner::iosBackupMetadata(const std::filesystem::path& backup, const std::filesystem::path& backupRoot) {
    auto plist = PropertyListReader::read(backup / "Info.plist", kBackupInfoPlistLimit);
    // A list whose root is not a dictionary is treated like a missing one. The pointer refers into
    // plist, which must stay alive and unchanged while info and the text lambda are in use.
    const PropertyListValue* info = plist && plist->dictionary() ? &*plist : nullptr;
    auto text = [info](const char* key) -> std::string {
        const auto* value = info ? info->member(key) : nullptr;
        return value && value->string() ? *value->string() : kUnknown;
    };

    std::string lastBackup = kUnknown;
    const auto* backupDate = info ? info->member("Last Backup Date") : nullptr;
    // The date is taken from the backup's own record first, then from the folder's modification
    // time, and otherwise stays "unknown". The folder time is only a substitute, as other changes
    // to the folder can move it.
    if (backupDate && backupDate->date()) {
        lastBackup = formatISO8601(
            std::chrono::time_point_cast<std::chrono::system_clock::duration>(backupDate->date()->instant));
    } else if (auto folder = fsu::metadata(backup); folder && folder->contentModificationDate) {
        lastBackup = formatISO8601(*folder->contentModificationDate);
    }

    return {
        {"source", "ios-device-backup"},
        {"backupRoot", fsu::standardizedPath(backupRoot).string()},
        {"deviceIdentifier", fsu::standardizedPath(backup).filename().string()},
        {"deviceName", text("Device Name")},
        {"deviceModel", text("Product Type")},
        {"serialNumber", text("Serial Number")},
        {"lastBackupDate", lastBackup},
    };
}

std::vector<ScanCandidate> CleanScanner::scanIOSBackups(const ScanContext& context) const {
    std::vector<ScanCandidate> candidates;
    const auto root = context.homeDirectory / "Library/Application Support/MobileSync/Backup";
    // The scan's depth applies up to a cap of 8: a scan depth of 3 stays 3, one of 20 becomes 8.
    const int depth = std::min(context.maximumTraversalDepth, 8);
    for (const auto& backup : visibleSubfolders(root)) {
        auto size = fsu::directorySize(backup, depth, context.cancellationToken.get());
        if (size <= 0) continue;
        auto metadata = iosBackupMetadata(backup, root);
        // This reference points into metadata, so the display name must be finished before
        // metadata is moved into the candidate below.
        const auto& deviceName = metadata["deviceName"];
        // Without a device name the folder's name is shown, which keeps several unnamed backups
        // apart in the list.
        auto displayName = "Device backup: " + (deviceName != kUnknown ? deviceName : backup.filename().string());
        candidates.push_back(reviewCandidate(
            CandidateKind::iOSBackup, std::move(displayName), fsu::pathRelativeToHome(backup, context.homeDirectory),
            size,
            "Local iOS/iPadOS backups are user data. Corvane shows device, date, and size metadata and requires "
            "review before removal.",
            std::move(metadata)));
    }
    return candidates;
}

std::vector<ScanCandidate> CleanScanner::scanDeletedUserRemnants(const ScanContext& context) const {
    std::vector<ScanCandidate> candidates;
    // The first place is beside the home folder: for /Users/sam it is /Users/Deleted Users.
    // parent_path works on the path's text alone, so the home path is standardized first.
    const std::filesystem::path searchFolders[] = {
        fsu::standardizedPath(context.homeDirectory).parent_path() / "Deleted Users",
        context.systemRoot / "Users/Deleted Users",
    };
    const int depth = std::min(context.maximumTraversalDepth, 4);
    // With a system root of / and a home in /Users, both search places are the same folder.
    // Standardized paths already seen are skipped, so a remnant is reported and measured once.
    std::set<std::string> seen;
    for (const auto& folder : searchFolders) {
        for (const auto& remnant : visibleSubfolders(folder)) {
            auto path = fsu::standardizedPath(remnant).string();
            if (!seen.insert(path).second) continue;
            // The size is not tested, unlike in the other two finders: a remnant measured as 0
            // bytes is still reported. Its path is given in full rather than relative to the home,
            // as it lies outside it.
            auto size = fsu::directorySize(remnant, depth, context.cancellationToken.get());
            candidates.push_back(reviewCandidate(
                CandidateKind::deletedUserRemnant, remnant.filename().string(), path, size,
                "This appears to be a deleted-user remnant. Review ownership and backups before removal.",
                {{"source", "deleted-users"}}));
        }
    }
    return candidates;
}

// Reports each store as a single finding for the whole folder, not one per document, named after
// the folder, such as "Autosave Information".
std::vector<ScanCandidate> CleanScanner::scanDocumentVersions(const ScanContext& context) const {
    std::vector<ScanCandidate> candidates;
    const std::filesystem::path stores[] = {
        context.homeDirectory / ".DocumentRevisions-V100",
        context.homeDirectory / "Library/Autosave Information",
    };
    const int depth = std::min(context.maximumTraversalDepth, 4);
    for (const auto& store : stores) {
        std::error_code error;
        // A store that is absent, or whose lookup fails, is passed over without an exception or an
        // issue.
        if (!std::filesystem::exists(store, error)) continue;
        auto size = fsu::directorySize(store, depth, context.cancellationToken.get());
        // An empty store gives no finding.
        if (size <= 0) continue;
        candidates.push_back(reviewCandidate(
            CandidateKind::documentVersion, store.filename().string(),
            fsu::pathRelativeToHome(store, context.homeDirectory), size,
            "Document versions and autosave data can contain user work. Corvane requires review before cleanup.",
            {{"source", "document-versions"}}));
    }
    return candidates;
}

} // namespace corvane
