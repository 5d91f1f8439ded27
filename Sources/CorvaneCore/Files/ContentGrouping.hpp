#pragma once

// The engine behind exact-duplicate detection: which of a list of files have identical content.
//
// Files are bucketed by logical size (a file alone in its size is never read). The files of a
// size are opened together and read side by side, each once: small files whole, large ones first
// by their first and last 64 KiB, and only those still alike to the end; they are split into sets
// by comparing bytes, and each set's SHA-256 is computed from one member's bytes on the way. So a
// group is exactly a set of files with the same size and the same SHA-256, as hashing every
// same-size file in full would give, while most files are never read whole and most bytes are
// compared rather than hashed. A size shared by very many files is first sorted by a 64-bit XXH3
// sketch of each file. Sizes are spread over the bounded pool of `ParallelWork`, largest reads
// first; files are opened without updating their access dates where allowed.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/FileMetadata.hpp"
#include "CorvaneCore/Foundation/ParallelWork.hpp"
#include "CorvaneCore/Foundation/ScanCancellationToken.hpp"

namespace corvane {

class CompactFileIndex;
namespace FileSystemUtilities {
class UnreadableTally;
}

// (files processed so far, files to process, path of the file just processed).
using FileAnalysisProgressHandler =
    std::function<void(int processed, int total, const std::optional<std::string>& currentPath)>;

struct ContentGroup {
    std::string sha256; // 64 lower-case hexadecimal characters
    std::vector<std::size_t> members; // indexes into the input, ascending
};

// Groups of two or more input files (not folders, allocated size above 0) with the same logical
// size and the same SHA-256. Files that cannot be read join no group; `unreadable` (when given)
// notes each one that was there but could not be opened, so that a caller can name it. Groups come ordered by
// the first input position of their size, then of their first member.
//
// Progress is reported on the calling thread: for the first ten processed files, every
// twentieth, and the last, where the total counts the files that share their size with another.
// With a token the readers wait while it is paused; once it is cancelled no further file is
// read and the groups of the files already read are returned. `maximumThreads` 0 means the
// number of hardware threads.
std::vector<ContentGroup> groupFilesByContent(const std::vector<FileMetadata>& files,
                                              const ScanCancellationToken* cancellationToken = nullptr,
                                              const FileAnalysisProgressHandler& progressHandler = {},
                                              unsigned maximumThreads = 0,
                                              FileSystemUtilities::UnreadableTally* unreadable = nullptr);

// The same over a compact index: paths are built only for the files read or reported.
std::vector<ContentGroup> groupFilesByContent(const CompactFileIndex& files,
                                              const ScanCancellationToken* cancellationToken = nullptr,
                                              const FileAnalysisProgressHandler& progressHandler = {},
                                              unsigned maximumThreads = 0,
                                              FileSystemUtilities::UnreadableTally* unreadable = nullptr);

} // namespace corvane
