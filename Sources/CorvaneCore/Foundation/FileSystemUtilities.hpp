#pragma once

// Stateless file-system operations every file-based part of the engine shares: reading one
// item's metadata, the one way the engine lists folders (one level, a visiting walk, and two
// bounded and pausable walks that list files or measure a folder, serially or on a bounded pool
// of threads), the SHA-256 of a file, the home-relative "~/" form of paths, and the path-safety
// tests that guard every file action. Nothing here throws: a failure is an absent result, zero
// or a skipped item.
//
// Every listing opens folders with openat relative to the folder above (O_NOFOLLOW below the
// starting point) and reads entries with getdents64 in large batches, so an entry's type comes
// from the listing and costs no stat.
//
// Walk rules (the file-listing and measuring walks):
// - symbolic links are never listed, entered or measured (a link as the starting point yields
//   nothing); hidden entries (names starting with ".") are left out; so are entries named in
//   skippedDirectoryNames() or the caller's additional names, whether files or folders; the
//   starting folder's own name is never tested;
// - each item costs one statx (none for folders the listing reports as folders), and pruned
//   entries cost nothing;
// - the cancellation token is checked before every item and every folder entry; a paused token
//   blocks the walk, a cancelled one ends it with what was gathered so far.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/FileMetadata.hpp"
#include "CorvaneCore/Foundation/ScanCancellationToken.hpp"

namespace corvane {
enum class HomeLayoutKind;
}

namespace corvane::FileSystemUtilities {

using NameSet = std::set<std::string, std::less<>>;
using ProgressHandler = std::function<void(const FileEnumerationProgress&)>;

// Names both walks always leave out.
const NameSet& skippedDirectoryNames();
// Build output, dependency and version-control folders; left out only when a caller passes them.
const NameSet& highVolumeSkippedDirectoryNames();
// The system-critical locations of a layout, in the order they are tried (each counts exactly
// and below). macOS: the eight places as named. freedesktop: those and the Linux system roots
// (/etc, /usr, /bin, /sbin, /lib*, /boot, /var/lib, /root, /proc, /sys, /dev, /run, /snap,
// /opt), where /run/media, the user's removable volumes, is the one exception below /run.
const std::vector<std::string>& systemCriticalPaths(HomeLayoutKind layout);
// The list of the layout this process runs under (CORVANE_HOME_LAYOUT, read once).
const std::vector<std::string>& systemCriticalPaths();

// One item, without following a symbolic link; absent when missing, unreadable or a link.
// allocatedSize is st_blocks * 512; the creation date is the birth time where the file system
// keeps one.
std::optional<FileMetadata> metadata(const std::filesystem::path& url);

// ---------------------------------------------------------------- listing

// What walks met below their starting points but were not allowed to read (permission denied): a
// folder they could not list, an entry whose facts they could not read. Nothing there is listed
// or measured, so a scan that walked says so. Walks on several threads may note into one tally.
class UnreadableTally {
public:
    void note(std::string_view path);
    std::int64_t count() const;
    // The first noted path in byte order, so the notice is the same whatever the threads' timing.
    std::string firstPath() const;
    // Every noted path once, in byte order, so each can be named.
    std::vector<std::string> paths() const;

private:
    mutable std::mutex mutex_;
    std::int64_t count_ = 0;
    std::string first_;
    std::vector<std::string> paths_;
};

// EACCES or EPERM: the item is there, but this user may not read it.
bool isPermissionDenied(int error);

enum class EntryKind {
    folder,
    symbolicLink,
    other,   // regular file, device, socket, pipe
    unknown, // the listing did not say (only when typing was not asked for)
};

struct FolderEntry {
    std::string name;
    EntryKind kind = EntryKind::unknown;

    bool operator==(const FolderEntry&) const = default;
};

struct FolderListingOptions {
    bool includeHidden = false; // names starting with "."; "." and ".." never
    // Entries the listing leaves untyped (some file systems never type) cost one statx; without
    // it they come back as `unknown` for a caller that stats them itself anyway.
    bool typeEveryEntry = true;
};

// The entries of one folder in the order the file system lists them. The folder is opened as
// any path is (a link to a folder is followed); nothing in it is. Absent when it can't be listed.
std::optional<std::vector<FolderEntry>> folderEntries(const std::filesystem::path& folder,
                                                      const FolderListingOptions& options = {});

// The folder can be opened for listing (a link to a folder is followed).
bool canListFolder(const std::filesystem::path& folder);

// For a starting point a walk never notes: notes `folder` in `unreadable` (when given) when it is a
// folder this user may not list. True when it noted.
bool noteIfUnlistable(const std::filesystem::path& folder, UnreadableTally* unreadable);

// One entry met by walkEntries; valid only during the visit.
struct WalkEntry {
    std::string_view path; // the start's path joined with the names below it
    std::string_view name;
    EntryKind kind;        // never unknown
    int depth;             // 0 for entries directly inside the start
    int folderDescriptor;  // the folder being listed, for *at calls on `name`
};

enum class WalkStep {
    next,    // go on with the next entry
    descend, // enter this folder now (ignored for anything else and below the depth limit)
    stop,    // end the whole walk
};

// Visits the visible (not hidden, unless asked) entries below `start`, depth first in listing order; a folder
// the visitor answers `descend` for is entered right away. Depth 0 visits the entries directly
// inside `start`, 1 also those of the folders entered there, and so on; a negative depth visits
// nothing. The start is opened as any path is; links below it are never entered. The token is
// checked before every entry. Returns false when the walk ended early (stop, cancel). `unreadable`
// (when given) notes the entries below the start it was denied: a folder the visitor asked to
// enter, an entry it could not type. `includeHidden` visits hidden entries too.
bool walkEntries(const std::filesystem::path& start, int maximumDepth, const ScanCancellationToken* cancellationToken,
                 const std::function<WalkStep(const WalkEntry&)>& visit, UnreadableTally* unreadable = nullptr,
                 bool includeHidden = false);

// The limits of a file-listing or measuring walk.
struct WalkOptions {
    int maximumDepth = 0;
    const ScanCancellationToken* cancellationToken = nullptr;
    std::optional<std::int64_t> maximumFileCount;
    NameSet additionalSkippedDirectoryNames;
    // Set by a coordinator (from any thread) to end this walk early, like a cancelled token but
    // for this walk alone; checked wherever the token is.
    const std::atomic<bool>* stopRequested = nullptr;
    // Notes the folders and entries below the start that could not be read (not the start itself).
    UnreadableTally* unreadable = nullptr;
    // The measuring walk: a file with several hard links adds its blocks at the first of its names
    // met, as `du` counts it (off: at every name).
    bool countLinkedFilesOnce = false;
    // The measuring walk: every folder it lists adds its own blocks beside what it holds, the
    // start's included, as `du -s` counts a folder (off: the files' blocks alone).
    bool countFolderBlocks = false;
};

// The files below `under`, depth first, in the order the file system lists them. Depth 0 gives
// the files directly inside the folder, 1 also those of its direct subfolders, and so on; a
// negative depth gives nothing. At most `maximumFileCount` files (none: unlimited); folders
// don't count. The progress handler is called on this thread before each file is appended.
std::vector<FileMetadata> recursivelyEnumerateFiles(const std::filesystem::path& under, int maximumDepth,
                                                    const ScanCancellationToken* cancellationToken = nullptr,
                                                    std::optional<std::int64_t> maximumFileCount = std::nullopt,
                                                    const NameSet& additionalSkippedDirectoryNames = {},
                                                    const ProgressHandler& progressHandler = {});

std::vector<FileMetadata> recursivelyEnumerateFiles(const std::filesystem::path& under, const WalkOptions& options,
                                                    const ProgressHandler& progressHandler = {});

// The allocated bytes of the files below `at`. Files are measured one level below where they are
// met: depth 0 measures 0, 1 the files directly inside, 2 also those of direct subfolders. A file
// as the starting point measures its own allocated size for any depth >= 0. A folder that can't
// be listed measures its own allocated size; folders' own blocks are otherwise not added (unless
// the options count them).
std::int64_t directorySize(const std::filesystem::path& at, int maximumDepth,
                           const ScanCancellationToken* cancellationToken = nullptr,
                           std::optional<std::int64_t> maximumFileCount = std::nullopt,
                           const NameSet& additionalSkippedDirectoryNames = {});

std::int64_t directorySize(const std::filesystem::path& at, const WalkOptions& options);

// The bounded-parallel forms: each start walked as the serial form would walk it alone (the
// file budget applies to each start), on up to `maximumThreads` threads (0: one per hardware
// thread). Results come in the order of `starts`, so they never depend on timing.
std::vector<std::vector<FileMetadata>> recursivelyEnumerateFilesInParallel(const std::vector<std::filesystem::path>& starts,
                                                                           const WalkOptions& options,
                                                                           unsigned maximumThreads = 0);
std::vector<std::int64_t> directorySizesInParallel(const std::vector<std::filesystem::path>& starts,
                                                   const WalkOptions& options, unsigned maximumThreads = 0);

// directorySize with whether it is all of what du would count below the start: `partial` when the
// measure left something out (hidden entries or skipped folders, what lies below the depth, what
// the file budget or a stop cut off, a folder that could not be listed). Links count nothing.
// `fileCount` is the number of files measured, so a measure whose bytes are folders' own blocks
// alone is told from one that met files.
struct MeasuredSize {
    std::int64_t bytes = 0;
    bool partial = false;
    std::int64_t fileCount = 0;

    bool operator==(const MeasuredSize&) const = default;
};
MeasuredSize measuredDirectorySize(const std::filesystem::path& at, const WalkOptions& options);
std::vector<MeasuredSize> measuredDirectorySizesInParallel(const std::vector<std::filesystem::path>& starts,
                                                           const WalkOptions& options, unsigned maximumThreads = 0);

// ---------------------------------------------------------------- folder tree

// A file (anything but a folder or a symbolic link) met by walkFolderTree.
struct TreeFile {
    std::string name;
    std::int64_t allocatedSize = 0;
    std::int64_t logicalSize = 0;
    std::uint64_t deviceID = 0;
    std::uint64_t inode = 0;
    std::uint64_t linkCount = 0;

    bool operator==(const TreeFile&) const = default;
};

// A folder met by walkFolderTree: its own entry and, once listed, what lies inside it.
struct TreeFolder {
    std::string name; // for the start, its path as given
    std::int64_t allocatedSize = 0; // the folder's own blocks, in bytes
    std::int64_t logicalSize = 0;
    std::uint64_t deviceID = 0;
    std::uint64_t inode = 0;
    // False when it could not be listed, lies on another file system than the start (with
    // stayOnFileSystem) or the walk was cancelled before it was reached.
    bool listed = false;
    std::vector<TreeFile> files;     // by name, in byte order
    std::vector<TreeFolder> folders; // by name, in byte order
    // Files inside folders deeper than keepFilesToDepth are only counted and summed here (links' own sizes are
    // summed too, never counted); those with several links are kept in `files` as well, to be counted once.
    std::int64_t foldedFileCount = 0;
    std::int64_t foldedAllocatedSize = 0;
    std::int64_t foldedLogicalSize = 0;
    // Entries the listing met (files, folders, links, whatever of them is kept), after the hidden
    // and skipped names are left out: what the folder holds as `ls -A` counts it.
    std::int64_t entryCount = 0;

    TreeFolder() = default;
    TreeFolder(const TreeFolder&) = default;
    TreeFolder(TreeFolder&&) noexcept = default;
    TreeFolder& operator=(const TreeFolder&) = default;
    TreeFolder& operator=(TreeFolder&&) noexcept = default;
    // It is there but could not be listed, or an entry's facts could not be read, for lack of
    // permission: what it holds is not in the tree.
    bool unreadable = false;
    // Takes the folders below apart one at a time, so that a tree as deep as a file system allows
    // never overflows the stack.
    ~TreeFolder();

    bool operator==(const TreeFolder&) const = default;
};

struct TreeWalkOptions {
    const ScanCancellationToken* cancellationToken = nullptr;
    // Hidden entries are walked like any other (as `du` counts), not left out.
    bool includeHidden = false;
    NameSet additionalSkippedDirectoryNames;
    // A folder on another file system than the start is not entered (it keeps its own entry).
    bool stayOnFileSystem = true;
    // The start is depth 0; files directly inside it are kept for any depth >= 0.
    int keepFilesToDepth = std::numeric_limits<int>::max();
};

// The whole tree below the folder `start` under the walk rules above, every entry with one
// statx, read on up to `maximumThreads` threads (0: one per hardware thread): folders are handed
// to idle threads as they are found, and each folder's entries are sorted by name, so the tree
// never depends on timing. A folder met again (a bind mount: device and inode of one met before in name
// order, an ancestor included) is left out there, so what it holds counts once. The token is checked before
// each folder is listed; after a cancel the rest stays unlisted. Absent when `start` is no readable folder.
std::optional<TreeFolder> walkFolderTree(const std::filesystem::path& start, const TreeWalkOptions& options,
                                         unsigned maximumThreads = 0);

// 64 lower-case hexadecimal characters; absent when the file can't be opened, isn't a regular
// file, fails to read part-way, or the token is cancelled. Never a digest of part of a file.
std::optional<std::string> sha256Hex(const std::filesystem::path& url,
                                     const ScanCancellationToken* cancellationToken = nullptr);

// Absolute path text with "." removed, ".." resolved against the component before it, repeated
// and trailing "/" removed ("/" stays "/"). Symbolic links are not resolved, case is kept.
// A relative path is taken relative to the current folder.
std::filesystem::path standardizedPath(const std::filesystem::path& url);

// "~" for the home folder itself, "~/rest" below it, the standardized path otherwise.
std::string pathRelativeToHome(const std::filesystem::path& url, const std::filesystem::path& home);
// The reverse: "~" and "~/rest" become paths under `home`; any other text is returned as a path
// unchanged ("~user/..." is not a home-relative form).
std::filesystem::path expandingHomeRelativePath(std::string_view text, const std::filesystem::path& home);
// The `number`th name tried for an item called `preferred` in a folder that may already hold one:
// `preferred` itself for 1, then "<base> 2.<extension>", "<base> 3.<extension>", ... ("<name> 2"
// when there is no extension; a leading or trailing dot does not make one).
std::string numberedName(const std::string& preferred, long number);

// The item is the folder itself or below it ("/a/bc" is not in "/a/b"; everything is in "/").
bool isContained(const std::filesystem::path& url, const std::filesystem::path& folder);
// "/", the folders that hold users' home folders and mounted volumes ("/Users", "/Volumes", and
// here also "/home", "/media", "/mnt", "/run/media"), the home folder itself or any folder above
// it ("." and ".." are resolved lexically first, so "~/.." is the home's parent).
bool isUnsafeFileActionRoot(const std::filesystem::path& url, const std::filesystem::path& homeDirectory);
// At or below one of the system-critical locations of the layout, or (freedesktop) in another
// user's home folder: a folder directly inside /home or /var/home, or /root, that is not
// `homeDirectory` and holds no part of it. The user's own home is never another's, also when
// it is /root. Path text only, nothing resolved.
bool isInSystemCriticalPath(const std::filesystem::path& url, const std::filesystem::path& homeDirectory,
                            HomeLayoutKind layout);
// The same under this process's layout, for `homeDirectory`.
bool isInSystemCriticalPath(const std::filesystem::path& url, const std::filesystem::path& homeDirectory);
// The same for this process's user (their home folder as the default paths find it).
bool isInSystemCriticalPath(const std::filesystem::path& url);
// True only when the item can be read and is a symbolic link.
bool isSymbolicLink(const std::filesystem::path& url);
// The given paths that exist (following links), in the given order.
std::vector<std::filesystem::path> existingURLs(const std::vector<std::filesystem::path>& urls);

} // namespace corvane::FileSystemUtilities
