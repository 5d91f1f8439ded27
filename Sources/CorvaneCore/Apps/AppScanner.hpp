#pragma once

// The scanner of the Applications module and the service that lists installed applications.
//
// Inventory: under the freedesktop layout, the desktop's own applications (desktop entries,
// Flatpaks, snaps and AppImages; see DesktopApplications) come first. Application bundles
// (folders named "*.app") are searched in a fixed list of
// application folders under the context's system root and home folder (the "Caskroom" folders of
// Homebrew three levels deep, every other root one level deep, which also reaches a bundle one
// folder below the last level searched; a bundle is never searched inside). Each bundle's
// Contents/Info.plist, read through the property-list reader, gives its record. The quick pass
// starts no program and measures nothing; deep metadata (or enrichment of a quick record) adds
// the bundle's size, the static signature check, the publisher from the code-signing tool (only
// for a valid signature), the main executable's architectures read from its own header, the icon
// and the last-opened date. Symbolic links are neither listed as bundles nor followed inside one,
// and Info.plist names of the executable and the icon count only when they are one plain file
// name.
//
// The one-pass scan (`scan`) reads the quick inventory and then reports, in this order:
// orphaned leftovers in ten folders of the user's Library (an item whose reverse-DNS name belongs
// to no installed application; a per-folder review and inspection budget by scan depth);
// installer files and caches in Downloads, the Desktop and the installer and package-manager
// caches (a per-source review budget by scan depth; a large cache is one summary finding in place
// of its files); and one "update check" finding per application whose update source can be
// assessed. Only the budgets are reported as issues; nothing here throws.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CorvaneCore/Apps/AppRecord.hpp"
#include "CorvaneCore/Apps/AppUpdateAssessment.hpp"
#include "CorvaneCore/Apps/DesktopApplications.hpp"
#include "CorvaneCore/Foundation/FileMetadata.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

namespace FileSystemUtilities {
class UnreadableTally;
} // namespace FileSystemUtilities

class CodeSignatureChecking;
class ProcessRunning;
struct PropertyListValue;
enum class DownloadFileType;
enum class DownloadAgeBucket;

struct AppScanResult {
    std::vector<ScanCandidate> candidates;
    std::vector<ScanIssue> issues;
};

// What a leftover's name says about the application that owned it.
struct LeftoverIdentity {
    // The reverse-DNS identifier itself, or "name:" followed by the normalized name.
    std::string identifier;
    // The identifier's last component, or the name the identifier was made from.
    std::string appName;
    // False when the name must never be treated as a leftover.
    bool isCandidate = false;

    bool operator==(const LeftoverIdentity&) const = default;
};

struct LeftoverConfidence {
    std::string level; // "high" or "low"
    double score = 0;  // 0.85 or 0.45
    std::string reason;

    bool operator==(const LeftoverConfidence&) const = default;
};

// One installer source: a folder and the label its findings carry.
struct InstallerSource {
    std::filesystem::path folder;
    std::string label;

    bool operator==(const InstallerSource&) const = default;
    // A cache source: its files are safe by default, batch-eligible, searched deeper with a smaller
    // cap, and a large one is summarized.
    bool isCache() const;
};

class AppScanner {
public:
    static constexpr const char* codesignToolPath = "/usr/bin/codesign";
    static constexpr double codesignTimeoutSeconds = 60;
    // Info.plist files of real applications are a few KiB.
    static constexpr std::int64_t infoPlistMaximumBytes = 1024 * 1024;
    static constexpr int bundleSizeDepth = 4;

    static constexpr std::int64_t installerCacheSummaryMinimumBytes = 20'971'520;
    static constexpr int installerCacheWalkDepth = 4;
    static constexpr int installerWalkDepth = 2;
    static constexpr std::int64_t installerCacheInspectionCap = 250;
    static constexpr std::int64_t installerInspectionCap = 1500;

    // When present, exactly these folders are searched for applications; otherwise the default
    // roots followed by the mounted-volume roots.
    std::optional<std::vector<std::filesystem::path>> applicationRoots;
    // The static code-signature check of deep metadata; the platform's checker when empty.
    std::shared_ptr<const CodeSignatureChecking> codeSignatureChecker;
    // Runs the code-signing tool for the publisher; the real process runner when empty.
    std::shared_ptr<const ProcessRunning> processRunner;
    // Records are built on up to this many threads (0: one per hardware thread).
    unsigned maximumThreads = 0;
    // Under the freedesktop layout (and without applicationRoots) the desktop's own applications
    // are listed too: from these folders, or from the context's when absent.
    std::optional<DesktopApplicationSources> desktopSources;
    // The locale of the names shown for desktop entries; the process's (LC_ALL, LC_MESSAGES,
    // LANG) when empty.
    std::string desktopLocale;

    // ---- The Applications module scan

    // Leftovers, installer findings and update checks for the quick inventory, in that order.
    // Folders and files in the user's places it looks in (leftover roots, installer sources) that it
    // may not read become one notice.
    AppScanResult scan(const ScanContext& context) const;

    // ---- Inventory

    // Sorted by name (current locale, ignoring case; ties keep the order found). One record per
    // standardized bundle path, the first found.
    std::vector<AppRecord> appInventory(const ScanContext& context, bool includeDeepMetadata = true) const;
    // The record with its size, signature, publisher, architecture, icon and last-opened date
    // filled in from the bundle at its path; every other field copied.
    AppRecord enrichedAppRecord(const AppRecord& record, const ScanContext& context) const;

    // system root + Applications, System/Applications, home + Applications, the two Caskroom
    // folders, the Homebrew, local and MacPorts Applications folders, Applications/Setapp.
    static std::vector<std::filesystem::path> defaultApplicationRoots(const ScanContext& context);
    // For each visible entry V of system root + "Volumes": V, then V/Applications.
    static std::vector<std::filesystem::path> mountedApplicationRoots(const ScanContext& context);
    // Bundles directly in `under` and, for each folder level allowed, in the folders below.
    static std::vector<std::filesystem::path> appBundles(const std::filesystem::path& under, int maximumDepth,
                                                         const ScanCancellationToken* cancellationToken);
    // "System", "Homebrew Cask", "MacPorts", "Setapp", "Mounted Volume", "Mac App Store" or
    // "Direct", decided on the standardized path (the App Store receipt is looked up in the bundle).
    static std::string installSource(const std::filesystem::path& bundle);
    // "unknown" when the bundle has signature resources or an App Store receipt, else "invalid".
    static std::string quickSignatureStatus(const std::filesystem::path& bundle);
    // Sorted distinct privacy-permission labels joined by ", " ("none declared") and their count.
    static std::pair<std::string, int> permissionSummary(const PropertyListValue& info);
    // The Info.plist facts: "sparkleFeedURL", "corvaneUpdateCatalogID", "vendorUpdateURL",
    // "appStoreIdentifier", "mountedVolumeApp", "permissionCount".
    static std::map<std::string, std::string> appMetadata(const std::filesystem::path& bundle,
                                                          const PropertyListValue& info, const ScanContext& context);
    // The publisher named by the code-signing tool's output: the team identifier, else the first
    // signing authority. A team identifier "not set" names no one.
    static std::optional<std::string> publisherFromSigningDetails(std::string_view output);
    // Runs the code-signing tool only for the signature status "valid".
    std::optional<std::string> publisher(const std::filesystem::path& bundle, const std::string& signatureStatus) const;
    // The main executable's architectures ("x86_64 arm64"), "missing executable" when the declared
    // executable is not there, else "unknown".
    static std::string architecture(const std::filesystem::path& bundle, const PropertyListValue& info);
    static std::optional<std::string> iconPath(const std::filesystem::path& bundle, const PropertyListValue& info);
    // Lower-cased, letters and numbers only.
    static std::string normalizedName(std::string_view name);

    // ---- Installer files and update checks

    static std::vector<InstallerSource> installerSources(const ScanContext& context);
    // Findings kept per source: 80 below depth 5, 200 below depth 9, else 500.
    static std::size_t installerReviewBudget(int maximumTraversalDepth);
    // Each finder notes in `unreadable` (when given) what it was not allowed to read.
    AppScanResult installerCandidates(const ScanContext& context,
                                      FileSystemUtilities::UnreadableTally* unreadable = nullptr) const;
    static std::vector<FileMetadata> installerFiles(const InstallerSource& source, const ScanContext& context,
                                                    FileSystemUtilities::UnreadableTally* unreadable = nullptr);
    static std::optional<ScanCandidate> installerCacheSummaryCandidate(
        const InstallerSource& source, const ScanContext& context,
        FileSystemUtilities::UnreadableTally* unreadable = nullptr);
    static bool isInstallerArtifact(const std::filesystem::path& file, const InstallerSource& source);
    // Every file of a cache source; elsewhere installers and applications at least seven days old.
    static bool installerCanUseBatchReview(const InstallerSource& source, DownloadFileType fileType,
                                           DownloadAgeBucket ageBucket);
    // "batchCleanupEligible" is "true", or it is missing and "manualReviewRequired" is "false".
    // A source's findings are ordered batch-ready first, then larger first, then by name.
    static bool installerBatchReady(const ScanCandidate& candidate);
    std::vector<ScanCandidate> appUpdateCandidates(const std::vector<AppRecord>& records,
                                                   const ScanContext& context) const;
    // The freedesktop layout sends operating-system updates to the system's own software updater.
    static std::string updateReason(AppUpdateSourceKind kind, std::string_view warningSuffix,
                                    HomeLayoutKind layout = HomeLayoutKind::macOS);

    // ---- Orphaned leftovers

    AppScanResult leftoverCandidates(const std::vector<AppRecord>& installedApps, const ScanContext& context,
                                     FileSystemUtilities::UnreadableTally* unreadable = nullptr) const;
    // Folders under the home folder and the role of what lies in them, in scan order.
    static const std::vector<std::pair<std::string, std::string>>& leftoverRoots();
    // {row budget, inspection budget} per folder for a traversal depth.
    static std::pair<std::size_t, std::size_t> leftoverBudgets(int maximumTraversalDepth);
    static bool isProtectedLeftoverIdentifier(std::string_view identifier);
    static bool isReverseDNSIdentifier(std::string_view identifier);
    static LeftoverIdentity inferredLeftoverIdentity(std::string_view itemName);
    static bool isOwnedByInstalledApp(std::string_view identifier, const std::set<std::string>& installedIdentifiers);
    static LeftoverConfidence leftoverConfidence(const std::string& identifier);
    static bool shouldSurfaceLeftover(std::int64_t sizeBytes, std::string_view role, double confidenceScore);
    // Roles that hold the user's own data: review each one, never in a batch.
    static bool leftoverRoleHoldsUserData(std::string_view role);

private:
    std::optional<AppRecord> appRecord(const std::filesystem::path& bundle, const ScanContext& context,
                                       bool includeDeepMetadata) const;
    DesktopApplicationSources desktopSourcesFor(const ScanContext& context) const;
};

} // namespace corvane
