#include "CorvaneCore/Apps/AppBundleFiles.hpp"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CorvaneCore/Foundation/BoundedDataReader.hpp"
#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"

namespace corvane::AppBundleFiles {

namespace {

constexpr int kBundleFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The folder holding the last component, opened without links; `missing` tells whether it failed
// because something on the way is not there.
UniqueFileDescriptor openBundleParentFolder(const std::filesystem::path& bundle,
                                            std::initializer_list<std::string_view> components, bool& missing) {
    missing = false;
    UniqueFileDescriptor folder(::open(bundle.c_str(), kBundleFolderFlags));
    if (!folder.valid()) {
        missing = errno == ENOENT;
        return {};
    }
    std::size_t index = 0;
    for (const auto component : components) {
        if (!isPlainFileName(component)) return {};
        if (++index == components.size()) break;
        const std::string name(component);
        UniqueFileDescriptor child(::openat(folder.get(), name.c_str(), kBundleFolderFlags));
        if (!child.valid()) {
            missing = errno == ENOENT;
            return {};
        }
        folder = std::move(child);
    }
    return folder;
}

} // namespace

bool isPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

EntryState entryState(const std::filesystem::path& bundle, std::initializer_list<std::string_view> components) {
    if (components.size() == 0) return EntryState::other;
    bool missing = false;
    const auto folder = openBundleParentFolder(bundle, components, missing);
    if (!folder.valid()) return missing ? EntryState::missing : EntryState::other;
    const std::string name(*(components.end() - 1));
    struct stat info {};
    if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? EntryState::missing : EntryState::other;
    }
    return S_ISREG(info.st_mode) ? EntryState::regularFile : EntryState::other;
}

std::optional<FileBytes> readRegularFile(const std::filesystem::path& bundle,
                                         std::initializer_list<std::string_view> components,
                                         std::int64_t maximumBytes, bool wholeFileOnly) {
    if (components.size() == 0 || maximumBytes <= 0) return std::nullopt;
    bool missing = false;
    const auto folder = openBundleParentFolder(bundle, components, missing);
    if (!folder.valid()) return std::nullopt;
    const std::string name(*(components.end() - 1));
    // Non-blocking: opening a named pipe must not wait for a writer.
    const UniqueFileDescriptor file(
        ::openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.valid()) return std::nullopt;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return std::nullopt;
    FileBytes result;
    result.fileSize = static_cast<std::uint64_t>(info.st_size);
    if (wholeFileOnly) {
        try {
            result.bytes = BoundedDataReader::read(file.get(), maximumBytes);
        } catch (const std::exception&) {
            return std::nullopt;
        }
        return result;
    }

    // A header: the bounded reader has no prefix form for an open descriptor.
    const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(info.st_size, maximumBytes));
    result.bytes.resize(wanted);
    std::size_t filled = 0;
    while (filled < wanted) {
        const auto got = ::read(file.get(), result.bytes.data() + filled, wanted - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    result.bytes.resize(filled);
    return result;
}

} // namespace corvane::AppBundleFiles
