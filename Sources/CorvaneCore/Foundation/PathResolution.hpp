#pragma once

// Where a path leads on disk: its folders (or the whole path) with symbolic links resolved. For
// comparing places only (guards, exclusions, protected roots); acting on a place never follows a
// link (Platform/NoFollowFileOperations).

#include <filesystem>

namespace corvane::FileSystemUtilities {

// The absolute path with every folder above its last component resolved (realpath of the
// longest existing ancestor, the missing rest appended as written, "." and ".." removed
// lexically first); the last component itself is kept as written and not followed. "/" stays "/".
std::filesystem::path resolvingParentFolders(const std::filesystem::path& absolutePath);

// The path with every symbolic link resolved, the last component included, when it exists;
// otherwise resolvingParentFolders().
std::filesystem::path fullyResolvedPath(const std::filesystem::path& absolutePath);

} // namespace corvane::FileSystemUtilities
