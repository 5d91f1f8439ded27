#pragma once

// The scanner of the Clean care module. Its entry runs the finders one after the other in a fixed
// order and returns their findings with the coverage notices they raised. The finders only read:
// they list folders, measure folder trees and read small files; they never change the disk.
//
// Finder order: disposable locations (caches, logs, developer artefacts), device backups,
// deleted-user remnants, document versions, broken preferences, broken launch items, language
// resources, universal binaries, mail attachment copies (only when enabled in the settings),
// local mail trash, and the Trash bins. Findings keep that order and, within a finder, the
// finder's own order; nothing is sorted, filtered or de-duplicated here. Only the Trash finder
// raises issues. Cancellation reaches the finders through the listing and measuring helpers.
//
// Paths of findings under the home folder are written "~/...", others in full; deleted-user
// remnants, broken launch items and language resources are always written in full.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneCore/Cleanup/CacheSafety.hpp"
#include "CorvaneCore/Cleanup/MailCleanup.hpp"
#include "CorvaneCore/Cleanup/TrashBins.hpp"
#include "CorvaneCore/Foundation/ProcessRunner.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Platform/CodeSignatureChecking.hpp"
#include "CorvaneCore/Platform/PropertyListReader.hpp"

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
    // Folders below the locations that could not be read become one notice in `issues` (when given).
    std::vector<ScanCandidate> scanDisposableDirectories(const ScanContext& context,
                                                         std::vector<ScanIssue>* issues = nullptr) const;
    std::vector<ScanCandidate> scanIOSBackups(const ScanContext& context) const;
    std::vector<ScanCandidate> scanDeletedUserRemnants(const ScanContext& context) const;
    std::vector<ScanCandidate> scanDocumentVersions(const ScanContext& context) const;
    std::vector<ScanCandidate> scanBrokenPreferences(const ScanContext& context) const;
    std::vector<ScanCandidate> scanBrokenLoginItems(const ScanContext& context) const;
    std::vector<ScanCandidate> scanLanguageResources(const ScanContext& context) const;
    std::vector<ScanCandidate> scanUniversalBinaries(const ScanContext& context) const;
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

    // The program a launch property list starts: "Program" when it is text (even empty), else the
    // first element of "ProgramArguments" when that is a non-empty list of texts; else none.
    static std::optional<std::string> executablePath(const PropertyListDictionary& launchItem);

    // The application bundles directly in the folder ("*.app", hidden entries and symbolic links
    // left out), in listing order; none for a missing or unreadable folder.
    static std::vector<std::filesystem::path> appBundles(const std::filesystem::path& folder);
    // The executable the bundle's Contents/Info.plist names (CFBundleExecutable, a plain file
    // name) in Contents/MacOS, when something is there; none otherwise.
    static std::optional<std::filesystem::path> appExecutableURL(const std::filesystem::path& appBundle);
    // The executable's architectures as the architecture tool lists them, read from its header;
    // for a file without a Mach-O header, the file tool's description of it.
    std::string architectureEvidence(const std::filesystem::path& executable) const;
    // The machine's architecture from the uname tool ("aarch64" is called "arm64"); "unknown"
    // when the tool says nothing.
    std::string currentArchitecture() const;

    MailClientStateDetector mailClientStateDetector;
    ActiveProcessDetector activeProcessDetector;
    // Lists the desktop's Trash bins; when empty, the platform's Trash for the context's home.
    std::shared_ptr<const TrashMoving> trash;
    // Runs the file and uname tools of the universal-binary finder; when empty, the real runner.
    std::shared_ptr<const ProcessRunning> processRunner;
    // Signature status of applications and executables; when empty, the platform's (unknown).
    std::shared_ptr<const CodeSignatureChecking> codeSignatureChecker;
    // The user's languages, most preferred first; when absent, read from the environment.
    std::optional<std::vector<std::string>> preferredLanguages;
};

} // namespace corvane
