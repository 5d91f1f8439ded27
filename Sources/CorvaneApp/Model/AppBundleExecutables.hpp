#pragma once

// Where the menu-bar agent and the privileged helper sit beside this app: the packaged places
// inside the bundle first, then the bare executable next to the bundle (a development build
// folder). A candidate counts when it is a regular file that may be executed. Nothing is looked
// up relative to the working folder, so a folder the app was started from can never supply a
// program. Only looks; never throws.

#include <filesystem>
#include <optional>

namespace corvane::app {

struct AppBundleExecutables {
    // The first executable of: <bundle>/Contents/Library/LoginItems/CorvaneMenu.app/Contents/MacOS/
    // CorvaneMenu, <bundle>/Contents/MacOS/CorvaneMenu, <folder of bundle>/CorvaneMenu. None
    // executable: the packaged login-item path, so an install attempt fails on the path the
    // package would use.
    static std::filesystem::path menuExecutable(const std::filesystem::path& bundle);
    // The first executable of: <bundle>/Contents/Library/PrivilegedHelperTools/com.brellix.helper,
    // .../PrivilegedHelperTools/CorvaneHelper, <bundle>/Contents/MacOS/CorvaneHelper,
    // <folder of bundle>/CorvaneHelper; none when no candidate is executable.
    static std::optional<std::filesystem::path> helperExecutable(const std::filesystem::path& bundle);
    static bool isExecutableFile(const std::filesystem::path& file);
};

} // namespace corvane::app
