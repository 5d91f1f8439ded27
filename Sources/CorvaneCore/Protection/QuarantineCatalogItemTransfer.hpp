#pragma once

// Moving one item between two open folders without ever following a symbolic link and without
// ever replacing what already lies at the target name. Used by the quarantine (into the
// quarantine folder and back out on restore) and by the action executor's move into a folder.
//
// Folders are opened one component at a time from "/" with O_NOFOLLOW, so a path whose folders
// hold a link is refused (ELOOP/ENOTDIR) instead of being led elsewhere. Callers that accept a
// path whose folders may legitimately be links (a home folder reached through a link) resolve
// the folders first with resolvingParentFolders(), test the resolved place, and then open it
// here: a link swapped in after the test still makes the open fail.
//
// Within one file system an item moves by renameat2(RENAME_NOREPLACE). Across file systems it
// is copied (folders recursively, regular files with their permission bits and times, symbolic
// links as links; other kinds of entries are refused with ENOTSUP), flushed to disk, and only
// then is the original removed.

#include <filesystem>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"

namespace corvane::ItemTransfer {

// Opens an absolute folder path without following any symbolic link in it. `error` is the errno
// of the failure (EINVAL for a relative path); the descriptor is invalid then.
UniqueFileDescriptor openFolderWithoutLinks(const std::filesystem::path& absoluteFolder, int& error);

// The absolute path with every folder above its last component resolved (realpath of the
// longest existing ancestor, the missing rest appended as written, "." and ".." removed
// lexically first); the last component itself is kept as written and not followed. "/" stays "/".
std::filesystem::path resolvingParentFolders(const std::filesystem::path& absolutePath);

// The path with every symbolic link resolved, the last component included, when it exists;
// otherwise resolvingParentFolders().
std::filesystem::path fullyResolvedPath(const std::filesystem::path& absolutePath);

// True when anything, a dangling symbolic link included, is at the path (the last component is
// not followed). Missing parent folders count as nothing there.
bool entryExists(const std::filesystem::path& path);

struct MoveOutcome {
    int error = 0;  // 0, or the errno of the failure
    // Only across file systems: the complete copy is at the target, but the original could not
    // be removed completely (what could be removed is gone). The item now exists twice.
    bool copyKeptAtTarget = false;

    bool succeeded() const { return error == 0; }
};

// Moves the entry `name` of `fromFolder` to `newName` inside `toFolder`. EEXIST when the target
// name is taken; the original is then untouched. When a copy across file systems fails part-way,
// the partial copy is removed and the original stays as it was.
MoveOutcome moveEntry(int fromFolder, const std::string& name, int toFolder, const std::string& newName);

// The names in an open folder, without "." and "..", in the order the file system lists them.
// 0, or the errno of a failed read (the list is then incomplete).
int entryNames(int folder, std::vector<std::string>& names);

// Removes the entry `name` of the open folder without following links: a file or link is
// unlinked, a folder emptied depth-first and removed. 0, or the errno of the first failure.
int removeEntry(int folder, const std::string& name);

} // namespace corvane::ItemTransfer
