#pragma once

// The one way the system reads a whole file into memory: every store and every reader of
// another program's files names a byte cap, and a file larger than the cap is refused before it
// is opened (by its size) or as soon as more than the cap has arrived, so that no caller ever
// holds more than its cap plus one chunk.
//
// Bytes are returned in a std::string used as a byte buffer (it may hold NULs).
// Errors:
//   BoundedDataReaderError  — the three refusals of this reader (limit, size, unreadable input)
//   FileOperationError      — the operating system's own open or read failure, unchanged
//                             (a missing file is FileOperationError with code ENOENT)

#include <cstdint>
#include <filesystem>
#include <string>

#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/FileOperationError.hpp"

namespace corvane {

class BoundedDataReaderError : public CorvaneError {
public:
    enum class Kind { exceedsMaximumBytes, invalidLimit, unreadableInput };

    static BoundedDataReaderError exceedsMaximumBytes(std::int64_t limit);
    static BoundedDataReaderError invalidLimit();
    static BoundedDataReaderError unreadableInput();

    Kind kind() const noexcept { return kind_; }
    // The limit that was passed; meaningful only for exceedsMaximumBytes (0 otherwise).
    std::int64_t limit() const noexcept { return limit_; }

    // Same case and, for exceedsMaximumBytes, the same limit.
    friend bool operator==(const BoundedDataReaderError& a, const BoundedDataReaderError& b) noexcept {
        return a.kind_ == b.kind_ && a.limit_ == b.limit_;
    }

private:
    BoundedDataReaderError(Kind kind, std::int64_t limit, const std::string& message)
        : CorvaneError(message), kind_(kind), limit_(limit) {}

    Kind kind_;
    std::int64_t limit_;
};

namespace BoundedDataReader {

// The most bytes one read asks the system for.
inline constexpr std::size_t chunkSize = 65536;
// Valid limits are 1 through this value (the largest signed 64-bit integer less one).
inline constexpr std::int64_t largestLimit = INT64_MAX - 1;

// The whole file at path. Symbolic links are followed. Throws invalidLimit for a limit outside
// 1...largestLimit, exceedsMaximumBytes when the file is (or turns out to be) larger than the
// limit, and FileOperationError when the file cannot be opened or read.
std::string read(const std::filesystem::path& path, std::int64_t maximumBytes);

// Everything from the descriptor's current position to its end, under the same cap.
// The descriptor stays open and belongs to the caller.
std::string read(int fileDescriptor, std::int64_t maximumBytes);

// At most maximumBytes from the start of the file; never fails for size.
std::string readPrefix(const std::filesystem::path& path, std::int64_t maximumBytes);

// The same from the descriptor's current position; `path` only names the file in errors.
std::string readPrefix(int fileDescriptor, std::int64_t maximumBytes, const std::filesystem::path& path);

} // namespace BoundedDataReader

} // namespace corvane
