#pragma once

// A set of files with identical content (same logical size and the same SHA-256 of the whole
// content), as the Files scan's duplicate detection finds them.

#include <cstdint>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/FileMetadata.hpp"

namespace corvane {

struct DuplicateGroup {
    std::string hash; // lower-case hexadecimal SHA-256 that every file shares (64 characters)
    std::vector<FileMetadata> files; // two or more, ascending by full path

    bool operator==(const DuplicateGroup&) const = default;

    // Allocated bytes of every file but the first; 0 for fewer than two files.
    std::int64_t reclaimableBytes() const {
        std::int64_t total = 0;
        for (std::size_t i = 1; i < files.size(); ++i) total += files[i].allocatedSize;
        return total;
    }
};

} // namespace corvane
