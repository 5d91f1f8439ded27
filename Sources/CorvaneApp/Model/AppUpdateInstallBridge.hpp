#pragma once

// Turns the process environment into the update manifest validator. The trusted key comes only
// from CORVANE_UPDATE_TRUSTED_PUBLIC_KEY (the padded standard Base64 of the 64-byte raw P-256 key,
// blanks and line breaks around it ignored, none inside); there is no default key, so without it
// the app has no self-update. The update hosts are CORVANE_UPDATE_ALLOWED_HOSTS (comma separated,
// trimmed, lower-cased, empty pieces dropped; present but blank allows no host at all) or, when
// the variable is absent, the built-in update host. The installer itself is built on this
// validator by the applications subsystem; this build has none yet.

#include <map>
#include <optional>
#include <set>
#include <string>

#include "CorvaneCore/Safety/AppUpdateManifest.hpp"

namespace corvane::app {

struct AppUpdateInstallBridge {
    static std::optional<AppUpdateManifestValidator> validator(const std::map<std::string, std::string>& environment);
    static std::set<std::string> allowedUpdateHosts(const std::map<std::string, std::string>& environment);
};

} // namespace corvane::app
