#include "CorvaneCore/Foundation/StoreFile.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace corvane {

namespace StoreFile {
namespace {

thread_local testing::ScopedBeforeRenameHook::Hook beforeRenameHook;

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
    createParentFolder(file);
    const auto folder = file.parent_path();
    std::string pattern = (folder / ("." + file.filename().string() + ".tmp-XXXXXX")).string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) throw FileOperationError("create a temporary file in", folder, errno);
    const std::filesystem::path temporary = pattern;
    bool open = true;
    try {
        writeAll(fd, bytes, temporary);
        if (::fsync(fd) != 0) throw FileOperationError("flush", temporary, errno);
        open = false;
        if (::close(fd) != 0) throw FileOperationError("close", temporary, errno);
        if (beforeRenameHook) beforeRenameHook(temporary, file);
        if (::rename(temporary.c_str(), file.c_str()) != 0) throw FileOperationError("replace", file, errno);
    } catch (...) {
        if (open) ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    // The folder is not flushed after the rename: after a power cut the file may be the previous
    // version, but never a partial one, and every write is spared a second disk flush.
}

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
        if (attempt > 1) target += "-" + std::to_string(attempt);
        const int error = renameNoReplace(file, target);
        if (error == 0) {
            syncFolder(file.parent_path());
            return target;
        }
        if (error == ENOENT && !existsWithoutFollowing(file)) return std::nullopt;  // someone else moved it
        if (error != EEXIST && error != ENOTEMPTY) throw FileOperationError("move aside", file, error);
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
    const auto lockPath = lockPathFor(file);
    if (const auto parent = lockPath.parent_path(); !parent.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
        if (ec) throw FileOperationError("create the folder", parent, ec.value());
    }
    for (;;) {
        fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ >= 0) break;
        if (errno != EINTR) throw FileOperationError("open the lock file", lockPath, errno);
    }
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        ::close(fd_);
        throw FileOperationError("lock", lockPath, error);
    }
}

StoreFileLock::~StoreFileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the descriptor releases the lock
}

} // namespace corvane
