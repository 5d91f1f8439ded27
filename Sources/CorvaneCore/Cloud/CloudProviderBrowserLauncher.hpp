#pragma once

// Opens the provider's sign-in page in the user's default browser.
//
// The sign-in address carries the state and the PKCE challenge of the flow, and a program's
// arguments can be read by every local user (the process list), so the address never becomes an
// argument. It goes to the desktop portal's OpenURI call over the session bus; where no portal
// answers, it is written into a small page (sign-in.html, owner-only, replaced whole on every
// sign-in) in the private runtime folder (Foundation/PrivateRuntimeFolder), and xdg-open, started
// directly (no shell) and not waited for, is given that page, which sends the browser on. The
// folder is used only when it is a real folder of ours that no one else may enter; otherwise
// nothing is opened.

#include <filesystem>
#include <string>

namespace corvane {

namespace CloudProviderBrowserLauncher {

inline constexpr const char* opener = "/usr/bin/xdg-open";
inline constexpr const char* handoffPageName = "sign-in.html";

// The page that sends the browser on to `url` (escaped for HTML, sent without a referrer).
std::string handoffPage(const std::string& url);

// The portal, else the page: true when either took the address.
bool open(const std::string& url);

// The page alone: true when the page was written and the opener started; false when the folder is
// not fit, the page cannot be written or the opener cannot be started (not installed, say).
bool openThroughPage(const std::string& url, const std::string& openerPath, const std::filesystem::path& folder);

} // namespace CloudProviderBrowserLauncher

} // namespace corvane
