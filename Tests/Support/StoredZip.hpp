#pragma once

// The bytes of a small ZIP archive written by hand: members stored (not compressed) with the
// "names are UTF-8" flag, as archivers on other systems write them.

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::testing {

struct StoredZipMember {
    std::string name;
    std::string contents;
};

// A stored (uncompressed) ZIP written byte by byte, its names flagged as UTF-8 (general-purpose
// bit 11) with no extra fields: the form many archivers write, which libarchive converts to the
// locale's character set.
inline std::string utf8FlaggedStoredZip(const std::vector<StoredZipMember>& members) {
    const auto crc32 = [](const std::string& data) {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (unsigned char byte : data) {
            crc ^= byte;
            for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    const auto put16 = [](std::string& out, std::uint32_t value) {
        out.push_back(static_cast<char>(value & 0xFF));
        out.push_back(static_cast<char>((value >> 8) & 0xFF));
    };
    const auto put32 = [&](std::string& out, std::uint32_t value) {
        put16(out, value & 0xFFFF);
        put16(out, value >> 16);
    };
    std::string archive, directory;
    for (const auto& member : members) {
        const std::uint32_t offset = static_cast<std::uint32_t>(archive.size());
        const std::uint32_t crc = crc32(member.contents);
        const auto size = static_cast<std::uint32_t>(member.contents.size());
        const auto nameSize = static_cast<std::uint32_t>(member.name.size());
        put32(archive, 0x04034b50);
        for (std::uint32_t field : {20u, 0x0800u, 0u, 0u, 0x21u}) put16(archive, field); // version, flags, stored, time, date
        put32(archive, crc);
        put32(archive, size);
        put32(archive, size);
        put16(archive, nameSize);
        put16(archive, 0);
        archive += member.name + member.contents;

        put32(directory, 0x02014b50);
        for (std::uint32_t field : {0x031Eu, 20u, 0x0800u, 0u, 0u, 0x21u}) put16(directory, field);
        put32(directory, crc);
        put32(directory, size);
        put32(directory, size);
        for (std::uint32_t field : {nameSize, 0u, 0u, 0u, 0u}) put16(directory, field);
        put32(directory, 0100644u << 16);
        put32(directory, offset);
        directory += member.name;
    }
    const auto directoryOffset = static_cast<std::uint32_t>(archive.size());
    archive += directory;
    put32(archive, 0x06054b50);
    for (std::uint32_t field : {0u, 0u, static_cast<std::uint32_t>(members.size()), static_cast<std::uint32_t>(members.size())}) {
        put16(archive, field);
    }
    put32(archive, static_cast<std::uint32_t>(directory.size()));
    put32(archive, directoryOffset);
    put16(archive, 0);
    return archive;
}

} // namespace corvane::testing
