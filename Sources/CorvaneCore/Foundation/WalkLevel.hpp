#pragma once

// One folder's step of the file-listing walk (Foundation/FileSystemUtilities, same rules), for a
// caller that spreads one walk over threads while it walks.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/FileMetadata.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane::FileSystemUtilities {

// What the walk finds directly inside one folder: the files it lists there, in listing order,
// and the sub-folders it would enter, each placed after the files listed before it. Listing each
// such sub-folder the same way and joining the levels back in this order gives exactly the files
// of the serial walk.
struct WalkLevel {
    struct Folder {
        std::size_t filesBefore = 0; // how many of `files` the walk lists before this folder's own
        std::string name;
    };
    // The compact form (WalkLevelOptions::compact) keeps no path per file: each file's name below
    // the folder follows the previous one's in `names`, beside the sizes content comparison reads,
    // and `files` stays empty.
    struct ListedFile {
        std::uint32_t nameEnd = 0; // this file's name is `names` from the previous file's end to here
        std::int64_t logicalSize = 0;
        std::int64_t allocatedSize = 0;
    };
    std::vector<FileMetadata> files;
    std::vector<Folder> folders;
    std::string names;
    std::vector<ListedFile> listed;
    // The deferred form (WalkLevelOptions::deferPaths): `files` keep an empty `url` and each file's
    // name below the folder ends in `names` at `nameEnds[i]`; pathOf builds the path when it is kept.
    std::vector<std::uint32_t> nameEnds;
    // The folder itself could not be listed for lack of permission (noted by the caller, which
    // knows whether it is a start).
    bool unreadable = false;

    std::string_view nameOf(std::size_t file) const {
        const std::uint32_t begin = file == 0 ? 0 : nameEnds[file - 1];
        return std::string_view(names).substr(begin, nameEnds[file] - begin);
    }

    // Files listed here, in whichever form.
    std::size_t fileCount() const { return files.size() + listed.size(); }
};

struct WalkLevelOptions {
    const ScanCancellationToken* cancellationToken = nullptr;
    const std::atomic<bool>* stopRequested = nullptr;
    // Left out besides the names every walk leaves out.
    const NameSet* additionalSkippedDirectoryNames = nullptr;
    // At most this many files from this level (none: unlimited).
    std::optional<std::int64_t> maximumFileCount;
    // False: sub-folders are walked right here, from this listing's descriptor, and their files
    // join `files` in walk order (no sub-folder is handed back). For paths grown long, whose text
    // could no longer be opened whole.
    bool handBackFolders = true;
    // Files go to the compact form instead of `files`.
    bool compact = false;
    // Files go to `files` without their path (see WalkLevel::nameEnds): a path costs several hundred
    // bytes once split into its parts, and a walk stopped by a budget lists many it never keeps.
    bool deferPaths = false;
    // Notes what below the folder could not be read (see UnreadableTally).
    UnreadableTally* unreadable = nullptr;
};

// Lists `folder` (path text ending in "/", opened as the walk opens a folder below its start: a
// link is not followed) with its entries at `depth` (sub-folders only when depth - 1 >= 0). False
// when it can't be listed or the listing ended early (cancel, stop, budget); what was found by
// then stays in `level`.
bool listWalkLevel(const std::string& folder, int depth, const WalkLevelOptions& options, WalkLevel& level);

} // namespace corvane::FileSystemUtilities
