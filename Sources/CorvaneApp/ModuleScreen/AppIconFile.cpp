#include "CorvaneApp/ModuleScreen/AppIconFile.hpp"

#include <exception>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>

#include "CorvaneCore/Apps/AppBundleFiles.hpp"
#include "CorvaneCore/Foundation/BoundedDataReader.hpp"
#include "CorvaneCore/Platform/NoFollowFileOperations.hpp"

namespace corvane::app::AppIconFile {

std::optional<std::string> read(const AppIconSource& source) {
    const std::filesystem::path root(source.root);
    const std::filesystem::path path(source.path);
    if (!root.is_absolute() || !path.is_absolute() || root.lexically_normal() != root ||
        path.lexically_normal() != path) {
        return std::nullopt;
    }
    const auto relative = path.lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..") return std::nullopt;
    std::vector<std::string> components;
    for (const auto& component : relative) {
        if (!AppBundleFiles::isPlainFileName(component.string())) return std::nullopt;
        components.push_back(component.string());
    }

    int error = 0;
    auto folder = NoFollowFileOperations::openFolderWithoutLinks(root, error);
    for (std::size_t index = 0; folder.valid() && index + 1 < components.size(); ++index) {
        folder = NoFollowFileOperations::openChildFolder(folder.get(), components[index], error);
    }
    if (!folder.valid()) return std::nullopt;
    const UniqueFileDescriptor file(::openat(folder.get(), components.back().c_str(),
                                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.valid()) return std::nullopt;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > maximumBytes) return std::nullopt;
    try {
        return BoundedDataReader::read(file.get(), maximumBytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace corvane::app::AppIconFile
