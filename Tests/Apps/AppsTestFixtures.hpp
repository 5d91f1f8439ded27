#pragma once

// Small fixture trees for the Applications tests: application bundles with an Info.plist (XML or
// binary), marker files and an executable header; files that occupy a given number of bytes on
// disk; and scan contexts over a temporary system root and home folder.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "Support/PropertyListFixtures.hpp"
#include "Support/TempDir.hpp"

namespace corvane::testing {

// <key>…</key> followed by a value element, e.g. {"CFBundleName", "<string>Tool</string>"}.
using PlistEntries = std::vector<std::pair<std::string, std::string>>;

inline std::string plistString(const std::string& text) { return "<string>" + text + "</string>"; }

inline std::string infoPlistXml(const PlistEntries& entries) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : entries) xml += "  <key>" + key + "</key>" + value + "\n";
    return xml + "</dict>\n</plist>\n";
}

// Writes bundle/Contents/Info.plist (binary form when asked) and returns the bundle's path.
inline std::filesystem::path writeAppBundle(const std::filesystem::path& bundle, const PlistEntries& entries,
                                            bool binary = false) {
    std::filesystem::create_directories(bundle / "Contents");
    const auto xml = infoPlistXml(entries);
    std::ofstream(bundle / "Contents/Info.plist", std::ios::binary) << (binary ? binaryPropertyList(xml) : xml);
    return bundle;
}

inline void writeFixtureFile(const std::filesystem::path& file, const std::string& contents = {}) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << contents;
}

// A file that occupies at least `bytes` on disk (allocated, not sparse).
inline void writeAllocatedFile(const std::filesystem::path& file, std::int64_t bytes) {
    std::filesystem::create_directories(file.parent_path());
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    if (bytes > 0 && ::posix_fallocate(fd, 0, bytes) != 0) {
        const std::string block(65536, 'x');
        for (std::int64_t written = 0; written < bytes;) {
            const auto chunk = static_cast<std::size_t>(std::min<std::int64_t>(65536, bytes - written));
            if (::write(fd, block.data(), chunk) <= 0) break;
            written += static_cast<std::int64_t>(chunk);
        }
    }
    ::close(fd);
}

// Sets the modification time of a file or folder.
inline void setModificationTime(const std::filesystem::path& item, std::chrono::system_clock::time_point when) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimensat(AT_FDCWD, item.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// A universal executable header with an x86_64 and an arm64 slice (big-endian table).
inline std::string universalExecutableBytes() {
    std::string bytes(0x2010, '\0');
    const auto put = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
    };
    put(0, 0xCAFEBABE);
    put(4, 2);
    // cputype, cpusubtype, offset, size, align
    put(8, 0x01000007), put(12, 3), put(16, 0x1000), put(20, 0x10), put(24, 12);
    put(28, 0x0100000C), put(32, 0), put(36, 0x2000), put(40, 0x10), put(44, 14);
    return bytes;
}

// A home folder and a system root side by side in one temporary folder.
struct AppsFixtureTree {
    TempDir temp;
    std::filesystem::path home = temp.mkdir("home");
    std::filesystem::path root = temp.mkdir("root");

    ScanContext context(int depth = 12) const {
        ScanContext context;
        context.homeDirectory = home;
        context.systemRoot = root;
        context.maximumTraversalDepth = depth;
        context.now = std::chrono::system_clock::now();
        return context;
    }
};

} // namespace corvane::testing
