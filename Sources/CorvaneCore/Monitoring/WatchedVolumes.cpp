#include "CorvaneCore/Monitoring/WatchedVolumes.hpp"

#include <sys/stat.h>

#include <system_error>

namespace corvane {
namespace {

std::optional<std::uint64_t> watchedVolumeDevice(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(status.st_dev);
}

} // namespace

std::filesystem::path volumeMountPoint(const std::filesystem::path& folder, const VolumeDeviceReader& device) {
    const VolumeDeviceReader read = device ? device : VolumeDeviceReader(watchedVolumeDevice);
    std::error_code error;
    std::filesystem::path current = std::filesystem::weakly_canonical(folder, error);
    if (error || current.empty()) current = folder.lexically_normal();
    if (!current.is_absolute()) return "/";
    // Up to the nearest folder that can be read, then up while the device stays the same.
    std::optional<std::uint64_t> own = read(current);
    while (!own && current.has_relative_path()) {
        current = current.parent_path();
        own = read(current);
    }
    if (!own) return "/";
    while (current.has_relative_path()) {
        const auto parent = current.parent_path();
        if (read(parent) != own) break;
        current = parent;
    }
    return current;
}

std::vector<std::filesystem::path> watchedVolumes(const std::filesystem::path& home, const VolumeDeviceReader& device) {
    const auto mount = volumeMountPoint(home, device);
    if (mount == "/") return {mount};
    return {mount, "/"};
}

} // namespace corvane
