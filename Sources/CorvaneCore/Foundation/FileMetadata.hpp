#pragma once

// The facts about one file-system item that the scanners work from. Sizes are signed 64-bit
// byte counts; totals add allocated sizes (what the item occupies on disk), never logical ones.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "CorvaneCore/Foundation/FileTime.hpp"

namespace corvane {

struct FileMetadata {
    std::filesystem::path url;           // the item, as given or as the folder listing produced it
    bool isDirectory = false;
    std::int64_t allocatedSize = 0;      // blocks on disk, in bytes
    std::int64_t logicalSize = 0;        // length of the content in bytes
    FileTime contentCreationDate; // absent where the file system keeps no birth time
    FileTime contentModificationDate;
    FileTime contentAccessDate;
    // How many names the item has, and which item it is on which file system (st_dev, st_ino):
    // a file with several hard links is one item, and a folder on another device is a mount.
    // (The link count sits beside the times, which fill 36 bytes, so the record keeps 112.)
    std::uint32_t linkCount = 0;
    std::uint64_t deviceID = 0;
    std::uint64_t inode = 0;

    bool operator==(const FileMetadata&) const = default;
};

// What the listing walk reports for each file it lists.
struct FileEnumerationProgress {
    std::int64_t filesSeen = 0; // files listed so far in this walk, counting this one (first report: 1)
    std::string currentPath;    // absolute path of that file

    bool operator==(const FileEnumerationProgress&) const = default;
};

} // namespace corvane
