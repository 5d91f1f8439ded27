#pragma once

// The interface tests' environment: Qt's and Mesa's shader caches, compiled QML and the runtime
// folder would otherwise be written into the real home; the desktop's session bus and a proxy would make the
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
    // Compiled QML is kept for this run only (in the private home, which goes with the run): each
    // case's engine compiles the scenes' QML again otherwise, and nothing from an earlier build
    // can be read back.
    ::setenv("QML_DISK_CACHE_PATH", folder(".cache/qml").c_str(), 1);
    ::setenv("QML_FORCE_DISK_CACHE", "1", 1);
    ::setenv("XDG_DATA_HOME", folder(".local/share").c_str(), 1);
    ::setenv("XDG_STATE_HOME", folder(".local/state").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", folder("runtime").c_str(), 1);
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                             "all_proxy", "ALL_PROXY"}) {
        ::unsetenv(name);
    }
}

} // namespace corvane::ui::testing
