#pragma once

// Installs the application icon: the first that loads of the main bundle's "Corvane.icns", the
// app's resource bundle's "AppIcon" image (SVG or PNG), and that bundle's "Corvane.icns". With
// none, nothing changes and nothing is said.

#include <filesystem>

namespace corvane::app {

void installAppIcon(const std::filesystem::path& programFolder);

} // namespace corvane::app
