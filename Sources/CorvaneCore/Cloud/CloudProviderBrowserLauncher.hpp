#pragma once

// Opens the provider's sign-in page in the user's default browser through xdg-open, started
// directly (no shell) and not waited for; the URL is its one argument.

#include <string>

namespace corvane {

namespace CloudProviderBrowserLauncher {

inline constexpr const char* opener = "/usr/bin/xdg-open";

// True when the opener started; false when it could not be started (not installed, say).
bool open(const std::string& url, const std::string& openerPath = opener);

} // namespace CloudProviderBrowserLauncher

} // namespace corvane
