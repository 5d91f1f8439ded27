#pragma once

// The startup items of a Linux desktop, read the way the session and systemd read them:
//  - XDG autostart entries (*.desktop, Desktop Entry format): the program is the first word of
//    Exec (field codes dropped); the entry starts at login unless Hidden=true,
//    X-GNOME-Autostart-enabled=false, OnlyShowIn names none of the current desktops or NotShowIn
//    names one of them; Hidden=true means the entry is deleted. The id is the file name; a user
//    entry hides a system one of that id.
//  - systemd units (*.service, *.timer): the program is the first word of the first ExecStart of
//    [Service] (its prefixes -@:+! dropped; a timer reads the service it triggers); a unit is
//    enabled for a target when a link of its name (or of an instance of its template) lies in the
//    target's *.wants or *.requires folder. A user unit starts at login when enabled for
//    default.target or graphical-session.target (a timer: timers.target); a system unit when
//    enabled for any target. A unit of a folder earlier in the search order hides a later one.
// Reading is bounded (1 MiB per file) and never throws; a file that can't be read or has no
// program group gives no entry, so callers can still list it as unreadable.

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/FileMetadata.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

struct StartupEntry {
    std::string label;                  // the desktop-file id or the unit name
    std::optional<std::string> program; // as written: a path, "~/..." or a bare name
    std::vector<std::filesystem::path> searchPath; // where a bare name is looked up
    bool runsAtLogin = false;
    // An autostart entry with Hidden=true: deleted, as the autostart rules say (it still hides an
    // entry of its id in a later folder).
    bool deleted = false;
    std::optional<bool> keepsRunning;   // a unit's Restart=: always or on-failure
    std::string launchFrequency;        // keep-alive, at-load, interval, calendar, on-demand

    bool operator==(const StartupEntry&) const = default;
};

// One file of a folder of startup items, with what it says (none when unreadable).
struct StartupEntryFile {
    FileMetadata file;
    std::optional<StartupEntry> entry;
};

// Reads the Linux folders of startup items of one scan (the desktopEntry and systemdUnit folders of
// HomeLayout::launchItemFolders), keeping which targets enable which units and which ids an
// earlier folder already showed.
class StartupEntryCatalog {
public:
    StartupEntryCatalog(const ScanContext& context, const std::vector<LaunchItemFolder>& folders);

    // The items of one folder (its own files, no sub-folders), in listing order: every autostart
    // entry and unit of a user or administrator folder; of the system's folders only the enabled
    // units. A link is followed to a file kept elsewhere (listed under the link's own path); a
    // link to anything else (a unit masked with /dev/null), like an autostart entry with
    // Hidden=true, is no item but still hides its id. Ids already shown by an earlier folder are
    // left out. Call once per folder, in order.
    std::vector<StartupEntryFile> entries(const LaunchItemFolder& folder);

    // Whether the program can't be started: an absolute (or "~/") path that is not an executable
    // file, or a bare name found as one in no folder of the search path. A relative path with a
    // folder in it can't be judged and counts as present. Links are followed.
    static bool programIsMissing(const std::string& program, const std::vector<std::filesystem::path>& searchPath,
                                 const std::filesystem::path& home);
    // The executable a program names: the path itself, or the first hit on the search path.
    static std::optional<std::filesystem::path> programLocation(const std::string& program,
                                                                const std::vector<std::filesystem::path>& searchPath,
                                                                const std::filesystem::path& home);

    std::optional<StartupEntry> readAutostartEntry(const std::filesystem::path& file) const;
    std::optional<StartupEntry> readUnit(const std::filesystem::path& file, LaunchItemScope scope) const;

private:
    std::set<std::string> enabledTargets(const std::string& unit, LaunchItemScope scope) const;

    const ScanContext& context_;
    // Unit name -> targets that want or require it, for user-session units and system units.
    std::map<std::string, std::set<std::string>> sessionEnablement_;
    std::map<std::string, std::set<std::string>> systemEnablement_;
    std::set<std::string> shownSessionIds_;
    std::set<std::string> shownSystemIds_;
};

bool isDaemonScope(LaunchItemScope scope);

} // namespace corvane
