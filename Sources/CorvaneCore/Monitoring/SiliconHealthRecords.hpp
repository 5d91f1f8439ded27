#pragma once

// The plain readings the silicon health scanner works from: swap configured and in use, paging
// counters since start-up, and the processes with their resident memory. Values compare field by
// field.

#include <cstdint>
#include <optional>
#include <string>

namespace corvane {

struct SwapUsageSnapshot {
    std::int64_t totalBytes = 0;
    std::int64_t usedBytes = 0;
    std::int64_t freeBytes = 0;

    bool operator==(const SwapUsageSnapshot&) const = default;
};

struct VMStatSnapshot {
    std::int64_t pageSizeBytes = 4096;
    std::int64_t pageouts = 0;  // pages written out since start-up
    std::int64_t swapouts = 0;  // pages swapped out since start-up

    bool operator==(const VMStatSnapshot&) const = default;

    // Bytes written to swap since start-up, estimated as pageSizeBytes × max(0, pageouts +
    // swapouts); the write counter the trend and the scanner use. Saturates instead of overflowing.
    std::int64_t estimatedSwapWriteBytes() const;
};

struct MemoryProcessSnapshot {
    std::int64_t pid = 0;
    // The full command line, words separated by single spaces.
    std::string command;
    std::int64_t residentBytes = 0;
    // Start time in clock ticks after boot (/proc/<pid>/stat), where the reading knows it, so a
    // later action can tell this process from another one that got the same pid.
    std::optional<std::uint64_t> startTimeTicks = std::nullopt;

    bool operator==(const MemoryProcessSnapshot&) const = default;
};

} // namespace corvane
