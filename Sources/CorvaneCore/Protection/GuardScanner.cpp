#include "CorvaneCore/Protection/GuardScanner.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <compare>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/FolderAccessTexts.hpp"
#include "CorvaneCore/Foundation/MailAttachmentFolders.hpp"
#include "CorvaneCore/Foundation/ParallelWork.hpp"
#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"
#include "CorvaneCore/Protection/MalwareFileRule.hpp"
#include "CorvaneCore/Protection/MalwareFinding.hpp"
#include "CorvaneCore/Protection/MarkerMatcher.hpp"
#include "CorvaneCore/Platform/NoFollowFileOperations.hpp"

namespace corvane {
namespace fs = std::filesystem;

namespace {

constexpr auto kGuardProgressInterval = std::chrono::milliseconds(350);

std::vector<std::string> guardMarkers(const std::vector<MalwareSignature>& signatures) {
    std::vector<std::string> markers;
    markers.reserve(signatures.size());
    for (const auto& signature : signatures) markers.push_back(signature.marker);
    return markers;
}

// A file opened for inspection: never through a link, never blocking on a pipe or device, and
// with its facts from the same descriptor (one fstat, no second look-up by path). The access time
// is left alone where the system allows it, so reading does not make old files look recently used.
struct GuardOpenedFile {
    UniqueFileDescriptor fd;
    FileMetadata metadata;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t links = 1;
};

// The entry `name` of the open folder `folder` (AT_FDCWD: `name` is a path); `path` names it.
std::optional<GuardOpenedFile> guardOpenRegularFile(int folder, const char* name, const fs::path& path) {
    constexpr int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = ::openat(folder, name, flags | O_NOATIME);
    if (fd < 0 && errno == EPERM) fd = ::openat(folder, name, flags);
    if (fd < 0) return std::nullopt;
    GuardOpenedFile file{UniqueFileDescriptor(fd), {}, 0, 0, 1};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    constexpr auto largestBlocks = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max() / 512);
    file.metadata.url = path;
    file.metadata.allocatedSize =
        static_cast<std::int64_t>(std::min(static_cast<unsigned long long>(std::max<blkcnt_t>(info.st_blocks, 0)), largestBlocks)) * 512;
    file.metadata.logicalSize = std::max<off_t>(info.st_size, 0);
    file.device = info.st_dev;
    file.inode = info.st_ino;
    file.links = info.st_nlink;
    return file;
}

std::optional<GuardOpenedFile> guardOpenRegularFile(const fs::path& path) {
    return guardOpenRegularFile(AT_FDCWD, path.c_str(), path);
}

constexpr std::size_t kGuardNoFolder = static_cast<std::size_t>(-1);

// A folder the walk listed files in: its name inside its parent folder (a root has none) and
// which folder it was (device and inode of the walk's own descriptor), so that inspection reaches
// the same folder again, from its root and without following links, and reads each file by
// descriptor relative to it: no path is opened again as text (a path may also be longer than
// the system accepts in one call).
struct GuardListedFolder {
    std::size_t parent = kGuardNoFolder;
    std::string name;
    bool identified = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// Hands out descriptors of listed folders to the inspecting threads; keeps the roots and a few
// recently opened folders open.
class GuardFolderOpener {
public:
    explicit GuardFolderOpener(const std::vector<GuardListedFolder>& folders) : folders_(folders) {}

    void addRoot(std::size_t folder, UniqueFileDescriptor fd) {
        roots_[folder] = std::make_shared<const UniqueFileDescriptor>(std::move(fd));
    }

    // The folder, checked to be the one the walk listed; null when it can't be reached so.
    std::shared_ptr<const UniqueFileDescriptor> open(std::size_t index) {
        std::shared_ptr<const UniqueFileDescriptor> found = openOrCached(index);
        // The check needs no lock: the descriptor stays open while `found` holds it.
        const GuardListedFolder& folder = folders_[index];
        struct stat info {};
        if (!found || !folder.identified || ::fstat(found->get(), &info) != 0 ||
            static_cast<std::uint64_t>(info.st_dev) != folder.device || static_cast<std::uint64_t>(info.st_ino) != folder.inode) {
            return nullptr;
        }
        return found;
    }

private:
    std::shared_ptr<const UniqueFileDescriptor> openOrCached(std::size_t index) {
        std::lock_guard lock(mutex_);
        std::shared_ptr<const UniqueFileDescriptor> found = cached(index);
        if (!found) {
            std::vector<std::size_t> chain;
            std::size_t at = index;
            std::shared_ptr<const UniqueFileDescriptor> base;
            while (!(base = cached(at))) {
                if (folders_[at].parent == kGuardNoFolder) return nullptr;
                chain.push_back(at);
                at = folders_[at].parent;
            }
            // The folders on the way are kept too: the next folder wanted is most often a
            // sibling, one open away from a parent kept here.
            for (auto step = chain.rbegin(); step != chain.rend(); ++step) {
                int error = 0;
                UniqueFileDescriptor child = NoFollowFileOperations::openChildFolder(base->get(), folders_[*step].name, error);
                if (!child.valid()) return nullptr;
                base = std::make_shared<const UniqueFileDescriptor>(std::move(child));
                if (recent_.size() >= kKeptOpen) recent_.erase(recent_.begin());
                recent_[*step] = base;
            }
            found = std::move(base);
        }
        return found;
    }

    std::shared_ptr<const UniqueFileDescriptor> cached(std::size_t index) const {
        if (const auto root = roots_.find(index); root != roots_.end()) return root->second;
        if (const auto recent = recent_.find(index); recent != recent_.end()) return recent->second;
        return nullptr;
    }

    static constexpr std::size_t kKeptOpen = 64;
    const std::vector<GuardListedFolder>& folders_;
    std::mutex mutex_;
    std::map<std::size_t, std::shared_ptr<const UniqueFileDescriptor>> roots_;
    std::map<std::size_t, std::shared_ptr<const UniqueFileDescriptor>> recent_;
};

// Lets each inspected item be read once however many names it has, without making the threads
// wait for one another: every task claims its (device, inode) after opening and before reading.
// The earliest name in walk order keeps the claim, so a name met after an earlier one is skipped
// unread; only when a later name got there first (two threads on one item at the same moment) is
// the item read twice, and the merge keeps the earliest name's outcome either way.
class GuardInspectionClaims {
public:
    // True when this task reads the item: no earlier name of it has claimed it.
    bool claim(std::size_t index, std::uint64_t device, std::uint64_t inode) {
        Shard& shard = shards_[(device * 0x9E37'79B9'7F4A'7C15ULL ^ inode) % kShards];
        std::lock_guard lock(shard.mutex);
        const auto [owner, inserted] = shard.owners.try_emplace(std::make_pair(device, inode), index);
        if (inserted) return true;
        if (owner->second < index) return false;
        owner->second = index;
        return true;
    }

private:
    static constexpr std::size_t kShards = 64;
    // One lock per shard, each on its own cache line: threads on different items rarely meet.
    struct alignas(64) Shard {
        std::mutex mutex;
        std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> owners;
    };
    std::array<Shard, kShards> shards_;
};

// Up to `limit` bytes from the start of the file into `buffer`; absent when reading fails.
// `knownSize` is what fstat gave: once that much is in, the file is taken as read, saving the
// read that would only confirm its end (0: unknown, as for files the system makes up on reading).
std::optional<std::string_view> guardReadPrefix(int fd, char* buffer, std::size_t limit, std::size_t knownSize = 0) {
    std::size_t filled = 0;
    while (filled < limit && (knownSize == 0 || filled < knownSize)) {
        const ssize_t count = ::pread(fd, buffer + filled, limit - filled, static_cast<off_t>(filled));
        if (count < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (count == 0) break;
        filled += static_cast<std::size_t>(count);
    }
    return std::string_view(buffer, filled);
}

// One read buffer per worker thread, made once: no per-file allocation.
char* guardReadBuffer() {
    thread_local std::unique_ptr<char[]> buffer =
        std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(GuardScanner::inspectedPrefixBytes));
    return buffer.get();
}

// One file chosen by the walk: the entry at `nameOffset` of `path` inside the listed folder
// `folder` (kGuardNoFolder: a root that is itself a file, opened by its path).
struct GuardInspectionTask {
    std::string path;
    std::size_t folder = kGuardNoFolder;
    std::size_t nameOffset = 0;
    MalwareNameKind name;
};

// What inspecting it gave.
struct GuardInspectionOutcome {
    bool finished = false;   // false: the scan was cancelled before this file
    bool archive = false;    // read as an archive (by its bytes) or planned as an image or package
    bool identified = false; // device and inode are known
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::vector<ScanCandidate> candidates;
    std::vector<ScanIssue> issues;
};

// The listed folder a thread is reading in, kept open while the next files are in it too.
class GuardFolderCursor {
public:
    // The descriptor of listed folder `index`, or -1 when it can't be reached as listed.
    int open(GuardFolderOpener& opener, std::size_t index) {
        if (index != index_ || !folder_) {
            folder_ = opener.open(index);
            index_ = index;
        }
        return folder_ ? folder_->get() : -1;
    }

private:
    std::size_t index_ = kGuardNoFolder;
    std::shared_ptr<const UniqueFileDescriptor> folder_;
};

// Reading threads: as many as the processors this process may run on (a scan confined to two
// processors, by taskset or a container's limit, runs two), at most `maximum` when that is set.
unsigned guardReadThreadCount(unsigned maximum) {
    const unsigned processors = usableProcessorCount();
    return maximum == 0 ? processors : std::min(processors, maximum);
}

// How many neighbouring files one thread takes at a time: enough that handing out work costs
// little, few enough that every thread gets several runs and they finish together.
std::size_t guardRunLength(std::size_t tasks, unsigned threads) {
    constexpr std::size_t longestRun = 64;
    return std::clamp<std::size_t>(tasks / (std::size_t{threads} * 16), 1, longestRun);
}

// For each outcome, whether an earlier one in walk order was the same item (device and inode):
// sorted once, instead of a look-up per file on the merging thread.
std::vector<bool> guardLaterNames(const std::vector<GuardInspectionOutcome>& outcomes) {
    struct Identity {
        std::uint64_t device;
        std::uint64_t inode;
        std::size_t index;
        auto operator<=>(const Identity&) const = default;
    };
    std::vector<Identity> identities;
    for (std::size_t index = 0; index < outcomes.size(); ++index) {
        if (outcomes[index].identified) identities.push_back({outcomes[index].device, outcomes[index].inode, index});
    }
    std::sort(identities.begin(), identities.end());
    std::vector<bool> later(outcomes.size(), false);
    for (std::size_t at = 1; at < identities.size(); ++at) {
        const Identity& previous = identities[at - 1];
        if (previous.device == identities[at].device && previous.inode == identities[at].inode) later[identities[at].index] = true;
    }
    return later;
}

class GuardProgressReporter {
public:
    GuardProgressReporter(const GuardScanProgressHandler& handler) : handler_(handler) {}

    bool active() const { return static_cast<bool>(handler_); }
    // True when a throttled report is due now (and restarts the interval).
    bool due(bool force) {
        const auto now = std::chrono::steady_clock::now();
        if (!force && lastReport_ && now - *lastReport_ < kGuardProgressInterval) return false;
        lastReport_ = now;
        return true;
    }
    void restartThrottle() { lastReport_.reset(); }
    void send(const GuardScanProgress& progress) const {
        if (handler_) handler_(progress);
    }

private:
    const GuardScanProgressHandler& handler_;
    std::optional<std::chrono::steady_clock::time_point> lastReport_;
};

GuardScanProgress guardReport(GuardScanStage stage, std::int64_t candidates, std::int64_t issues,
                              std::string description, double fraction) {
    GuardScanProgress progress;
    progress.stage = stage;
    progress.candidateCount = candidates;
    progress.issueCount = issues;
    progress.currentWorkDescription = std::move(description);
    progress.fractionComplete = fraction;
    return progress;
}

bool guardIsCancelled(const ScanContext& context) {
    return context.cancellationToken && context.cancellationToken->isCancelled();
}

} // namespace

GuardScanner::GuardScanner(MalwareDatabasePayload database, ArchiveMalwareScanner archiveScanner,
                           bool malwareScanningEnabled)
    : database_(std::move(database)),
      archiveScanner_(std::move(archiveScanner)),
      malwareScanningEnabled_(malwareScanningEnabled),
      matcher_(std::make_shared<const MarkerMatcher>(guardMarkers(database_.signatures))) {}

GuardScanResult GuardScanner::scan(const ScanContext& context, const CorvaneSettings& settings,
                                   const GuardScanProgressHandler& progressHandler) const {
    return scan(context, MalwareScanOptions::fromSettings(settings), progressHandler);
}

GuardScanResult GuardScanner::scan(const ScanContext& context, MalwareScanDepth depth,
                                   const GuardScanProgressHandler& progressHandler) const {
    return scan(context, MalwareScanOptions::atDepth(depth), progressHandler);
}

GuardScanResult GuardScanner::scan(const ScanContext& context, const MalwareScanOptions& options,
                                   const GuardScanProgressHandler& progressHandler) const {
    GuardScanResult result;
    const auto report = [&](GuardScanStage stage, std::string description, double fraction) {
        if (!progressHandler) return;
        progressHandler(guardReport(stage, static_cast<std::int64_t>(result.candidates.size()),
                                    static_cast<std::int64_t>(result.issues.size()), std::move(description), fraction));
    };
    const auto append = [&](std::vector<ScanCandidate> candidates) {
        std::move(candidates.begin(), candidates.end(), std::back_inserter(result.candidates));
    };

    report(GuardScanStage::preparing,
           malwareScanningEnabled_ ? "Preparing malware, privacy, and permission checks"
                                   : "Preparing privacy and permission checks",
           0.02);
    if (malwareScanningEnabled_) result = malwareCandidates(context, options, progressHandler);
    if (!context.waitIfPaused()) return result;

    report(GuardScanStage::privacyStores, "Checking browser and privacy stores", 0.74);
    if (malwareScanningEnabled_) {
        auto issues = conflictingSecurityToolIssues(context);
        std::move(issues.begin(), issues.end(), std::back_inserter(result.issues));
    }
    if (!context.waitIfPaused()) return result;
    append(privacyCandidates(context));
    if (!context.waitIfPaused()) return result;

    report(GuardScanStage::recentItems, "Checking recent item traces", 0.82);
    append(recentItemCandidates(context));
    if (!context.waitIfPaused()) return result;

    report(GuardScanStage::permissions, "Reviewing app permission declarations", 0.88);
    append(applicationPermissionCandidates(context));

    report(GuardScanStage::finishing,
           malwareScanningEnabled_ ? "Finalizing protection results" : "Finalizing privacy results", 0.98);
    return result;
}

GuardScanner::DepthPolicy GuardScanner::depthPolicy(MalwareScanDepth depth, int maximumTraversalDepth) {
    switch (depth) {
    case MalwareScanDepth::quick: return {25'000, std::min(maximumTraversalDepth, 4), true, false};
    case MalwareScanDepth::standard: return {60'000, std::min(maximumTraversalDepth, 4), true, true};
    case MalwareScanDepth::deep: return {250'000, maximumTraversalDepth, false, true};
    }
    return {25'000, std::min(maximumTraversalDepth, 4), true, false};
}

std::vector<fs::path> GuardScanner::malwareRoots(const ScanContext& context, MalwareScanDepth depth) {
    const fs::path& home = context.homeDirectory;
    std::vector<fs::path> roots;
    const auto addSystemRoots = [&] {
        if (!context.includeSystemPaths) return;
        for (const char* relative : {"Applications", "Library/LaunchAgents", "Library/LaunchDaemons"}) {
            roots.push_back(context.systemRoot / relative);
        }
    };
    const auto& layout = context.homeLayout;
    const auto addUserFolders = [&](UserFolder folder) {
        for (auto& place : layout.userFolders(home, folder)) roots.push_back(std::move(place));
    };
    if (depth == MalwareScanDepth::deep) {
        roots.push_back(home);
        // The home's walk reads its hidden folders too, but its file budget may run out before
        // it reaches them: extension folders inside one (~/.mozilla, ~/.config/google-chrome)
        // are walked on their own as well, so a deep scan covers a quick one (each file is read
        // once, by device and inode).
        for (auto& extensionRoot : browserExtensionRoots(context)) {
            const auto relative = FileSystemUtilities::standardizedPath(extensionRoot)
                                      .lexically_relative(FileSystemUtilities::standardizedPath(home));
            const bool hidden = relative.empty() || *relative.begin() == ".." ||
                                std::any_of(relative.begin(), relative.end(),
                                            [](const fs::path& part) { return part.string().starts_with('.'); });
            if (hidden) roots.push_back(std::move(extensionRoot));
        }
        // Likewise the folders where programs register themselves to start at login.
        for (auto& startupFolder : layout.userStartupFolders()) roots.push_back(std::move(startupFolder));
        addSystemRoots();
        return roots;
    }
    addUserFolders(UserFolder::downloads);
    roots.push_back(home / "Library/LaunchAgents");
    for (auto& startupFolder : layout.userStartupFolders()) roots.push_back(std::move(startupFolder));
    roots.push_back(home / "Library/Preferences/com.apple.loginitems.plist");
    for (auto& extensionRoot : browserExtensionRoots(context)) roots.push_back(std::move(extensionRoot));
    if (depth == MalwareScanDepth::standard) {
        addUserFolders(UserFolder::desktop);
        addUserFolders(UserFolder::documents);
        for (const char* relative : {"Library/Application Support", "Applications"}) roots.push_back(home / relative);
        addSystemRoots();
    }
    return roots;
}

std::vector<fs::path> GuardScanner::mailAttachmentRoots(const ScanContext& context,
                                                        const std::set<std::string>& enabledMailClients) {
    std::vector<fs::path> roots;
    for (auto& mail : mailAttachmentFolders(context.homeDirectory, context.homeLayout, enabledMailClients)) {
        roots.push_back(std::move(mail.folder));
    }
    return roots;
}

std::vector<fs::path> GuardScanner::ownFolders(const ScanContext& context) {
    const CorvanePaths paths(context.homeDirectory, context.homeLayout);
    return {FileSystemUtilities::standardizedPath(paths.applicationSupportDirectory()),
            FileSystemUtilities::standardizedPath(paths.quarantineDirectory())};
}

bool GuardScanner::isStartupItemFile(const fs::path& file) {
    return malwareNameKind(file.native(), MalwareScanDepth::quick).startupItem;
}

bool GuardScanner::shouldInspectMalwareFile(const fs::path& file, MalwareScanDepth depth) {
    return malwareNameKind(file.native(), depth).inspected;
}

std::vector<ScanCandidate> GuardScanner::scanReadableFile(const FileMetadata& file, const ScanContext& context,
                                                          MalwareScanDepth depth) const {
    if (file.allocatedSize > maximumInspectedFileBytes) return {};
    auto opened = guardOpenRegularFile(file.url);
    if (!opened) return {};
    const auto content = guardReadPrefix(opened->fd.get(), guardReadBuffer(), inspectedPrefixBytes,
                                         static_cast<std::size_t>(opened->metadata.logicalSize));
    if (!content) return {};
    return markerFindings(*content, file, context, depth);
}

ArchiveScanResult GuardScanner::archiveFindings(int fileDescriptor, const FileMetadata& file, const ScanContext& context,
                                                MalwareScanDepth depth) const {
    return archiveScanner_.scanArchive(fileDescriptor, file, database_.signatures, *matcher_, database_.version, depth,
                                       context.homeDirectory, context.cancellationToken.get());
}

std::vector<ScanCandidate> GuardScanner::markerFindings(std::string_view content, const FileMetadata& file,
                                                        const ScanContext& context, MalwareScanDepth depth) const {
    std::vector<ScanCandidate> findings;
    const auto matches = matcher_->matchContent(content);
    if (matches.empty()) return findings;
    const std::string path = FileSystemUtilities::pathRelativeToHome(file.url, context.homeDirectory);
    for (const std::size_t index : matches) {
        findings.push_back(malwareFinding(database_.signatures[index], path, file.allocatedSize, database_.version, depth));
    }
    return findings;
}

GuardScanResult GuardScanner::malwareCandidates(const ScanContext& context, const MalwareScanOptions& options,
                                                const GuardScanProgressHandler& progressHandler) const {
    std::vector<fs::path> roots = malwareRoots(context, options.depth);
    if (options.mailAttachmentScanningEnabled) {
        for (auto& root : mailAttachmentRoots(context, options.enabledMailClients)) roots.push_back(std::move(root));
    }
    return walkMalwareRoots(context, options, roots, false, progressHandler);
}

GuardScanResult GuardScanner::malwareCandidates(const ScanContext& context, const MalwareScanOptions& options,
                                                const std::vector<fs::path>& namedRoots,
                                                const GuardScanProgressHandler& progressHandler) const {
    MalwareScanOptions whole = options;
    whole.depth = MalwareScanDepth::deep;
    GuardScanResult result = walkMalwareRoots(context, whole, namedRoots, true, progressHandler);
    for (auto& candidate : result.candidates) candidate.metadata["scanDepth"] = std::string(toString(options.depth));
    return result;
}

GuardScanResult GuardScanner::walkMalwareRoots(const ScanContext& context, const MalwareScanOptions& options,
                                               const std::vector<fs::path>& candidateRoots, bool named,
                                               const GuardScanProgressHandler& progressHandler) const {
    GuardScanResult result;
    GuardProgressReporter reporter(progressHandler);
    const MalwareScanDepth depth = options.depth;
    const DepthPolicy policy = depthPolicy(depth, context.maximumTraversalDepth);
    const bool startupTwins = context.homeLayout.kind() == HomeLayoutKind::freedesktop;

    // Roots that exist, standardized so that the own-folder test compares like with like.
    const std::vector<fs::path> own = ownFolders(context);
    std::vector<fs::path> roots;
    for (const auto& root : candidateRoots) {
        std::error_code error;
        if (!fs::exists(root, error)) continue;
        roots.push_back(FileSystemUtilities::standardizedPath(root));
    }
    const auto rootCount = static_cast<std::int64_t>(roots.size());
    const FileSystemUtilities::NameSet* extraSkipped =
        policy.skipsHighVolumeFolders ? &FileSystemUtilities::highVolumeSkippedDirectoryNames() : nullptr;
    const auto& alwaysSkipped = FileSystemUtilities::skippedDirectoryNames();
    const auto isSkippedName = [&](std::string_view name) {
        return alwaysSkipped.find(name) != alwaysSkipped.end() ||
               (extraSkipped != nullptr && extraSkipped->find(name) != extraSkipped->end());
    };
    const auto isOwnFolder = [&](std::string_view path) {
        return std::any_of(own.begin(), own.end(), [&](const fs::path& folder) { return folder.native() == path; });
    };

    // ---- the walk: names only, in listing order
    std::vector<GuardInspectionTask> tasks;
    std::vector<GuardListedFolder> folders;
    GuardFolderOpener opener(folders);
    std::int64_t kept = 0;
    // What this user may not read below the home goes unchecked, and the scan says so; the
    // system's folders are not the user's to open up.
    FileSystemUtilities::UnreadableTally unreadable;
    std::vector<std::string> budgetStopped; // roots with more files than the depth's budget
    const auto isUsers = [&](const fs::path& path) {
        return named || FileSystemUtilities::isContained(path, context.homeDirectory);
    };
    for (std::int64_t rootIndex = 0; rootIndex < rootCount; ++rootIndex) {
        if (!context.waitIfPaused()) return result;
        const fs::path& root = roots[static_cast<std::size_t>(rootIndex)];
        if (std::any_of(own.begin(), own.end(), [&](const fs::path& folder) {
                return FileSystemUtilities::isContained(root, folder);
            })) {
            continue;
        }
        std::int64_t seen = 0;
        const std::size_t firstTask = tasks.size();
        const auto listFile = [&](std::string_view path, std::size_t folder, std::size_t nameOffset) {
            ++seen;
            if (reporter.active() && reporter.due(seen == 1)) {
                GuardScanProgress progress = guardReport(GuardScanStage::enumeratingFiles, 0, 0, "Indexing malware scan roots",
                                                         guardEnumerationFraction(rootIndex, rootCount, seen));
                progress.scannedFiles = kept + seen;
                progress.currentPath = std::string(path);
                reporter.send(progress);
            }
            tasks.push_back(GuardInspectionTask{std::string(path), folder, nameOffset, malwareNameKind(path.substr(nameOffset), depth)});
        };

        const auto rootItem = FileSystemUtilities::metadata(root);
        if (!rootItem) continue; // a link or gone: lists nothing
        if (!rootItem->isDirectory) {
            if (policy.folderDepth >= 0 && policy.fileBudgetPerRoot > 0) listFile(root.native(), kGuardNoFolder, 0);
        } else {
            // The root stays open for the inspection; the walk's own folders are known by their
            // names below it and by what they were when listed.
            UniqueFileDescriptor rootFd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!rootFd.valid()) {
                if (FileSystemUtilities::isPermissionDenied(errno) && isUsers(root)) unreadable.note(root.native());
                continue;
            }
            folders.push_back(GuardListedFolder{});
            opener.addRoot(folders.size() - 1, std::move(rootFd));
            // folderAtDepth[d]: the listed folder whose entries the walk meets at depth d.
            std::vector<std::size_t> folderAtDepth{folders.size() - 1};
            FileSystemUtilities::walkEntries(
                root, policy.folderDepth, context.cancellationToken.get(),
                [&](const FileSystemUtilities::WalkEntry& entry) {
                    if (isSkippedName(entry.name)) return FileSystemUtilities::WalkStep::next;
                    const auto depthIndex = static_cast<std::size_t>(entry.depth);
                    switch (entry.kind) {
                    case FileSystemUtilities::EntryKind::symbolicLink: return FileSystemUtilities::WalkStep::next;
                    case FileSystemUtilities::EntryKind::folder:
                        if (isOwnFolder(entry.path)) return FileSystemUtilities::WalkStep::next;
                        folderAtDepth.resize(depthIndex + 1);
                        folders.push_back(GuardListedFolder{folderAtDepth[depthIndex], std::string(entry.name)});
                        folderAtDepth.push_back(folders.size() - 1);
                        return FileSystemUtilities::WalkStep::descend;
                    default: break;
                    }
                    // A file beyond the budget ends this root's walk, and the scan says so.
                    if (seen >= policy.fileBudgetPerRoot) {
                        budgetStopped.push_back(root.native());
                        return FileSystemUtilities::WalkStep::stop;
                    }
                    const std::size_t folder = folderAtDepth[depthIndex];
                    if (!folders[folder].identified) {
                        struct stat info {};
                        if (::fstat(entry.folderDescriptor, &info) == 0) {
                            folders[folder].identified = true;
                            folders[folder].device = static_cast<std::uint64_t>(info.st_dev);
                            folders[folder].inode = static_cast<std::uint64_t>(info.st_ino);
                        }
                    }
                    listFile(entry.path, folder, entry.path.size() - entry.name.size());
                    return FileSystemUtilities::WalkStep::next;
                },
                isUsers(root) ? &unreadable : nullptr, /*includeHidden=*/true);
        }
        kept += static_cast<std::int64_t>(tasks.size() - firstTask);
    }

    // An item can be met twice only under a second name (more than one link), in a folder
    // listed twice (a root inside another, a folder mounted twice) or as a root of its own; only
    // those take part in the claims, so the common file costs no shared look-up.
    std::vector<bool> listedTwice(folders.size(), false);
    {
        std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> firstListing;
        for (std::size_t index = 0; index < folders.size(); ++index) {
            if (!folders[index].identified) continue;
            const auto [first, inserted] = firstListing.try_emplace({folders[index].device, folders[index].inode}, index);
            if (!inserted) listedTwice[index] = listedTwice[first->second] = true;
        }
    }

    const auto total = static_cast<std::int64_t>(tasks.size());
    if (reporter.active()) {
        GuardScanProgress progress = guardReport(GuardScanStage::scanningFiles, 0, 0,
                                                 total == 0 ? "No malware scan files found" : "Checking malware scan files", 0.28);
        progress.estimatedTotalFiles = total;
        reporter.send(progress);
    }

    // ---- inspection on the bounded pool; progress and merging on this thread
    std::vector<GuardInspectionOutcome> outcomes(tasks.size());
    reporter.restartThrottle();
    std::int64_t candidatesSoFar = 0;
    std::int64_t issuesSoFar = 0;
    std::int64_t completed = 0;
    GuardInspectionClaims claims;
    const auto inspect = [&](std::size_t index, GuardFolderCursor& cursor) {
        if (!context.waitIfPaused()) return;
        const GuardInspectionTask& task = tasks[index];
        GuardInspectionOutcome& outcome = outcomes[index];
        outcome.finished = true;
        if (task.name.diskImage && (!options.archiveScanningEnabled || !options.diskImageScanningEnabled)) return;
        std::optional<GuardOpenedFile> opened;
        errno = 0;
        if (task.folder == kGuardNoFolder) {
            opened = guardOpenRegularFile(task.path);
        } else if (const int folder = cursor.open(opener, task.folder); folder >= 0) {
            opened = guardOpenRegularFile(folder, task.path.c_str() + task.nameOffset, task.path);
        }
        if (!opened) {
            if (FileSystemUtilities::isPermissionDenied(errno) && isUsers(task.path)) unreadable.note(task.path);
            return;
        }
        outcome.identified = true;
        outcome.device = opened->device;
        outcome.inode = opened->inode;
        // A second name of an item already inspected (a hard link) is not read again.
        const bool mayBeMetTwice = task.folder == kGuardNoFolder || opened->links > 1 || listedTwice[task.folder];
        if (mayBeMetTwice && !claims.claim(index, opened->device, opened->inode)) return;
        // A file its name chooses is read at once (its first bytes are in what is read); any other
        // is first read for its header.
        const std::int64_t size = opened->metadata.logicalSize;
        const bool readAtOnce = (task.name.inspected || (startupTwins && task.name.startupItem)) &&
                                opened->metadata.allocatedSize <= maximumInspectedFileBytes;
        std::optional<std::string_view> content;
        MalwareHeaderBuffer headerBuffer;
        std::optional<MalwareFileHeader> header;
        if (readAtOnce) {
            content = guardReadPrefix(opened->fd.get(), guardReadBuffer(), inspectedPrefixBytes, static_cast<std::size_t>(size));
            if (content) header = malwareHeaderOfPrefix(*content);
        } else {
            header = readMalwareHeader(opened->fd.get(), size, headerBuffer);
        }
        if (!header) {
            if (FileSystemUtilities::isPermissionDenied(errno) && isUsers(task.path)) unreadable.note(task.path);
            return;
        }
        const MalwareReading reading = malwareReading(task.name, startupTwins, *header);
        if (reading == MalwareReading::archive || reading == MalwareReading::isolation) {
            outcome.archive = true;
            if (!options.archiveScanningEnabled) return;
            auto archived = archiveFindings(opened->fd.get(), opened->metadata, context, depth);
            outcome.candidates = std::move(archived.candidates);
            outcome.issues = std::move(archived.issues);
            return;
        }
        if (reading != MalwareReading::text || opened->metadata.allocatedSize > maximumInspectedFileBytes) return;
        if (!content) {
            content = guardReadPrefix(opened->fd.get(), guardReadBuffer(), inspectedPrefixBytes, static_cast<std::size_t>(size));
        }
        if (content) outcome.candidates = markerFindings(*content, opened->metadata, context, depth);
    };
    // Threads take runs of neighbouring files (mostly of one folder, opened once per run) and
    // hand back one completion per run, so they seldom wait on each other or on this thread.
    const unsigned threads = guardReadThreadCount(maximumReadThreads);
    const std::size_t runLength = guardRunLength(tasks.size(), threads);
    const std::size_t runCount = (tasks.size() + runLength - 1) / runLength;
    runInParallel(
        runCount,
        [&](std::size_t run) {
            GuardFolderCursor cursor;
            const std::size_t end = std::min(tasks.size(), (run + 1) * runLength);
            for (std::size_t index = run * runLength; index < end; ++index) inspect(index, cursor);
        },
        [&](std::size_t run, std::size_t) {
            const std::size_t end = std::min(tasks.size(), (run + 1) * runLength);
            for (std::size_t index = run * runLength; index < end; ++index) {
                const auto position = ++completed;
                if (reporter.active() && !guardIsCancelled(context) && reporter.due(position == 1 || position == total)) {
                    const GuardInspectionTask& task = tasks[index];
                    const bool archive = outcomes[index].archive;
                    GuardScanProgress progress = guardReport(
                        archive ? GuardScanStage::scanningArchives : GuardScanStage::scanningFiles, candidatesSoFar,
                        issuesSoFar, archive ? "Inspecting archives and disk images" : "Checking malware scan files",
                        guardInspectionFraction(position, total));
                    progress.scannedFiles = position;
                    progress.estimatedTotalFiles = total;
                    progress.currentPath = task.path;
                    reporter.send(progress);
                }
                candidatesSoFar += static_cast<std::int64_t>(outcomes[index].candidates.size());
                issuesSoFar += static_cast<std::int64_t>(outcomes[index].issues.size());
            }
        },
        threads);

    // ---- merge in walk order; each (device, inode) once; stop at the first file a cancel skipped
    const std::vector<bool> later = guardLaterNames(outcomes);
    for (std::size_t index = 0; index < outcomes.size(); ++index) {
        GuardInspectionOutcome& outcome = outcomes[index];
        if (!outcome.finished) break;
        if (later[index]) continue;
        std::move(outcome.candidates.begin(), outcome.candidates.end(), std::back_inserter(result.candidates));
        std::move(outcome.issues.begin(), outcome.issues.end(), std::back_inserter(result.issues));
    }
    for (const auto& root : budgetStopped) {
        result.issues.push_back(ScanIssue{
            .module = CorvaneModule::guardModule,
            .message = "Guard scan checked the first " + std::to_string(policy.fileBudgetPerRoot) + " files of " +
                       FileSystemUtilities::pathRelativeToHome(root, context.homeDirectory) + "; the rest were not checked.",
            .recovery = "Scan the folders inside it one at a time."});
    }
    appendUnreadableItemsIssue(result.issues, CorvaneModule::guardModule, "Guard scan", unreadable, context.homeLayout.kind());
    result.unreadablePaths = unreadable.paths();
    return result;
}

} // namespace corvane
