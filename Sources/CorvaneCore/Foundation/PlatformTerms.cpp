#include "CorvaneCore/Foundation/PlatformTerms.hpp"

namespace corvane {

namespace {

struct PlatformTermRow {
    PlatformTerm term;
    std::string_view macOS;
    std::string_view freedesktop;
};

constexpr PlatformTermRow kPlatformTermRows[] = {
    {PlatformTerm::finder, "Finder", "Files"},
    {PlatformTerm::systemSettings, "System Settings", "Settings"},
    {PlatformTerm::keychain, "keychain", "keyring"},
    {PlatformTerm::macOSKeychain, "macOS keychain", "system keyring (Secret Service)"},
    {PlatformTerm::thisMac, "this Mac", "this computer"},
    {PlatformTerm::thisMacAtSentenceStart, "This Mac", "This computer"},
    {PlatformTerm::applicationSupport, "Application Support", "your data folder"},
    {PlatformTerm::mac, "Mac", "computer"},
    {PlatformTerm::macAtSentenceStart, "Mac", "Computer"},
    {PlatformTerm::systemRequirement, "macOS 11+", "Linux desktop"},
    {PlatformTerm::vmStat, "vm_stat", "/proc/vmstat"},
    {PlatformTerm::trackpad, "trackpad", "touchpad"},
    {PlatformTerm::commandKey, "Command", "Super"},
    {PlatformTerm::simulators, "simulators", "emulators"},
    {PlatformTerm::userCachesFolder, "~/Library/Caches", "~/.cache"},
    {PlatformTerm::cloudProvidersOr, "iCloud Drive, Google Drive, OneDrive, or Dropbox", "Google Drive, OneDrive, or Dropbox"},
    {PlatformTerm::cloudProvidersAnd, "iCloud Drive, Google Drive, OneDrive, and Dropbox", "Google Drive, OneDrive, and Dropbox"},
    {PlatformTerm::cloudProvidersShort, "iCloud, Drive, OneDrive, Dropbox", "Drive, OneDrive, Dropbox"},
    {PlatformTerm::menuBar, "menu-bar", "tray"},
    {PlatformTerm::menuBarAtSentenceStart, "Menu-bar", "Tray"},
    {PlatformTerm::loginItem, "login item", "startup entry"},
    {PlatformTerm::fileEvents, "FSEvents", "inotify"},
    {PlatformTerm::userLibrary, "user-library", "home-folder"},
    {PlatformTerm::appBundle, "app bundle", "application"},
    {PlatformTerm::appBundleAtSentenceStart, "App bundle", "Application"},
    {PlatformTerm::bundleIdentifier, "bundle identifier", "application ID"},
    {PlatformTerm::bundleIdentifierExample, "com.company.Application", "org.example.Application"},
    {PlatformTerm::startupDrive, "startup drive", "home"},
    {PlatformTerm::startupDriveAtSentenceStart, "Startup drive", "Home"},
    {PlatformTerm::unifiedMemory, "unified memory", "memory"},
};

} // namespace

std::string_view PlatformTerms::operator[](PlatformTerm term) const {
    for (const auto& row : kPlatformTermRows) {
        if (row.term == term) return layout_ == HomeLayoutKind::freedesktop ? row.freedesktop : row.macOS;
    }
    return {};
}

} // namespace corvane
