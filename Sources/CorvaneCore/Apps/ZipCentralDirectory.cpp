/*
 * Reads a zip archive from its end backwards and refuses it with one sentence at the first
 * inconsistency. The tail of the file gives the end record, which, directly or through the Zip64
 * record, gives the directory's place, size and entry count. Once these agree with each other, the
 * directory is loaded whole and walked entry by entry, and then each local header is compared with
 * its entry in file order. The order matters: each stage's bounds checks rest on values that the
 * stage before has checked.
 */
#include "CorvaneCore/Apps/ZipCentralDirectory.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <numeric>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"

namespace corvane {

namespace {

// Signatures are compared as little-endian numbers, so the bytes 50 4b 05 06 in the file read as
// 0x06054b50.
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kDirectorySignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
// These sizes cover only the fixed part of each record. Names, extra fields and comments follow
// it, with their lengths stored inside the fixed part.
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kDirectoryHeaderSize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
// The comment length is a 16-bit field, so no comment can be longer than this.
constexpr std::size_t kLargestComment = 65'535;

// Built byte by byte, so neither the host's byte order nor alignment matters: 10 02 gives 0x0210,
// or 528. None of the three readers checks bounds; the caller must have made sure that the 2, 4 or
// 8 bytes exist.
std::uint16_t zipRead16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t zipRead32(const unsigned char* p) { return zipRead16(p) | (static_cast<std::uint32_t>(zipRead16(p + 2)) << 16); }
std::uint64_t zipRead64(const unsigned char* p) { return zipRead32(p) | (static_cast<std::uint64_t>(zipRead32(p + 4)) << 32); }

// Reads exactly `size` bytes at `offset`; false at the end of the file or on an error (errno kept).
bool zipReadAt(int fd, std::uint64_t offset, std::size_t size, std::string& bytes) {
    bytes.resize(size);
    const ssize_t count = readAtMost(fd, bytes.data(), size, static_cast<off_t>(offset));
    if (count < 0) return false;
    if (static_cast<std::size_t>(count) < size) {
        // A short read is not a system error, so errno is cleared to keep an older value from
        // being reported as the cause.
        errno = 0;
        return false;
    }
    return true;
}

// The pointer lasts only as long as the string's buffer: resizing or refilling the string makes it
// invalid.
const unsigned char* zipBytes(const std::string& bytes, std::size_t at = 0) {
    return reinterpret_cast<const unsigned char*>(bytes.data()) + at;
}

std::string zipQuoted(const std::string& name) { return "\"" + name + "\""; }

// Every refusal is returned through here, so a refused archive comes back with no entries, even
// when some had already been read.
ZipDirectoryReading zipProblem(std::string problem) {
    ZipDirectoryReading reading;
    reading.problem = std::move(problem);
    return reading;
}

const char* const kCutShort = "The archive's central directory is missing or cut short: the file is truncated or not a zip archive.";

// The Zip64 extra field of a directory entry supplies, in this order, each of the four values
// whose ordinary field holds its "see Zip64" mark.
bool zipApplyZip64Extra(const unsigned char* extra, std::size_t size, ZipDirectoryEntry& entry, bool wantUncompressed,
                        bool wantCompressed, bool wantOffset, bool wantDisk, std::uint32_t& disk) {
    // Walks blocks made of a 2-byte id, a 2-byte length and that many bytes of data. A block
    // reaching past the extra field fails; fewer than 4 bytes left at the end are ignored.
    for (std::size_t at = 0; at + 4 <= size;) {
        const std::uint16_t id = zipRead16(extra + at);
        const std::uint16_t length = zipRead16(extra + at + 2);
        if (at + 4 + length > size) return false;
        if (id == 0x0001) {
            const unsigned char* field = extra + at + 4;
            std::size_t left = length;
            // Takes the next 8 bytes and moves on. Values that were not marked take no space: with
            // only the uncompressed size and the offset marked, bytes 0-7 are the size and bytes
            // 8-15 the offset.
            const auto take64 = [&](std::uint64_t& value) {
                if (left < 8) return false;
                value = zipRead64(field);
                field += 8;
                left -= 8;
                return true;
            };
            if (wantUncompressed && !take64(entry.uncompressedSize)) return false;
            if (wantCompressed && !take64(entry.compressedSize)) return false;
            if (wantOffset && !take64(entry.localHeaderOffset)) return false;
            if (wantDisk) {
                if (left < 4) return false;
                disk = zipRead32(field);
            }
            return true;
        }
        at += 4 + static_cast<std::size_t>(length);
    }
    // With no Zip64 block found, the entry is acceptable only if none of its fields was waiting
    // for a value.
    return !(wantUncompressed || wantCompressed || wantOffset || wantDisk);
}

} // namespace

ZipDirectoryReading readZipCentralDirectory(int fd, std::int64_t maximumEntries) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return zipProblem(std::string("The archive could not be read: ") + std::strerror(errno) + ".");
    if (!S_ISREG(info.st_mode)) return zipProblem("The archive is not a regular file.");
    const auto fileSize = static_cast<std::uint64_t>(info.st_size);
    // Also guarantees that tailSize is at least kEndSize, so the start of the backward search
    // below cannot wrap below zero.
    if (fileSize < kEndSize) return zipProblem(kCutShort);

    // ---- The end record: the last one whose comment reaches exactly the end of the file.
    const std::size_t tailSize = static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kEndSize + kLargestComment));
    std::string tail;
    if (!zipReadAt(fd, fileSize - tailSize, tailSize, tail)) {
        // An errno of 0 means that the file ended early, for instance because it shrank after
        // fstat; it is reported as an input/output error.
        return zipProblem(std::string("The archive could not be read: ") + std::strerror(errno != 0 ? errno : EIO) + ".");
    }
    std::optional<std::size_t> endAt;
    // The test decrements before the body runs, so the first position tried is tailSize - 22, the
    // last place where a whole record fits, and the last is 0. The length condition passes over
    // signature bytes that merely occur inside a comment: with a 10-byte comment the record must
    // start 32 bytes before the end.
    for (std::size_t at = tailSize - kEndSize + 1; at-- > 0;) {
        if (zipRead32(zipBytes(tail, at)) == kEndSignature && at + kEndSize + zipRead16(zipBytes(tail, at + 20)) == tailSize) {
            endAt = at;
            break;
        }
    }
    if (!endAt) return zipProblem(kCutShort);
    const unsigned char* end = zipBytes(tail, *endAt);
    const std::uint64_t endOffset = fileSize - tailSize + *endAt;
    // In an archive kept in one file both disk numbers are 0, and the entry count for this disk
    // equals the total count.
    if (zipRead16(end + 4) != 0 || zipRead16(end + 6) != 0 || zipRead16(end + 8) != zipRead16(end + 10)) {
        return zipProblem("The archive is split over several disks.");
    }
    std::uint64_t total = zipRead16(end + 10);
    std::uint64_t directorySize = zipRead32(end + 12);
    std::uint64_t directoryOffset = zipRead32(end + 16);
    // Where the directory has to stop: at the end record here, or at the Zip64 end record if one
    // is found below.
    std::uint64_t directoryEnd = endOffset;

    // ---- Zip64: the locator right before the end record points at the Zip64 end record, which
    // follows the directory and reaches the locator.
    const bool locator = endOffset >= kZip64LocatorSize && *endAt >= kZip64LocatorSize &&
                         zipRead32(zipBytes(tail, *endAt - kZip64LocatorSize)) == kZip64LocatorSignature;
    if (locator) {
        const unsigned char* found = zipBytes(tail, *endAt - kZip64LocatorSize);
        // The locator stores the record's absolute file offset at byte 8, the disk holding it at
        // byte 4 and the number of disks at byte 16.
        const std::uint64_t recordOffset = zipRead64(found + 8);
        if (zipRead32(found + 4) != 0 || zipRead32(found + 16) != 1) return zipProblem("The archive is split over several disks.");
        std::string record;
        // The size stored in the record leaves out its first 12 bytes, the signature and the size
        // field itself. A plain 56-byte record therefore stores 44, and offset + 12 + 44 has to
        // land on the locator.
        if (recordOffset > endOffset - kZip64LocatorSize || !zipReadAt(fd, recordOffset, kZip64EndSize, record) ||
            zipRead32(zipBytes(record)) != kZip64EndSignature ||
            recordOffset + 12 + zipRead64(zipBytes(record, 4)) != endOffset - kZip64LocatorSize) {
            return zipProblem(kCutShort);
        }
        const unsigned char* r = zipBytes(record);
        if (zipRead32(r + 16) != 0 || zipRead32(r + 20) != 0 || zipRead64(r + 24) != zipRead64(r + 32)) {
            return zipProblem("The archive is split over several disks.");
        }
        // The Zip64 values replace all three ordinary ones, whether or not those hold their marks.
        total = zipRead64(r + 32);
        directorySize = zipRead64(r + 40);
        directoryOffset = zipRead64(r + 48);
        directoryEnd = recordOffset;
    } else if (total == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF) {
        // A mark says that the real value is in a Zip64 record, but without a locator there is
        // none to read.
        return zipProblem(kCutShort);
    }
    // The first comparison keeps the unsigned subtraction from wrapping. After this check
    // directorySize is smaller than the file, which bounds the buffer read below.
    if (directoryOffset > directoryEnd || directoryEnd - directoryOffset != directorySize) {
        return zipProblem("The archive's central directory does not lie where its end record says: the file is cut short or damaged.");
    }
    // A negative maximum means no limit.
    if (maximumEntries >= 0 && total > static_cast<std::uint64_t>(maximumEntries)) {
        return zipProblem("The archive holds more than " + std::to_string(maximumEntries) + " entries.");
    }
    // Each entry takes at least 46 bytes, so a 100-byte directory can hold 2 at most. This bounds
    // the reserve below by the directory's real size instead of by an announced count.
    if (total > directorySize / kDirectoryHeaderSize) {
        return zipProblem("The archive's central directory is too short for the " + std::to_string(total) + " entries it announces.");
    }

    // ---- The directory's entries.
    std::string directory;
    if (!zipReadAt(fd, directoryOffset, static_cast<std::size_t>(directorySize), directory)) return zipProblem(kCutShort);
    ZipDirectoryReading reading;
    reading.entries.reserve(static_cast<std::size_t>(total));
    std::size_t at = 0;
    for (std::uint64_t index = 0; index < total; ++index) {
        const std::string damaged = "The archive's central directory is damaged at entry " + std::to_string(index + 1) + ".";
        // The size test comes first, so the signature and the fixed fields are read only when the
        // whole header is in the buffer.
        if (at + kDirectoryHeaderSize > directory.size() || zipRead32(zipBytes(directory, at)) != kDirectorySignature) {
            return zipProblem(damaged);
        }
        const unsigned char* h = zipBytes(directory, at);
        const std::size_t nameSize = zipRead16(h + 28);
        const std::size_t extraSize = zipRead16(h + 30);
        const std::size_t commentSize = zipRead16(h + 32);
        // Must come before the name is copied and the extra field is parsed, since both use these
        // lengths as they stand in the file.
        if (at + kDirectoryHeaderSize + nameSize + extraSize + commentSize > directory.size()) return zipProblem(damaged);
        ZipDirectoryEntry entry;
        entry.method = zipRead16(h + 10);
        entry.compressedSize = zipRead32(h + 20);
        entry.uncompressedSize = zipRead32(h + 24);
        entry.localHeaderOffset = zipRead32(h + 42);
        std::uint32_t disk = zipRead16(h + 34);
        entry.name.assign(directory, at + kDirectoryHeaderSize, nameSize);
        // The four conditions are evaluated before the call, so they test the ordinary fields and
        // not the values that the function then writes into entry and disk.
        if (!zipApplyZip64Extra(h + kDirectoryHeaderSize + nameSize, extraSize, entry, entry.uncompressedSize == 0xFFFFFFFF,
                                entry.compressedSize == 0xFFFFFFFF, entry.localHeaderOffset == 0xFFFFFFFF, disk == 0xFFFF,
                                disk)) {
            return zipProblem(damaged);
        }
        if (disk != 0) return zipProblem("The archive is split over several disks.");
        reading.entries.push_back(std::move(entry));
        at += kDirectoryHeaderSize + nameSize + extraSize + commentSize;
    }
    // Bytes left after the last announced entry are refused, so the count and the directory's size
    // have to describe the same entries.
    if (at != directory.size()) {
        return zipProblem("The archive's central directory holds more than the " + std::to_string(total) + " entries it announces.");
    }

    // ---- Each local header agrees with its directory entry, and no entry runs into the next.
    std::vector<std::size_t> order(reading.entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return reading.entries[a].localHeaderOffset < reading.entries[b].localHeaderOffset;
    });
    std::string local;
    for (std::size_t position = 0; position < order.size(); ++position) {
        const auto& entry = reading.entries[order[position]];
        // An entry has to end before the next local header; the last one has to end before the
        // directory. Two entries sharing one offset cannot both pass, because the first would have
        // a boundary equal to its own start.
        const std::uint64_t boundary =
            position + 1 < order.size() ? reading.entries[order[position + 1]].localHeaderOffset : directoryOffset;
        // The offset is compared before the subtraction so that it cannot wrap; the 30-byte header
        // must then fit in front of the directory.
        if (entry.localHeaderOffset > directoryOffset || directoryOffset - entry.localHeaderOffset < kLocalHeaderSize ||
            !zipReadAt(fd, entry.localHeaderOffset, kLocalHeaderSize, local) || zipRead32(zipBytes(local)) != kLocalSignature) {
            return zipProblem("The entry " + zipQuoted(entry.name) + " has no local header where the central directory places it.");
        }
        const std::size_t nameSize = zipRead16(zipBytes(local, 26));
        const std::size_t extraSize = zipRead16(zipBytes(local, 28));
        const std::uint16_t method = zipRead16(zipBytes(local, 8));
        std::string localName;
        if (!zipReadAt(fd, entry.localHeaderOffset + kLocalHeaderSize, nameSize, localName)) {
            return zipProblem("The entry " + zipQuoted(entry.name) + " has no local header where the central directory places it.");
        }
        if (localName != entry.name) {
            return zipProblem("The entry " + zipQuoted(entry.name) + " of the central directory is named " + zipQuoted(localName) +
                              " in its local header.");
        }
        if (method != entry.method) {
            return zipProblem("The entry " + zipQuoted(entry.name) +
                              " is compressed differently in its local header and in the central directory.");
        }
        // Uses the local header's own extra length, which may differ from the directory's. A
        // header at 0 with a 5-byte name and no extra field puts the data at 35, so 100 compressed
        // bytes need a boundary of at least 135. A gap before the boundary is accepted, which
        // leaves room for a data descriptor.
        const std::uint64_t dataStart = entry.localHeaderOffset + kLocalHeaderSize + nameSize + extraSize;
        if (dataStart > boundary || boundary - dataStart < entry.compressedSize) {
            return zipProblem("The entry " + zipQuoted(entry.name) + " overlaps the next entry of the archive.");
        }
    }
    return reading;
}

} // namespace corvane
