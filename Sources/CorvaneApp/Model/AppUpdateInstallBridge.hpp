#pragma once

// Turns the process environment into the update manifest validator. The trusted key comes only
// from CORVANE_UPDATE_TRUSTED_PUBLIC_KEY (the padded standard Base64 of the 64-byte raw P-256 key,
// blanks and line breaks around it ignored, none inside); there is no default key, so without it
// the app has no self-update. The update hosts are CORVANE_UPDATE_ALLOWED_HOSTS (comma separated,
// trimmed, lower-cased, empty pieces dropped; present but blank allows no host at all) or, when
// the variable is absent, the built-in update host. The installer is built on this validator with
// the engine's default services (the HTTPS transport with a 600 s time-out, the process runner and
// the signature verifier over it), the running edition's channel and the 500 MiB package limit;
// the previous version of an updated application is kept in `backupDirectory`.

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "CorvaneCore/Apps/AppUpdateInstaller.hpp"
#include "CorvaneCore/Safety/AppUpdateManifest.hpp"

namespace corvane::app {

struct AppUpdateInstallBridge {
    // None exactly when validator() gives none.
    static std::optional<AppUpdateInstaller> installer(const std::map<std::string, std::string>& environment,
                                                       const std::filesystem::path& backupDirectory);
    static std::optional<AppUpdateManifestValidator> validator(const std::map<std::string, std::string>& environment);
    static std::set<std::string> allowedUpdateHosts(const std::map<std::string, std::string>& environment);
};

} // namespace corvane::app
