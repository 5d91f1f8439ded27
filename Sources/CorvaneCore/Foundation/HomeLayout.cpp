/*
 * Works out where a home keeps its caches, data, logs, startup items and user folders, for a
 * Mac-style layout or a freedesktop one. The factory functions build a layout from environment
 * variables and, for freedesktop, from user-dirs.dirs in the configuration folder. The const
 * queries then combine those stored folders with the home or system root passed in. freedesktop()
 * fills in the stored folders, so the queries check the kind before relying on them. Several lists
 * keep the Mac places in front and append the freedesktop ones.
 */
#include "CorvaneCore/Foundation/HomeLayout.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <system_error>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/BoundedDataReader.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

// user-dirs.dirs is a few hundred bytes; anything far larger is not one.
constexpr std::int64_t kUserDirsMaximumBytes = 65536;

// One row ties a user-dirs.dirs key to its folder and to the plain name used under the home when
// the file gives no usable place.
struct UserDirKey {
    std::string_view key;
    UserFolder folder;
    const char* macName;
};

// The parser searches this table by key, macName by folder, and keptFolders walks all of it. A
// UserFolder without a row gets an empty name from macName, so userFolder would answer with the
// home itself.
constexpr UserDirKey kUserDirKeys[] = {
    {"XDG_DESKTOP_DIR", UserFolder::desktop, "Desktop"},     {"XDG_DOCUMENTS_DIR", UserFolder::documents, "Documents"},
    {"XDG_DOWNLOAD_DIR", UserFolder::downloads, "Downloads"}, {"XDG_VIDEOS_DIR", UserFolder::movies, "Movies"},
    {"XDG_MUSIC_DIR", UserFolder::music, "Music"},           {"XDG_PICTURES_DIR", UserFolder::pictures, "Pictures"},
    {"XDG_TEMPLATES_DIR", UserFolder::templates, "Templates"}, {"XDG_PUBLICSHARE_DIR", UserFolder::publicShare, "Public"},
};

// The base folders' places in the home, where the environment does not set them.
fs::path defaultBaseFolder(const fs::path& home, BaseFolder folder) {
    switch (folder) {
    case BaseFolder::config: return home / ".config";
    case BaseFolder::data: return home / ".local/share";
    case BaseFolder::cache: return home / ".cache";
    case BaseFolder::state: return home / ".local/state";
    }
    // Reached only by a value that matches none of the cases.
    return home;
}

const char* macName(UserFolder folder) {
    for (const auto& entry : kUserDirKeys) {
        if (entry.folder == folder) return entry.macName;
    }
    return "";
}

// The result views the caller's characters, so it must not outlive them; text of whitespace alone
// gives an empty view.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isAsciiWhitespace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isAsciiWhitespace(text.back())) text.remove_suffix(1);
    return text;
}

// An absolute XDG base folder from the environment, else the given default.
fs::path xdgFolder(const HomeLayout::Environment& environment, std::string_view name, const fs::path& fallback) {
    const auto it = environment.find(std::string(name));
    // Unset, empty and relative values all count as not set: XDG_CACHE_HOME=cache still gives
    // .cache in the home.
    if (it == environment.end() || it->second.empty() || it->second.front() != '/') return fallback;
    return FileSystemUtilities::standardizedPath(it->second);
}

// The relative part of "$HOME/<relative>" when it names a folder strictly inside the home.
std::optional<fs::path> insideHome(std::string_view value, const fs::path& home) {
    constexpr std::string_view prefix = "$HOME/";
    // A bare "$HOME" or an absolute path such as "/srv/music" is refused here, and the folder then
    // keeps its plain name.
    if (!value.starts_with(prefix)) return std::nullopt;
    const fs::path relative(std::string(value.substr(prefix.size())));
    if (relative.empty()) return std::nullopt;
    // Refusing dot parts keeps "$HOME/../other" from climbing out by its spelling. A trailing
    // slash yields an empty last part, which passes and is removed below.
    for (const auto& part : relative) {
        if (part == "." || part == "..") return std::nullopt;
    }
    // A remainder that is itself absolute, as in "$HOME//etc", replaces the home in this join; the
    // containment test below refuses it unless it leads back into the home.
    fs::path folder = home / relative;
    while (!folder.empty() && !folder.has_filename()) folder = folder.parent_path(); // "Bilder/" -> "Bilder"
    // A folder (or a folder above it) that is a link leading out of the home is not the user's.
    std::error_code error;
    // Both sides are resolved because the home may itself be reached through a link; comparing a
    // resolved folder with an unresolved home would then refuse every folder. The weak form
    // accepts a folder that does not exist yet.
    const fs::path resolvedHome = fs::weakly_canonical(home, error);
    if (error) return std::nullopt;
    const fs::path resolved = fs::weakly_canonical(folder, error);
    if (error || resolved == resolvedHome || !FileSystemUtilities::isContained(resolved, resolvedHome)) return std::nullopt;
    // The written path is returned, not the resolved one, so a link that stays inside the home
    // keeps its own name.
    return folder;
}

// Whether an absolute path lies inside `folder` (written forms, "." and ".." removed).
bool liesInside(std::string_view path, const fs::path& folder) {
    if (path.empty() || path.front() != '/') return false;
    return FileSystemUtilities::isContained(fs::path(std::string(path)), folder);
}

// Empty pieces are dropped, so callers may read front() of any piece without a check: "a::b:"
// gives "a" and "b".
std::vector<std::string> splitAtColons(std::string_view text) {
    std::vector<std::string> pieces;
    while (!text.empty()) {
        // Without a further colon find() returns npos, which the minimum turns into the remaining
        // length, so the last piece is taken whole and the loop ends.
        const auto end = std::min(text.find(':'), text.size());
        if (end > 0) pieces.emplace_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return pieces;
}

} // namespace

// Reads lines of the form KEY="$HOME/folder" and skips any it cannot use, so one bad line does not
// lose the others. When a key comes twice, the last usable line wins; a later unusable one leaves
// the earlier folder in place.
std::map<UserFolder, fs::path> parseUserDirs(std::string_view text, const fs::path& home) {
    std::map<UserFolder, fs::path> folders;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = trimmed(line.substr(0, equals));
        std::string_view value = trimmed(line.substr(equals + 1));
        // The length is tested first because front() needs a character, and because a lone quote
        // would otherwise pass as both the opening and the closing one.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
        value = value.substr(1, value.size() - 2);
        if (value.find_first_of("\"\\`") != std::string_view::npos) continue; // no escapes or substitutions
        for (const auto& entry : kUserDirKeys) {
            if (entry.key != key) continue;
            if (auto folder = insideHome(value, home)) folders[entry.folder] = std::move(*folder);
        }
    }
    return folders;
}

HomeLayout HomeLayout::macOS() { return HomeLayout{}; }

HomeLayout HomeLayout::freedesktop(const fs::path& home, const Environment& environment) {
    HomeLayout layout;
    layout.kind_ = HomeLayoutKind::freedesktop;
    layout.cacheHome_ = xdgFolder(environment, "XDG_CACHE_HOME", defaultBaseFolder(home, BaseFolder::cache));
    layout.dataHome_ = xdgFolder(environment, "XDG_DATA_HOME", defaultBaseFolder(home, BaseFolder::data));
    layout.configHome_ = xdgFolder(environment, "XDG_CONFIG_HOME", defaultBaseFolder(home, BaseFolder::config));
    layout.stateHome_ = xdgFolder(environment, "XDG_STATE_HOME", defaultBaseFolder(home, BaseFolder::state));
    if (const auto it = environment.find("XDG_CURRENT_DESKTOP"); it != environment.end()) {
        layout.currentDesktops_ = splitAtColons(it->second);
    }
    // The system configuration folders, most important first; relative entries are ignored, as
    // the base-directory rules say, and none usable means the default.
    if (const auto it = environment.find("XDG_CONFIG_DIRS"); it != environment.end()) {
        std::vector<fs::path> dirs;
        for (const auto& folder : splitAtColons(it->second)) {
            // Only the first mention of a folder is kept, which preserves the order of importance:
            // "/etc/xdg:/opt/xdg:/etc/xdg" gives /etc/xdg, then /opt/xdg.
            if (folder.front() == '/' && std::find(dirs.begin(), dirs.end(), fs::path(folder)) == dirs.end()) {
                dirs.emplace_back(folder);
            }
        }
        if (!dirs.empty()) layout.configDirs_ = std::move(dirs);
    }
    if (const auto it = environment.find("PATH"); it != environment.end()) {
        std::vector<fs::path> search;
        for (const auto& folder : splitAtColons(it->second)) {
            if (folder.front() == '/') search.emplace_back(folder); // a relative entry would depend on where we run
        }
        // A PATH with no absolute entry leaves the layout's initial search path in place. Repeated
        // entries are kept here, unlike in the configuration folders.
        if (!search.empty()) layout.programSearchPath_ = std::move(search);
    }
    try {
        // The file is looked up in the configuration folder settled above, so configHome_ must be
        // set before this step, and XDG_CONFIG_HOME also decides which user folders apply.
        const auto text = BoundedDataReader::readPrefix(layout.configHome_ / "user-dirs.dirs", kUserDirsMaximumBytes);
        layout.userDirs_ = parseUserDirs(text, home);
    } catch (const std::exception&) {
        // No readable user-dirs.dirs: the plain names.
    }
    return layout;
}

HomeLayout HomeLayout::fromEnvironment(const fs::path& home, const Environment& environment) {
    const auto it = environment.find("CORVANE_HOME_LAYOUT");
    // Only "macos", in any letter case, selects the Mac layout; an unset variable or any other
    // value means freedesktop. processKind() applies the same test and has to stay in step with
    // this one.
    if (it != environment.end() && asciiEqualsIgnoringCase(it->second, "macos")) return macOS();
    return freedesktop(home, environment);
}

HomeLayout HomeLayout::fromProcessEnvironment(const fs::path& home) {
    std::error_code error;
    // Compares the folders themselves rather than their spelling, so a home reached through a link
    // still counts as the user's own. On an error the result is false and the stricter filter
    // below applies.
    const bool isOwnHome = fs::equivalent(CorvanePaths::currentHomeDirectory(), home, error);
    Environment environment;
    // Every variable that fromEnvironment() and freedesktop() look up must be named here, or its
    // value never reaches them.
    for (const char* name : {"CORVANE_HOME_LAYOUT", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                             "XDG_STATE_HOME", "XDG_CONFIG_DIRS", "XDG_CURRENT_DESKTOP", "PATH"}) {
        const char* value = std::getenv(name);
        if (value == nullptr) continue;
        const std::string_view text(name);
        // The process's base folders belong to its own user. For /home/two, an XDG_CACHE_HOME of
        // /home/one/.cache is dropped and /home/two/.cache is used, while a value inside /home/two
        // is kept. XDG_CONFIG_DIRS, XDG_CURRENT_DESKTOP and PATH do not end in "_HOME" and pass
        // unfiltered.
        if (!isOwnHome && text.starts_with("XDG_") && text.ends_with("_HOME") && !liesInside(value, home)) continue;
        environment.emplace(name, value);
    }
    return fromEnvironment(home, environment);
}

HomeLayoutKind HomeLayout::processKind() {
    // Worked out at the first call and kept for the whole run, so a later change of the variable
    // has no effect.
    static const HomeLayoutKind kind = [] {
        const char* value = std::getenv("CORVANE_HOME_LAYOUT");
        return value && asciiEqualsIgnoringCase(value, "macos") ? HomeLayoutKind::macOS : HomeLayoutKind::freedesktop;
    }();
    return kind;
}

fs::path HomeLayout::applicationDataFolder(const fs::path& home) const {
    if (kind_ == HomeLayoutKind::freedesktop) return dataHome_;
    return home / "Library/Application Support";
}

std::vector<fs::path> HomeLayout::programSupportFolders(const fs::path& home) const {
    if (kind_ == HomeLayoutKind::freedesktop) return {configHome_, dataHome_};
    return {home / "Library/Application Support"};
}

fs::path HomeLayout::baseFolder(const fs::path& home, BaseFolder folder) const {
    // The Mac kind ignores the environment and answers with the dot folders in the home, such as
    // .config.
    if (kind_ != HomeLayoutKind::freedesktop) return defaultBaseFolder(home, folder);
    switch (folder) {
    case BaseFolder::config: return configHome_;
    case BaseFolder::data: return dataHome_;
    case BaseFolder::cache: return cacheHome_;
    case BaseFolder::state: return stateHome_;
    }
    return home;
}

// Moves a place written with a default base folder to where the environment puts that folder. With
// XDG_CACHE_HOME=/data/cache, .cache/pip in the home becomes /data/cache/pip; a place in none of
// the four folders comes back unchanged.
fs::path HomeLayout::placeInBaseFolder(const fs::path& home, const fs::path& place) const {
    if (kind_ != HomeLayoutKind::freedesktop) return place;
    const fs::path standardized = FileSystemUtilities::standardizedPath(place);
    // None of the four default folders lies inside another, so the order of the search does not
    // matter.
    for (const auto base : {BaseFolder::config, BaseFolder::data, BaseFolder::cache, BaseFolder::state}) {
        const fs::path written = FileSystemUtilities::standardizedPath(defaultBaseFolder(home, base));
        if (!FileSystemUtilities::isContained(standardized, written)) continue;
        const fs::path set = FileSystemUtilities::standardizedPath(baseFolder(home, base));
        if (set == written) return place;
        // Both strings are in standardized form, so cutting the length of the default folder
        // leaves the rest with its leading slash, such as "/pip".
        const std::string rest = standardized.string().substr(written.string().size());
        // Joined as text because the path operator would take "/pip" as absolute and discard the
        // base folder.
        return fs::path(set.string() + rest);
    }
    return place;
}

fs::path HomeLayout::homeTrashFolder(const fs::path& home) const { return baseFolder(home, BaseFolder::data) / "Trash"; }

std::vector<fs::path> HomeLayout::keptFolders(const fs::path& home) const {
    if (kind_ != HomeLayoutKind::freedesktop) return {};
    std::vector<fs::path> folders;
    const auto add = [&folders](const fs::path& folder) {
        const fs::path standardized = FileSystemUtilities::standardizedPath(folder);
        // With nothing moved by the environment, the default and the set place of a base folder
        // are the same, so this check keeps the list free of repeats.
        if (std::find(folders.begin(), folders.end(), standardized) == folders.end()) folders.push_back(standardized);
    };
    add(home / ".local");
    for (const auto base : {BaseFolder::config, BaseFolder::data, BaseFolder::cache, BaseFolder::state}) {
        // The default place is listed even when the environment moves the folder, so both the old
        // and the new place are kept.
        add(defaultBaseFolder(home, base));
        add(baseFolder(home, base));
    }
    for (const auto& entry : kUserDirKeys) add(userFolder(home, entry.folder));
    return folders;
}

std::optional<fs::path> HomeLayout::freedesktopCacheHome() const {
    if (kind_ == HomeLayoutKind::freedesktop) return cacheHome_;
    return std::nullopt;
}

std::optional<fs::path> HomeLayout::freedesktopStateHome() const {
    if (kind_ == HomeLayoutKind::freedesktop) return stateHome_;
    return std::nullopt;
}

std::optional<fs::path> HomeLayout::ownCacheFolder() const {
    if (kind_ == HomeLayoutKind::freedesktop) return cacheHome_ / "Corvane";
    return std::nullopt;
}

std::vector<fs::path> HomeLayout::userCacheFolders(const fs::path& home) const {
    std::vector<fs::path> folders{home / "Library/Caches"};
    if (kind_ == HomeLayoutKind::freedesktop) folders.push_back(cacheHome_);
    return folders;
}

std::vector<fs::path> HomeLayout::userLogFolders(const fs::path& home) const {
    std::vector<fs::path> folders{home / "Library/Logs"};
    if (kind_ == HomeLayoutKind::freedesktop) {
        folders.push_back(stateHome_);
        // userCacheFolders lists the cache folder as well, so a caller that walks both lists meets
        // it twice.
        folders.push_back(cacheHome_);
    }
    return folders;
}

std::vector<fs::path> HomeLayout::systemCacheFolders(const fs::path& systemRoot) const {
    std::vector<fs::path> folders{systemRoot / "Library/Caches"};
    // Appended to the given root without a leading slash; "/var/cache" would replace the root.
    if (kind_ == HomeLayoutKind::freedesktop) folders.push_back(systemRoot / "var/cache");
    return folders;
}

std::vector<fs::path> HomeLayout::unixLogFolders(const fs::path& systemRoot) const {
    std::vector<fs::path> folders{systemRoot / "private/var/log"};
    if (kind_ == HomeLayoutKind::freedesktop) folders.push_back(systemRoot / "var/log");
    return folders;
}

// Lists the startup folders with the format of their files and the scope they act in, the user's
// own first. A folder is listed whether or not it exists.
std::vector<LaunchItemFolder> HomeLayout::launchItemFolders(const fs::path& home, const fs::path& systemRoot,
                                                            bool includeSystemPaths) const {
    using Format = LaunchItemFormat;
    using Scope = LaunchItemScope;
    const bool twins = kind_ == HomeLayoutKind::freedesktop;
    std::vector<LaunchItemFolder> folders{{home / "Library/LaunchAgents", Format::propertyList, Scope::user}};
    if (twins) {
        folders.push_back({configHome_ / "autostart", Format::desktopEntry, Scope::user});
        folders.push_back({configHome_ / "systemd/user", Format::systemdUnit, Scope::user});
        for (const auto& dir : configDirs_) {
            // relative_path() strips the leading slash so that the folder stays below the root:
            // /etc/xdg under /mnt gives /mnt/etc/xdg/autostart. These folders are listed even when
            // system paths are not asked for.
            folders.push_back({systemRoot / dir.relative_path() / "autostart", Format::desktopEntry, Scope::systemAgent});
        }
    }
    if (!includeSystemPaths) return folders;
    folders.push_back({systemRoot / "Library/LaunchAgents", Format::propertyList, Scope::systemAgent});
    folders.push_back({systemRoot / "Library/LaunchDaemons", Format::propertyList, Scope::systemDaemon});
    if (twins) {
        folders.push_back({systemRoot / "etc/systemd/user", Format::systemdUnit, Scope::systemAgent});
        folders.push_back({systemRoot / "etc/systemd/system", Format::systemdUnit, Scope::systemDaemon});
        // Units under usr/lib get the platform scopes, which sets them apart from those under etc.
        folders.push_back({systemRoot / "usr/lib/systemd/user", Format::systemdUnit, Scope::platformAgent});
        folders.push_back({systemRoot / "usr/lib/systemd/system", Format::systemdUnit, Scope::platformDaemon});
    }
    return folders;
}

std::vector<fs::path> HomeLayout::userStartupFolders() const {
    if (kind_ != HomeLayoutKind::freedesktop) return {};
    // The same two folders that launchItemFolders lists with the user scope for this kind; a
    // change to one belongs in the other.
    return {configHome_ / "autostart", configHome_ / "systemd/user"};
}

fs::path HomeLayout::userFolder(const fs::path& home, UserFolder folder) const {
    if (kind_ == HomeLayoutKind::freedesktop) {
        // A place from user-dirs.dirs comes first; parseUserDirs has already joined it to the home
        // given when the layout was built, so the `home` passed here plays no part.
        if (const auto it = userDirs_.find(folder); it != userDirs_.end()) return it->second;
        // The table holds the Mac name "Movies", so the freedesktop name needs its own case.
        if (folder == UserFolder::movies) return home / "Videos";
    }
    return home / macName(folder);
}

// Gives the plain Mac-named folder first and the layout's own place second if it differs. Without
// user-dirs.dirs, movies on freedesktop gives Movies and Videos, while music gives Music alone.
std::vector<fs::path> HomeLayout::userFolders(const fs::path& home, UserFolder folder) const {
    std::vector<fs::path> folders{home / macName(folder)};
    const fs::path place = userFolder(home, folder);
    // Compared in standardized form, so that two spellings of one folder are not listed twice.
    if (FileSystemUtilities::standardizedPath(place) != FileSystemUtilities::standardizedPath(folders.front())) {
        folders.push_back(place);
    }
    return folders;
}

} // namespace corvane
