#pragma once

// The one table of the browsers whose stores the product reads (privacy traces, download
// history, extension folders, the close prompt before cleaning): for each, where its profile
// folder and its cache stand in a Mac home and in a Linux home, and the executables it runs under
// here. Mac places are relative to the home folder, Linux places to the base folder the home
// layout names.
//
// Under the macOS layout only the Mac places count; under the freedesktop layout the Linux place
// is ALSO looked at, after the Mac one (a home synced from a Mac is read whole, each place once).
// Safari has no Linux place. Chromium exists only as a Linux twin of Chrome's family: the Mac
// table names no Chromium stores.

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/HomeLayout.hpp"

namespace corvane {

enum class BrowserEngineFamily { safari, chromium, firefox };

struct BrowserProfileLocation {
    std::string_view browser;           // as users know it: "Google Chrome", "Chromium", "Firefox", "Safari"
    BrowserEngineFamily family;
    // The folder holding the profiles: Chrome's "Default" lies in it, Firefox's profile folders too.
    std::string_view macProfileRoot;    // empty: no Mac place
    // The Linux place: in the configuration folder ($XDG_CONFIG_HOME, "google-chrome") or, for a
    // browser that keeps to the home, in the home (".mozilla/firefox"); both empty: no Linux place.
    std::string_view linuxConfigProfileRoot;
    std::string_view linuxHomeProfileRoot;
    std::string_view linuxCacheRoot;    // the profiles' caches in the cache folder ($XDG_CACHE_HOME); empty: none
    std::span<const std::string_view> linuxExecutables; // process names here, besides `browser`
};

// Safari, Google Chrome, Chromium, Firefox, in that order.
std::span<const BrowserProfileLocation> browserProfileLocations();
// The row of a browser by its name; nullptr for a browser not in the table.
const BrowserProfileLocation* browserProfileLocation(std::string_view browser);

// The profile roots of the browser that the layout looks at, Mac place first, each once.
std::vector<std::filesystem::path> browserProfileRoots(const BrowserProfileLocation& browser, const HomeLayout& layout,
                                                       const std::filesystem::path& home);
// The Linux profile root under the freedesktop layout; none otherwise.
std::optional<std::filesystem::path> browserLinuxProfileRoot(const BrowserProfileLocation& browser,
                                                             const HomeLayout& layout, const std::filesystem::path& home);
// The Linux cache root under the freedesktop layout (in the XDG cache folder); none otherwise.
std::vector<std::filesystem::path> browserCacheRoots(const BrowserProfileLocation& browser, const HomeLayout& layout);

} // namespace corvane
