#include "CorvaneApp/Model/AppBundleExecutables.hpp"

#include <unistd.h>

#include <array>
#include <system_error>

namespace corvane::app {

namespace {

// The bundle without a trailing separator, so its folder is the one that holds it.
std::filesystem::path executablesBundle(const std::filesystem::path& bundle) {
    auto normal = bundle.lexically_normal();
    if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
    return normal;
}

} // namespace

bool AppBundleExecutables::isExecutableFile(const std::filesystem::path& file) {
    std::error_code error;
    return file.is_absolute() && std::filesystem::is_regular_file(file, error) && ::access(file.c_str(), X_OK) == 0;
}

std::filesystem::path AppBundleExecutables::menuExecutable(const std::filesystem::path& bundle) {
    const auto base = executablesBundle(bundle);
    const std::array<std::filesystem::path, 3> candidates{
        base / "Contents/Library/LoginItems/CorvaneMenu.app/Contents/MacOS/CorvaneMenu",
        base / "Contents/MacOS/CorvaneMenu",
        base.parent_path() / "CorvaneMenu",
    };
    for (const auto& candidate : candidates) {
        if (isExecutableFile(candidate)) return candidate;
    }
    return candidates[0];
}

std::optional<std::filesystem::path> AppBundleExecutables::helperExecutable(const std::filesystem::path& bundle) {
    const auto base = executablesBundle(bundle);
    const std::array<std::filesystem::path, 4> candidates{
        base / "Contents/Library/PrivilegedHelperTools/com.brellix.helper",
        base / "Contents/Library/PrivilegedHelperTools/CorvaneHelper",
        base / "Contents/MacOS/CorvaneHelper",
        base.parent_path() / "CorvaneHelper",
    };
    for (const auto& candidate : candidates) {
        if (isExecutableFile(candidate)) return candidate;
    }
    return std::nullopt;
}

} // namespace corvane::app
