#pragma once

// The interface tests' environment: Qt's and Mesa's shader caches and the runtime folder would
// otherwise be written into the real home; the desktop's session bus and a proxy would make the
// scenes depend on the machine (its appearance, where loopback requests go). The shader caches live
// in a given folder beside the test binary instead, so a second run does not build every effect's
// shaders again. Inline: every interface test entry (here and in the app's render tests) includes it.

#include <cstdlib>
#include <filesystem>

namespace corvane::ui::testing {

inline void usePrivateHome(const std::filesystem::path& home, const std::filesystem::path& shaderCache) {
    const auto folder = [&](const char* name) {
        const auto path = home / name;
        std::filesystem::create_directories(path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path.string();
    };
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", folder(".config").c_str(), 1);
    std::filesystem::create_directories(shaderCache);
    ::setenv("XDG_CACHE_HOME", shaderCache.c_str(), 1);
    ::setenv("QML_DISABLE_DISK_CACHE", "1", 1);
    ::setenv("XDG_DATA_HOME", folder(".local/share").c_str(), 1);
    ::setenv("XDG_STATE_HOME", folder(".local/state").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", folder("runtime").c_str(), 1);
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                             "all_proxy", "ALL_PROXY"}) {
        ::unsetenv(name);
    }
}

} // namespace corvane::ui::testing
