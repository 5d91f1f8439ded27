#include "CorvaneCore/Platform/ArchiveLibrary.hpp"

#include <mutex>

#include "CorvaneCore/Foundation/SharedLibrary.hpp"

namespace corvane {
namespace {

ArchiveLibrary loadArchiveLibrary() {
    static SharedLibrary library("libarchive.so.13");
    ArchiveLibrary f;
    const bool bound = library.bind(f.entry_filetype, "archive_entry_filetype") &&
                       library.bind(f.entry_hardlink, "archive_entry_hardlink") &&
                       library.bind(f.entry_mtime, "archive_entry_mtime") &&
                       library.bind(f.entry_mtime_is_set, "archive_entry_mtime_is_set") &&
                       library.bind(f.entry_mtime_nsec, "archive_entry_mtime_nsec") &&
                       library.bind(f.entry_pathname, "archive_entry_pathname") &&
                       library.bind(f.entry_pathname_utf8, "archive_entry_pathname_utf8") &&
                       library.bind(f.entry_perm, "archive_entry_perm") && library.bind(f.entry_size, "archive_entry_size") &&
                       library.bind(f.entry_size_is_set, "archive_entry_size_is_set") &&
                       library.bind(f.entry_symlink, "archive_entry_symlink") &&
                       library.bind(f.error_string, "archive_error_string") && library.bind(f.filter_count, "archive_filter_count") && library.bind(f.format, "archive_format") && library.bind(f.read_data, "archive_read_data") &&
                       library.bind(f.read_data_block, "archive_read_data_block") &&
                       library.bind(f.read_free, "archive_read_free") && library.bind(f.read_new, "archive_read_new") &&
                       library.bind(f.read_next_header, "archive_read_next_header") &&
                       library.bind(f.read_open_fd, "archive_read_open_fd") &&
                       library.bind(f.read_open_memory, "archive_read_open_memory") &&
                       library.bind(f.read_support_filter_bzip2, "archive_read_support_filter_bzip2") &&
                       library.bind(f.read_support_filter_compress, "archive_read_support_filter_compress") &&
                       library.bind(f.read_support_filter_gzip, "archive_read_support_filter_gzip") &&
                       library.bind(f.read_support_filter_lz4, "archive_read_support_filter_lz4") &&
                       library.bind(f.read_support_filter_lzip, "archive_read_support_filter_lzip") &&
                       library.bind(f.read_support_filter_lzma, "archive_read_support_filter_lzma") &&
                       library.bind(f.read_support_filter_rpm, "archive_read_support_filter_rpm") &&
                       library.bind(f.read_support_filter_xz, "archive_read_support_filter_xz") &&
                       library.bind(f.read_support_filter_zstd, "archive_read_support_filter_zstd") &&
                       library.bind(f.read_support_format_7zip, "archive_read_support_format_7zip") &&
                       library.bind(f.read_support_format_ar, "archive_read_support_format_ar") &&
                       library.bind(f.read_support_format_cab, "archive_read_support_format_cab") &&
                       library.bind(f.read_support_format_cpio, "archive_read_support_format_cpio") &&
                       library.bind(f.read_support_format_iso9660, "archive_read_support_format_iso9660") &&
                       library.bind(f.read_support_format_lha, "archive_read_support_format_lha") &&
                       library.bind(f.read_support_format_rar, "archive_read_support_format_rar") &&
                       library.bind(f.read_support_format_rar5, "archive_read_support_format_rar5") &&
                       library.bind(f.read_support_format_raw, "archive_read_support_format_raw") &&
                       library.bind(f.read_support_format_tar, "archive_read_support_format_tar") &&
                       library.bind(f.read_support_format_xar, "archive_read_support_format_xar") &&
                       library.bind(f.read_support_format_zip, "archive_read_support_format_zip") &&
                       library.bind(f.read_support_format_zip_seekable, "archive_read_support_format_zip_seekable");
    if (bound) return f;
    ArchiveLibrary missing;
    missing.read_new = []() -> archive* { return nullptr; };
    return missing;
}

} // namespace

const ArchiveLibrary& archiveApi() {
    static std::once_flag once;
    static ArchiveLibrary loaded;
    std::call_once(once, [] { loaded = loadArchiveLibrary(); });
    return loaded;
}

} // namespace corvane
