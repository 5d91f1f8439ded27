/*
 * Opens folders, lists them and removes entries relative to open descriptors, so that a symbolic
 * link is never followed on the way. The walk starts at "/" and hands back the last folder's
 * handle, which listing and removal then work from. Removal recurses through both, opening each
 * subfolder from its parent's handle. Failures are reported as errno values, with 0 for success.
 */
#include "CorvaneCore/Actions/NoFollowFileOperations.hpp"

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::NoFollowFileOperations {

namespace {

// O_NOFOLLOW guards only the last component of a path, which is why folders are opened one name at
// a time.
constexpr int kOpenFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

} // namespace

DirectoryHandle::~DirectoryHandle() {
    if (fd_ >= 0) ::close(fd_);
}

DirectoryHandle& DirectoryHandle::operator=(DirectoryHandle&& other) noexcept {
    // Without this test, self-assignment would close the descriptor and then keep its stale
    // number.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

DirectoryHandle openDirectory(const std::filesystem::path& absolutePath, int& error) {
    error = 0;
    if (!absolutePath.is_absolute()) {
        error = EINVAL;
        return {};
    }
    DirectoryHandle current(::open("/", kOpenFolderFlags));
    if (!current.isOpen()) {
        error = errno;
        return {};
    }
    for (const auto& part : absolutePath.relative_path()) {
        auto name = part.string();
        // A trailing slash yields an empty last part: "/usr/share/" gives "usr", "share" and "".
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            // A path with ".." is not taken apart here: callers hand standardized paths.
            error = EINVAL;
            return {};
        }
        DirectoryHandle next(::openat(current.fd(), name.c_str(), kOpenFolderFlags));
        if (!next.isOpen()) {
            error = errno;
            return {};
        }
        current = std::move(next);
    }
    return current;
}

std::vector<std::string> entryNames(const DirectoryHandle& folder, int& error) {
    error = 0;
    std::vector<std::string> names;
    // closedir also closes the descriptor it was given, so the stream gets a duplicate and the
    // handle stays usable. Duplicates share one read position, hence the rewind.
    int fd = ::dup(folder.fd());
    if (fd < 0) {
        error = errno;
        return names;
    }
    DIR* stream = ::fdopendir(fd);
    if (!stream) {
        error = errno;
        ::close(fd);
        return names;
    }
    ::rewinddir(stream);
    for (;;) {
        // readdir returns null both at the end and on failure; only errno, cleared beforehand,
        // tells them apart.
        errno = 0;
        dirent* entry = ::readdir(stream);
        if (!entry) {
            if (errno != 0) {
                error = errno;
                // A partial list must not pass for the whole folder.
                names.clear();
            }
            break;
        }
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        names.push_back(std::move(name));
    }
    ::closedir(stream);
    return names;
}

int removeEntry(const DirectoryHandle& folder, const std::string& name) {
    struct stat info {};
    if (::fstatat(folder.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (!S_ISDIR(info.st_mode)) {
        return ::unlinkat(folder.fd(), name.c_str(), 0) == 0 ? 0 : errno;
    }
    // If the folder was swapped for a link after the stat, this open fails instead of descending
    // into the link's target.
    DirectoryHandle child(::openat(folder.fd(), name.c_str(), kOpenFolderFlags));
    if (!child.isOpen()) return errno;
    int error = 0;
    auto names = entryNames(child, error);
    if (error != 0) return error;
    for (const auto& inner : names) {
        // Stops at the first failure; entries removed before it stay removed.
        if (int failure = removeEntry(child, inner); failure != 0) return failure;
    }
    return ::unlinkat(folder.fd(), name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

} // namespace corvane::NoFollowFileOperations
