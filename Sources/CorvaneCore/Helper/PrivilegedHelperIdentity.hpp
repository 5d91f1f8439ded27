#pragma once

// Who the privileged helper and the app that may install it are, and where an installation puts
// the helper: the values the helper tool embeds, the permission repair flow plans with, and the
// tests pin. One place, so the tool's own documents and the install plan cannot drift apart.

#include <string_view>

namespace corvane::PrivilegedHelperIdentity {

inline constexpr std::string_view appBundleIdentifier = "com.brellix.app";
// Also the launchd label and the Mach service name of the helper's job.
inline constexpr std::string_view helperBundleIdentifier = "com.brellix.helper";
inline constexpr std::string_view installedToolDirectory = "/Library/PrivilegedHelperTools";
inline constexpr std::string_view launchDaemonDirectory = "/Library/LaunchDaemons";
// The signing team of both the app and the helper.
inline constexpr std::string_view teamIdentifier = "A1B2C3D4E5";

} // namespace corvane::PrivilegedHelperIdentity
