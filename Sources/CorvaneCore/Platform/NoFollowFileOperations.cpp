#include "CorvaneCore/Platform/NoFollowFileOperations.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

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

} // namespace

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
        int error = 0;
        const UniqueFileDescriptor source = openChildFolder(fromFolder, name, error);
        if (!source.valid()) return error;
        if (::mkdirat(toFolder, newName.c_str(), 0700) != 0) return errno;
        const UniqueFileDescriptor target = openChildFolder(toFolder, newName, error);
        if (!target.valid()) return error;
        std::vector<std::string> names;
        if (const int listError = entryNames(source.get(), names); listError != 0) return listError;
        for (const auto& inner : names) {
            if (const int copyError = copyEntry(source.get(), inner, target.get(), inner); copyError != 0) return copyError;
        }
        if (::fchmod(target.get(), permissions) != 0) return errno;
        copyTimes(target.get(), info);
        return ::fsync(target.get()) == 0 ? 0 : errno;
    }
    return ENOTSUP;  // devices, sockets and pipes are not carried between file systems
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

fs::path resolvingParentFolders(const fs::path& absolutePath) {
    const fs::path standardized = FileSystemUtilities::standardizedPath(absolutePath);
    const std::string& text = standardized.native();
    if (text == "/") return standardized;
    // The "/" before each component; the parent folder is the text before the last one. Only a
    // prefix shorter than PATH_MAX can resolve, and a prefix that resolves has ancestors that
    // resolve, so the longest existing ancestor is found by halving: a few realpath calls, each
    // on at most PATH_MAX bytes, and one pass over the text, however long the path is.
    std::vector<std::size_t> slashes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '/') slashes.push_back(i);
    }
    const auto resolves = [&](std::size_t index) -> std::optional<std::string> {
        if (index == 0) return std::string("/");
        if (slashes[index] >= PATH_MAX) return std::nullopt;
        char* resolved = ::realpath(text.substr(0, slashes[index]).c_str(), nullptr);
        if (resolved == nullptr) return std::nullopt;
        std::string result(resolved);
        std::free(resolved);
        return result;
    };
    std::size_t low = 0;                   // resolves
    std::size_t high = slashes.size() - 1; // the parent folder: the last candidate
    std::string base = "/";
    if (auto whole = resolves(high)) {
        low = high;
        base = std::move(*whole);
    } else {
        while (high - low > 1) {
            const std::size_t middle = low + (high - low) / 2;
            if (auto found = resolves(middle)) {
                low = middle;
                base = std::move(*found);
            } else {
                high = middle;
            }
        }
    }
    std::string rest = text.substr(slashes[low]);
    return fs::path(base == "/" ? rest : base + rest);
}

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
    int error = 0;
    const UniqueFileDescriptor child = openChildFolder(folder, name, error);
    if (!child.valid()) return error;
    std::vector<std::string> names;
    if (const int listError = entryNames(child.get(), names); listError != 0) return listError;
    for (const auto& inner : names) {
        if (const int removeError = removeEntry(child.get(), inner); removeError != 0) return removeError;
    }
    return ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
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
