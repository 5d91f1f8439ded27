#include "CorvaneCore/Foundation/StoreFile.hpp"

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/StoreWriteFailures.hpp"
#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"

namespace corvane {

namespace StoreFile {
namespace {

thread_local testing::ScopedBeforeRenameHook::Hook beforeRenameHook;

void writeAtomicallyOnce(const std::filesystem::path& file, std::string_view bytes);

void createParentFolder(const std::filesystem::path& file) {
    const auto parent = file.parent_path();
    if (parent.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) throw FileOperationError("create the folder", parent, ec.value());
}

void writeAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw FileOperationError("write", path, errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Makes the rename itself durable; a folder that cannot be synced is not worth failing a save for.
void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// "." + name + ".tmp-" and the six characters mkostemp fills in.
// Appended into one reserved string: GCC 12 misreads the chained operator+ form as an overflow.
std::string temporaryPrefix(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    std::string prefix;
    prefix.reserve(name.size() + 6);
    prefix.append(".").append(name).append(".tmp-");
    return prefix;
}
constexpr std::size_t kTemporarySuffixLength = 6;

bool sameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A temporary file of this store that lies in `folder`, created and locked. Every writer holds an
// exclusive flock on its own temporary from before anything is written until after the rename,
// so a temporary whose lock can be taken belongs to a writer that died. The lock is taken right
// after creation; when a cleaner removed the file in that instant, another is made.
struct LockedTemporary {
    UniqueFileDescriptor fd;
    std::filesystem::path path;
};

LockedTemporary createLockedTemporary(const std::filesystem::path& file) {
    const auto folder = file.parent_path();
    for (int attempt = 0;; ++attempt) {
        std::string pattern = (folder / (temporaryPrefix(file) + "XXXXXX")).string();
        UniqueFileDescriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
        if (!fd.valid()) throw FileOperationError("create a temporary file in", folder, errno);
        while (::flock(fd.get(), LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::unlink(pattern.c_str());
            throw FileOperationError("lock", pattern, error);
        }
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd.get(), &opened) == 0 && ::lstat(pattern.c_str(), &named) == 0 && sameInode(opened, named)) {
            return LockedTemporary{std::move(fd), pattern};
        }
        if (attempt >= 100) throw FileOperationError("create a temporary file in", folder, EAGAIN);
    }
}

// Removes the temporaries of this store that writers killed mid-way left behind: only entries
// named exactly like its own temporaries, only regular files, opened without following links,
// and only when no live writer holds the file's lock. Best effort: a temporary that cannot be
// checked is left for the next write.
void removeStaleTemporaries(const std::filesystem::path& file) {
    const auto folder = file.parent_path();
    const std::string prefix = temporaryPrefix(file);
    FileSystemUtilities::FolderListingOptions options;
    options.includeHidden = true;
    options.typeEveryEntry = false;
    const auto entries = FileSystemUtilities::folderEntries(folder.empty() ? "." : folder, options);
    if (!entries) return;
    UniqueFileDescriptor folderFD(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFD.valid()) return;
    for (const auto& entry : *entries) {
        if (entry.name.size() != prefix.size() + kTemporarySuffixLength || !entry.name.starts_with(prefix)) continue;
        if (entry.kind == FileSystemUtilities::EntryKind::folder ||
            entry.kind == FileSystemUtilities::EntryKind::symbolicLink) {
            continue;
        }
        // O_NONBLOCK: a pipe planted under such a name must not stall the write.
        UniqueFileDescriptor candidate(
            ::openat(folderFD.get(), entry.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!candidate.valid()) continue;
        struct stat opened {};
        if (::fstat(candidate.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) continue;
        if (::flock(candidate.get(), LOCK_EX | LOCK_NB) != 0) continue;  // a live writer's
        // The name must still be this file: after its writer's rename it is gone (and the inode is
        // the store file itself).
        struct stat named {};
        if (::fstatat(folderFD.get(), entry.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !sameInode(opened, named)) {
            continue;
        }
        ::unlinkat(folderFD.get(), entry.name.c_str(), 0);
    }
}

bool existsWithoutFollowing(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Renames without ever replacing an existing entry. Returns 0 or an errno value.
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS) return error;
    // File systems without RENAME_NOREPLACE: check, then rename (a narrow window, but never
    // worse than the store replacing the file outright).
    if (existsWithoutFollowing(to)) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

} // namespace

Bytes readBytes(const std::filesystem::path& file, std::int64_t maximumBytes) noexcept {
    Bytes result;
    try {
        result.bytes = BoundedDataReader::read(file, maximumBytes);
        result.state = State::decoded;
    } catch (const FileOperationError& error) {
        // A missing file, or a missing (or non-folder) parent, leaves nothing worth keeping.
        result.state = (error.code() == ENOENT || error.code() == ENOTDIR) ? State::missing : State::unusable;
    } catch (...) {
        result.state = State::unusable;
    }
    if (result.state != State::decoded) result.bytes.clear();
    return result;
}

void writeAtomically(const std::filesystem::path& file, std::string_view bytes) {
    try {
        writeAtomicallyOnce(file, bytes);
    } catch (const FileOperationError& error) {
        noteWriteFailed(file, error.code());
        throw;
    }
    noteWritten(file);
}

namespace {

void writeAtomicallyOnce(const std::filesystem::path& file, std::string_view bytes) {
    createParentFolder(file);
    auto temporary = createLockedTemporary(file);
    try {
        writeAll(temporary.fd.get(), bytes, temporary.path);
        if (::fsync(temporary.fd.get()) != 0) throw FileOperationError("flush", temporary.path, errno);
        if (beforeRenameHook) beforeRenameHook(temporary.path, file);
        // Renamed while still open and locked, so no cleaner takes it for a dead writer's.
        if (::rename(temporary.path.c_str(), file.c_str()) != 0) throw FileOperationError("replace", file, errno);
    } catch (...) {
        ::unlink(temporary.path.c_str());
        throw;
    }
    // The data is already flushed, so a failing close cannot lose it; closing releases the lock.
    temporary.fd.reset();
    removeStaleTemporaries(file);
    // The folder is not flushed after the rename: after a power cut the file may be the previous
    // version, but never a partial one, and every write is spared a second disk flush.
}

} // namespace

std::filesystem::path unreadablePath(const std::filesystem::path& file, Date now) {
    // 2026-05-20T08:00:00Z -> 20260520T080000Z: the same moment without characters that some
    // tools mishandle in file names.
    std::string stamp;
    for (char c : formatISO8601(now)) {
        if (c != '-' && c != ':') stamp.push_back(c);
    }
    auto aside = file;
    aside += ".unreadable-" + stamp;
    return aside;
}

std::optional<std::filesystem::path> moveAside(const std::filesystem::path& file, Date now) {
    if (!existsWithoutFollowing(file)) return std::nullopt;
    const auto base = unreadablePath(file, now);
    for (int attempt = 1;; ++attempt) {
        auto target = base;
        if (attempt > 1) target += std::string("-").append(std::to_string(attempt));
        const int error = renameNoReplace(file, target);
        if (error == 0) {
            syncFolder(file.parent_path());
            return target;
        }
        if (error == ENOENT && !existsWithoutFollowing(file)) return std::nullopt;  // someone else moved it
        if (error != EEXIST && error != ENOTEMPTY) {
            noteWriteFailed(file, error);
            throw FileOperationError("move aside", file, error);
        }
        if (attempt >= 1000) throw FileOperationError("move aside", file, EEXIST);
    }
}

std::optional<std::filesystem::path> moveAsideIfUnusable(const std::filesystem::path& file, std::int64_t maximumBytes,
                                                         const std::function<bool(const Json&)>& isUsable) {
    auto document = load<bool>(file, maximumBytes, [&](const Json& json) {
        if (!isUsable(json)) throw CorvaneError("The stored document was refused.");
        return true;
    });
    if (document.state != State::unusable) return std::nullopt;
    return moveAside(file);
}

std::string encodeDocument(const Json& document) {
    try {
        return encodePrettyJson(document);
    } catch (const Json::exception& error) {
        throw CorvaneError(std::string("The document could not be encoded: ") + error.what());
    }
}

namespace testing {
ScopedBeforeRenameHook::ScopedBeforeRenameHook(Hook hook) : previous_(std::move(beforeRenameHook)) {
    beforeRenameHook = std::move(hook);
}
ScopedBeforeRenameHook::~ScopedBeforeRenameHook() { beforeRenameHook = std::move(previous_); }
} // namespace testing

} // namespace StoreFile

std::filesystem::path StoreFileLock::lockPathFor(const std::filesystem::path& file) {
    auto lock = file;
    lock += ".lock";
    return lock;
}

StoreFileLock::StoreFileLock(const std::filesystem::path& file) {
    // The lock is taken only to write the store: failing to take it is failing to write it.
    const auto failed = [&](FileOperationError error) {
        StoreFile::noteWriteFailed(file, error.code());
        return error;
    };
    const auto lockPath = lockPathFor(file);
    if (const auto parent = lockPath.parent_path(); !parent.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
        if (ec) throw failed(FileOperationError("create the folder", parent, ec.value()));
    }
    for (;;) {
        fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ >= 0) break;
        if (errno != EINTR) throw failed(FileOperationError("open the lock file", lockPath, errno));
    }
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        ::close(fd_);
        throw failed(FileOperationError("lock", lockPath, error));
    }
}

StoreFileLock::~StoreFileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the descriptor releases the lock
}

} // namespace corvane
