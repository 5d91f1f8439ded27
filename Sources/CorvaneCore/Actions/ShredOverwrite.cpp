// The destructive core of the shredder: for one file that passed every check, holds a redeemed
// confirmation and is registered as in flight, overwrite it in place once per pass, synchronise
// each pass, truncate, close and unlink it. Removal is attempted only after every pass, the
// truncation, the last synchronisation and the close have succeeded: no partial file is unlinked.
// A file that has more than one name when a pass is about to start is not written (any more).

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CorvaneCore/Actions/ShredderExecutor.hpp"
#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"
#include "CorvaneCore/Platform/NoFollowFileOperations.hpp"

namespace corvane {

namespace {

constexpr std::string_view kReplacedFile = "a different file is now at this path";

// Fills the buffer from the kernel's cryptographically secure generator; 0 or the errno.
int fillRandom(unsigned char* data, std::size_t count) {
    while (count > 0) {
        const ssize_t drawn = ::getrandom(data, count, 0);
        if (drawn < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += drawn;
        count -= static_cast<std::size_t>(drawn);
    }
    return 0;
}

// Writes all of the buffer at the offset; 0 or the errno.
int writeFully(int fd, const unsigned char* data, std::size_t count, std::int64_t offset) {
    while (count > 0) {
        const ssize_t wrote = ::pwrite(fd, data, count, static_cast<off_t>(offset));
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (wrote == 0) return EIO;
        data += wrote;
        offset += wrote;
        count -= static_cast<std::size_t>(wrote);
    }
    return 0;
}

bool sameFile(const struct stat& info, dev_t device, ino_t inode) {
    return info.st_dev == device && info.st_ino == inode;
}

} // namespace

ShredFileResult ShredderExecutor::overwriteAndUnlink(const CheckedFile& file, const ScanCancellationToken* controlToken,
                                                     int fileIndex, int totalFiles, double& lastOverallFraction,
                                                     const ProgressHandler& progressHandler) const {
    const std::string& path = file.canonicalPath;
    const int passes = passPlan_.passes;
    const std::string total = std::to_string(passes);
    auto failed = [&](std::int64_t bytes, int done, std::string message) {
        return result(path, bytes, done, ShredOutcomeStatus::failed, std::nullopt, false, std::move(message));
    };
    auto openFailure = [&](std::string_view error) {
        return failed(0, 0,
                      "Could not open the file for overwriting: " + std::string(error) +
                          ". It may have been removed or locked by another process.");
    };

    // Only regular files are ever opened: opening a device or a pipe may itself do something.
    if (!file.isRegular) {
        return failed(0, 0, "Could not open the file for overwriting: it is not a regular file. Only regular files "
                            "are shredded.");
    }
    int error = 0;
    const UniqueFileDescriptor folder = NoFollowFileOperations::openFolderWithoutLinks(file.resolvedPath.parent_path(), error);
    if (!folder.valid()) return openFailure(std::strerror(error));
    const std::string name = file.resolvedPath.filename().string();
    UniqueFileDescriptor handle(
        ::openat(folder.get(), name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!handle.valid()) return openFailure(std::strerror(errno));
    struct stat opened {};
    if (::fstat(handle.get(), &opened) != 0) return openFailure(std::strerror(errno));
    if (!sameFile(opened, file.device, file.inode) || !S_ISREG(opened.st_mode)) return openFailure(kReplacedFile);

    // Every pass covers the whole file as it is now, also when it grew since it was measured.
    const std::int64_t writeBytes = std::max<std::int64_t>(opened.st_size, 0);
    auto overwriteFailure = [&](int done, int code) {
        handle.reset();
        return failed(file.size, done,
                      "Overwrite failed after " + std::to_string(done) + " of " + total +
                          " pass(es): " + std::strerror(code) + ". The file was NOT removed.");
    };
    auto report = [&](int passesCompleted, double fileFraction) {
        if (!progressHandler) return;
        fileFraction = std::clamp(fileFraction, 0.0, 1.0);
        const double overall = std::clamp((fileFraction + fileIndex) / totalFiles, 0.0, 1.0);
        lastOverallFraction = std::max(lastOverallFraction, overall);
        progressHandler(
            ShredProgress{path, fileIndex, totalFiles, passesCompleted, passes, fileFraction, lastOverallFraction});
    };

    // One chunk-sized buffer for the whole file: memory stays bounded whatever its size.
    std::vector<unsigned char> buffer(static_cast<std::size_t>(std::min(chunkBytes_, writeBytes)));
    for (int pass = 1; pass <= passes; ++pass) {
        const int done = pass - 1;
        if (controlToken && !controlToken->waitIfPaused()) {
            if (::close(handle.release()) != 0) return overwriteFailure(done, errno);
            return failed(file.size, done,
                          "Cancelled mid-shred after " + std::to_string(done) + " of " + total +
                              " pass(es). The file was NOT removed and may be partially overwritten.");
        }
        // Every name of the file shares the inode written here: one made since the checks (or
        // during a pause) would lose its contents too. Read from the descriptor that is written.
        struct stat now {};
        if (::fstat(handle.get(), &now) != 0) return overwriteFailure(done, errno);
        if (now.st_nlink > 1) {
            handle.reset();
            if (done == 0) {
                return result(path, file.size, 0, ShredOutcomeStatus::refused, ShredRefusalReason::hardLinkRefused,
                              false, std::string(hardLinkRefusal));
            }
            return failed(file.size, done,
                          "Overwrite stopped after " + std::to_string(done) + " of " + total +
                              " pass(es): the file was given another name (hard link) meanwhile, which shares its "
                              "contents. The file was NOT removed.");
        }
        const bool random = passPlan_.pattern == ShredPassPattern::random || pass == passes;
        if (!random) std::fill(buffer.begin(), buffer.end(), pass % 2 == 1 ? 0x55 : 0xAA);
        std::int64_t written = 0;
        while (written < writeBytes) {
            const auto count = static_cast<std::size_t>(std::min(chunkBytes_, writeBytes - written));
            if (random) {
                if (const int code = fillRandom(buffer.data(), count); code != 0) return overwriteFailure(done, code);
            }
            if (const int code = writeFully(handle.get(), buffer.data(), count, written); code != 0) {
                return overwriteFailure(done, code);
            }
            written += static_cast<std::int64_t>(count);
            report(done, (done + static_cast<double>(written) / static_cast<double>(writeBytes)) / passes);
        }
        if (::fsync(handle.get()) != 0) return overwriteFailure(done, errno);
        if (hooks_.didCompletePass) hooks_.didCompletePass(path, pass);
        if (hooks_.didSync) hooks_.didSync(path, pass);
        report(pass, static_cast<double>(pass) / passes);
    }

    if (::ftruncate(handle.get(), 0) != 0) return overwriteFailure(passes, errno);
    if (::fsync(handle.get()) != 0) return overwriteFailure(passes, errno);
    if (::close(handle.release()) != 0) return overwriteFailure(passes, errno);

    auto unlinkFailure = [&](std::string_view error) {
        return failed(file.size, passes,
                      "Overwrite completed but the final unlink failed: " + std::string(error) +
                          ". Another process may have removed the file first.");
    };
    // The name must still lead to the file that was overwritten; a file moved into its place
    // meanwhile is someone else's and stays.
    struct stat current {};
    if (::fstatat(folder.get(), name.c_str(), &current, AT_SYMLINK_NOFOLLOW) != 0) {
        return unlinkFailure(std::strerror(errno));
    }
    if (!sameFile(current, file.device, file.inode)) return unlinkFailure(kReplacedFile);
    if (::unlinkat(folder.get(), name.c_str(), 0) != 0) return unlinkFailure(std::strerror(errno));
    return result(path, file.size, passes, ShredOutcomeStatus::shredded, std::nullopt, true,
                  "Shredded with " + total +
                      " pass(es), truncated, and unlinked. The file bypassed the Trash and cannot be restored from "
                      "Corvane.");
}

} // namespace corvane
