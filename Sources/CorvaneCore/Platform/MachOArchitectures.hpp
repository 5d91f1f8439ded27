#pragma once

// The processor architectures an executable carries, read from its own header: a thin Mach-O
// file (32- or 64-bit, either byte order) holds one, a universal ("fat") file a table of slices
// (32- or 64-bit table, either byte order). Only the header is read (a few KiB), never the code.
// Architecture names are those the platform's tools print: "i386", "x86_64", "x86_64h", "arm64",
// "arm64e", "arm64_32", "armv7", "ppc", ... ; an unknown processor is named by its numbers.
//
// A file whose header is not one of these, or whose slice table is implausible (no slices, more
// than 32, a slice outside the file or overlapping the table), gives no slices: a Java class file
// shares the universal magic number and is told apart by that.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

struct MachOSlice {
    std::string architecture;
    std::int32_t cpuType = 0;
    std::int32_t cpuSubtype = 0;  // with the capability bits removed
    std::uint64_t offset = 0;     // where the slice starts in the file (0 for a thin file)
    std::uint64_t size = 0;       // its length in bytes (the whole file for a thin file)

    bool operator==(const MachOSlice&) const = default;
};

namespace MachOArchitectures {

// The most slices a universal file may list.
inline constexpr std::uint32_t maximumSliceCount = 32;
// How much of the file the header reading needs at most.
inline constexpr std::int64_t headerBytes = 4096;

// The slices described by the leading bytes of a file of fileSize bytes.
std::vector<MachOSlice> slices(std::string_view leadingBytes, std::uint64_t fileSize);
// The slices of the file at the path (symbolic links followed); none when it cannot be read.
std::vector<MachOSlice> slices(const std::filesystem::path& file);

// The platform tools' name for a processor type and subtype.
std::string architectureName(std::int32_t cpuType, std::int32_t cpuSubtype);

// The architecture names separated by blanks and ended by a line feed, in slice order, the way
// the platform's architecture tool lists them; empty for no slices.
std::string architectureList(const std::vector<MachOSlice>& slices);

} // namespace MachOArchitectures

} // namespace corvane
