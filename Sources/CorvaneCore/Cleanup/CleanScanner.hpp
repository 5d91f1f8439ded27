#pragma once

// The scanner of the Clean care module. Its entry runs the finders one after the other in a fixed
// order and returns their findings with the coverage notices they raised. The finders only read:
// they list folders, measure folder trees and read small files; they never change the disk.
//
// Finder order: disposable locations (caches, logs, developer artefacts), device backups,
// deleted-user remnants, document versions, mail attachment copies (only when enabled in the
// settings), local mail trash, and the Trash bins. The finders of broken preferences, broken
// launch items, language resources and universal binaries belong between document versions and
// mail attachments, in that order. Findings keep that order and, within a finder, the
// finder's own order; nothing is sorted, filtered or de-duplicated here. Only the Trash finder
// raises issues. Cancellation reaches the finders through the listing and measuring helpers.
//
// Paths of findings under the home folder are written "~/...", others in full; deleted-user
// remnants are always written in full.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneCore/Cleanup/CacheSafety.hpp"
#include "CorvaneCore/Cleanup/MailCleanup.hpp"
#include "CorvaneCore/Cleanup/TrashBins.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

struct CorvaneSettings;

struct CleanScanResult {
    std::vector<ScanCandidate> candidates;
    std::vector<ScanIssue> issues;
};

class CleanScanner {
public:
    // Live process list and the platform's Trash for the scanned home folder.
    CleanScanner() = default;
    CleanScanner(MailClientStateDetector mailClientStateDetector, ActiveProcessDetector activeProcessDetector,
                 std::shared_ptr<const TrashMoving> trash);

    // Never throws and never fails as a whole.
    CleanScanResult scan(const ScanContext& context, const CorvaneSettings& settings) const;

    // The finders, in the entry's order.
    std::vector<ScanCandidate> scanDisposableDirectories(const ScanContext& context) const;
    std::vector<ScanCandidate> scanIOSBackups(const ScanContext& context) const;
    std::vector<ScanCandidate> scanDeletedUserRemnants(const ScanContext& context) const;
    std::vector<ScanCandidate> scanDocumentVersions(const ScanContext& context) const;
    std::vector<ScanCandidate> scanMailAttachments(const ScanContext& context, const CorvaneSettings& settings) const;
    std::vector<ScanCandidate> scanLocalMailTrash(const ScanContext& context) const;
    std::vector<ScanCandidate> scanTrashBins(const ScanContext& context, std::vector<ScanIssue>& issues) const;

    // The seven text facts of one device backup folder, from its Info.plist (at most 1 MiB) and
    // the folder's modification date; "unknown" for whatever is missing.
    static Metadata iosBackupMetadata(const std::filesystem::path& backup, const std::filesystem::path& backupRoot);

    // Every sub-folder below root within the depth (0: the direct sub-folders), depth-first
    // pre-order, hidden entries and symbolic links left out. Empty for a negative depth, a
    // cancelled token or an unlistable root.
    static std::vector<std::filesystem::path> directoryURLs(const std::filesystem::path& root, int maximumDepth,
                                                            const ScanCancellationToken* cancellationToken);

    // Display paths ("~/..." under home) of the items below root that the current user cannot
    // read, at most maximumCount, in walk order; an unreadable folder is listed once and not
    // entered. An unreadable root gives the root alone; a missing root gives nothing. A symbolic
    // link counts as readable: it can be removed whatever it points to.
    static std::vector<std::string> permissionBlockedPaths(const std::filesystem::path& root,
                                                           const std::filesystem::path& home, std::size_t maximumCount);

    // The name of the first folder below root on the way to file (the mailbox or account), or
    // nothing when the file lies directly in root, outside it, or is absent.
    static std::optional<std::string> mailboxHint(const std::filesystem::path& root,
                                                  const std::optional<std::filesystem::path>& file);

    MailClientStateDetector mailClientStateDetector;
    ActiveProcessDetector activeProcessDetector;
    // Lists the desktop's Trash bins; when empty, the platform's Trash for the context's home.
    std::shared_ptr<const TrashMoving> trash;
};

} // namespace corvane
