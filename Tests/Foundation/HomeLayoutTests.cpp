/*
 * Checks where HomeLayout places caches, user folders, startup items, browser data and trash under
 * a macOS or a freedesktop layout. A layout is made from a home and a map of environment
 * variables, and is then asked for paths; passing the map directly keeps most tests independent of
 * the session they run in. Tests that need user-dirs.dirs or links create them in a temporary home
 * before the layout is made, while the others use a home such as /h/ann that need not exist. The
 * last test covers the browser table from which the profile and cache places are worked out.
 */
#include "CorvaneCore/Foundation/HomeLayout.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "CorvaneCore/Foundation/BrowserProfileLocations.hpp"
#include "Support/ScopedEnvironment.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using corvane::testing::TempDir;

// Feeds parseUserDirs one line at a time. An accepted line yields an entry for its folder, and a
// refused one leaves the folder out of the map, so that a caller can fall back to its default.
// Escape leads out of the home and Inner leads to another folder within it, which separates a path
// that merely looks local from one that is.
TEST(HomeLayout, UserDirsNameFoldersOnlyInsideTheHome) {
    TempDir temp;
    const fs::path home = temp.mkdir("home/ann");
    temp.mkdir("outside");
    fs::create_directory_symlink(temp.path() / "outside", home / "Escape");
    fs::create_directory(home / "Real");
    fs::create_directory_symlink(home / "Real", home / "Inner");

    struct Case {
        const char* line;
        UserFolder folder;
        // Empty when the line must give no entry for this folder.
        std::optional<fs::path> expected;
    };
    // An accepted path is returned as written, not resolved: Inner/Musik stays Inner/Musik
    // although Inner points to Real. The target need not exist either, as Bilder is never created.
    // Blanks around the name and the equals sign are tolerated, and a trailing slash is dropped.
    const Case cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"", UserFolder::pictures, home / "Bilder"},
        {"  XDG_DOWNLOAD_DIR = \"$HOME/Téléchargements/\"  ", UserFolder::downloads, home / "Téléchargements"},
        {"XDG_VIDEOS_DIR=\"$HOME/Filme\"", UserFolder::movies, home / "Filme"},
        {"XDG_MUSIC_DIR=\"$HOME/Inner/Musik\"", UserFolder::music, home / "Inner/Musik"}, // a link that stays home
        {"XDG_DESKTOP_DIR=\"$HOME/\"", UserFolder::desktop, std::nullopt},               // the home itself
        {"XDG_DESKTOP_DIR=\"/\"", UserFolder::desktop, std::nullopt},
        {"XDG_DESKTOP_DIR=\"/etc\"", UserFolder::desktop, std::nullopt},
        {"XDG_DESKTOP_DIR=\"$HOME/../bob\"", UserFolder::desktop, std::nullopt},
        {"XDG_DESKTOP_DIR=\"$HOME/a/./b\"", UserFolder::desktop, std::nullopt},
        {"XDG_DESKTOP_DIR=\"$HOME/Escape/Desk\"", UserFolder::desktop, std::nullopt}, // a link out of the home
        {"XDG_DESKTOP_DIR=\"$HOME/$(rm -rf x)\"", UserFolder::desktop, home / "$(rm -rf x)"}, // text, never run
        {"XDG_DESKTOP_DIR=\"$HOME/a\\\"b\"", UserFolder::desktop, std::nullopt},
        {"XDG_DESKTOP_DIR=$HOME/Unquoted", UserFolder::desktop, std::nullopt},
        {"# XDG_DESKTOP_DIR=\"$HOME/Commented\"", UserFolder::desktop, std::nullopt},
        {"XDG_TEMPLATES_DIR=\"$HOME/Vorlagen\"", UserFolder::desktop, std::nullopt},   // not a folder we use
    };
    for (const auto& c : cases) {
        const auto folders = parseUserDirs(c.line, home);
        const auto it = folders.find(c.folder);
        if (c.expected) {
            // Must be an ASSERT, as the next line reads through the iterator.
            ASSERT_NE(it, folders.end()) << c.line;
            EXPECT_EQ(it->second, *c.expected) << c.line;
        } else {
            EXPECT_EQ(it, folders.end()) << c.line;
        }
    }
}

TEST(HomeLayout, FreedesktopPlacesBesideTheNamedOnes) {
    TempDir temp;
    // The user-dirs.dirs file below names two folders: Bilder, inside the home, is used, while
    // /tmp lies outside it and gives way to the default.
    const fs::path home = temp.mkdir("home/ann");
    temp.write("home/ann/.config/user-dirs.dirs",
               "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_DOWNLOAD_DIR=\"/tmp\"\n");

    const auto layout = HomeLayout::freedesktop(home, {});
    EXPECT_EQ(layout.kind(), HomeLayoutKind::freedesktop);
    // The places with macOS names come first and the freedesktop ones after them; tests that want
    // only the latter read back().
    EXPECT_EQ(layout.userCacheFolders(home), (std::vector<fs::path>{home / "Library/Caches", home / ".cache"}));
    // System places are put under the root passed in, so /var/cache becomes /r/var/cache.
    EXPECT_EQ(layout.systemCacheFolders("/r"), (std::vector<fs::path>{"/r/Library/Caches", "/r/var/cache"}));
    EXPECT_EQ(layout.unixLogFolders("/r"), (std::vector<fs::path>{"/r/private/var/log", "/r/var/log"}));
    EXPECT_EQ(layout.userFolder(home, UserFolder::pictures), home / "Bilder");
    EXPECT_EQ(layout.userFolder(home, UserFolder::downloads), home / "Downloads"); // "/tmp" leaves the home
    // The file does not mention videos, so the freedesktop default name applies, which is Videos
    // and not Movies.
    EXPECT_EQ(layout.userFolder(home, UserFolder::movies), home / "Videos");
    EXPECT_EQ(layout.userFolder(home, UserFolder::documents), home / "Documents");

    // XDG_CACHE_HOME counts only as an absolute path.
    EXPECT_EQ(HomeLayout::freedesktop(home, {{"XDG_CACHE_HOME", "/var/tmp/ann-cache/"}}).userCacheFolders(home).back(),
              fs::path("/var/tmp/ann-cache"));
    // The relative value is dropped as if the variable were unset. In the absolute case above, the
    // trailing slash has to go as well, because fs::path compares "/x/" and "/x" as different.
    EXPECT_EQ(HomeLayout::freedesktop(home, {{"XDG_CACHE_HOME", "relative/cache"}}).userCacheFolders(home).back(),
              home / ".cache");
}

// Asks the macOS layout for single places without a freedesktop twin, then checks how
// fromEnvironment picks the layout. The value of CORVANE_HOME_LAYOUT is compared without regard to
// case, and freedesktop is the choice when it is not set.
TEST(HomeLayout, MacOSKeepsEveryPlaceAsNamedAndTheEnvironmentChooses) {
    const fs::path home = "/h/ann";
    const auto mac = HomeLayout::macOS();
    EXPECT_EQ(mac.userCacheFolders(home), (std::vector<fs::path>{"/h/ann/Library/Caches"}));
    // With "/" as the root, the result starts with a single slash.
    EXPECT_EQ(mac.systemCacheFolders("/"), (std::vector<fs::path>{"/Library/Caches"}));
    EXPECT_EQ(mac.unixLogFolders("/"), (std::vector<fs::path>{"/private/var/log"}));
    EXPECT_EQ(mac.userFolder(home, UserFolder::movies), fs::path("/h/ann/Movies"));

    EXPECT_EQ(HomeLayout::fromEnvironment(home, {{"CORVANE_HOME_LAYOUT", "macos"}}).kind(), HomeLayoutKind::macOS);
    EXPECT_EQ(HomeLayout::fromEnvironment(home, {{"CORVANE_HOME_LAYOUT", "MacOS"}}).kind(), HomeLayoutKind::macOS);
    EXPECT_EQ(HomeLayout::fromEnvironment(home, {}).kind(), HomeLayoutKind::freedesktop);
    EXPECT_EQ(HomeLayout::fromEnvironment(home, {{"CORVANE_HOME_LAYOUT", "freedesktop"}}).kind(),
              HomeLayoutKind::freedesktop);
}

// Where startup items are registered: the launch folders as named, and under freedesktop their
// The system's autostart entries are read from every folder of $XDG_CONFIG_DIRS, most important
// first; a relative or repeated folder counts for nothing, and none usable means /etc/xdg.
TEST(HomeLayout, SystemAutostartFoldersFollowTheConfigDirs) {
    const fs::path home = "/h/ann";
    // Passes false so that the only systemAgent folders are the autostart ones. With true, the
    // list would also hold /r/Library/LaunchAgents and /r/etc/systemd/user, which have the same
    // scope.
    const auto autostartFolders = [&](const HomeLayout::Environment& environment) {
        std::vector<fs::path> folders;
        for (const auto& folder : HomeLayout::freedesktop(home, environment).launchItemFolders(home, "/r", false)) {
            if (folder.scope == LaunchItemScope::systemAgent) folders.push_back(folder.folder);
        }
        return folders;
    };
    // Each usable folder is moved under the root /r and gets "autostart" appended. In
    // "relative::/opt/conf:/opt/conf" the relative part, the empty part and the repeat all fall
    // away, which leaves /r/opt/conf/autostart alone.
    const struct {
        const char* dirs;
        std::vector<fs::path> expected;
    } cases[] = {
        {"/etc/xdg/xdg-ubuntu:/usr/share/upstart/xdg:/etc/xdg",
         {"/r/etc/xdg/xdg-ubuntu/autostart", "/r/usr/share/upstart/xdg/autostart", "/r/etc/xdg/autostart"}},
        {"/opt/conf", {"/r/opt/conf/autostart"}},
        {"relative::/opt/conf:/opt/conf", {"/r/opt/conf/autostart"}},
        {"relative", {"/r/etc/xdg/autostart"}},
        {"", {"/r/etc/xdg/autostart"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(autostartFolders({{"XDG_CONFIG_DIRS", c.dirs}}), c.expected) << c.dirs;
    }
    // An unset variable must give the same answer as an empty one.
    EXPECT_EQ(autostartFolders({}), std::vector<fs::path>{"/r/etc/xdg/autostart"});
}

// Linux twins after each group, with the desktop and search path of the session.
TEST(HomeLayout, StartupItemFoldersAndTheSessionTheyAreReadFor) {
    using Format = LaunchItemFormat;
    using Scope = LaunchItemScope;
    const fs::path home = "/h/ann";
    // The user's folder is taken from the home and stays free of the /r prefix, which only the
    // system folders get.
    EXPECT_EQ(HomeLayout::macOS().launchItemFolders(home, "/r", true),
              (std::vector<LaunchItemFolder>{{"/h/ann/Library/LaunchAgents", Format::propertyList, Scope::user},
                                             {"/r/Library/LaunchAgents", Format::propertyList, Scope::systemAgent},
                                             {"/r/Library/LaunchDaemons", Format::propertyList, Scope::systemDaemon}}));
    // The macOS layout has a LaunchAgents folder for the user but does not report it here; the
    // freedesktop list further down leaves it out too.
    EXPECT_TRUE(HomeLayout::macOS().userStartupFolders().empty());

    // The lists contain flaws on purpose: the desktop list ends in a colon, and the search path
    // has an empty and a relative part. Both must come out without them, in their original order.
    const auto xdg = HomeLayout::freedesktop(home, {{"XDG_CONFIG_HOME", "/h/ann/conf"},
                                                    {"XDG_CURRENT_DESKTOP", "ubuntu:GNOME:"},
                                                    {"PATH", "/opt/bin::relative:/usr/bin"}});
    // Without the system folders, four entries remain. The autostart folder under /r/etc/xdg is
    // one of them even though its scope is systemAgent.
    EXPECT_EQ(xdg.launchItemFolders(home, "/r", false),
              (std::vector<LaunchItemFolder>{{"/h/ann/Library/LaunchAgents", Format::propertyList, Scope::user},
                                             {"/h/ann/conf/autostart", Format::desktopEntry, Scope::user},
                                             {"/h/ann/conf/systemd/user", Format::systemdUnit, Scope::user},
                                             {"/r/etc/xdg/autostart", Format::desktopEntry, Scope::systemAgent}}));
    const auto withSystem = xdg.launchItemFolders(home, "/r", true);
    // Skips the four entries already checked, so the comparison covers just what the third
    // argument adds. The units under /etc carry system scopes, those under /usr/lib platform
    // scopes.
    EXPECT_EQ(std::vector<LaunchItemFolder>(withSystem.begin() + 4, withSystem.end()),
              (std::vector<LaunchItemFolder>{{"/r/Library/LaunchAgents", Format::propertyList, Scope::systemAgent},
                                             {"/r/Library/LaunchDaemons", Format::propertyList, Scope::systemDaemon},
                                             {"/r/etc/systemd/user", Format::systemdUnit, Scope::systemAgent},
                                             {"/r/etc/systemd/system", Format::systemdUnit, Scope::systemDaemon},
                                             {"/r/usr/lib/systemd/user", Format::systemdUnit, Scope::platformAgent},
                                             {"/r/usr/lib/systemd/system", Format::systemdUnit, Scope::platformDaemon}}));
    EXPECT_EQ(xdg.userStartupFolders(), (std::vector<fs::path>{"/h/ann/conf/autostart", "/h/ann/conf/systemd/user"}));
    EXPECT_EQ(xdg.currentDesktops(), (std::vector<std::string>{"ubuntu", "GNOME"}));
    EXPECT_EQ(xdg.programSearchPath(), (std::vector<fs::path>{"/opt/bin", "/usr/bin"}));

    // Without the session's word: no desktop, the usual search path.
    const auto bare = HomeLayout::freedesktop(home, {{"PATH", "relative"}});
    EXPECT_TRUE(bare.currentDesktops().empty());
    // The single relative part is dropped, which leaves nothing, and the default search path steps
    // in.
    EXPECT_EQ(bare.programSearchPath(), (std::vector<fs::path>{"/usr/local/bin", "/usr/bin", "/bin"}));
    EXPECT_EQ(bare.userStartupFolders().front(), fs::path("/h/ann/.config/autostart"));
}

// Every place the layouts give, side by side: one row per location, the macOS places first.
TEST(HomeLayout, EveryLocationAtItsPlaceInBothLayouts) {
    TempDir temp;
    const fs::path home = temp.mkdir("home/ann");
    temp.write("home/ann/.config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
    const auto mac = HomeLayout::macOS();
    // Only the data folder is moved, to show in one table both a place that follows its variable
    // and places that keep their defaults.
    const auto xdg = HomeLayout::freedesktop(home, {{"XDG_DATA_HOME", (home / "data").string()}});
    using Places = std::vector<fs::path>;
    // The lookup returns a null pointer for an unknown name and is dereferenced here without a
    // check, so the rows must spell the browser names exactly as the table does.
    const auto browser = [&](const char* name, const HomeLayout& layout) {
        return browserProfileRoots(*browserProfileLocation(name), layout, home);
    };
    // Takes no home argument: the cache roots come from the layout alone.
    const auto browserCache = [&](const char* name, const HomeLayout& layout) {
        return browserCacheRoots(*browserProfileLocation(name), layout);
    };
    struct Row {
        // Printed when a row fails, since the index by itself would say little.
        const char* what;
        Places macPlaces;
        Places linuxPlaces;
    };
    // userFolders gives each place a folder may have, whereas userFolder, used in other tests,
    // gives a single one.
    const Row rows[] = {
        {"user caches", mac.userCacheFolders(home), xdg.userCacheFolders(home)},
        {"application data", {mac.applicationDataFolder(home)}, {xdg.applicationDataFolder(home)}},
        {"pictures", mac.userFolders(home, UserFolder::pictures), xdg.userFolders(home, UserFolder::pictures)},
        {"downloads", mac.userFolders(home, UserFolder::downloads), xdg.userFolders(home, UserFolder::downloads)},
        {"movies", mac.userFolders(home, UserFolder::movies), xdg.userFolders(home, UserFolder::movies)},
        {"music", mac.userFolders(home, UserFolder::music), xdg.userFolders(home, UserFolder::music)},
        {"Chrome", browser("Google Chrome", mac), browser("Google Chrome", xdg)},
        {"Chromium", browser("Chromium", mac), browser("Chromium", xdg)},
        {"Firefox", browser("Firefox", mac), browser("Firefox", xdg)},
        {"Safari", browser("Safari", mac), browser("Safari", xdg)},
        {"Chrome cache", browserCache("Google Chrome", mac), browserCache("Google Chrome", xdg)},
        {"Firefox cache", browserCache("Firefox", mac), browserCache("Firefox", xdg)},
        {"Safari cache", browserCache("Safari", mac), browserCache("Safari", xdg)},
        {"program support", mac.programSupportFolders(home), xdg.programSupportFolders(home)},
    };
    // An empty entry means that the layout has no such place, as with Chromium and the browser
    // caches here.
    const Places expectedMac[] = {
        {home / "Library/Caches"},
        {home / "Library/Application Support"},
        {home / "Pictures"},
        {home / "Downloads"},
        {home / "Movies"},
        {home / "Music"},
        {home / "Library/Application Support/Google/Chrome"},
        {},
        {home / "Library/Application Support/Firefox/Profiles"},
        {home / "Library/Safari"},
        {},
        {},
        {},
        {home / "Library/Application Support"},
    };
    // Where both layouts know a place, the macOS name comes first and the freedesktop one second.
    // Equal places are merged: Music has the same name in both, so it appears once.
    const Places expectedLinux[] = {
        {home / "Library/Caches", home / ".cache"},
        {home / "data"},
        {home / "Pictures", home / "Bilder"},
        {home / "Downloads"}, // user-dirs.dirs names the plain name: one place
        {home / "Movies", home / "Videos"},
        {home / "Music"},
        {home / "Library/Application Support/Google/Chrome", home / ".config/google-chrome"},
        {home / ".config/chromium"},
        {home / "Library/Application Support/Firefox/Profiles", home / ".mozilla/firefox"},
        {home / "Library/Safari"}, // Safari has no Linux place
        {home / ".cache/google-chrome"},
        {home / ".cache/mozilla/firefox"},
        {},
        {home / ".config", home / "data"}, // XDG_CONFIG_HOME unset: ~/.config, then the data folder
    };
    // Runs before the loop because the loop indexes the expected lists by the number of rows.
    ASSERT_EQ(std::size(rows), std::size(expectedMac));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(rows[i].macPlaces, expectedMac[i]) << rows[i].what;
        EXPECT_EQ(rows[i].linuxPlaces, expectedLinux[i]) << rows[i].what;
    }
    // The macOS layout answers with no value rather than an empty path, so callers have to test
    // for it.
    EXPECT_EQ(mac.ownCacheFolder(), std::nullopt);
    EXPECT_EQ(xdg.ownCacheFolder(), home / ".cache/Corvane");
    EXPECT_EQ(mac.freedesktopCacheHome(), std::nullopt);
    EXPECT_EQ(xdg.freedesktopCacheHome(), home / ".cache");
    // Without XDG_DATA_HOME the data folder is ~/.local/share.
    EXPECT_EQ(HomeLayout::freedesktop(home, {}).applicationDataFolder(home), home / ".local/share");
}

// A home whose XDG base folders are set elsewhere: every place follows them, user-dirs.dirs is read
// from the set configuration folder, and the folders the desktop keeps for itself are listed
// wherever they are.
TEST(HomeLayout, BaseFoldersStandWhereTheEnvironmentSetsThem) {
    TempDir temp;
    const fs::path home = temp.mkdir("home/ann");
    temp.write("home/ann/.xdgconfig/user-dirs.dirs",
               "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads/\"\n"
               "XDG_TEMPLATES_DIR=\"$HOME/Vorlagen\"\nXDG_PUBLICSHARE_DIR=\"$HOME/\u00d6ffentlich\"\n");
    temp.write("home/ann/.config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Stale\"\n"); // not the one in use
    // XDG_CACHE_HOME is left out on purpose, so the cache serves as the base folder that stays at
    // its default. The state folder lies outside the home, which is accepted here because the
    // value is absolute.
    const auto xdg = HomeLayout::freedesktop(
        home, {{"XDG_CONFIG_HOME", (home / ".xdgconfig").string()}, {"XDG_DATA_HOME", (home / ".xdgdata").string()},
               {"XDG_STATE_HOME", "/var/tmp/ann-state"}});
    const auto plain = HomeLayout::freedesktop(home, {});
    const auto mac = HomeLayout::macOS();

    EXPECT_EQ(xdg.baseFolder(home, BaseFolder::config), home / ".xdgconfig");
    EXPECT_EQ(xdg.baseFolder(home, BaseFolder::data), home / ".xdgdata");
    EXPECT_EQ(xdg.baseFolder(home, BaseFolder::cache), home / ".cache");
    EXPECT_EQ(xdg.baseFolder(home, BaseFolder::state), "/var/tmp/ann-state");
    // Base folders and trash have an answer under the macOS layout too, and it is the freedesktop
    // default.
    EXPECT_EQ(mac.baseFolder(home, BaseFolder::data), home / ".local/share");
    // The trash follows the data folder, so moving XDG_DATA_HOME moves it as well.
    EXPECT_EQ(xdg.homeTrashFolder(home), home / ".xdgdata/Trash");
    EXPECT_EQ(plain.homeTrashFolder(home), home / ".local/share/Trash");
    EXPECT_EQ(mac.homeTrashFolder(home), home / ".local/share/Trash");
    EXPECT_EQ(xdg.userFolder(home, UserFolder::pictures), home / "Bilder");
    EXPECT_EQ(plain.userFolder(home, UserFolder::pictures), home / "Stale");
    EXPECT_EQ(browserProfileRoots(*browserProfileLocation("Google Chrome"), xdg, home).back(),
              home / ".xdgconfig/google-chrome");
    // Firefox has its place directly in the home and not in the configuration folder, so
    // XDG_CONFIG_HOME does not move it.
    EXPECT_EQ(browserProfileRoots(*browserProfileLocation("Firefox"), xdg, home).back(), home / ".mozilla/firefox");

    // A path written with the default base folder, and where it must end up once the base folders
    // are moved.
    struct Place {
        fs::path written;
        fs::path expected;
    };
    // placeInBaseFolder swaps the default base folder at the start of a path for the one in use
    // and keeps the rest: .local/share/qdrant becomes .xdgdata/qdrant. The match goes by whole
    // path components, so .configs is not taken for .config, and .local/opt is under none of the
    // bases.
    const Place places[] = {
        {home / ".local/share/qdrant", home / ".xdgdata/qdrant"},
        {home / ".config/github-copilot", home / ".xdgconfig/github-copilot"},
        {home / ".config", home / ".xdgconfig"},
        {home / ".local/state/app/log", "/var/tmp/ann-state/app/log"},
        {home / ".cache/pip", home / ".cache/pip"},          // not set: where it is
        {home / ".configs/x", home / ".configs/x"},          // only whole names
        {home / ".local/opt/App.AppImage", home / ".local/opt/App.AppImage"},
    };
    for (const auto& place : places) {
        EXPECT_EQ(xdg.placeInBaseFolder(home, place.written), place.expected) << place.written;
        // The macOS layout must hand back the path unchanged.
        EXPECT_EQ(mac.placeInBaseFolder(home, place.written), place.written) << place.written;
    }

    // The list holds the default base folders as well as the moved ones, so .config is kept
    // although .xdgconfig is in use. User folders appear under the names from user-dirs.dirs,
    // including the templates and public folders, or under their defaults if the file is silent,
    // as with Videos.
    const std::vector<fs::path> kept = xdg.keptFolders(home);
    for (const fs::path& folder :
         {home / ".local", home / ".config", home / ".xdgconfig", home / ".local/share", home / ".xdgdata",
          home / ".local/state", fs::path("/var/tmp/ann-state"), home / ".cache", home / "Desktop", home / "Documents",
          home / "Downloads", home / "Music", home / "Bilder", home / "Videos", home / "Vorlagen",
          home / "\u00d6ffentlich"}) {
        EXPECT_NE(std::find(kept.begin(), kept.end(), folder), kept.end()) << folder;
    }
    // Only the folders themselves are in the list. The home above them and items inside them, such
    // as .cache/pip, are not, and Pictures is missing because Bilder has taken its place.
    for (const fs::path& folder : {home, home / "Pictures", home / ".local/opt", home / ".cache/pip", home / "Downloads/x"}) {
        EXPECT_EQ(std::find(kept.begin(), kept.end(), folder), kept.end()) << folder;
    }
    EXPECT_TRUE(mac.keptFolders(home).empty()) << "the macOS layout keeps its own roots";
}

// The XDG folders this process was given belong to its own home: another home takes only those
// that lie inside it.
TEST(HomeLayout, TheProcessEnvironmentBindsAnotherHomeOnlyInsideIt) {
    TempDir temp;
    const fs::path home = temp.mkdir("home/ann");
    corvane::testing::ScopedEnvironment environment;
    // This variable can choose the macOS layout, so a value from the surrounding session must not
    // reach the test.
    environment.set("CORVANE_HOME_LAYOUT", nullptr);
    environment.set("XDG_DATA_HOME", (home / ".xdgdata").string().c_str());
    // This folder lies beside the home and not inside it, so the layout must ignore it and answer
    // .config, while .xdgdata, inside the home, is accepted.
    environment.set("XDG_CONFIG_HOME", (temp.path() / "elsewhere").string().c_str());
    const auto layout = HomeLayout::fromProcessEnvironment(home);
    EXPECT_EQ(layout.baseFolder(home, BaseFolder::data), home / ".xdgdata");
    EXPECT_EQ(layout.baseFolder(home, BaseFolder::config), home / ".config");
}

// Fixes both the contents and the order of the table. Lookup is case-sensitive and gives a null
// pointer for a name it does not hold, so "firefox" finds nothing.
TEST(BrowserProfileLocations, EachBrowserOnceWithTheExecutablesItRunsUnderHere) {
    std::vector<std::string> names;
    for (const auto& row : browserProfileLocations()) names.emplace_back(row.browser);
    EXPECT_EQ(names, (std::vector<std::string>{"Safari", "Google Chrome", "Chromium", "Firefox"}));
    EXPECT_EQ(browserProfileLocation("Opera"), nullptr);
    EXPECT_EQ(browserProfileLocation("firefox"), nullptr); // names are exact
    // Copies the names into strings so that they can be compared by value; it may be called only
    // with a browser from the table, as the pointer is not checked.
    const auto executables = [](const char* browser) {
        const auto& row = *browserProfileLocation(browser);
        return std::vector<std::string>(row.linuxExecutables.begin(), row.linuxExecutables.end());
    };
    EXPECT_EQ(executables("Google Chrome"), (std::vector<std::string>{"chrome", "google-chrome"}));
    EXPECT_EQ(executables("Chromium"), (std::vector<std::string>{"chromium", "chromium-browser"}));
    EXPECT_EQ(executables("Firefox"), (std::vector<std::string>{"firefox", "firefox-esr"}));
    // Safari keeps its row for its profile folder, but has no executable to look for on Linux.
    EXPECT_TRUE(executables("Safari").empty());
}

} // namespace
} // namespace corvane
