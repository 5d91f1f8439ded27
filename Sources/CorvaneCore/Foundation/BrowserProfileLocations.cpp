/*
 * Holds a fixed table of browsers and turns its relative folders into full paths for a given home
 * and layout. Callers pick a row, by iterating or by name, and pass it to the root functions. An
 * empty field in a row means that the place does not exist, so it is tested before any path is
 * joined. No function here checks whether a folder is on disk.
 */
#include "CorvaneCore/Foundation/BrowserProfileLocations.hpp"

#include <array>

namespace corvane {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 2> kChromeExecutables{"chrome", "google-chrome"};
constexpr std::array<std::string_view, 2> kChromiumExecutables{"chromium", "chromium-browser"};
constexpr std::array<std::string_view, 2> kFirefoxExecutables{"firefox", "firefox-esr"};

// Rows are filled by position, so their order must follow the struct's fields. The executable
// lists are spans into the arrays above, which therefore need static storage.
constexpr std::array<BrowserProfileLocation, 4> kBrowserProfileLocations{{
    {"Safari", BrowserEngineFamily::safari, "Library/Safari", "", "", "", {}},
    {"Google Chrome", BrowserEngineFamily::chromium, "Library/Application Support/Google/Chrome", "google-chrome", "",
     "google-chrome", kChromeExecutables},
    {"Chromium", BrowserEngineFamily::chromium, "", "chromium", "", "chromium", kChromiumExecutables},
    {"Firefox", BrowserEngineFamily::firefox, "Library/Application Support/Firefox/Profiles", "", ".mozilla/firefox",
     "mozilla/firefox", kFirefoxExecutables},
}};

} // namespace

std::span<const BrowserProfileLocation> browserProfileLocations() { return kBrowserProfileLocations; }

// The name must match exactly, including case. The pointer refers to the static table, so it stays
// valid and must not be freed.
const BrowserProfileLocation* browserProfileLocation(std::string_view browser) {
    for (const auto& row : kBrowserProfileLocations) {
        if (row.browser == browser) return &row;
    }
    return nullptr;
}

std::vector<fs::path> browserProfileRoots(const BrowserProfileLocation& browser, const HomeLayout& layout,
                                          const fs::path& home) {
    std::vector<fs::path> roots;
    // Joining an empty path would give the home folder itself as a profile root.
    if (!browser.macProfileRoot.empty()) roots.push_back(home / browser.macProfileRoot);
    if (auto place = browserLinuxProfileRoot(browser, layout, home)) roots.push_back(std::move(*place));
    return roots;
}

std::optional<fs::path> browserLinuxProfileRoot(const BrowserProfileLocation& browser, const HomeLayout& layout,
                                                const fs::path& home) {
    if (layout.kind() != HomeLayoutKind::freedesktop) return std::nullopt;
    // The configuration folder wins if a row names both places. Chrome resolves to "google-chrome"
    // there, while Firefox leaves that field empty and falls through to ".mozilla/firefox" in the
    // home.
    if (!browser.linuxConfigProfileRoot.empty()) {
        return layout.baseFolder(home, BaseFolder::config) / browser.linuxConfigProfileRoot;
    }
    if (!browser.linuxHomeProfileRoot.empty()) return home / browser.linuxHomeProfileRoot;
    return std::nullopt;
}

std::vector<fs::path> browserCacheRoots(const BrowserProfileLocation& browser, const HomeLayout& layout) {
    const auto cacheHome = layout.freedesktopCacheHome();
    // Safari's empty cache field gives an empty list here even when the layout has a cache folder.
    if (!cacheHome || browser.linuxCacheRoot.empty()) return {};
    return {*cacheHome / browser.linuxCacheRoot};
}

} // namespace corvane
