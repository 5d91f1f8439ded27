#pragma once

// File operations that never follow a symbolic link anywhere in a path: folders are opened one
// component at a time from "/" with O_NOFOLLOW, and entries are removed relative to an open
// folder with unlinkat. A link met on the way makes the operation fail instead of leading it
// somewhere else; a link that is itself the entry to remove is unlinked and its target is left
// alone. Used by every action that deletes on the user's behalf.

#include <filesystem>
#include <string>
#include <vector>

namespace corvane::NoFollowFileOperations {

// An open folder descriptor, closed when the handle goes away.
class DirectoryHandle {
public:
    DirectoryHandle() = default;
    explicit DirectoryHandle(int fd) : fd_(fd) {}
    ~DirectoryHandle();
    DirectoryHandle(DirectoryHandle&& other) noexcept : fd_(other.release()) {}
    DirectoryHandle& operator=(DirectoryHandle&& other) noexcept;
    DirectoryHandle(const DirectoryHandle&) = delete;
    DirectoryHandle& operator=(const DirectoryHandle&) = delete;

    int fd() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
};

// Opens the absolute folder path without following any symbolic link in it. On failure the
// handle is closed and `error` holds the errno (ELOOP or ENOTDIR for a link on the way,
// EINVAL for a relative path).
DirectoryHandle openDirectory(const std::filesystem::path& absolutePath, int& error);

// The names in an open folder, in the order the file system lists them, without "." and "..".
// `error` is set (and the list empty) when the folder cannot be read.
std::vector<std::string> entryNames(const DirectoryHandle& folder, int& error);

// Removes the entry `name` of the open folder: a file or symbolic link is unlinked; a folder is
// emptied depth-first (hidden entries included) and then removed. Links are never followed.
// Returns 0, or the errno of the first failure (what could be removed before it stays removed).
int removeEntry(const DirectoryHandle& folder, const std::string& name);

} // namespace corvane::NoFollowFileOperations
