#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/CryptoLibrary.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/ParallelWork.hpp"
#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"
#include "CorvaneCore/Foundation/WalkLevel.hpp"

namespace corvane::FileSystemUtilities {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kDigestChunkBytes = 1'048'576;
constexpr std::int64_t kReservedResultCapacity = 4096;

// ---------------------------------------------------------------- stat

// What one statx (or fstatat where statx is missing) tells about an item.
struct ItemStat {
    mode_t mode = 0;
    std::int64_t allocatedSize = 0;
    std::int64_t logicalSize = 0;
    FileTime created;
    FileTime modified;
    FileTime accessed;
    std::uint32_t linkCount = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool isLink() const { return S_ISLNK(mode); }
    bool isFolder() const { return S_ISDIR(mode); }
};

std::int64_t clampedSize(unsigned long long value) {
    constexpr auto largest = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(std::min(value, largest));
}

std::int64_t allocatedBytes(unsigned long long blocks) {
    constexpr auto largestBlocks = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max() / 512);
    return static_cast<std::int64_t>(std::min(blocks, largestBlocks)) * 512;
}

// File times far outside the system clock's 64-bit range (corrupt or hand-set) are clamped to it,
// so a caller that converts a Date to the clock's own type never overflows.
inline FileTime dateFrom(long long seconds, long long nanoseconds) {
    constexpr long long limit = std::numeric_limits<std::int64_t>::max() / 1'000'000'000 - 1;
    return FileTime::fromUnix(std::clamp(seconds, -limit, limit), nanoseconds);
}

std::atomic<bool> statxMissing{false};

std::optional<ItemStat> statAt(int folderFd, const char* name) {
    ItemStat item;
    if (!statxMissing.load(std::memory_order_relaxed)) {
        struct statx info; // filled by the call; only fields its mask reports are read
        constexpr unsigned mask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_BLOCKS | STATX_ATIME | STATX_MTIME | STATX_BTIME |
                                  STATX_INO | STATX_NLINK;
        if (::statx(folderFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, mask, &info) == 0) {
            item.mode = info.stx_mode;
            item.device = makedev(info.stx_dev_major, info.stx_dev_minor);
            if (info.stx_mask & STATX_INO) item.inode = info.stx_ino;
            if (info.stx_mask & STATX_NLINK) item.linkCount = info.stx_nlink;
            item.allocatedSize = (info.stx_mask & STATX_BLOCKS) ? allocatedBytes(info.stx_blocks) : 0;
            item.logicalSize = (info.stx_mask & STATX_SIZE) ? clampedSize(info.stx_size) : item.allocatedSize;
            if (!(info.stx_mask & STATX_BLOCKS)) item.allocatedSize = item.logicalSize;
            if (info.stx_mask & STATX_BTIME) item.created = dateFrom(info.stx_btime.tv_sec, info.stx_btime.tv_nsec);
            if (info.stx_mask & STATX_MTIME) item.modified = dateFrom(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
            if (info.stx_mask & STATX_ATIME) item.accessed = dateFrom(info.stx_atime.tv_sec, info.stx_atime.tv_nsec);
            return item;
        }
        if (errno != ENOSYS) return std::nullopt;
        statxMissing.store(true, std::memory_order_relaxed);
    }
    struct stat info {};
    if (::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0) return std::nullopt;
    item.mode = info.st_mode;
    item.device = info.st_dev;
    item.inode = info.st_ino;
    item.linkCount = static_cast<std::uint32_t>(std::min<nlink_t>(info.st_nlink, UINT32_MAX));
    item.allocatedSize = allocatedBytes(static_cast<unsigned long long>(std::max<blkcnt_t>(info.st_blocks, 0)));
    item.logicalSize = clampedSize(static_cast<unsigned long long>(std::max<off_t>(info.st_size, 0)));
    item.modified = dateFrom(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    item.accessed = dateFrom(info.st_atim.tv_sec, info.st_atim.tv_nsec);
    return item;
}

// What the measuring walk needs of an item: its type and allocated bytes, asked for alone so the
// kernel fills and the walk copies nothing else; its identity and link count only when asked.
struct SizeStat {
    mode_t mode = 0;
    std::int64_t allocatedSize = 0;
    std::uint32_t linkCount = 1;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool isLink() const { return S_ISLNK(mode); }
    bool isFolder() const { return S_ISDIR(mode); }
};

std::optional<SizeStat> sizeStatAt(int folderFd, const char* name, bool identity = false) {
    if (!statxMissing.load(std::memory_order_relaxed)) {
        struct statx info; // filled by the call; only fields its mask reports are read
        const unsigned mask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_BLOCKS | (identity ? STATX_NLINK | STATX_INO : 0U);
        if (::statx(folderFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, mask, &info) == 0) {
            const std::int64_t allocated = (info.stx_mask & STATX_BLOCKS) ? allocatedBytes(info.stx_blocks)
                                           : (info.stx_mask & STATX_SIZE) ? clampedSize(info.stx_size)
                                                                          : 0;
            SizeStat item{info.stx_mode, allocated};
            if (identity && (info.stx_mask & STATX_NLINK) && (info.stx_mask & STATX_INO)) {
                item.linkCount = info.stx_nlink;
                item.device = makedev(info.stx_dev_major, info.stx_dev_minor);
                item.inode = info.stx_ino;
            }
            return item;
        }
        if (errno != ENOSYS) return std::nullopt;
        statxMissing.store(true, std::memory_order_relaxed);
    }
    const auto item = statAt(folderFd, name);
    if (!item) return std::nullopt;
    return SizeStat{item->mode, item->allocatedSize, item->linkCount, item->device, item->inode};
}

FileMetadata metadataFrom(fs::path url, const ItemStat& item) {
    return FileMetadata{std::move(url), item.isFolder(), item.allocatedSize, item.logicalSize, item.created,
                        item.modified,  item.accessed,   item.linkCount,    item.device,      item.inode};
}

// ---------------------------------------------------------------- walks

constexpr int kOpenFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// The starting folder of a one-level listing or a visiting walk is opened as any path is.
constexpr int kOpenStartFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// The one reader of folder entries: getdents64 straight into a buffer over a descriptor it
// owns. Unlike a C library directory stream it costs no fstat and no allocation beyond the buffer.
class FolderStream {
public:
    // Takes ownership of `fd` whatever happens.
    explicit FolderStream(int fd) : fd_(fd) {
        if (fd_.valid()) buffer_ = std::make_unique_for_overwrite<char[]>(kListingBufferBytes);
    }

    explicit operator bool() const { return fd_.valid(); }
    int fd() const { return fd_.get(); }
    // The next entry other than "." and ".."; null at the end or on a read error.
    const dirent64* next() {
        for (;;) {
            if (offset_ >= filled_ && !refill()) return nullptr;
            const auto* entry = reinterpret_cast<const dirent64*>(buffer_.get() + offset_);
            offset_ += entry->d_reclen;
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
            return entry;
        }
    }

private:
    // Kept out of line: next() is inlined into every walk loop, and a small loop leaves the
    // compiler room to inline the per-entry string and path work beside it.
    [[gnu::noinline]] bool refill() {
        const ssize_t count = ::getdents64(fd_.get(), buffer_.get(), kListingBufferBytes);
        if (count <= 0) return false;
        filled_ = static_cast<std::size_t>(count);
        offset_ = 0;
        return true;
    }

    static constexpr std::size_t kListingBufferBytes = 32'768;
    UniqueFileDescriptor fd_;
    std::unique_ptr<char[]> buffer_;
    std::size_t filled_ = 0;
    std::size_t offset_ = 0;
};

EntryKind kindFromListing(unsigned char type) {
    switch (type) {
    case DT_DIR: return EntryKind::folder;
    case DT_LNK: return EntryKind::symbolicLink;
    case DT_UNKNOWN: return EntryKind::unknown;
    default: return EntryKind::other;
    }
}


bool isStopped(const std::atomic<bool>* stop) { return stop != nullptr && stop->load(std::memory_order_relaxed); }

// The shared state of one walk: names to leave out, the token, the budget and the file counter.
// Items known by device and inode (a file with several links, a folder met again).
struct ItemIdentityHash {
    std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& id) const noexcept {
        return std::hash<std::uint64_t>{}(id.second * 0x9E3779B97F4A7C15ULL ^ id.first);
    }
};
using ItemIdentities = std::unordered_set<std::pair<std::uint64_t, std::uint64_t>, ItemIdentityHash>;

class WalkState {
public:
    WalkState(const ScanCancellationToken* token, std::optional<std::int64_t> budget, const NameSet& additional,
              const std::atomic<bool>* stop = nullptr, UnreadableTally* unreadable = nullptr)
        : token_(token), stop_(stop), budget_(budget), unreadable_(unreadable) {
        if (additional.empty()) {
            skipped_ = &skippedDirectoryNames();
        } else {
            merged_ = skippedDirectoryNames();
            merged_.insert(additional.begin(), additional.end());
            skipped_ = &merged_;
        }
    }
    explicit WalkState(const WalkOptions& options)
        : WalkState(options.cancellationToken, options.maximumFileCount, options.additionalSkippedDirectoryNames,
                    options.stopRequested, options.unreadable) {
        countLinkedFilesOnce_ = options.countLinkedFilesOnce;
        countFolderBlocks_ = options.countFolderBlocks;
    }

    // The check before every item and every entry: false when cancelled, stopped or the budget
    // is spent.
    bool proceed() const {
        if (token_ != nullptr && !token_->waitIfPaused()) return false;
        if (isStopped(stop_)) return false;
        return budgetAllows();
    }
    bool budgetAllows() const { return !budget_ || counter_ < *budget_; }
    std::int64_t countFile() { return ++counter_; }
    std::int64_t filesCounted() const { return counter_; }
    bool countsLinkedFilesOnce() const { return countLinkedFilesOnce_; }
    bool countsFolderBlocks() const { return countFolderBlocks_; }
    // False for a later name of a file with several links, when those count once.
    bool firstNameOf(std::uint32_t linkCount, std::uint64_t device, std::uint64_t inode) {
        if (!countLinkedFilesOnce_ || linkCount < 2 || inode == 0) return true;
        return linkedFilesMet_.emplace(device, inode).second;
    }
    bool isSkipped(std::string_view name) const { return skipped_->find(name) != skipped_->end(); }
    const std::optional<std::int64_t>& budget() const { return budget_; }
    // After a failed open or stat: notes `path` when the failure was a denied permission.
    void noteIfDenied(int error, std::string_view path) const {
        if (unreadable_ != nullptr && isPermissionDenied(error)) unreadable_->note(path);
    }

private:
    const ScanCancellationToken* token_;
    const std::atomic<bool>* stop_;
    std::optional<std::int64_t> budget_;
    UnreadableTally* unreadable_;
    const NameSet* skipped_ = nullptr;
    NameSet merged_;
    std::int64_t counter_ = 0;
    bool countLinkedFilesOnce_ = false;
    bool countFolderBlocks_ = false;
    ItemIdentities linkedFilesMet_;
};

// Text of a folder path to which entry names are appended ("/" and "dir/" get no second slash).
std::string folderPrefix(const fs::path& folder) {
    std::string text = folder.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    if (text.empty() || text.back() != '/') text.push_back('/');
    return text;
}

bool isHidden(const char* name) { return name[0] == '.'; }

// The kind an entry's listing type gives, with one statx when the listing did not type it;
// absent when it is gone.
std::optional<EntryKind> resolvedKind(int folderFd, const char* name, unsigned char type) {
    const EntryKind kind = kindFromListing(type);
    if (kind != EntryKind::unknown) return kind;
    const auto item = statAt(folderFd, name);
    if (!item) return std::nullopt;
    if (item->isLink()) return EntryKind::symbolicLink;
    return item->isFolder() ? EntryKind::folder : EntryKind::other;
}

// One entry of the folder a FolderDescent is in.
struct DescentEntry {
    const char* name;
    unsigned char type; // DT_* as the listing gave it
};

// The depth-first descent every listing walk makes, as a loop: no recursion however deep the tree
// is, one path text that grows and shrinks, and only a few folders open at a time. The folders
// being listed form a stack; when more than kOpenFolders of them are open, the shallowest open one
// reads the rest of its entries into memory and closes. It is opened again through ".." from its
// child when the walk climbs back to it, and used only when it is still the same folder (device
// and inode), so a folder moved meanwhile ends its part of the walk instead of leading elsewhere.
class FolderDescent {
public:
    // Enters a folder: `fd` (owned from now on) is listed at `depth`, and entry names are appended
    // to the path text after its first `pathLength` bytes.
    void enter(int fd, int depth, std::size_t pathLength) {
        if (open_ >= kOpenFolders) park();
        levels_.push_back(Level{FolderStream(fd), {}, 0, false, 0, 0, depth, pathLength});
        ++open_;
    }

    bool empty() const { return levels_.empty(); }
    int fd() const { return levels_.back().stream.fd(); }
    int depth() const { return levels_.back().depth; }
    std::size_t pathLength() const { return levels_.back().pathLength; }

    // The next entry of the current folder other than "." and ".."; absent at its end.
    std::optional<DescentEntry> next() {
        Level& level = levels_.back();
        if (level.parked) {
            if (level.nextParked >= level.rest.size()) return std::nullopt;
            const ParkedEntry& entry = level.rest[level.nextParked++];
            return DescentEntry{entry.name.c_str(), entry.type};
        }
        const dirent64* entry = level.stream.next();
        if (entry == nullptr) return std::nullopt;
        return DescentEntry{entry->d_name, entry->d_type};
    }

    // The next visible (not hidden) entry of the walk, climbing out of every folder it has finished;
    // absent once the walk is back above the first folder.
    std::optional<DescentEntry> nextVisible(bool includeHidden = false) {
        while (!levels_.empty()) {
            const auto entry = next();
            if (!entry) {
                leave();
                continue;
            }
            if (includeHidden || !isHidden(entry->name)) return entry;
        }
        return std::nullopt;
    }

    // Leaves the current folder for the one it lies in.
    void leave() {
        Level left = std::move(levels_.back());
        levels_.pop_back();
        --open_;
        if (levels_.empty() || levels_.back().stream) return;
        Level& parent = levels_.back();
        const int fd = ::openat(left.stream.fd(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat info {};
        if (fd >= 0 && ::fstat(fd, &info) == 0 && info.st_dev == parent.device && info.st_ino == parent.inode) {
            parent.stream = FolderStream(fd);
            ++open_;
            return;
        }
        if (fd >= 0) ::close(fd);
        parent.rest.clear(); // not the folder it was: nothing more of it is read
        parent.nextParked = 0;
        // A parked folder without a descriptor is left without being listed further; leave() of
        // the walker's loop climbs on from it, through its own parent's "..", which needs an open
        // child: so climb the whole lost part now.
        while (!levels_.empty() && !levels_.back().stream) levels_.pop_back();
    }

private:
    struct ParkedEntry {
        std::string name;
        unsigned char type;
    };
    struct Level {
        FolderStream stream; // closed while parked away
        std::vector<ParkedEntry> rest;
        std::size_t nextParked = 0;
        bool parked = false;
        dev_t device = 0;
        ino_t inode = 0;
        int depth = 0;
        std::size_t pathLength = 0;
    };

    // The open folders are always the deepest ones (a folder is opened again only when the walk
    // has climbed back to it), so the shallowest open one sits right below them.
    void park() {
        Level& level = levels_[levels_.size() - open_];
        struct stat info {};
        if (::fstat(level.stream.fd(), &info) != 0) return;
        level.device = info.st_dev;
        level.inode = info.st_ino;
        // A folder parked before and opened again keeps the entries it had left then.
        if (!level.parked) {
            while (const dirent64* entry = level.stream.next()) level.rest.push_back(ParkedEntry{entry->d_name, entry->d_type});
            level.nextParked = 0;
        }
        level.parked = true;
        level.stream = FolderStream(-1);
        --open_;
    }

    static constexpr std::size_t kOpenFolders = 48;
    std::vector<Level> levels_;
    std::size_t open_ = 0;
};

class FileLister {
public:
    FileLister(WalkState& state, const ProgressHandler& progress) : state_(state), progress_(progress) {
        if (state.budget()) {
            files_.reserve(static_cast<std::size_t>(std::clamp<std::int64_t>(*state.budget(), 0, kReservedResultCapacity)));
        }
    }

    void walkStart(const fs::path& start, int depth) {
        if (depth < 0 || !state_.proceed()) return;
        const auto item = statAt(AT_FDCWD, start.c_str());
        if (!item || item->isLink()) return;
        if (!item->isFolder()) {
            addFile(start, *item);
            return;
        }
        const int fd = ::open(start.c_str(), kOpenFolderFlags);
        if (fd < 0) return;
        walkOpened(fd, folderPrefix(start.is_absolute() ? start : fs::absolute(start)), depth);
    }

    // Walks the folder `fd` (owned from now on) whose path text, ending in "/", is `path`; its
    // entries are at `depth`.
    void walkOpened(int fd, std::string path, int depth) {
        FolderDescent descent;
        descent.enter(fd, depth, path.size());
        while (const auto entry = descent.nextVisible()) {
            const char* name = entry->name;
            if (!state_.proceed()) return;
            if (state_.isSkipped(name) || entry->type == DT_LNK) continue;
            path.resize(descent.pathLength());
            path += name;
            bool isFolder = entry->type == DT_DIR;
            if (!isFolder) {
                const auto found = statAt(descent.fd(), name);
                if (!found) state_.noteIfDenied(errno, path);
                if (!found || found->isLink()) continue;
                if (!found->isFolder()) {
                    addFile(fs::path(path), *found);
                    continue;
                }
                isFolder = true;
            }
            if (descent.depth() - 1 < 0) continue;
            if (!state_.proceed()) return;
            const int child = ::openat(descent.fd(), name, kOpenFolderFlags);
            if (child < 0) {
                state_.noteIfDenied(errno, path); // unlistable, or no longer a folder
                continue;
            }
            path += '/';
            descent.enter(child, descent.depth() - 1, path.size());
        }
    }

    std::vector<FileMetadata> takeFiles() { return std::move(files_); }

private:
    void addFile(fs::path url, const ItemStat& item) {
        if (!state_.budgetAllows()) return;
        const std::int64_t seen = state_.countFile();
        if (progress_) {
            progress_(FileEnumerationProgress{seen, url.is_absolute() ? url.string() : fs::absolute(url).string()});
        }
        files_.push_back(metadataFrom(std::move(url), item));
    }

    WalkState& state_;
    const ProgressHandler& progress_;
    std::vector<FileMetadata> files_;
};

class FolderMeasurer {
public:
    explicit FolderMeasurer(WalkState& state) : state_(state) {}

    std::int64_t measureStart(const fs::path& start, int depth) {
        if (depth < 0 || !state_.proceed()) return 0;
        const auto item = sizeStatAt(AT_FDCWD, start.c_str());
        if (!item || item->isLink()) return 0;
        if (!item->isFolder()) {
            state_.countFile();
            return item->allocatedSize;
        }
        const int fd = ::open(start.c_str(), kOpenFolderFlags);
        if (fd < 0) {
            partial_ = true;
            return item->allocatedSize;
        }
        std::int64_t total = state_.countsFolderBlocks() ? item->allocatedSize : 0;
        FolderDescent descent;
        descent.enter(fd, depth, 0);
        while (const auto entry = descent.nextVisible(/*includeHidden=*/true)) {
            const char* name = entry->name;
            if (!state_.proceed()) {
                partial_ = true;
                return total;
            }
            if (entry->type == DT_LNK) continue; // a link holds no bytes of its own here, as for du
            // Entries are measured one level down: nothing below the depth limit adds anything.
            const int depthBelow = descent.depth() - 1;
            if (isHidden(name) || state_.isSkipped(name) || depthBelow < 0) {
                partial_ = true;
                continue;
            }
            const int folderFd = descent.fd();
            std::int64_t folderBlocks = 0;
            if (entry->type != DT_DIR) {
                const auto found = sizeStatAt(folderFd, name, state_.countsLinkedFilesOnce());
                if (!found) noteIfDenied(errno, folderFd, name);
                if (!found || found->isLink()) continue;
                if (!found->isFolder()) {
                    if (!state_.firstNameOf(found->linkCount, found->device, found->inode)) continue;
                    state_.countFile();
                    total += found->allocatedSize;
                    continue;
                }
                folderBlocks = found->allocatedSize;
            } else if (state_.countsFolderBlocks()) {
                if (const auto own = sizeStatAt(folderFd, name); own && own->isFolder()) folderBlocks = own->allocatedSize;
            }
            // A folder: open it straight away (its own blocks read first only when they count),
            // stat only if that fails.
            const int child = ::openat(folderFd, name, kOpenFolderFlags);
            if (child >= 0) {
                if (state_.countsFolderBlocks()) total += folderBlocks;
                descent.enter(child, depthBelow, 0);
                continue;
            }
            noteIfDenied(errno, folderFd, name);
            const auto found = sizeStatAt(folderFd, name, state_.countsLinkedFilesOnce());
            if (!found || found->isLink()) continue;
            if (!found->isFolder()) {
                if (!state_.firstNameOf(found->linkCount, found->device, found->inode)) continue;
                state_.countFile();
            }
            partial_ = true;
            total += found->allocatedSize; // a folder that can't be listed counts its own blocks
        }
        return total;
    }

    // Whether the last measure left out something that lies below its start: hidden or skipped
    // entries, what lies below the depth, what the file budget or a stop cut off, a folder that
    // could not be listed.
    bool partial() const { return partial_; }

private:
    // This walk keeps no path text; the folder's own path is read back only for a denial.
    void noteIfDenied(int error, int folderFd, const char* name) const {
        if (!isPermissionDenied(error)) return;
        std::error_code ignored;
        const auto folder = fs::read_symlink("/proc/self/fd/" + std::to_string(folderFd), ignored);
        state_.noteIfDenied(error, (folder / name).string());
    }

    WalkState& state_;
    bool partial_ = false;
};

class EntryVisitor {
public:
    EntryVisitor(const ScanCancellationToken* token, const std::function<WalkStep(const WalkEntry&)>& visit,
                 UnreadableTally* unreadable, bool includeHidden)
        : token_(token), visit_(visit), unreadable_(unreadable), includeHidden_(includeHidden) {}

    // `path` holds the folder's path with a trailing "/". False when the whole walk has to end.
    bool visitFolder(int fd, std::string& path, int maximumDepth) {
        FolderDescent descent;
        descent.enter(fd, 0, path.size());
        while (const auto entry = descent.nextVisible(includeHidden_)) {
            const char* name = entry->name;
            if (token_ != nullptr && !token_->waitIfPaused()) return false;
            path.resize(descent.pathLength());
            path += name;
            const auto kind = resolvedKind(descent.fd(), name, entry->type);
            if (!kind) {
                noteIfDenied(errno, path);
                continue;
            }
            const int depth = descent.depth();
            const WalkStep step = visit_(WalkEntry{path, name, *kind, depth, descent.fd()});
            if (step == WalkStep::stop) return false;
            if (step != WalkStep::descend || *kind != EntryKind::folder || depth + 1 > maximumDepth) continue;
            const int child = ::openat(descent.fd(), name, kOpenFolderFlags);
            if (child < 0) {
                noteIfDenied(errno, path); // unlistable, or no longer a folder
                continue;
            }
            path += '/';
            descent.enter(child, depth + 1, path.size());
        }
        return true;
    }

private:
    void noteIfDenied(int error, std::string_view path) const {
        if (unreadable_ != nullptr && isPermissionDenied(error)) unreadable_->note(path);
    }

    const ScanCancellationToken* token_;
    const std::function<WalkStep(const WalkEntry&)>& visit_;
    UnreadableTally* unreadable_;
    bool includeHidden_;
};

// Reads a whole folder tree on a bounded pool. A thread lists one folder (its entries sorted by
// name before anyone sees them) and hands each subfolder, opened with openat, to the shared queue
// while that is short; otherwise it walks the subfolder itself, depth first, in a loop (no
// recursion however deep the tree). So at most a few descriptors wait in the queue, idle threads
// always find work, and the result is the same tree whatever the timing. A thread keeps at most
// kOpenFolders of its folders open: a folder above those is opened again through ".." when the
// walk climbs back to it, and only while it is still the same folder (device and inode).
class FolderTreeWalker {
public:
    FolderTreeWalker(const TreeWalkOptions& options, std::uint64_t startDevice, unsigned threads)
        : options_(options), state_(options.cancellationToken, std::nullopt, options.additionalSkippedDirectoryNames),
          startDevice_(startDevice), threads_(threads), queueLimit_(2 * static_cast<std::size_t>(threads)) {}

    void run(TreeFolder& start, int fd) {
        queue_.push_back(Task{&start, fd, 0});
        runInParallel(threads_, [&](std::size_t) { work(); }, {}, threads_);
    }

private:
    struct Task {
        TreeFolder* folder;
        int fd;
        int depth;
    };
    struct Subfolder {
        std::string name;
        ItemStat item;
    };
    // A folder this thread is below: its descriptor (closed while parked) and the next child.
    struct Frame {
        TreeFolder* folder;
        FolderStream stream;
        std::size_t nextChild;
        int depth;
    };

    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return !queue_.empty() || active_ == 0; });
            if (queue_.empty()) return; // nothing queued and nobody listing: the walk is over
            Task task = queue_.front();
            queue_.pop_front();
            ++active_;
            lock.unlock();
            walk(task);
            lock.lock();
            if (--active_ == 0 && queue_.empty()) changed_.notify_all();
        }
    }

    void walk(const Task& task) {
        std::vector<Frame> frames;
        std::size_t open = 0;
        frames.push_back(Frame{task.folder, FolderStream(task.fd), 0, task.depth});
        ++open;
        list(*task.folder, frames.back().stream, task.depth);
        while (!frames.empty()) {
            const std::size_t top = frames.size() - 1;
            TreeFolder& folder = *frames[top].folder;
            if (frames[top].nextChild >= folder.folders.size()) {
                Frame left = std::move(frames.back());
                frames.pop_back();
                --open;
                if (frames.empty() || frames.back().stream) continue;
                Frame& parent = frames.back();
                const int fd = ::openat(left.stream.fd(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                struct stat info {};
                if (fd >= 0 && ::fstat(fd, &info) == 0 && static_cast<std::uint64_t>(info.st_dev) == parent.folder->deviceID &&
                    static_cast<std::uint64_t>(info.st_ino) == parent.folder->inode) {
                    parent.stream = FolderStream(fd);
                    ++open;
                    continue;
                }
                if (fd >= 0) ::close(fd);
                // Not the folder it was: the children not yet entered there stay unlisted.
                while (!frames.empty() && !frames.back().stream) frames.pop_back();
                continue;
            }
            TreeFolder& child = folder.folders[frames[top].nextChild++];
            if (options_.stayOnFileSystem && child.deviceID != startDevice_) continue;
            const int childFd = ::openat(frames[top].stream.fd(), child.name.c_str(), kOpenFolderFlags);
            if (childFd < 0) {
                child.unreadable = isPermissionDenied(errno); // else no longer a folder
                continue;
            }
            const int childDepth = frames[top].depth + 1;
            {
                std::lock_guard lock(mutex_);
                if (queue_.size() < queueLimit_) {
                    queue_.push_back(Task{&child, childFd, childDepth});
                    changed_.notify_one();
                    continue;
                }
            }
            if (open >= kOpenFolders) {
                // The open folders are the deepest ones: close the shallowest of them.
                frames[frames.size() - open].stream = FolderStream(-1);
                --open;
            }
            frames.push_back(Frame{&child, FolderStream(childFd), 0, childDepth});
            ++open;
            list(child, frames.back().stream, childDepth);
        }
    }

    // Reads the folder's entries into it (nothing when cancelled meanwhile); its subfolders get
    // their own entries, to be listed later.
    void list(TreeFolder& folder, FolderStream& dir, int depth) {
        if (!dir || !state_.proceed()) return;
        folder.listed = true;
        const bool keepFiles = depth <= options_.keepFilesToDepth;
        std::vector<Subfolder> subfolders;
        while (const dirent64* entry = dir.next()) {
            const char* name = entry->d_name;
            if ((!options_.includeHidden && isHidden(name)) || state_.isSkipped(name)) continue;
            ++folder.entryCount;
            const auto item = statAt(dir.fd(), name);
            if (!item) {
                if (isPermissionDenied(errno)) folder.unreadable = true;
                continue;
            }
            if (item->isLink()) {
                // Never entered, but the link's own entry takes room (its target's length, and
                // blocks when that is long), as du counts it.
                folder.foldedAllocatedSize += item->allocatedSize;
                folder.foldedLogicalSize += item->logicalSize;
                continue;
            }
            if (item->isFolder()) {
                subfolders.push_back(Subfolder{name, *item});
            } else if (keepFiles || item->linkCount > 1) {
                folder.files.push_back(
                    TreeFile{name, item->allocatedSize, item->logicalSize, item->device, item->inode, item->linkCount});
            } else {
                ++folder.foldedFileCount;
                folder.foldedAllocatedSize += item->allocatedSize;
                folder.foldedLogicalSize += item->logicalSize;
            }
        }
        std::sort(folder.files.begin(), folder.files.end(),
                  [](const TreeFile& a, const TreeFile& b) { return a.name < b.name; });
        std::sort(subfolders.begin(), subfolders.end(),
                  [](const Subfolder& a, const Subfolder& b) { return a.name < b.name; });
        folder.folders.resize(subfolders.size());
        for (std::size_t i = 0; i < subfolders.size(); ++i) {
            TreeFolder& child = folder.folders[i];
            const ItemStat& item = subfolders[i].item;
            child.name = std::move(subfolders[i].name);
            child.allocatedSize = item.allocatedSize;
            child.logicalSize = item.logicalSize;
            child.deviceID = item.device;
            child.inode = item.inode;
        }
    }

    static constexpr std::size_t kOpenFolders = 48;
    const TreeWalkOptions& options_;
    WalkState state_;
    std::uint64_t startDevice_;
    unsigned threads_;
    std::size_t queueLimit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Task> queue_;
    std::size_t active_ = 0;
};

// Leaves out every folder that is met again where the finished tree, read in name order, meets it
// a second time (same device and inode: a bind mount of a folder read elsewhere in the tree, or of
// one of its own ancestors), so what it holds counts once, as du counts it. Working on the whole
// tree after the walk keeps the choice of the place that stays independent of the threads' timing.
void leaveOutFoldersMetAgain(TreeFolder& root) {
    ItemIdentities met;
    // An inode of 0 means the file system did not give one: nothing can be compared then.
    if (root.inode != 0) met.emplace(root.deviceID, root.inode);
    struct Frame {
        TreeFolder* folder;
        std::size_t nextChild;
    };
    std::vector<Frame> frames{{&root, 0}};
    while (!frames.empty()) {
        TreeFolder& folder = *frames.back().folder;
        const std::size_t index = frames.back().nextChild;
        if (index >= folder.folders.size()) {
            frames.pop_back();
            continue;
        }
        TreeFolder& child = folder.folders[index];
        if (child.inode != 0 && !met.emplace(child.deviceID, child.inode).second) {
            folder.folders.erase(folder.folders.begin() + static_cast<std::ptrdiff_t>(index));
            continue;
        }
        ++frames.back().nextChild;
        frames.push_back(Frame{&child, 0});
    }
}

// ---------------------------------------------------------------- paths

bool isStrictlyBelow(std::string_view path, std::string_view folder) {
    if (folder == "/") return path.size() > 1 && path.front() == '/';
    return path.size() > folder.size() && path[folder.size()] == '/' && path.starts_with(folder);
}

} // namespace

void UnreadableTally::note(std::string_view path) {
    std::lock_guard lock(mutex_);
    if (count_ == 0 || path < first_) first_ = std::string(path);
    ++count_;
    paths_.emplace_back(path);
}

std::int64_t UnreadableTally::count() const {
    std::lock_guard lock(mutex_);
    return count_;
}

std::string UnreadableTally::firstPath() const {
    std::lock_guard lock(mutex_);
    return first_;
}

std::vector<std::string> UnreadableTally::paths() const {
    std::lock_guard lock(mutex_);
    auto sorted = paths_;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    return sorted;
}

bool isPermissionDenied(int error) { return error == EACCES || error == EPERM; }

const NameSet& skippedDirectoryNames() {
    static const NameSet names = {".DocumentRevisions-V100", ".Spotlight-V100", ".TemporaryItems",
                                  ".Trashes",                ".fseventsd",      "System Volume Information"};
    return names;
}

const NameSet& highVolumeSkippedDirectoryNames() {
    static const NameSet names = {".build", ".git",         ".hg",  ".next", ".svn",  ".turbo",  ".venv",  "Build",
                                  "DerivedData", "Pods", "build", "dist", "node_modules", "target", "vendor"};
    return names;
}

const std::vector<std::string>& systemCriticalPaths(HomeLayoutKind layout) {
    static const std::vector<std::string> macPaths = {"/System",          "/bin",           "/sbin",
                                                      "/usr/bin",         "/usr/sbin",      "/private/var/db",
                                                      "/Library/Apple",   "/Applications/System Settings.app"};
    static const std::vector<std::string> linuxPaths = [] {
        auto paths = macPaths;
        for (const char* root : {"/etc", "/usr", "/lib", "/lib32", "/lib64", "/libx32", "/boot", "/var/lib", "/root",
                                 "/proc", "/sys", "/dev", "/run", "/snap", "/opt"}) {
            paths.emplace_back(root);
        }
        return paths;
    }();
    return layout == HomeLayoutKind::freedesktop ? linuxPaths : macPaths;
}

const std::vector<std::string>& systemCriticalPaths() {
    return systemCriticalPaths(HomeLayout::processKind());
}

std::optional<FileMetadata> metadata(const fs::path& url) {
    const auto item = statAt(AT_FDCWD, url.c_str());
    if (!item || item->isLink()) return std::nullopt;
    return metadataFrom(url, *item);
}

std::vector<FileMetadata> recursivelyEnumerateFiles(const fs::path& under, int maximumDepth,
                                                    const ScanCancellationToken* cancellationToken,
                                                    std::optional<std::int64_t> maximumFileCount,
                                                    const NameSet& additionalSkippedDirectoryNames,
                                                    const ProgressHandler& progressHandler) {
    WalkState state(cancellationToken, maximumFileCount, additionalSkippedDirectoryNames);
    FileLister lister(state, progressHandler);
    lister.walkStart(under, maximumDepth);
    return lister.takeFiles();
}

std::optional<std::vector<FolderEntry>> folderEntries(const fs::path& folder, const FolderListingOptions& options) {
    FolderStream dir(::open(folder.c_str(), kOpenStartFlags));
    if (!dir) return std::nullopt;
    std::vector<FolderEntry> entries;
    while (const dirent64* entry = dir.next()) {
        if (!options.includeHidden && isHidden(entry->d_name)) continue;
        const auto kind = options.typeEveryEntry ? resolvedKind(dir.fd(), entry->d_name, entry->d_type)
                                                 : kindFromListing(entry->d_type);
        if (!kind) continue; // gone since the listing
        entries.push_back(FolderEntry{entry->d_name, *kind});
    }
    return entries;
}

bool canListFolder(const fs::path& folder) { return UniqueFileDescriptor(::open(folder.c_str(), kOpenStartFlags)).valid(); }

bool noteIfUnlistable(const fs::path& folder, UnreadableTally* unreadable) {
    if (unreadable == nullptr) return false;
    const int fd = ::open(folder.c_str(), kOpenStartFlags);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    if (!isPermissionDenied(errno)) return false; // missing, or no folder
    unreadable->note(folder.string());
    return true;
}

bool walkEntries(const fs::path& start, int maximumDepth, const ScanCancellationToken* cancellationToken,
                 const std::function<WalkStep(const WalkEntry&)>& visit, UnreadableTally* unreadable,
                 bool includeHidden) {
    if (maximumDepth < 0) return true;
    if (cancellationToken != nullptr && !cancellationToken->waitIfPaused()) return false;
    const int fd = ::open(start.c_str(), kOpenStartFlags);
    if (fd < 0) return true;
    std::string path = folderPrefix(start);
    return EntryVisitor(cancellationToken, visit, unreadable, includeHidden).visitFolder(fd, path, maximumDepth);
}

std::vector<FileMetadata> recursivelyEnumerateFiles(const fs::path& under, const WalkOptions& options,
                                                    const ProgressHandler& progressHandler) {
    WalkState state(options);
    FileLister lister(state, progressHandler);
    lister.walkStart(under, options.maximumDepth);
    return lister.takeFiles();
}

std::int64_t directorySize(const fs::path& at, const WalkOptions& options) {
    return measuredDirectorySize(at, options).bytes;
}

std::vector<std::vector<FileMetadata>> recursivelyEnumerateFilesInParallel(const std::vector<fs::path>& starts,
                                                                           const WalkOptions& options,
                                                                           unsigned maximumThreads) {
    std::vector<std::vector<FileMetadata>> files(starts.size());
    runInParallel(
        starts.size(), [&](std::size_t i) { files[i] = recursivelyEnumerateFiles(starts[i], options); }, {},
        maximumThreads);
    return files;
}

std::vector<std::int64_t> directorySizesInParallel(const std::vector<fs::path>& starts, const WalkOptions& options,
                                                   unsigned maximumThreads) {
    std::vector<std::int64_t> sizes;
    sizes.reserve(starts.size());
    for (const auto& measured : measuredDirectorySizesInParallel(starts, options, maximumThreads)) sizes.push_back(measured.bytes);
    return sizes;
}

MeasuredSize measuredDirectorySize(const fs::path& at, const WalkOptions& options) {
    WalkState state(options);
    FolderMeasurer measurer(state);
    const std::int64_t bytes = measurer.measureStart(at, options.maximumDepth);
    return {bytes, measurer.partial(), state.filesCounted()};
}

std::vector<MeasuredSize> measuredDirectorySizesInParallel(const std::vector<fs::path>& starts,
                                                           const WalkOptions& options, unsigned maximumThreads) {
    std::vector<MeasuredSize> sizes(starts.size());
    runInParallel(
        starts.size(), [&](std::size_t i) { sizes[i] = measuredDirectorySize(starts[i], options); }, {},
        maximumThreads);
    return sizes;
}

bool listWalkLevel(const std::string& folder, int depth, const WalkLevelOptions& options, WalkLevel& level) {
    FolderStream listing(::open(folder.c_str(), kOpenFolderFlags));
    if (!listing) {
        level.unreadable = isPermissionDenied(errno);
        return false;
    }
    const auto noteIfDenied = [&](int error, std::string_view path) {
        if (options.unreadable != nullptr && isPermissionDenied(error)) options.unreadable->note(path);
    };
    const auto& always = skippedDirectoryNames();
    const NameSet* additional = options.additionalSkippedDirectoryNames;
    const auto isSkipped = [&](std::string_view name) {
        return always.find(name) != always.end() || (additional != nullptr && additional->find(name) != additional->end());
    };
    const auto budgetAllows = [&] {
        return !options.maximumFileCount || static_cast<std::int64_t>(level.fileCount()) < *options.maximumFileCount;
    };
    const auto addCompact = [&](std::string_view name, std::int64_t logicalSize, std::int64_t allocatedSize) {
        level.names += name;
        level.listed.push_back(
            WalkLevel::ListedFile{static_cast<std::uint32_t>(level.names.size()), logicalSize, allocatedSize});
    };
    const auto addDeferredName = [&](std::string_view name) {
        level.names += name;
        level.nameEnds.push_back(static_cast<std::uint32_t>(level.names.size()));
    };
    const auto proceed = [&] {
        if (options.cancellationToken != nullptr && !options.cancellationToken->waitIfPaused()) return false;
        return !isStopped(options.stopRequested) && budgetAllows();
    };
    std::string path = folder;
    while (const dirent64* entry = listing.next()) {
        const char* name = entry->d_name;
        if (isHidden(name)) continue;
        if (!proceed()) return false;
        if (isSkipped(name) || entry->d_type == DT_LNK) continue;
        path.resize(folder.size());
        path += name;
        if (entry->d_type != DT_DIR) {
            const auto found = statAt(listing.fd(), name);
            if (!found) noteIfDenied(errno, path);
            if (!found || found->isLink()) continue;
            if (!found->isFolder()) {
                if (options.compact) {
                    addCompact(name, found->logicalSize, found->allocatedSize);
                } else if (options.deferPaths) {
                    level.files.push_back(metadataFrom(fs::path(), *found));
                    addDeferredName(name);
                } else {
                    level.files.push_back(metadataFrom(fs::path(path), *found));
                }
                continue;
            }
        }
        if (depth - 1 < 0) continue;
        if (options.handBackFolders) {
            level.folders.push_back(WalkLevel::Folder{level.fileCount(), name});
            continue;
        }
        if (!proceed()) return false;
        const int child = ::openat(listing.fd(), name, kOpenFolderFlags);
        if (child < 0) {
            noteIfDenied(errno, path);
            continue;
        }
        std::optional<std::int64_t> budget;
        if (options.maximumFileCount) budget = *options.maximumFileCount - static_cast<std::int64_t>(level.fileCount());
        WalkState state(options.cancellationToken, budget, additional != nullptr ? *additional : NameSet{},
                        options.stopRequested, options.unreadable);
        const ProgressHandler noProgress;
        FileLister lister(state, noProgress);
        lister.walkOpened(child, path + '/', depth - 1);
        auto files = lister.takeFiles();
        if (options.compact) {
            // Their names below this folder carry the sub-folders' names.
            for (const auto& file : files) {
                addCompact(std::string_view(file.url.native()).substr(folder.size()), file.logicalSize, file.allocatedSize);
            }
        } else {
            if (options.deferPaths) {
                for (auto& file : files) {
                    addDeferredName(std::string_view(file.url.native()).substr(folder.size()));
                    file.url.clear();
                }
            }
            std::move(files.begin(), files.end(), std::back_inserter(level.files));
        }
    }
    return true;
}

TreeFolder::~TreeFolder() {
    if (folders.empty()) return;
    std::vector<TreeFolder> pending = std::move(folders);
    while (!pending.empty()) {
        TreeFolder last = std::move(pending.back());
        pending.pop_back();
        for (auto& child : last.folders) pending.push_back(std::move(child));
        last.folders.clear();
    }
}

std::optional<TreeFolder> walkFolderTree(const fs::path& start, const TreeWalkOptions& options, unsigned maximumThreads) {
    const auto item = statAt(AT_FDCWD, start.c_str());
    if (!item || !item->isFolder()) return std::nullopt;
    const int fd = ::open(start.c_str(), kOpenFolderFlags);
    if (fd < 0) return std::nullopt;
    TreeFolder root;
    root.name = start.string();
    root.allocatedSize = item->allocatedSize;
    root.logicalSize = item->logicalSize;
    root.deviceID = item->device;
    root.inode = item->inode;
    // The pool's size is fixed up front: idle threads wait for folders the busy ones find.
    const unsigned threads = boundedWorkerCount(std::numeric_limits<unsigned>::max(), maximumThreads);
    FolderTreeWalker(options, item->device, threads).run(root, fd);
    leaveOutFoldersMetAgain(root);
    return root;
}

std::int64_t directorySize(const fs::path& at, int maximumDepth, const ScanCancellationToken* cancellationToken,
                           std::optional<std::int64_t> maximumFileCount, const NameSet& additionalSkippedDirectoryNames) {
    WalkState state(cancellationToken, maximumFileCount, additionalSkippedDirectoryNames);
    return FolderMeasurer(state).measureStart(at, maximumDepth);
}

std::optional<std::string> sha256Hex(const fs::path& url, const ScanCancellationToken* cancellationToken) {
    // Non-blocking open: a named pipe must not hang the scan waiting for a writer.
    const UniqueFileDescriptor file(::open(url.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    const int fd = file.get();
    if (fd < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    const CryptoLibrary* crypto = cryptoLibrary();
    if (crypto == nullptr) return std::nullopt;
    const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(crypto->EVP_MD_CTX_new(), crypto->EVP_MD_CTX_free);
    if (!context || crypto->EVP_DigestInit_ex(context.get(), crypto->EVP_sha256(), nullptr) != 1) return std::nullopt;

    // Small files don't need a whole chunk of memory; one byte more than the size sees the end.
    const auto expected = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
    const std::size_t capacity = std::min(kDigestChunkBytes, expected + 1);
    const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(capacity);
    for (;;) {
        if (cancellationToken != nullptr && !cancellationToken->waitIfPaused()) return std::nullopt;
        const ssize_t count = ::read(fd, buffer.get(), capacity);
        if (count < 0) {
            if (errno == EINTR) continue;
            return std::nullopt; // a read error part-way gives no digest, never one of part of the file
        }
        if (count == 0) break;
        if (crypto->EVP_DigestUpdate(context.get(), buffer.get(), static_cast<std::size_t>(count)) != 1) return std::nullopt;
    }

    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (crypto->EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1) return std::nullopt;
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        text.push_back(hex[digest[i] >> 4]);
        text.push_back(hex[digest[i] & 0x0F]);
    }
    return text;
}

fs::path standardizedPath(const fs::path& url) {
    std::string text = url.string();
    if (text.empty() || text.front() != '/') {
        std::error_code error;
        const fs::path current = fs::current_path(error);
        text = (error ? std::string("/") : current.string()) + "/" + text;
    }
    std::vector<std::string_view> components;
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view component = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (component.empty() || component == ".") continue;
        if (component == "..") {
            if (!components.empty()) components.pop_back();
            continue;
        }
        components.push_back(component);
    }
    std::string result;
    for (const auto component : components) {
        result += '/';
        result += component;
    }
    return result.empty() ? fs::path("/") : fs::path(result);
}

std::string pathRelativeToHome(const fs::path& url, const fs::path& home) {
    const std::string item = standardizedPath(url).string();
    const std::string base = standardizedPath(home).string();
    if (item == base) return "~";
    if (isStrictlyBelow(item, base)) return "~/" + item.substr(base == "/" ? 1 : base.size() + 1);
    return item;
}

fs::path expandingHomeRelativePath(std::string_view text, const fs::path& home) {
    if (text == "~") return home;
    if (text.starts_with("~/")) {
        // String concatenation, not operator/: "~//etc" must stay below the home folder.
        std::string base = home.string();
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        return fs::path(base + "/" + std::string(text.substr(2)));
    }
    return fs::path(std::string(text));
}

std::string numberedName(const std::string& preferred, long number) {
    if (number <= 1) return preferred;
    const auto dot = preferred.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > 0 && dot + 1 < preferred.size();
    const std::string base = hasExtension ? preferred.substr(0, dot) : preferred;
    const std::string extension = hasExtension ? preferred.substr(dot) : std::string();
    return base + " " + std::to_string(number) + extension;
}

bool isContained(const fs::path& url, const fs::path& folder) {
    const std::string item = standardizedPath(url).string();
    const std::string base = standardizedPath(folder).string();
    return item == base || isStrictlyBelow(item, base);
}

bool isUnsafeFileActionRoot(const fs::path& url, const fs::path& homeDirectory) {
    static constexpr std::array<std::string_view, 7> roots = {"/", "/Users", "/Volumes", "/home", "/media", "/mnt", "/run/media"};
    const std::string item = standardizedPath(url).string();
    if (std::find(roots.begin(), roots.end(), item) != roots.end()) return true;
    // The home folder and every folder above it: removing or clearing any of them takes the
    // home folder (and its siblings) with it.
    return isContained(homeDirectory, item);
}

bool isInSystemCriticalPath(const fs::path& url, const fs::path& homeDirectory, HomeLayoutKind layout) {
    const std::string item = standardizedPath(url).string();
    const std::string home = standardizedPath(homeDirectory).string();
    // Within the user's own home folder (other than "/"), nothing counts as another user's home.
    const bool inOwnHome = home != "/" && (item == home || isStrictlyBelow(item, home));
    for (const auto& location : systemCriticalPaths(layout)) {
        if (item != location && !isStrictlyBelow(item, location)) continue;
        if (location == "/root" && inOwnHome) continue;                 // root's own home
        if (location == "/run" && isStrictlyBelow(item, "/run/media")) continue; // removable volumes
        return true;
    }
    if (layout != HomeLayoutKind::freedesktop || inOwnHome) return false;
    for (const std::string_view homes : {"/home", "/var/home"}) {
        if (!isStrictlyBelow(item, homes)) continue;
        // The folder directly inside /home that holds the item: another user's unless it holds ours.
        const auto end = item.find('/', homes.size() + 1);
        const std::string userHome = item.substr(0, end);
        return !(home == userHome || isStrictlyBelow(home, userHome));
    }
    return false;
}

bool isInSystemCriticalPath(const fs::path& url, const fs::path& homeDirectory) {
    return isInSystemCriticalPath(url, homeDirectory, HomeLayout::processKind());
}

bool isInSystemCriticalPath(const fs::path& url) {
    static const fs::path processHome = CorvanePaths::currentHomeDirectory();
    return isInSystemCriticalPath(url, processHome, HomeLayout::processKind());
}

bool isSymbolicLink(const fs::path& url) {
    struct stat info {};
    return ::lstat(url.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

std::vector<fs::path> existingURLs(const std::vector<fs::path>& urls) {
    std::vector<fs::path> existing;
    for (const auto& url : urls) {
        struct stat info {};
        if (::stat(url.c_str(), &info) == 0) existing.push_back(url);
    }
    return existing;
}

} // namespace corvane::FileSystemUtilities
