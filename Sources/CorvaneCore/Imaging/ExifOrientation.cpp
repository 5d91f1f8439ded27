/*
 * Walks the TIFF structure inside an EXIF payload to find one orientation number. The first two
 * TIFF bytes set the reader's byte order, and offsets count from there, not from the start of the
 * payload. Offsets taken from the picture pass has() before u16 or u32, which check nothing, read
 * at them.
 */
#include "CorvaneCore/Imaging/ExifOrientation.hpp"

#include <cstring>

namespace corvane {
namespace {

struct TiffReader {
    const std::uint8_t* data;
    std::size_t length;
    bool bigEndian;

    // Subtracting after the first test avoids offset + count, which could wrap round for a huge
    // offset.
    bool has(std::size_t offset, std::size_t count) const { return offset <= length && count <= length - offset; }
    std::uint32_t u16(std::size_t at) const {
        return bigEndian ? (std::uint32_t{data[at]} << 8 | data[at + 1]) : (std::uint32_t{data[at + 1]} << 8 | data[at]);
    }
    std::uint32_t u32(std::size_t at) const {
        return bigEndian ? (u16(at) << 16 | u16(at + 2)) : (u16(at + 2) << 16 | u16(at));
    }
};

constexpr std::uint32_t orientationTag = 0x0112;
enum : std::uint32_t { typeShort = 3, typeLong = 4, typeSignedShort = 8, typeSignedLong = 9 };

} // namespace

int exifOrientation(const std::uint8_t* payload, std::size_t length) {
    static constexpr char header[] = {'E', 'x', 'i', 'f', 0, 0};
    // The 8 bytes after the header let the byte-order mark and the directory offset at 4 to 7 be
    // read without has().
    if (!payload || length < sizeof header + 8 || std::memcmp(payload, header, sizeof header) != 0) return 1;
    TiffReader tiff{payload + sizeof header, length - sizeof header, false};
    if (tiff.data[0] == 'M' && tiff.data[1] == 'M') tiff.bigEndian = true;
    else if (!(tiff.data[0] == 'I' && tiff.data[1] == 'I')) return 1;

    const std::size_t directory = tiff.u32(4);
    if (!tiff.has(directory, 2)) return 1;
    const std::size_t entries = tiff.u16(directory);
    for (std::size_t index = 0; index < entries; ++index) {
        // Entries follow a two-byte count: with the directory at 8, entry 1 starts at 22.
        const std::size_t entry = directory + 2 + 12 * index;
        if (!tiff.has(entry, 12)) return 1;
        if (tiff.u16(entry) != orientationTag) continue;
        const std::uint32_t type = tiff.u16(entry + 2);
        const std::uint32_t count = tiff.u32(entry + 4);
        const std::size_t valueBytes = (type == typeShort || type == typeSignedShort) ? 2 : 4;
        if (count == 0 || (type != typeShort && type != typeSignedShort && type != typeLong && type != typeSignedLong)) return 1;
        // Values of more than four bytes lie elsewhere in the block; the first one is what counts.
        std::size_t at = entry + 8;
        // One short takes 2 bytes and sits at entry + 8; three take 6, so that field holds an
        // offset instead. The 64-bit product keeps a count of 0x80000000 from wrapping to 0.
        if (static_cast<std::uint64_t>(count) * valueBytes > 4) {
            at = tiff.u32(entry + 8);
            if (!tiff.has(at, valueBytes)) return 1;
        }
        long value = 0;
        if (type == typeShort) value = tiff.u16(at);
        else if (type == typeSignedShort) value = static_cast<std::int16_t>(tiff.u16(at));
        else if (type == typeLong) value = static_cast<long>(tiff.u32(at));
        else value = static_cast<std::int32_t>(tiff.u32(at));
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

} // namespace corvane
