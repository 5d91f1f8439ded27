#pragma once

// The words for the places and tools of the desktop that act or keep something for the user
// ("Reveal in Finder", "Allow notifications in System Settings", "Tokens are stored in your
// keychain", "Scan this Mac"), and the Mac's hardware, folders and services a text gives as an
// example ("trackpad", "~/Library/Caches", "iCloud Drive"). The product's texts name the Mac's; under the freedesktop layout
// the same sentence names this desktop's own. A text is composed with the term where it is built,
// never by replacing words in a finished sentence; product names and every other word stay.

#include <string_view>

#include "CorvaneCore/Foundation/HomeLayout.hpp"

namespace corvane {

enum class PlatformTerm {
    finder,         // "Finder" / "Files": the file manager that reveals and shows items
    systemSettings, // "System Settings" / "Settings"
    keychain,       // "keychain" / "keyring": where secrets are kept
    macOSKeychain,  // "macOS keychain" / "system keyring (Secret Service)"
    thisMac,        // "this Mac" / "this computer"
    thisMacAtSentenceStart, // "This Mac" / "This computer"
    applicationSupport,     // "Application Support" / "your data folder": where our stores are kept
    mac,                    // "Mac" / "computer": the machine the product cares for
    macAtSentenceStart,     // "Mac" / "Computer"
    systemRequirement,      // "macOS 11+" / "Linux desktop": the system the product runs on
    vmStat,                 // "vm_stat" / "/proc/vmstat": where the swap-write estimate is read
    trackpad,               // "trackpad" / "touchpad": the built-in pointing surface
    commandKey,             // "Command" / "Super": the key a held shortcut names
    simulators,             // "simulators" / "emulators": device stand-ins a developer runs
    userCachesFolder,       // "~/Library/Caches" / "~/.cache": where programs keep their caches
    cloudProvidersOr,       // "iCloud Drive, Google Drive, OneDrive, or Dropbox" / without iCloud Drive,
                            // which has no sync client here
    cloudProvidersAnd,      // "iCloud Drive, Google Drive, OneDrive, and Dropbox" / the same without it
    cloudProvidersShort,    // "iCloud, Drive, OneDrive, Dropbox" / "Drive, OneDrive, Dropbox"
    menuBar,                // "menu-bar" / "tray": where the agent shows ("menu-bar monitor")
    menuBarAtSentenceStart, // "Menu-bar" / "Tray"
    loginItem,              // "login item" / "startup entry": what starts a program at login
    fileEvents,             // "FSEvents" / "inotify": the file-change notices the watch reads
    userLibrary,            // "user-library" / "home-folder": where privacy traces are kept
    appBundle,              // "app bundle" / "application": what an uninstall removes
    appBundleAtSentenceStart,   // "App bundle" / "Application"
    bundleIdentifier,           // "bundle identifier" / "application ID"
    bundleIdentifierExample,    // "com.company.Application" / "org.example.Application"
    startupDrive,               // "startup drive" / "home": the disk the system starts from
    startupDriveAtSentenceStart, // "Startup drive" / "Home"
    unifiedMemory,              // "unified memory" / "memory": the memory the processor shares
};

class PlatformTerms {
public:
    explicit constexpr PlatformTerms(HomeLayoutKind layout) : layout_(layout) {}
    // The terms of the layout this process runs under.
    static PlatformTerms ofProcess() { return PlatformTerms(HomeLayout::processKind()); }

    std::string_view operator[](PlatformTerm term) const;

private:
    HomeLayoutKind layout_;
};

} // namespace corvane
