#pragma once

// Destroys files the user confirmed one by one: overwrites each file's contents in place once per
// pass of the plan, synchronises every pass to disk, truncates the file to zero bytes and unlinks
// it, bypassing the Trash. It never throws: every request ends as one ShredFileResult.
//
// Per file, in this order (the first refusal wins; after a refusal nothing was opened or changed):
//  1. path and file checks — not a symbolic link; not system critical; not blocked by the safety
//     rules; not "/", a users or volumes folder or the home folder; inside an allowed root; it
//     exists; not a folder; writable by this user. The location tests read both the path as
//     written and the path with its folders resolved, so a folder link cannot carry a file past
//     them. Allowed roots compare resolved paths only, and a root that is not the user's own
//     private folder (such as the shared temporary folder, owned by the system and writable by
//     everyone) admits only files this user owns. A file with more than one name (hard links)
//     is refused: all its names share the one inode an overwrite writes;
//  2. a dry run stops here and reports what would happen;
//  3. the confirmation token: present, bound to this canonical path, not expired;
//  4. pause and cancel of the batch's control token;
//  5. no other shred of the same file running in this process;
//  6. the token is redeemed (single-use, judged again at this moment), then the overwrite.
//
// The overwrite opens the file once: its resolved folder is opened without following any link,
// the file inside it with O_NOFOLLOW, and the opened file's device and inode must be the ones the
// checks saw. Its link count is read again from that descriptor before every pass, so a name
// added after the checks stops the shred: before pass 1 as a refusal with nothing written, later
// as a failure that leaves the file in place. Every pass covers the size fstat reports at that
// moment, written with pwrite in chunks; random passes draw from getrandom. Before the final
// unlink the entry is checked to still name the same file. Pause and cancel are honoured before each pass, never between chunks.
//
// Honest limits (the caveat every batch result carries): overwriting reaches logical blocks only;
// snapshots, copy-on-write file systems and flash wear-levelling may keep older copies.
//
// Every result of a real run is appended to the activity log when a store is set (dry runs never
// are); a failure to append is ignored. With a store, the shred of each file is also recorded as
// begun (UnfinishedShredStore, beside the log) before its first byte is written, and the record
// goes once its outcome is logged; when that record cannot be written, the file is not touched. Copies are interchangeable; both operations run on the
// caller's thread, and the progress callback and hooks are called there.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <sys/types.h>

#include "CorvaneCore/Actions/ShredRecords.hpp"
#include "CorvaneCore/Foundation/ActivityStore.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/ScanCancellationToken.hpp"
#include "CorvaneCore/Safety/SafetyRuleEvaluator.hpp"

namespace corvane {

class ShredderExecutor {
public:
    // Observers of each finished pass, called with the canonical path and the pass number (from 1)
    // after the pass was written and synchronised: didCompletePass first, then didSync.
    struct Hooks {
        std::function<void(const std::string& path, int pass)> didCompletePass;
        std::function<void(const std::string& path, int pass)> didSync;
    };

    using ProgressHandler = std::function<void(const ShredProgress&)>;

    static constexpr std::int64_t defaultChunkBytes = 1'048'576;
    static constexpr std::int64_t minimumChunkBytes = 4096;
    static constexpr std::string_view recoverabilityCaveat =
        "Overwriting a file's logical blocks cannot guarantee unrecoverability. On APFS with local Time Machine "
        "snapshots, a snapshot copy may survive the shred. On SSDs, wear-leveling flash translation layers may keep "
        "stale physical copies of the original blocks. Forensic tools can potentially recover either. Shredding "
        "reduces risk; it is not a guarantee. For highly sensitive data, full-disk or per-file encryption is the "
        "only reliable protection.";
    // The same caveat for this desktop's file systems, whose snapshots are Btrfs's or ZFS's.
    static constexpr std::string_view desktopRecoverabilityCaveat =
        "Overwriting a file's logical blocks cannot guarantee unrecoverability. On file systems with snapshots "
        "(Btrfs, ZFS) or on backed-up volumes, a snapshot or backup copy may survive the shred. On SSDs, "
        "wear-leveling flash translation layers may keep stale physical copies of the original blocks. Forensic tools "
        "can potentially recover either. Shredding reduces risk; it is not a guarantee. For highly sensitive data, "
        "full-disk or per-file encryption is the only reliable protection.";
    static constexpr std::string_view recoverabilityCaveatFor(HomeLayoutKind layout) {
        return layout == HomeLayoutKind::freedesktop ? desktopRecoverabilityCaveat : recoverabilityCaveat;
    }

    // The current user's home folder and the temporary folder, in this order.
    static std::vector<std::filesystem::path> defaultAllowedRoots();

    // Absent allowedRoots: defaultAllowedRoots(). The plan's passes are brought into 1...7 and the
    // chunk size up to at least 4096. Nothing is checked or created on disk.
    ShredderExecutor(ShredPassPlan passPlan, std::optional<ActivityStore> activityStore,
                     SafetyRuleEvaluator safetyEvaluator, std::optional<std::vector<std::filesystem::path>> allowedRoots,
                     std::filesystem::path homeDirectory, Hooks hooks = {}, std::int64_t chunkBytes = defaultChunkBytes);

    const ShredPassPlan& passPlan() const { return passPlan_; }
    const std::vector<std::filesystem::path>& allowedRoots() const { return allowedRoots_; }
    const std::filesystem::path& homeDirectory() const { return homeDirectory_; }
    std::int64_t chunkBytes() const { return chunkBytes_; }

    // One result per request, in request order. A cancelled control token does not end the loop:
    // every remaining request gets its own refusal (and, in a real run, its activity event).
    ShredBatchResult shred(const std::vector<ShredFileRequest>& files, bool dryRun,
                           const ScanCancellationToken* controlToken = nullptr,
                           const ProgressHandler& progressHandler = {}) const;

    // The batch operation on one request, without progress.
    ShredFileResult shred(const std::filesystem::path& file, const std::optional<ShredConfirmationToken>& token,
                          bool dryRun, const ScanCancellationToken* controlToken = nullptr) const;

    // The resolved file (every link resolved) equals or lies below the resolved path of an allowed
    // root; a root that is not the user's own private folder admits only the user's own files.
    bool isWithinAllowedRoots(const std::filesystem::path& url) const;

private:
    static constexpr std::string_view hardLinkRefusal =
        "Refused because this file has other names (hard links), and shredding it would erase their contents too. "
        "Delete this name normally to keep the others.";

    struct Refusal {
        ShredRefusalReason reason;
        std::string message;
    };

    // What the checks saw of a file that passed them.
    struct CheckedFile {
        std::string canonicalPath;
        std::filesystem::path resolvedPath;  // folders resolved, the name as written
        dev_t device = 0;
        ino_t inode = 0;
        bool isRegular = false;
        std::int64_t size = 0;
    };

    ShredFileResult shredSingle(const ShredFileRequest& request, const std::string& canonical, bool dryRun,
                                const ScanCancellationToken* controlToken, int fileIndex, int totalFiles,
                                double& lastOverallFraction, const ProgressHandler& progressHandler) const;
    std::variant<Refusal, CheckedFile> checkFile(const std::filesystem::path& url, const std::string& canonical) const;
    ShredFileResult overwriteAndUnlink(const CheckedFile& file, const ScanCancellationToken* controlToken,
                                       int fileIndex, int totalFiles, double& lastOverallFraction,
                                       const ProgressHandler& progressHandler) const;

    ShredFileResult result(const std::string& path, std::int64_t bytes, int passesCompleted, ShredOutcomeStatus status,
                           std::optional<ShredRefusalReason> reason, bool confirmationValid, std::string message) const;
    ShredFileResult refusal(const std::string& path, std::int64_t bytes, ShredRefusalReason reason,
                            std::string message) const;
    void record(const ShredFileResult& result, const ShredFileRequest& request) const;

    ShredPassPlan passPlan_;
    std::optional<ActivityStore> activityStore_;
    SafetyRuleEvaluator safetyEvaluator_;
    std::vector<std::filesystem::path> allowedRoots_;
    std::filesystem::path homeDirectory_;
    Hooks hooks_;
    std::int64_t chunkBytes_;
};

} // namespace corvane
