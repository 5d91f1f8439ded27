#pragma once

// Archives written with libarchive for the archive-reading tests: members in any format and
// compression the library writes, to disk or to memory (to be a member of another).

#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <string>
#include <vector>

namespace corvane::testing {

struct ZipMember {
    std::string name;
    std::string contents;
    bool symbolicLink = false; // contents is then the link's target
};

// Writes the members with libarchive into an open writer of the format.
inline void writeMembers(archive* writer, const std::vector<ZipMember>& members) {
    for (const auto& member : members) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, member.name.c_str());
        if (member.symbolicLink) {
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, member.contents.c_str());
            archive_entry_set_perm(entry, 0777);
            archive_write_header(writer, entry);
        } else {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_size(entry, static_cast<la_int64_t>(member.contents.size()));
            archive_write_header(writer, entry);
            archive_write_data(writer, member.contents.data(), member.contents.size());
        }
        archive_entry_free(entry);
    }
}

// The bytes `writer` (its format and filters set, not yet opened) writes for the members; the
// writer is freed.
inline std::string bytesWritten(archive* writer, const std::vector<ZipMember>& members) {
    std::size_t size = 1'048'576;
    for (const auto& member : members) size += member.name.size() + member.contents.size() + 4'096;
    std::string bytes(size, '\0');
    std::size_t used = 0;
    archive_write_set_bytes_in_last_block(writer, 1);
    EXPECT_EQ(archive_write_open_memory(writer, bytes.data(), bytes.size(), &used), ARCHIVE_OK);
    writeMembers(writer, members);
    archive_write_close(writer);
    archive_write_free(writer);
    bytes.resize(used);
    return bytes;
}

using ArchiveSetter = int (*)(archive*);

// The bytes of an archive in the given format (archive_write_set_format_…) and compression
// (archive_write_add_filter_…, none when null).
inline std::string archiveBytesAs(const std::vector<ZipMember>& members, ArchiveSetter format,
                                  ArchiveSetter filter = nullptr) {
    archive* writer = archive_write_new();
    EXPECT_EQ(format(writer), ARCHIVE_OK) << archive_error_string(writer);
    if (filter) {
        EXPECT_EQ(filter(writer), ARCHIVE_OK) << archive_error_string(writer);
    }
    return bytesWritten(writer, members);
}

} // namespace corvane::testing
