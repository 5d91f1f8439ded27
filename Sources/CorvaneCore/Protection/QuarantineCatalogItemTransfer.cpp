#include "CorvaneCore/Protection/QuarantineCatalogItemTransfer.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane::ItemTransfer {
namespace fs = std::filesystem;

namespace {

constexpr int kOpenFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr std::size_t kCopyChunkBytes = 1 << 20;

// The names in an open folder without "." and "..". errno of a failed read, else 0.
int listNamesOf(int folder, std::vector<std::string>& names) {
    const int copy = ::dup(folder);
    if (copy < 0) return errno;
    DIR* stream = ::fdopendir(copy);
    if (stream == nullptr) {
        const int error = errno;
        ::close(copy);
        return error;
    }
    ::rewinddir(stream);
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(stream);
        if (entry == nullptr) {
            error = errno;
            break;
        }
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(stream);
    return error;
}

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

// Copies entry `name` of `fromFolder` as `newName` into `toFolder` (which must not hold it).
// Set-id and sticky bits are not carried over. 0 or errno; a partial copy is left for the caller.
int copyEntry(int fromFolder, const std::string& name, int toFolder, const std::string& newName) {
    struct stat info {};
    if (::fstatat(fromFolder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    const mode_t permissions = info.st_mode & 0777;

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
        if (::fchmod(target.get(), permissions) != 0) return errno;
        copyTimes(target.get(), info);
        return ::fsync(target.get()) == 0 ? 0 : errno;
    }
    if (S_ISDIR(info.st_mode)) {
        UniqueFileDescriptor source(::openat(fromFolder, name.c_str(), kOpenFolderFlags));
        if (!source.valid()) return errno;
        if (::mkdirat(toFolder, newName.c_str(), 0700) != 0) return errno;
        UniqueFileDescriptor target(::openat(toFolder, newName.c_str(), kOpenFolderFlags));
        if (!target.valid()) return errno;
        std::vector<std::string> names;
        if (const int error = listNamesOf(source.get(), names); error != 0) return error;
        for (const auto& inner : names) {
            if (const int error = copyEntry(source.get(), inner, target.get(), inner); error != 0) return error;
        }
        if (::fchmod(target.get(), permissions) != 0) return errno;
        copyTimes(target.get(), info);
        return ::fsync(target.get()) == 0 ? 0 : errno;
    }
    return ENOTSUP;  // devices, sockets and pipes are not carried between file systems
}

} // namespace

UniqueFileDescriptor openFolderWithoutLinks(const fs::path& absoluteFolder, int& error) {
    error = 0;
    const std::string text = absoluteFolder.string();
    if (text.empty() || text.front() != '/') {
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
            error = EINVAL;  // callers hand standardized paths; ".." is never walked here
            return {};
        }
        UniqueFileDescriptor next(::openat(current.get(), component.c_str(), kOpenFolderFlags));
        if (!next.valid()) {
            error = errno;
            return {};
        }
        current = std::move(next);
    }
    return current;
}

fs::path resolvingParentFolders(const fs::path& absolutePath) {
    const fs::path standardized = FileSystemUtilities::standardizedPath(absolutePath);
    if (standardized == "/") return standardized;
    fs::path existing = standardized.parent_path();
    std::vector<fs::path> missing{standardized.filename()};
    for (;;) {
        if (char* resolved = ::realpath(existing.c_str(), nullptr)) {
            fs::path result(resolved);
            std::free(resolved);
            for (auto part = missing.rbegin(); part != missing.rend(); ++part) result /= *part;
            return result;
        }
        if (existing == "/") return standardized;
        missing.push_back(existing.filename());
        existing = existing.parent_path();
    }
}

int entryNames(int folder, std::vector<std::string>& names) { return listNamesOf(folder, names); }

fs::path fullyResolvedPath(const fs::path& absolutePath) {
    if (char* resolved = ::realpath(absolutePath.c_str(), nullptr)) {
        fs::path result(resolved);
        std::free(resolved);
        return result;
    }
    return resolvingParentFolders(absolutePath);
}

bool entryExists(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

int removeEntry(int folder, const std::string& name) {
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (!S_ISDIR(info.st_mode)) return ::unlinkat(folder, name.c_str(), 0) == 0 ? 0 : errno;
    UniqueFileDescriptor child(::openat(folder, name.c_str(), kOpenFolderFlags));
    if (!child.valid()) return errno;
    std::vector<std::string> names;
    if (const int error = listNamesOf(child.get(), names); error != 0) return error;
    for (const auto& inner : names) {
        if (const int error = removeEntry(child.get(), inner); error != 0) return error;
    }
    return ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

MoveOutcome moveEntry(int fromFolder, const std::string& name, int toFolder, const std::string& newName) {
    if (::renameat2(fromFolder, name.c_str(), toFolder, newName.c_str(), RENAME_NOREPLACE) == 0) return {};
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // A file system without RENAME_NOREPLACE: test the name, then rename.
        struct stat existing {};
        if (::fstatat(toFolder, newName.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) return {EEXIST, false};
        if (::renameat(fromFolder, name.c_str(), toFolder, newName.c_str()) == 0) return {};
        error = errno;
    }
    if (error != EXDEV) return {error, false};

    struct stat existing {};
    if (::fstatat(toFolder, newName.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) return {EEXIST, false};
    if (const int copyError = copyEntry(fromFolder, name, toFolder, newName); copyError != 0) {
        if (copyError != EEXIST) removeEntry(toFolder, newName);
        return {copyError, false};
    }
    ::fsync(toFolder);
    if (const int removeError = removeEntry(fromFolder, name); removeError != 0) return {removeError, true};
    return {};
}

} // namespace corvane::ItemTransfer
