#include "CorvaneCore/Platform/NoFollowFileOperations.hpp"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane::NoFollowFileOperations {
namespace fs = std::filesystem;

namespace {

constexpr int kOpenFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr std::size_t kCopyChunkBytes = 1 << 20;

int writeAll(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(fd, bytes, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return 0;
}

int copyBytes(int source, int target) {
    // copy_file_range does the work in the kernel where it can; plain reads and writes otherwise.
    for (;;) {
        const ssize_t copied = ::copy_file_range(source, nullptr, target, nullptr, kCopyChunkBytes, 0);
        if (copied == 0) return 0;
        if (copied > 0) continue;
        if (errno == EINTR) continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return errno;
        break;
    }
    std::vector<char> buffer(kCopyChunkBytes);
    for (;;) {
        const ssize_t count = ::read(source, buffer.data(), buffer.size());
        if (count == 0) return 0;
        if (count < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (const int error = writeAll(target, buffer.data(), static_cast<std::size_t>(count)); error != 0) return error;
    }
}

void copyTimes(int fd, const struct stat& info) {
    const timespec times[2] = {info.st_atim, info.st_mtim};
    ::futimens(fd, times);
}

// Copies an entry that is not a folder: a symbolic link as a link, a regular file with its
// permission bits and times (flushed); ENOTSUP for anything else.
int copyNonFolder(int fromFolder, const std::string& name, int toFolder, const std::string& newName,
                  const struct stat& info) {
    if (S_ISLNK(info.st_mode)) {
        std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
        const ssize_t length = ::readlinkat(fromFolder, name.c_str(), target.data(), target.size());
        if (length < 0) return errno;
        if (static_cast<std::size_t>(length) >= target.size()) return ENAMETOOLONG;
        target[static_cast<std::size_t>(length)] = '\0';
        return ::symlinkat(target.data(), toFolder, newName.c_str()) == 0 ? 0 : errno;
    }
    if (S_ISREG(info.st_mode)) {
        UniqueFileDescriptor source(::openat(fromFolder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!source.valid()) return errno;
        UniqueFileDescriptor target(
            ::openat(toFolder, newName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!target.valid()) return errno;
        if (const int error = copyBytes(source.get(), target.get()); error != 0) return error;
        if (::fchmod(target.get(), info.st_mode & 0777) != 0) return errno;
        copyTimes(target.get(), info);
        return ::fsync(target.get()) == 0 ? 0 : errno;
    }
    return ENOTSUP; // devices, sockets and pipes are not carried between file systems
}

// One folder a removal or a copy is working through: the names it held when it was entered, the
// next one to handle, and its descriptors (the folder itself and, for a copy, the folder made for
// it), closed while the folder is set aside.
struct OpenFolderLevel {
    std::array<UniqueFileDescriptor, 2> fds;
    std::array<std::pair<dev_t, ino_t>, 2> identities{};
    std::vector<std::string> names;
    std::size_t nextName = 0;
    struct stat info {}; // the folder's own entry, as met in the folder above

    int fd(std::size_t side) const { return fds[side].get(); }
    bool isOpen() const { return fds[0].valid(); }
};

// The folders from the one the work started at down to the one it is in, handled as a loop rather
// than by recursion, so a tree as deep as a file system allows costs no stack. Only the deepest
// kOpenLevels keep their descriptors; a shallower one is closed and, when the work climbs back to
// it, opened again through ".." of the folder below, and used only when it is still the same
// folder (device and inode): a folder moved meanwhile ends the work with ESTALE instead of
// leading it elsewhere.
class OpenFolderLevels {
public:
    bool empty() const { return levels_.empty(); }
    OpenFolderLevel& top() { return levels_.back(); }

    // Enters the folder `name` of `parent` (not through a link) and lists it. 0, or the errno.
    int enter(int parent, const std::string& name, const struct stat& info) {
        OpenFolderLevel level;
        int error = 0;
        level.fds[0] = openChildFolder(parent, name, error);
        if (!level.fds[0].valid()) return error;
        return push(std::move(level), info);
    }

    // The same, and makes the folder `newName` in `targetParent` that its copy goes into.
    int enterCopy(int parent, const std::string& name, int targetParent, const std::string& newName,
                  const struct stat& info) {
        OpenFolderLevel level;
        int error = 0;
        level.fds[0] = openChildFolder(parent, name, error);
        if (!level.fds[0].valid()) return error;
        if (::mkdirat(targetParent, newName.c_str(), 0700) != 0) return errno;
        level.fds[1] = openChildFolder(targetParent, newName, error);
        if (!level.fds[1].valid()) return error;
        return push(std::move(level), info);
    }

    // The next entry of the deepest folder, looked at without following it: true with `name` and
    // `info` set; false at the folder's end (`error` 0) or when the look fails (`error` set).
    bool nextEntry(std::string& name, struct stat& info, int& error) {
        OpenFolderLevel& level = levels_.back();
        error = 0;
        if (level.nextName >= level.names.size()) return false;
        name = level.names[level.nextName++];
        if (::fstatat(level.fd(0), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return true;
        error = errno;
        return false;
    }

    // Leaves the deepest folder for the one above it, opening that again when it was set aside.
    int leave() {
        OpenFolderLevel left = std::move(levels_.back());
        levels_.pop_back();
        --open_;
        if (levels_.empty() || levels_.back().isOpen()) return 0;
        OpenFolderLevel& above = levels_.back();
        for (std::size_t side = 0; side < above.fds.size(); ++side) {
            if (!left.fds[side].valid()) continue;
            UniqueFileDescriptor fd(::openat(left.fd(side), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            struct stat info {};
            if (!fd.valid() || ::fstat(fd.get(), &info) != 0) return errno;
            if (std::pair(info.st_dev, info.st_ino) != above.identities[side]) return ESTALE;
            above.fds[side] = std::move(fd);
        }
        ++open_;
        return 0;
    }

private:
    int push(OpenFolderLevel level, const struct stat& info) {
        level.info = info;
        if (const int error = entryNames(level.fd(0), level.names); error != 0) return error;
        if (open_ >= kOpenLevels) {
            // The open levels are always the deepest: set aside the shallowest of them.
            OpenFolderLevel& aside = levels_[levels_.size() - open_];
            for (std::size_t side = 0; side < aside.fds.size(); ++side) {
                if (!aside.fds[side].valid()) continue;
                struct stat own {};
                if (::fstat(aside.fd(side), &own) != 0) return errno;
                aside.identities[side] = {own.st_dev, own.st_ino};
                aside.fds[side] = UniqueFileDescriptor();
            }
            --open_;
        }
        levels_.push_back(std::move(level));
        ++open_;
        return 0;
    }

    static constexpr std::size_t kOpenLevels = 32;
    std::vector<OpenFolderLevel> levels_;
    std::size_t open_ = 0;
};

} // namespace

int copyEntry(int fromFolder, const std::string& name, int toFolder, const std::string& newName) {
    struct stat info {};
    if (::fstatat(fromFolder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (!S_ISDIR(info.st_mode)) return copyNonFolder(fromFolder, name, toFolder, newName, info);
    OpenFolderLevels levels;
    if (const int error = levels.enterCopy(fromFolder, name, toFolder, newName, info); error != 0) return error;
    std::string inner;
    struct stat innerInfo {};
    int error = 0;
    while (!levels.empty()) {
        const OpenFolderLevel& level = levels.top();
        if (levels.nextEntry(inner, innerInfo, error)) {
            error = S_ISDIR(innerInfo.st_mode) ? levels.enterCopy(level.fd(0), inner, level.fd(1), inner, innerInfo)
                                               : copyNonFolder(level.fd(0), inner, level.fd(1), inner, innerInfo);
            if (error != 0) return error;
            continue;
        }
        if (error != 0) return error;
        // Everything inside is copied: only now the folder takes its permission bits (a read-only
        // one could not have been filled) and times, and is flushed.
        if (::fchmod(level.fd(1), level.info.st_mode & 0777) != 0) return errno;
        copyTimes(level.fd(1), level.info);
        if (::fsync(level.fd(1)) != 0) return errno;
        if ((error = levels.leave()) != 0) return error;
    }
    return 0;
}

UniqueFileDescriptor openFolderWithoutLinks(const fs::path& absoluteFolder, int& error) {
    error = 0;
    if (!absoluteFolder.is_absolute()) {
        error = EINVAL;
        return {};
    }
    UniqueFileDescriptor current(::open("/", kOpenFolderFlags));
    if (!current.valid()) {
        error = errno;
        return {};
    }
    for (const auto& part : absoluteFolder.relative_path()) {
        const std::string component = part.string();
        if (component.empty() || component == ".") continue;
        if (component == "..") {
            error = EINVAL;  // ".." is never walked here: it could climb out of a tested place
            return {};
        }
        UniqueFileDescriptor next = openChildFolder(current.get(), component, error);
        if (!next.valid()) return {};
        current = std::move(next);
    }
    return current;
}

UniqueFileDescriptor openChildFolder(int folder, const std::string& name, int& error) {
    error = 0;
    UniqueFileDescriptor child(::openat(folder, name.c_str(), kOpenFolderFlags));
    if (child.valid() || errno != ENOTDIR) {
        if (!child.valid()) error = errno;
        return child;
    }
    // O_DIRECTORY reports a link as "not a folder". Tell the two apart on the entry itself (a
    // second look-up by name could see another entry, swapped in meanwhile), so a caller can say
    // why; and open it when it has become a folder since.
    const UniqueFileDescriptor entry(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!entry.valid() || ::fstat(entry.get(), &info) != 0) {
        error = errno;
        return {};
    }
    if (S_ISLNK(info.st_mode)) {
        error = ELOOP;
        return {};
    }
    if (!S_ISDIR(info.st_mode)) {
        error = ENOTDIR;
        return {};
    }
    child = UniqueFileDescriptor(::openat(entry.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!child.valid()) error = errno;
    return child;
}

bool entryExists(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool entryExists(int folder, const std::string& name) {
    struct stat info {};
    return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

int entryNames(int folder, std::vector<std::string>& names) {
    names.clear();
    const int copy = ::dup(folder);
    if (copy < 0) return errno;
    DIR* stream = ::fdopendir(copy);
    if (stream == nullptr) {
        const int error = errno;
        ::close(copy);
        return error;
    }
    // The duplicate shares the folder's read position: start from the top whatever was read before.
    ::rewinddir(stream);
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(stream);
        if (entry == nullptr) {
            error = errno;
            break;
        }
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
    ::closedir(stream);
    if (error != 0) names.clear();
    return error;
}

int removeEntry(int folder, const std::string& name) {
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (!S_ISDIR(info.st_mode)) return ::unlinkat(folder, name.c_str(), 0) == 0 ? 0 : errno;
    OpenFolderLevels levels;
    if (const int error = levels.enter(folder, name, info); error != 0) return error;
    std::string inner;
    struct stat innerInfo {};
    int error = 0;
    while (!levels.empty()) {
        const int current = levels.top().fd(0);
        if (levels.nextEntry(inner, innerInfo, error)) {
            if (S_ISDIR(innerInfo.st_mode)) {
                error = levels.enter(current, inner, innerInfo);
            } else if (::unlinkat(current, inner.c_str(), 0) != 0) {
                error = errno;
            }
            if (error != 0) return error;
            continue;
        }
        if (error != 0) return error;
        // Emptied: it goes from the folder above, open again by now.
        if ((error = levels.leave()) != 0) return error;
        const int above = levels.empty() ? folder : levels.top().fd(0);
        const std::string emptied = levels.empty() ? name : levels.top().names[levels.top().nextName - 1];
        if (::unlinkat(above, emptied.c_str(), AT_REMOVEDIR) != 0) return errno;
    }
    return 0;
}

int renameWithoutReplacing(int fromFolder, const std::string& name, int toFolder, const std::string& newName) {
    if (::renameat2(fromFolder, name.c_str(), toFolder, newName.c_str(), RENAME_NOREPLACE) == 0) return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS) return error;
    // A file system without RENAME_NOREPLACE: test the name, then rename. (A folder moved into
    // itself fails the plain rename with EINVAL as well.)
    if (entryExists(toFolder, newName)) return EEXIST;
    return ::renameat(fromFolder, name.c_str(), toFolder, newName.c_str()) == 0 ? 0 : errno;
}

MoveOutcome moveEntry(int fromFolder, const std::string& name, int toFolder, const std::string& newName) {
    const int error = renameWithoutReplacing(fromFolder, name, toFolder, newName);
    if (error != EXDEV) return {error, false};

    if (entryExists(toFolder, newName)) return {EEXIST, false};
    if (const int copyError = copyEntry(fromFolder, name, toFolder, newName); copyError != 0) {
        if (copyError != EEXIST) removeEntry(toFolder, newName);
        return {copyError, false};
    }
    ::fsync(toFolder);
    if (const int removeError = removeEntry(fromFolder, name); removeError != 0) return {removeError, true};
    return {};
}

} // namespace corvane::NoFollowFileOperations
