#pragma once

// File operations that never follow a symbolic link in a path, shared by every part of the
// engine that removes or moves items on the user's behalf (the action executor, the Trash, the
// quarantine, the Trash cleaner).
//
// Folders are opened one component at a time from "/" with O_NOFOLLOW, so a path whose folders
// hold a link is refused (ELOOP or ENOTDIR) instead of being led elsewhere. Entries are then
// handled by name relative to the open folder: a link that is itself the entry is removed or
// moved as the link, and its target is left alone. Callers that accept a path whose folders may
// legitimately be links (a home folder reached through a link) resolve the folders first with
// resolvingParentFolders(), test the resolved place, and then open it here: a link swapped in
// after the test still makes the open fail.
//
// Within one file system an item moves by renameat2(RENAME_NOREPLACE). Across file systems
// moveEntry() copies it (folders with all they hold, regular files with their permission bits and
// times, symbolic links as links; other kinds of entries are refused with ENOTSUP), flushes the
// copy to disk, and only then removes the original.
//
// Nothing here throws or builds messages: failures are errno values, worded by each caller.

#include <filesystem>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/PathResolution.hpp"
#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"

namespace corvane::NoFollowFileOperations {

// Opens an absolute folder path without following any symbolic link in it. `error` is 0, or the
// errno of the failure: ELOOP when a component is a symbolic link, ENOTDIR when it is something
// else that is not a folder, ENOENT when it is missing, EINVAL for a relative path or one holding
// ".." (callers hand standardized paths); the descriptor is invalid then.
UniqueFileDescriptor openFolderWithoutLinks(const std::filesystem::path& absoluteFolder, int& error);

// Opens the folder `name` inside an open folder, not through a link. `error` as above.
UniqueFileDescriptor openChildFolder(int folder, const std::string& name, int& error);

// Where a path leads, for the tests before an action (Foundation/PathResolution.hpp).
using FileSystemUtilities::fullyResolvedPath;
using FileSystemUtilities::resolvingParentFolders;

// True when anything, a dangling symbolic link included, is at the path (the last component is
// not followed). Missing parent folders count as nothing there.
bool entryExists(const std::filesystem::path& path);
// The same for the entry `name` of an open folder.
bool entryExists(int folder, const std::string& name);

// The names in an open folder, without "." and "..", in the order the file system lists them,
// hidden names included. `names` is replaced; 0, or the errno of a failed read (`names` is then
// empty, so no caller acts on part of a listing).
int entryNames(int folder, std::vector<std::string>& names);

// Removes the entry `name` of the open folder: a file or symbolic link is unlinked; a folder is
// emptied depth-first (hidden entries included; a loop, however deep) and then removed. Links are never followed.
// 0, or the errno of the first failure (what was removed before stays removed; ESTALE: a folder moved meanwhile).
int removeEntry(int folder, const std::string& name);

// Renames the entry `name` of `fromFolder` to `newName` inside `toFolder` without ever replacing
// what lies there: EEXIST when the name is taken, EXDEV across file systems (nothing is copied),
// EINVAL when a folder would move into itself. 0, or the errno. On a file system without
// RENAME_NOREPLACE the name is tested first and then renamed.
int renameWithoutReplacing(int fromFolder, const std::string& name, int toFolder, const std::string& newName);

// Copies the entry `name` of `fromFolder` as `newName` into `toFolder`, which must not hold that
// name yet: folders with all they hold, regular files with their permission bits and times
// (flushed to disk), symbolic links as links; set-id and sticky bits are not carried over, and
// other kinds of entries are refused with ENOTSUP. 0, or the errno of the first failure (ESTALE
// as for removeEntry); a partial copy is left for the caller to remove. A loop, like removeEntry.
int copyEntry(int fromFolder, const std::string& name, int toFolder, const std::string& newName);

struct MoveOutcome {
    int error = 0;  // 0, or the errno of the failure
    // Only across file systems: the complete copy is at the target, but the original could not
    // be removed completely (what could be removed is gone). The item now exists twice.
    bool copyKeptAtTarget = false;

    bool succeeded() const { return error == 0; }
};

// renameWithoutReplacing(), and across file systems a copy followed by removal of the original.
// EEXIST when the target name is taken; the original is then untouched. When a copy across file
// systems fails part-way, the partial copy is removed and the original stays as it was.
MoveOutcome moveEntry(int fromFolder, const std::string& name, int toFolder, const std::string& newName);

} // namespace corvane::NoFollowFileOperations
