#pragma once

// The link-free file operations now live in the Platform layer. This header keeps the folder
// handle and the three calls that code written against the Actions copy still uses; new code
// includes "CorvaneCore/Platform/NoFollowFileOperations.hpp" and holds a UniqueFileDescriptor.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "CorvaneCore/Platform/NoFollowFileOperations.hpp"

namespace corvane::NoFollowFileOperations {

// An open folder descriptor, closed when the handle goes away.
class DirectoryHandle : public UniqueFileDescriptor {
public:
    DirectoryHandle() = default;
    explicit DirectoryHandle(int fd) noexcept : UniqueFileDescriptor(fd) {}
    DirectoryHandle(UniqueFileDescriptor&& fd) noexcept : UniqueFileDescriptor(std::move(fd)) {}

    int fd() const noexcept { return get(); }
    bool isOpen() const noexcept { return valid(); }
};

inline DirectoryHandle openDirectory(const std::filesystem::path& absolutePath, int& error) {
    return openFolderWithoutLinks(absolutePath, error);
}

inline std::vector<std::string> entryNames(const DirectoryHandle& folder, int& error) {
    std::vector<std::string> names;
    error = entryNames(folder.get(), names);
    return names;
}

inline int removeEntry(const DirectoryHandle& folder, const std::string& name) { return removeEntry(folder.get(), name); }

} // namespace corvane::NoFollowFileOperations
