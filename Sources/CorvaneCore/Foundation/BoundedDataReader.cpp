/*
 * Reads files and descriptors into memory in chunks, under a byte cap that is validated before any
 * input is touched. The whole-file functions share one loop that treats input beyond the cap as an
 * error, while the prefix functions stop at the cap and return what they have. The path overloads
 * open the file themselves and let UniqueFileDescriptor close it on return or throw. The
 * descriptor overloads advance the caller's file position.
 */
#include "CorvaneCore/Foundation/BoundedDataReader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"

namespace corvane {

BoundedDataReaderError BoundedDataReaderError::exceedsMaximumBytes(std::int64_t limit) {
    return BoundedDataReaderError(Kind::exceedsMaximumBytes, limit,
                                  "Input exceeds maximum allowed size of " + std::to_string(limit) + " byte(s).");
}

BoundedDataReaderError BoundedDataReaderError::invalidLimit() {
    return BoundedDataReaderError(Kind::invalidLimit, 0, "Input size limit must be greater than zero.");
}

BoundedDataReaderError BoundedDataReaderError::unreadableInput() {
    return BoundedDataReaderError(Kind::unreadableInput, 0, "Input could not be opened for bounded reading.");
}

namespace BoundedDataReader {
namespace {

void checkLimit(std::int64_t maximumBytes) {
    if (maximumBytes < 1 || maximumBytes > largestLimit) throw BoundedDataReaderError::invalidLimit();
}

// One read(2), retried when a signal interrupts it. Returns the count, 0 at the end.
std::size_t readOnce(int fd, char* into, std::size_t count, const std::filesystem::path& path) {
    for (;;) {
        // An interrupted read has transferred nothing, so repeating it neither loses nor doubles
        // bytes.
        const ssize_t got = ::read(fd, into, count);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) throw FileOperationError("read", path, errno);
    }
}

UniqueFileDescriptor openForReading(const std::filesystem::path& path) {
    // O_NONBLOCK keeps a named pipe planted at a store's location from hanging the reader;
    // it changes nothing for regular files.
    for (;;) {
        // With O_NONBLOCK a pipe that has no writer opens at once and then reads as empty.
        // O_CLOEXEC keeps the descriptor out of programs started by exec, and O_NOCTTY keeps a
        // terminal device from becoming the controlling terminal.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd >= 0) return UniqueFileDescriptor(fd);
        if (errno != EINTR) throw FileOperationError("open", path, errno);
    }
}

std::string readDescriptor(int fd, std::int64_t maximumBytes, const std::filesystem::path& pathForErrors) {
    checkLimit(maximumBytes);
    const auto limit = static_cast<std::uint64_t>(maximumBytes);
    std::string buffer;
    char chunk[chunkSize];
    // With a limit of 10, an 11-byte file arrives whole in the first request and is refused, while
    // a 10-byte file fills the buffer exactly and leaves the loop for the final check below.
    while (buffer.size() < limit) {
        // One byte past the remaining allowance lets an oversized file show itself in this request.
        const std::uint64_t wanted = std::min<std::uint64_t>(limit - buffer.size() + 1, chunkSize);
        const std::size_t got = readOnce(fd, chunk, static_cast<std::size_t>(wanted), pathForErrors);
        if (got == 0) return buffer;
        if (buffer.size() + got > limit) throw BoundedDataReaderError::exceedsMaximumBytes(maximumBytes);
        buffer.append(chunk, got);
    }
    // A full buffer does not show whether the input has ended. With a limit of 65536 the chunk
    // size leaves no room for the extra byte, so only this read tells a 65536-byte file from a
    // longer one.
    char extra;
    if (readOnce(fd, &extra, 1, pathForErrors) != 0) throw BoundedDataReaderError::exceedsMaximumBytes(maximumBytes);
    return buffer;
}

} // namespace

std::string read(const std::filesystem::path& path, std::int64_t maximumBytes) {
    checkLimit(maximumBytes);
    struct stat info {};
    // This is only an early refusal: a failed stat is left for the open to report, and a file that
    // grows afterwards or is not a regular file is still held to the cap while reading.
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > maximumBytes) {
        throw BoundedDataReaderError::exceedsMaximumBytes(maximumBytes);
    }
    const UniqueFileDescriptor fd = openForReading(path);
    return readDescriptor(fd.get(), maximumBytes, path);
}

std::string read(int fileDescriptor, std::int64_t maximumBytes) {
    if (fileDescriptor < 0) {
        // Checked first so that a bad limit is reported as such even when the descriptor is bad
        // too.
        checkLimit(maximumBytes);
        throw BoundedDataReaderError::unreadableInput();
    }
    // The /proc path only labels errors; nothing is opened through it.
    return readDescriptor(fileDescriptor, maximumBytes, "/proc/self/fd/" + std::to_string(fileDescriptor));
}

std::string readPrefix(const std::filesystem::path& path, std::int64_t maximumBytes) {
    checkLimit(maximumBytes);
    const UniqueFileDescriptor fd = openForReading(path);
    return readPrefix(fd.get(), maximumBytes, path);
}

std::string readPrefix(int fileDescriptor, std::int64_t maximumBytes, const std::filesystem::path& path) {
    checkLimit(maximumBytes);
    const int fd = fileDescriptor;
    const auto limit = static_cast<std::uint64_t>(maximumBytes);
    std::string buffer;
    char chunk[chunkSize];
    while (buffer.size() < limit) {
        // No extra byte is requested here, so the descriptor ends up just after the returned
        // bytes: a limit of 100 on a 250-byte file leaves the other 150 unread.
        const std::uint64_t wanted = std::min<std::uint64_t>(limit - buffer.size(), chunkSize);
        const std::size_t got = readOnce(fd, chunk, static_cast<std::size_t>(wanted), path);
        if (got == 0) break;
        buffer.append(chunk, got);
    }
    return buffer;
}

} // namespace BoundedDataReader
} // namespace corvane
