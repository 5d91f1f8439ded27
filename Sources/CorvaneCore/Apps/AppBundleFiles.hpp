#pragma once

// Reading the files of another program's bundle: its Info.plist, its marker files, its main
// executable's header and its icon. A bundle is another program's data, so nothing here follows a
// symbolic link (the bundle folder itself included), only regular files are opened (a named pipe
// called "Info.plist" must not hang the scan), and each open is non-blocking with a byte cap.
// Names taken from the Info.plist (`CFBundleExecutable`, `CFBundleIconFile`) must be one plain
// file name: isPlainFileName() says which are.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::AppBundleFiles {

// Non-empty, not "." or "..", and without "/" or NUL.
bool isPlainFileName(std::string_view name);

enum class EntryState {
    missing,     // nothing at that place (or a folder on the way is missing)
    regularFile, // a regular file, reached without any link
    other,       // something else: a folder, a link (anywhere on the way), a pipe, or unreadable
};

// What lies at bundle/<components...>. Each component must be a plain file name.
EntryState entryState(const std::filesystem::path& bundle, std::initializer_list<std::string_view> components);

// The first `maximumBytes` of the regular file at bundle/<components...> (all of it when
// `wholeFileOnly` is false and it is shorter), with its size; none when it is not a regular file
// reached without links, cannot be read, or, with `wholeFileOnly`, is larger than the cap.
struct FileBytes {
    std::string bytes;
    std::uint64_t fileSize = 0;
};
std::optional<FileBytes> readRegularFile(const std::filesystem::path& bundle,
                                         std::initializer_list<std::string_view> components,
                                         std::int64_t maximumBytes, bool wholeFileOnly);

} // namespace corvane::AppBundleFiles
