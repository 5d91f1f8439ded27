#pragma once

// libarchive, opened on first use (Foundation/SharedLibrary): only the commands that read
// archives load it and the compression and XML libraries it brings. The table holds the
// functions the update unpacker and the archive scanner call, under their own names without the
// "archive_" prefix.

#include <archive.h>
#include <archive_entry.h>

namespace corvane {

struct ArchiveLibrary {
    decltype(&archive_entry_filetype) entry_filetype = nullptr;
    decltype(&archive_entry_hardlink) entry_hardlink = nullptr;
    decltype(&archive_entry_mtime) entry_mtime = nullptr;
    decltype(&archive_entry_mtime_is_set) entry_mtime_is_set = nullptr;
    decltype(&archive_entry_mtime_nsec) entry_mtime_nsec = nullptr;
    decltype(&archive_entry_pathname) entry_pathname = nullptr;
    decltype(&archive_entry_pathname_utf8) entry_pathname_utf8 = nullptr;
    decltype(&archive_entry_perm) entry_perm = nullptr;
    decltype(&archive_entry_size) entry_size = nullptr;
    decltype(&archive_entry_size_is_set) entry_size_is_set = nullptr;
    decltype(&archive_entry_symlink) entry_symlink = nullptr;
    decltype(&archive_error_string) error_string = nullptr;
    decltype(&archive_filter_count) filter_count = nullptr;
    decltype(&archive_format) format = nullptr;
    decltype(&archive_read_data) read_data = nullptr;
    decltype(&archive_read_data_block) read_data_block = nullptr;
    decltype(&archive_read_free) read_free = nullptr;
    decltype(&archive_read_new) read_new = nullptr;
    decltype(&archive_read_next_header) read_next_header = nullptr;
    decltype(&archive_read_open_fd) read_open_fd = nullptr;
    decltype(&archive_read_open_memory) read_open_memory = nullptr;
    decltype(&archive_read_support_filter_bzip2) read_support_filter_bzip2 = nullptr;
    decltype(&archive_read_support_filter_compress) read_support_filter_compress = nullptr;
    decltype(&archive_read_support_filter_gzip) read_support_filter_gzip = nullptr;
    decltype(&archive_read_support_filter_lz4) read_support_filter_lz4 = nullptr;
    decltype(&archive_read_support_filter_lzip) read_support_filter_lzip = nullptr;
    decltype(&archive_read_support_filter_lzma) read_support_filter_lzma = nullptr;
    decltype(&archive_read_support_filter_rpm) read_support_filter_rpm = nullptr;
    decltype(&archive_read_support_filter_xz) read_support_filter_xz = nullptr;
    decltype(&archive_read_support_filter_zstd) read_support_filter_zstd = nullptr;
    decltype(&archive_read_support_format_7zip) read_support_format_7zip = nullptr;
    decltype(&archive_read_support_format_ar) read_support_format_ar = nullptr;
    decltype(&archive_read_support_format_cab) read_support_format_cab = nullptr;
    decltype(&archive_read_support_format_cpio) read_support_format_cpio = nullptr;
    decltype(&archive_read_support_format_iso9660) read_support_format_iso9660 = nullptr;
    decltype(&archive_read_support_format_lha) read_support_format_lha = nullptr;
    decltype(&archive_read_support_format_rar) read_support_format_rar = nullptr;
    decltype(&archive_read_support_format_rar5) read_support_format_rar5 = nullptr;
    decltype(&archive_read_support_format_raw) read_support_format_raw = nullptr;
    decltype(&archive_read_support_format_tar) read_support_format_tar = nullptr;
    decltype(&archive_read_support_format_xar) read_support_format_xar = nullptr;
    decltype(&archive_read_support_format_zip) read_support_format_zip = nullptr;
    decltype(&archive_read_support_format_zip_seekable) read_support_format_zip_seekable = nullptr;
};

// The library's functions. Where libarchive can't be opened, read_new() gives no reader (as when
// it runs out of memory), which every caller already reports as an archive it could not read;
// nothing else of the table is reached then.
const ArchiveLibrary& archiveApi();

} // namespace corvane
