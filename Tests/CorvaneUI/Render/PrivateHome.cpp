/*
 * Redirects the process's home and XDG folders into given directories and drops the session bus
 * and proxy settings. It has to run before anything reads these variables, so before the
 * application object is created.
 */
#include "PrivateHome.hpp"

#include <cstdlib>

namespace corvane::ui::testing {

void usePrivateHome(const std::filesystem::path& home, const std::filesystem::path& shaderCache) {
    const auto folder = [&](const char* name) {
        // The folder must exist before its variable names it. Only the last level becomes
        // owner-only: for ".local/share" that is "share", not ".local".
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
