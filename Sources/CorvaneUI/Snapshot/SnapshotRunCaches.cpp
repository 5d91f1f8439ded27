#include "CorvaneUI/Snapshot/SnapshotRunCaches.hpp"

#include <cstdlib>
#include <system_error>

namespace corvane::ui {

void keepSnapshotRunCachesOutOfTheHome() {
    // Read by Qt and the driver when they start, so set before the application object exists.
    ::setenv("QML_DISABLE_DISK_CACHE", "1", 1);          // compiled QML (~/.cache/<organisation>/<program>/qmlcache)
    ::setenv("QT_DISABLE_SHADER_DISK_CACHE", "1", 1);    // Qt's shader programs (~/.cache/qtshadercache-*)
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);    // Mesa's (~/.cache/mesa_shader_cache)
}

SnapshotRunLeftovers::SnapshotRunLeftovers(std::vector<std::filesystem::path> folders) {
    for (auto& folder : folders) {
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(folder, error))) absent_.push_back(std::move(folder));
    }
}

SnapshotRunLeftovers::~SnapshotRunLeftovers() {
    for (const auto& folder : absent_) {
        std::error_code error;
        // Never through a link someone put in its place meanwhile.
        if (std::filesystem::is_symlink(folder, error)) continue;
        std::filesystem::remove_all(folder, error);
    }
}

} // namespace corvane::ui
