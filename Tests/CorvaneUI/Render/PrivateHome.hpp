#pragma once

// The interface tests' environment: Qt's and Mesa's shader caches and the runtime folder would
// otherwise be written into the real home; the desktop's session bus and a proxy would make the
// scenes depend on the machine (its appearance, where loopback requests go). The shader caches live
// in a given folder beside the test binary instead, so a second run does not build every effect's
// shaders again.

#include <filesystem>

namespace corvane::ui::testing {

void usePrivateHome(const std::filesystem::path& home, const std::filesystem::path& shaderCache);

} // namespace corvane::ui::testing
