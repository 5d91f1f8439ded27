#pragma once

// Where a location the product names under a Mac home ("~/Library/Caches") or a Mac system root
// ("Library/Caches") stands on this machine. Chosen once, where the scan context is made:
//
//  - macOS: every location exactly as named (the layout tests of fixed paths and texts use);
//  - freedesktop (the default here): locations with a Linux twin of the same meaning ALSO look at
//    that twin: user caches at $XDG_CACHE_HOME (~/.cache), system caches at /var/cache, Unix logs
//    at /var/log, and the user folders (Downloads, Pictures, ...) where ~/.config/user-dirs.dirs
//    puts them. The Mac place comes first, so a home synced from a Mac is scanned whole, each
//    place once. Kinds, reasons and identifiers never change with the layout; only places do.
//    Our own stores are the one location that MOVES rather than gains a twin: they live in
//    $XDG_DATA_HOME/Corvane (~/.local/share/Corvane), see CorvanePaths.
//
// This is the one place that knows where the home's own folders are: the XDG base folders
// (XDG_CACHE_HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_STATE_HOME, which count only when they
// hold an absolute path, else ~/.cache, ~/.config, ~/.local/share and ~/.local/state), the home
// Trash in the data folder, and the user folders of user-dirs.dirs. No other code joins those names
// to a home. user-dirs.dirs is read from the given home's configuration folder, never the
// process's own. Its values are outside input: a folder that would leave the home ("/", "..", or
// a link out of it) is ignored and the plain name used.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

enum class HomeLayoutKind { macOS, freedesktop };

// The user folders whose place the desktop may rename ("Bilder" for Pictures).
enum class UserFolder { desktop, documents, downloads, movies, music, pictures, templates, publicShare };

// The XDG base folders.
enum class BaseFolder { config, data, cache, state };

// How a folder of startup items registers its programs.
enum class LaunchItemFormat {
    propertyList, // launch property lists (*.plist)
    desktopEntry, // XDG autostart entries (*.desktop)
    systemdUnit,  // systemd units (*.service, *.timer)
};

// Whose startup items a folder holds.
enum class LaunchItemScope {
    user,           // the user's own: offered for change
    systemAgent,    // started in every user's session, set up by the administrator
    systemDaemon,   // started with the system, set up by the administrator
    platformAgent,  // shipped by the system's packages: listed, never offered for change
    platformDaemon, // the same, started with the system
};

struct LaunchItemFolder {
    std::filesystem::path folder;
    LaunchItemFormat format = LaunchItemFormat::propertyList;
    LaunchItemScope scope = LaunchItemScope::user;

    bool operator==(const LaunchItemFolder&) const = default;
};

class HomeLayout {
public:
    using Environment = std::map<std::string, std::string>;

    // Every location as named.
    static HomeLayout macOS();
    // The Linux twins of `home`, from XDG_CACHE_HOME in `environment` and the home's own
    // ~/.config/user-dirs.dirs.
    static HomeLayout freedesktop(const std::filesystem::path& home, const Environment& environment);
    // CORVANE_HOME_LAYOUT=macos selects macOS; anything else (unset included) freedesktop.
    static HomeLayout fromEnvironment(const std::filesystem::path& home, const Environment& environment);
    // fromEnvironment over this process's environment. The XDG_*_HOME folders it was given belong
    // to this process's own home: for another home they count only when they lie inside it, so a
    // program run on a given home reads and writes only that home.
    static HomeLayout fromProcessEnvironment(const std::filesystem::path& home);

    // The kind fromProcessEnvironment() chooses, read once per process: for answers that belong to
    // the machine rather than to one home (which places are system-critical).
    static HomeLayoutKind processKind();

    HomeLayoutKind kind() const { return kind_; }

    // The folder applications keep their data in: "~/Library/Application Support" as named, or
    // (freedesktop) $XDG_DATA_HOME, else ~/.local/share.
    std::filesystem::path applicationDataFolder(const std::filesystem::path& home) const;
    // Where other programs keep their support folders, in the order to look: "~/Library/Application
    // Support" as named; (freedesktop) $XDG_CONFIG_HOME (~/.config, where Electron-style programs
    // keep even their caches: ~/.config/Code/Cache), then $XDG_DATA_HOME (~/.local/share).
    std::vector<std::filesystem::path> programSupportFolders(const std::filesystem::path& home) const;
    // Where the base folder stands: (freedesktop) as the environment set it, else its place in the
    // home; as named, its place in the home (the desktop's own programs keep their folders there
    // whatever the layout calls our places).
    std::filesystem::path baseFolder(const std::filesystem::path& home, BaseFolder folder) const;
    // A place written at or below a base folder's place in the home ("~/.cache/pip", as the
    // catalogues write them): the same place in the base folder where the layout sets it. Any
    // other place, and every place as named, stays as it is.
    std::filesystem::path placeInBaseFolder(const std::filesystem::path& home, const std::filesystem::path& place) const;
    // The home Trash of the freedesktop Trash layout: <data folder>/Trash.
    std::filesystem::path homeTrashFolder(const std::filesystem::path& home) const;
    // The folders the desktop keeps for itself and its programs, which no action takes whole (what
    // lies inside them may still go), as the home folder itself. Freedesktop: the base folders
    // where they are set and at their places in the home, ~/.local, and the user folders
    // (Desktop, Documents, Downloads, Music, Pictures, Videos, Templates, Public) where
    // user-dirs.dirs puts them, else under their plain names. Empty as named: the macOS layout
    // keeps its own roots.
    std::vector<std::filesystem::path> keptFolders(const std::filesystem::path& home) const;
    // The XDG cache folder under the freedesktop layout; absent under macOS.
    std::optional<std::filesystem::path> freedesktopCacheHome() const;
    // The XDG state folder ($XDG_STATE_HOME, else ~/.local/state) under the freedesktop layout;
    // absent under macOS. Programs keep histories and other state there beside their logs.
    std::optional<std::filesystem::path> freedesktopStateHome() const;
    // Our own cache folder inside the XDG cache folder (Qt's cache of the app lands there);
    // absent under macOS. Cache listings leave it out.
    std::optional<std::filesystem::path> ownCacheFolder() const;

    // "~/Library/Caches", then (freedesktop) the XDG cache folder.
    std::vector<std::filesystem::path> userCacheFolders(const std::filesystem::path& home) const;
    // "~/Library/Logs", then (freedesktop) the XDG state and cache folders, where programs write
    // their logs among other files: only the log files and log folders inside them are logs.
    std::vector<std::filesystem::path> userLogFolders(const std::filesystem::path& home) const;
    // "<root>/Library/Caches", then (freedesktop) "<root>/var/cache".
    std::vector<std::filesystem::path> systemCacheFolders(const std::filesystem::path& systemRoot) const;
    // "<root>/private/var/log", then (freedesktop) "<root>/var/log".
    std::vector<std::filesystem::path> unixLogFolders(const std::filesystem::path& systemRoot) const;
    // The folder's place: "~/Downloads" as named, or (freedesktop) where user-dirs.dirs puts it.
    std::filesystem::path userFolder(const std::filesystem::path& home, UserFolder folder) const;
    // Every place of the folder: the name as written, then (freedesktop) userFolder() when it
    // differs, so a home synced from a Mac keeps "Pictures" beside "Bilder".
    std::vector<std::filesystem::path> userFolders(const std::filesystem::path& home, UserFolder folder) const;

    // The folders of startup items, in the order to scan them. As named: ~/Library/LaunchAgents,
    // then (with system paths) <root>/Library/LaunchAgents and <root>/Library/LaunchDaemons.
    // Freedesktop adds the Linux twins after each group: the user's $XDG_CONFIG_HOME/autostart and
    // $XDG_CONFIG_HOME/systemd/user, and <root><dir>/autostart for each absolute folder of
    // $XDG_CONFIG_DIRS (default /etc/xdg, first folder first) whatever the system paths say (their
    // entries start in the user's own session, which can switch them off, as login items do);
    // with system paths <root>/etc/systemd/user (agents), <root>/etc/systemd/system (daemons), then
    // the packages' <root>/usr/lib/systemd/user and <root>/usr/lib/systemd/system (the platform's).
    std::vector<LaunchItemFolder> launchItemFolders(const std::filesystem::path& home,
                                                    const std::filesystem::path& systemRoot,
                                                    bool includeSystemPaths) const;
    // The user's own autostart and systemd user folders (freedesktop; empty as named): where a
    // program registers itself to start at login, so the protection scan and watch look there.
    std::vector<std::filesystem::path> userStartupFolders() const;
    // The desktops the session says it is (XDG_CURRENT_DESKTOP, split at ":"), for OnlyShowIn and
    // NotShowIn of autostart entries; empty when unknown.
    const std::vector<std::string>& currentDesktops() const { return currentDesktops_; }
    // Where a bare program name of a startup item is looked up: the absolute folders of PATH, else
    // /usr/local/bin, /usr/bin and /bin.
    const std::vector<std::filesystem::path>& programSearchPath() const { return programSearchPath_; }

    bool operator==(const HomeLayout&) const = default;

private:
    HomeLayoutKind kind_ = HomeLayoutKind::macOS;
    std::filesystem::path cacheHome_;                      // freedesktop only
    std::filesystem::path dataHome_;                       // freedesktop only
    std::filesystem::path configHome_;                     // freedesktop only
    std::filesystem::path stateHome_;                      // freedesktop only
    std::map<UserFolder, std::filesystem::path> userDirs_; // freedesktop: the valid user-dirs entries
    std::vector<std::string> currentDesktops_;
    std::vector<std::filesystem::path> configDirs_{"/etc/xdg"}; // freedesktop: $XDG_CONFIG_DIRS
    std::vector<std::filesystem::path> programSearchPath_{"/usr/local/bin", "/usr/bin", "/bin"};
};

// The entries of a user-dirs.dirs text that name a folder inside `home`: only
// XDG_<NAME>_DIR="$HOME/<relative>" lines, with <relative> free of "." and ".." parts; a folder
// that exists must stay inside the home once links are resolved. Other lines are ignored.
std::map<UserFolder, std::filesystem::path> parseUserDirs(std::string_view text, const std::filesystem::path& home);

} // namespace corvane
