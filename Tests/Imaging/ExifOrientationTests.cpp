#include <gtest/gtest.h>

#include <string>

#include "CorvaneCore/Imaging/ExifOrientation.hpp"

namespace corvane {
namespace {

// An APP1 payload with one directory entry: `tag` of `type` with `count` values, its value bytes
// as given (inline when they fit in four bytes, else at `valueOffset`).
std::string exifBlock(bool bigEndian, std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value,
                      std::uint32_t directoryOffset = 8) {
    std::string block("Exif\0\0", 6);
    const auto put16 = [&](std::uint32_t v) {
        if (bigEndian) block += {static_cast<char>(v >> 8), static_cast<char>(v)};
        else block += {static_cast<char>(v), static_cast<char>(v >> 8)};
    };
    const auto put32 = [&](std::uint32_t v) {
        if (bigEndian) put16(v >> 16), put16(v & 0xFFFF);
        else put16(v & 0xFFFF), put16(v >> 16);
    };
    block += bigEndian ? "MM" : "II";
    put16(42);
    put32(directoryOffset);
    put16(1);
    put16(tag);
    put16(type);
    put32(count);
    if (type == 3 || type == 8) {
        put16(value);
        put16(0);
    } else {
        put32(value);
    }
    put32(0);
    return block;
}

int orientationOf(const std::string& block) {
    return exifOrientation(reinterpret_cast<const std::uint8_t*>(block.data()), block.size());
}

TEST(ExifOrientation, ReadsTheFirstDirectorysOrientation) {
    struct Case {
        const char* name;
        std::string block;
        int expected;
    };
    const std::vector<Case> cases{
        {"little-endian short", exifBlock(false, 0x0112, 3, 1, 6), 6},
        {"big-endian short", exifBlock(true, 0x0112, 3, 1, 8), 8},
        {"long", exifBlock(false, 0x0112, 4, 1, 3), 3},
        {"another tag", exifBlock(false, 0x0110, 3, 1, 6), 1},
        {"out of range", exifBlock(false, 0x0112, 3, 1, 9), 1},
        {"zero", exifBlock(false, 0x0112, 3, 1, 0), 1},
        {"text type", exifBlock(false, 0x0112, 2, 1, 6), 1},
        {"no values", exifBlock(false, 0x0112, 3, 0, 6), 1},
        // Three shorts do not fit in the entry: they lie at the offset, here past the end.
        {"values out of the block", exifBlock(false, 0x0112, 3, 3, 0xFFFF), 1},
        {"directory past the end", exifBlock(false, 0x0112, 3, 1, 6, 0xFFFFFFF0), 1},
        {"no byte order", "Exif\0\0XX*\0\x08\0\0\0" + std::string(14, '\0'), 1},
        {"no exif header", "JFIF" + exifBlock(false, 0x0112, 3, 1, 6).substr(4), 1},
        {"cut short", exifBlock(false, 0x0112, 3, 1, 6).substr(0, 20), 1},
        {"empty", "", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(orientationOf(c.block), c.expected) << c.name;
    }
    EXPECT_EQ(exifOrientation(nullptr, 0), 1);
}

} // namespace
} // namespace corvane
