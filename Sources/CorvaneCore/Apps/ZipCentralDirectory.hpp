#pragma once

// The central directory of a zip archive, read and checked before anything of the archive is
// unpacked. A zip names each entry twice: in the local header before its data and in the central
// directory at the end. Readers that stream the local headers and readers that seek through the
// directory can then see different archives; an archive whose two copies disagree, or whose
// directory is cut off, is refused here rather than unpacked by one reading of it.
//
// Checked: the end record lies at the very end of the file (its comment reaching the last byte),
// its Zip64 forms where the counts or offsets need them; the directory lies inside the file and
// ends where the end record begins; every entry's local header is where the directory says, with
// the same name byte for byte and the same compression method; no entry's data runs into the
// next local header or the directory. Archives split over several disks are refused.

#include <cstdint>
#include <string>
#include <vector>

namespace corvane {

struct ZipDirectoryEntry {
    std::string name; // as stored, not converted
    std::uint64_t localHeaderOffset = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    std::uint16_t method = 0;
};

struct ZipDirectoryReading {
    std::vector<ZipDirectoryEntry> entries; // in directory order
    std::string problem;                    // empty when the archive is sound; else one sentence

    bool sound() const { return problem.empty(); }
};

// Reads the archive open at `fd` with pread (its file offset is left alone). More than
// `maximumEntries` entries is a problem too, found before they are read.
ZipDirectoryReading readZipCentralDirectory(int fd, std::int64_t maximumEntries);

} // namespace corvane
