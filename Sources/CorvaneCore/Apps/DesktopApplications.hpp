#pragma once

// The installed applications of a freedesktop desktop, as application records:
//
//  - desktop entries (Type=Application, neither NoDisplay nor Hidden) of the user's data folder
//    ($XDG_DATA_HOME/applications) and of each system data folder (…/applications), Flatpak's
//    exports and snapd's desktop folder included; one per desktop-file id ("kde4/a.desktop" is
//    "kde4-a.desktop"), the first in that order deciding (a Hidden entry there hides the id);
//  - AppImage files (ELF with the AppImage magic) in ~/Applications, ~/.local/bin and the
//    Downloads folder, and the AppImage an entry's Exec starts.
//
// A record's install source is "Flatpak" (the entry names an app of a Flatpak installation),
// "Snap", "AppImage", "Debian package" (dpkg lists the entry file) or "Local"; its path is the
// application's own place: the Flatpak deploy folder, <root>/snap/<name>, the AppImage file, else
// the entry file. The identifier is the Flatpak or snap id, else the desktop-file id without
// ".desktop". The quick pass reads the entries, the package database (once), Flatpak's deploy
// metadata and snap.yaml, and starts no program; deep metadata adds the size (the package's
// installed size, the deploy folder's allocated size, the file's size), the ELF processor of the
// executable, the icon theme's file at tile size and the last-opened date (the later of when the
// desktop's recently-used list last saw the program and the program's own access time where that
// means a run: a file of this user's on a file system that keeps access times; else unknown,
// never the entry file's access time, which any reader sets). The icon is recorded
// with no symbolic link on its path: a link is resolved when it leads into an icon or pixmaps
// folder of the data folders or into the application's own folder, and gives no icon otherwise.
//
// Every file read here is another program's: only regular files are read (links followed, as
// Flatpak's exports are links), each with a byte cap, without blocking, and without changing its
// access time where the system allows.
//
// Facts kept in `metadata` for the uninstall plan and enrichment: "desktopEntryPath",
// "desktopFileID", "package", "packageInstalledSize", "protectedPackage", "flatpakInstallation"
// ("user" or "system"), "snapName", "executable", "iconName", "permissionCount".

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CorvaneCore/Apps/AppRecord.hpp"

namespace corvane {

class DesktopEntry;
struct ScanContext;

// The folders the desktop inventory looks in; defaultFor() derives them from a scan context.
struct DesktopApplicationSources {
    // $XDG_DATA_HOME (~/.local/share): its "applications" folder comes first.
    std::filesystem::path userDataFolder;
    // The system data folders in precedence order ($XDG_DATA_DIRS, then Flatpak's and snapd's
    // export folders when missing from it).
    std::vector<std::filesystem::path> systemDataFolders;
    // Flatpak installations: the user's (~/.local/share/flatpak) and the system's.
    std::filesystem::path userFlatpakInstallation;
    std::filesystem::path systemFlatpakInstallation;
    // Where a program named without a path is looked for, in order.
    std::vector<std::filesystem::path> executableFolders;
    // Folders whose AppImage files count as installed applications.
    std::vector<std::filesystem::path> appImageFolders;
    // The system root: the dpkg database, /snap and absolute paths in entries live below it
    // (except paths inside the home folder, which stay as written).
    std::filesystem::path systemRoot = "/";
    std::filesystem::path homeFolder;
    // The POSIX locale whose names are shown ("de_DE.UTF-8"); the plain name when empty.
    std::string locale;

    // XDG_DATA_DIRS counts only for the real root ("/"); a test root gets the standard folders
    // below it. XDG_DATA_HOME as the home layout has it.
    static DesktopApplicationSources defaultFor(const ScanContext& context, std::string locale = {});
};

namespace DesktopApplications {

inline constexpr std::int64_t entryMaximumBytes = 1024 * 1024;
inline constexpr int applicationsFolderDepth = 3;
// Tiles show icons at 42 points: the 48-pixel size of a theme fits them best.
inline constexpr int iconTileSize = 48;

// The install sources of this desktop's records.
inline constexpr const char* debianSource = "Debian package";
inline constexpr const char* flatpakSource = "Flatpak";
inline constexpr const char* snapSource = "Snap";
inline constexpr const char* appImageSource = "AppImage";
inline constexpr const char* localSource = "Local";

// The records, in discovery order (the caller sorts). With deep metadata each is enriched.
std::vector<AppRecord> inventory(const DesktopApplicationSources& sources, const ScanContext& context,
                                 bool includeDeepMetadata);
// A record of this inventory: it carries a desktop entry or is an AppImage.
bool isDesktopRecord(const AppRecord& record);
// Whether `name` names the record as a user writes it: its identifier, or its desktop-file id
// with or without ".desktop" ("vim", "vim.desktop").
bool isNamedBy(const AppRecord& record, std::string_view name);
// The record with its size, architecture, icon and last-opened date filled in.
AppRecord enriched(const AppRecord& record, const DesktopApplicationSources& sources, const ScanContext& context);

// The permission labels a Flatpak's [Context] grants, sorted, joined by ", " ("none declared"),
// and their count.
std::pair<std::string, int> flatpakPermissionSummary(const DesktopEntry& metadata);
// The first release version of AppStream metainfo text.
std::optional<std::string> metainfoReleaseVersion(std::string_view xml);
// The "version:" of a snap.yaml text, quotes removed.
std::optional<std::string> snapYamlVersion(std::string_view yaml);
// The icon file for an entry's Icon value: an absolute path as it is, else the name in the icon
// themes of the data folders (hicolor's scalable drawing, then its tile size, then the directories
// its index lists, nearest size first) and then the pixmaps folders; PNG, SVG, compressed SVG and
// XPM. Regular files only.
std::optional<std::filesystem::path> iconFile(std::string_view icon, const DesktopApplicationSources& sources);

} // namespace DesktopApplications

} // namespace corvane
