#pragma once

// The freedesktop desktop portal (xdg-desktop-portal) on the session bus, for what a program
// should hand to the desktop without putting it in a command line that every local user can read.

#include <string>

namespace corvane::DesktopPortal {

// Asks the portal (org.freedesktop.portal.OpenURI) to open the address in the user's browser; the
// address travels over the session bus only. False when there is no session bus, no portal
// answers within a few seconds, or it refused. (True means the portal took the request; it may
// still ask the user which program to use.)
bool openURI(const std::string& uri);

} // namespace corvane::DesktopPortal
