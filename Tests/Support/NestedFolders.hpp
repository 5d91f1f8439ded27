#pragma once

// A chain of folders nested far deeper than any path the system accepts in one call (PATH_MAX),
// made and removed relative to open descriptors, one level at a time and without recursion.
// Only a few descriptors are open at any moment.

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::testing {

class NestedFolders {
public:
    // A private folder holding one chain: in memory-backed /dev/shm where that can be used (taking
    // tens of thousands of folders off a disk costs minutes), else in the temporary folder. Both
    // go away with the object.
    NestedFolders(const std::string& name, std::size_t levels, const std::string& fileName = {},
                  const std::string& contents = {})
        : name_(name) {
        std::error_code error;
        const bool memory = std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0;
        std::string pattern = ((memory ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path()) /
                               "corvane-deep-XXXXXX")
                                  .string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        base_ = pattern;
        made_ = make(base_, name_, levels, fileName, contents);
    }
    ~NestedFolders() {
        if (base_.empty()) return;
        remove(base_, name_);
        ::rmdir(base_.c_str());
    }
    NestedFolders(const NestedFolders&) = delete;
    NestedFolders& operator=(const NestedFolders&) = delete;

    bool made() const { return made_; }
    // The folder that holds the chain.
    const std::filesystem::path& base() const { return base_; }

    // `levels` folders, each called `name`, the first one inside `base`; `fileName` (when not
    // empty) is written with `contents` into the deepest one. Returns false on any failure.
    static bool make(const std::filesystem::path& base, const std::string& name, std::size_t levels,
                     const std::string& fileName = {}, const std::string& contents = {}) {
        int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        for (std::size_t level = 0; level < levels; ++level) {
            if (::mkdirat(fd, name.c_str(), 0700) != 0) return closing(fd, false);
            const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ::close(fd);
            if (next < 0) return false;
            fd = next;
        }
        if (!fileName.empty()) {
            const int file = ::openat(fd, fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (file < 0) return closing(fd, false);
            const bool written = ::write(file, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
            ::close(file);
            if (!written) return closing(fd, false);
        }
        return closing(fd, true);
    }

    // Removes the chain `name` inside `base` made by make() (files in any level included). Removing
    // a folder deep down costs the kernel time in proportion to its depth, so the chain is taken
    // apart from the top: the second level moves up beside the first, the emptied first goes, and
    // the moved one takes its name.
    static void remove(const std::filesystem::path& base, const std::string& name) {
        const int top = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (top < 0) return;
        const std::string spare = name + ".next";
        for (;;) {
            const int first = ::openat(top, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (first < 0) break;
            removeFiles(first);
            const bool deeper = ::renameat(first, name.c_str(), top, spare.c_str()) == 0;
            ::close(first);
            if (::unlinkat(top, name.c_str(), AT_REMOVEDIR) != 0) break;
            if (!deeper || ::renameat(top, spare.c_str(), top, name.c_str()) != 0) break;
        }
        ::close(top);
    }

private:
    std::string name_;
    std::filesystem::path base_;
    bool made_ = false;

    static bool closing(int fd, bool result) {
        ::close(fd);
        return result;
    }

    // Unlinks every entry of the folder that is not a folder.
    static void removeFiles(int folder) {
        const int copy = ::dup(folder);
        if (copy < 0) return;
        DIR* stream = ::fdopendir(copy);
        if (stream == nullptr) {
            ::close(copy);
            return;
        }
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(stream)) {
            if (entry->d_type != DT_DIR) names.emplace_back(entry->d_name);
        }
        ::closedir(stream);
        for (const auto& entry : names) ::unlinkat(folder, entry.c_str(), 0);
    }
};

} // namespace corvane::testing
