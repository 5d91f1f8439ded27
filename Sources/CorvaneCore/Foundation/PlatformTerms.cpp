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
};

} // namespace

std::string_view PlatformTerms::operator[](PlatformTerm term) const {
    for (const auto& row : kPlatformTermRows) {
        if (row.term == term) return layout_ == HomeLayoutKind::freedesktop ? row.freedesktop : row.macOS;
    }
    return {};
}

} // namespace corvane
