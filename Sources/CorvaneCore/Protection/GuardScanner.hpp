#pragma once

// The scanner of the protection module. One scan looks for files that carry a marker of the
// malware database in a depth-dependent set of folders, hands ZIP archives, disk images and
// installer packages to the archive path, notes other security products that may get in the way,
// and collects the user's privacy traces, recent-item lists and the privacy permissions that
// applications declare. It returns findings and issues in the order they were found and never
// sorts, filters by settings or applies safety rules: its callers do that.
//
// The walk. Roots by depth (quick: Downloads, ~/Library/LaunchAgents (and, freedesktop, the
// user's autostart and systemd user folders), the login-items list and the browser extension
// folders; standard adds Desktop, Documents, ~/Library/Application Support,
// ~/Applications and, with system paths, the system's Applications, LaunchAgents and
// LaunchDaemons; deep: the whole home folder and those system folders), plus the enabled mail
// clients' attachment folders; or, in their place, folders the user names, walked whole whatever the
// depth. Each root has its own file budget and folder depth; hidden files and folders are walked
// like any other. Which files are read, and which are opened as archives, is the one rule of
// MalwareFileRule (names, first bytes): a file its name chooses is read at once, any other costs
// an open and a read of its first bytes.
//
// Two things the walk deliberately does not do:
//  - it never enters the program's own support folder or its quarantine folder, so quarantined
//    threats and the database itself are not reported as new findings;
//  - a file reachable from two roots (a mail folder inside the home folder at deep depth, a
//    hard link) is inspected once: files are told apart by device and inode, the first in walk
//    order wins.
//
// Reading. The files chosen are read on a bounded pool of threads, each taking runs of
// neighbouring files (at most 1 MiB each, files over 25 MiB unread), and matched against all
// markers in one pass; results are merged in walk order, so the output never depends on timing. Progress reports are built on the calling thread
// and only when a handler is given. Pause and cancel come through the context's token; a
// cancelled scan returns what the files before the first unfinished one gave, without a final
// report.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/FileMetadata.hpp"
#include "CorvaneCore/Foundation/ScanDepths.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Platform/PropertyListReader.hpp"
#include "CorvaneCore/Protection/ArchiveMalwareScanner.hpp"
#include "CorvaneCore/Protection/GuardScanOptions.hpp"
#include "CorvaneCore/Protection/MalwareDatabase.hpp"
#include "CorvaneCore/Protection/AppPermissionDeclarations.hpp"

namespace corvane {

class MarkerMatcher;
struct CorvaneSettings;

struct GuardScanResult {
    std::vector<ScanCandidate> candidates;
    std::vector<ScanIssue> issues;
    // Every folder and file of the malware walk this user was denied, in byte order (the issues
    // say how many and name the first).
    std::vector<std::string> unreadablePaths;

    bool operator==(const GuardScanResult&) const = default;
};

class GuardScanner {
public:
    // The file budget, folder depth and extra skipped names of one depth's walk.
    struct DepthPolicy {
        std::int64_t fileBudgetPerRoot = 0;
        int folderDepth = 0;
        bool skipsHighVolumeFolders = false;
        bool inspectsBundleExtensions = false;
    };

    // Files over this are not opened; of the others this much is read.
    static constexpr std::int64_t maximumInspectedFileBytes = 26'214'400;
    static constexpr std::int64_t inspectedPrefixBytes = 1'048'576;

    explicit GuardScanner(MalwareDatabasePayload database, ArchiveMalwareScanner archiveScanner = ArchiveMalwareScanner(),
                          bool malwareScanningEnabled = true);

    const MalwareDatabasePayload& database() const { return database_; }
    const ArchiveMalwareScanner& archiveScanner() const { return archiveScanner_; }
    bool malwareScanningEnabled() const { return malwareScanningEnabled_; }
    const std::vector<MalwareSignature>& signatures() const { return database_.signatures; }
    const std::string& signatureDatabaseVersion() const { return database_.version; }

    // Files are read on up to this many threads (0: one per processor the process may run on).
    unsigned maximumReadThreads = 0;

    GuardScanResult scan(const ScanContext& context, const MalwareScanOptions& options,
                         const GuardScanProgressHandler& progressHandler = {}) const;
    GuardScanResult scan(const ScanContext& context, const CorvaneSettings& settings,
                         const GuardScanProgressHandler& progressHandler = {}) const;
    GuardScanResult scan(const ScanContext& context, MalwareScanDepth depth,
                         const GuardScanProgressHandler& progressHandler = {}) const;

    // ---- the malware part and its steps
    GuardScanResult malwareCandidates(const ScanContext& context, const MalwareScanOptions& options,
                                      const GuardScanProgressHandler& progressHandler = {}) const;
    // The malware part over folders (or files) the user names, in place of the depth's places:
    // each is walked whole, as a deep scan walks the home, whatever the depth, which the findings
    // still carry ("scanDepth"); what this user may not read in them is noted wherever they lie.
    GuardScanResult malwareCandidates(const ScanContext& context, const MalwareScanOptions& options,
                                      const std::vector<std::filesystem::path>& namedRoots,
                                      const GuardScanProgressHandler& progressHandler = {}) const;
    static DepthPolicy depthPolicy(MalwareScanDepth depth, int maximumTraversalDepth);
    static std::vector<std::filesystem::path> malwareRoots(const ScanContext& context, MalwareScanDepth depth);
    // The attachment folders of the enabled mail clients, as the attachment cleanup finds them.
    static std::vector<std::filesystem::path> mailAttachmentRoots(const ScanContext& context,
                                                                  const std::set<std::string>& enabledMailClients);
    // The folders the walk never enters: the program's support and quarantine folders.
    static std::vector<std::filesystem::path> ownFolders(const ScanContext& context);
    static bool shouldInspectMalwareFile(const std::filesystem::path& file, MalwareScanDepth depth);
    // Autostart entries and systemd units (".desktop", ".service", ".timer"): the Linux twins of
    // launch property lists, inspected as well under the freedesktop layout.
    static bool isStartupItemFile(const std::filesystem::path& file);
    // The marker findings of one file's first 1 MiB, in database order; none for a file over
    // 25 MiB or one that can't be read.
    std::vector<ScanCandidate> scanReadableFile(const FileMetadata& file, const ScanContext& context,
                                                MalwareScanDepth depth) const;
    // The archive path for the open file `fileDescriptor` (`file` names it), with this scanner's
    // database: its findings and notices.
    ArchiveScanResult archiveFindings(int fileDescriptor, const FileMetadata& file, const ScanContext& context,
                                      MalwareScanDepth depth) const;
    // The same on bytes already read.
    std::vector<ScanCandidate> markerFindings(std::string_view content, const FileMetadata& file,
                                              const ScanContext& context, MalwareScanDepth depth) const;

    // ---- privacy traces (no issues; findings only where something exists)
    static std::vector<ScanCandidate> privacyCandidates(const ScanContext& context);
    static std::vector<ScanCandidate> firefoxPrivacyCandidates(const ScanContext& context);
    static std::vector<ScanCandidate> recentItemCandidates(const ScanContext& context);
    // Safari's and Chrome's extension folders (whether they exist or not), then "extensions" in
    // each Firefox profile folder.
    static std::vector<std::filesystem::path> browserExtensionRoots(const ScanContext& context);

    // ---- security tools and application permissions
    // One notice per security product in ~/Applications and /Applications.
    static std::vector<ScanIssue> conflictingSecurityToolIssues(const ScanContext& context);
    static std::vector<ScanIssue> conflictingSecurityToolIssues(const std::vector<std::filesystem::path>& appRoots);
    static std::vector<PermissionGrantRecord> permissionGrantRecords(const ScanContext& context);
    static std::vector<ScanCandidate> applicationPermissionCandidates(const ScanContext& context);
    static std::vector<std::filesystem::path> appBundles(const ScanContext& context);
    static PropertyListDictionary bundleInfo(const std::filesystem::path& bundle);

private:
    // The walk and inspection of `roots`; `named`: folders the user named, not the home's places.
    GuardScanResult walkMalwareRoots(const ScanContext& context, const MalwareScanOptions& options,
                                     const std::vector<std::filesystem::path>& roots, bool named,
                                     const GuardScanProgressHandler& progressHandler) const;

    MalwareDatabasePayload database_;
    ArchiveMalwareScanner archiveScanner_;
    bool malwareScanningEnabled_ = true;
    std::shared_ptr<const MarkerMatcher> matcher_;
};

} // namespace corvane
