#pragma once

// The volumes the programs watch for space: the one that holds the home, named by its mount
// point ("/home" for a home on a volume of its own), and "/" where that is another volume. A home
// on its own volume that fills up must alert even while "/" has room, and the other way round.
//
// Devices are told apart by stat's st_dev; a folder that cannot be read counts as its parent's
// volume. The home's path is taken as written, with its links resolved where they exist.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace corvane {

// The device a path lies on; none when it cannot be read. Empty: stat.
using VolumeDeviceReader = std::function<std::optional<std::uint64_t>(const std::filesystem::path&)>;

// The topmost folder at or above `folder` on the same device as `folder`.
std::filesystem::path volumeMountPoint(const std::filesystem::path& folder, const VolumeDeviceReader& device = {});

// The home's volume first, then "/" when it is another; never empty.
std::vector<std::filesystem::path> watchedVolumes(const std::filesystem::path& home, const VolumeDeviceReader& device = {});

} // namespace corvane
