#include "CorvaneCore/Foundation/HomeLayout.hpp"

#include <gtest/gtest.h>

#include "Support/TempDir.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using corvane::testing::TempDir;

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
        std::optional<fs::path> expected;
    };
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
            ASSERT_NE(it, folders.end()) << c.line;
            EXPECT_EQ(it->second, *c.expected) << c.line;
        } else {
            EXPECT_EQ(it, folders.end()) << c.line;
        }
    }
}

TEST(HomeLayout, FreedesktopPlacesBesideTheNamedOnes) {
    TempDir temp;
    const fs::path home = temp.mkdir("home/ann");
    temp.write("home/ann/.config/user-dirs.dirs",
               "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_DOWNLOAD_DIR=\"/tmp\"\n");

    const auto layout = HomeLayout::freedesktop(home, {});
    EXPECT_EQ(layout.kind(), HomeLayoutKind::freedesktop);
    EXPECT_EQ(layout.userCacheFolders(home), (std::vector<fs::path>{home / "Library/Caches", home / ".cache"}));
    EXPECT_EQ(layout.systemCacheFolders("/r"), (std::vector<fs::path>{"/r/Library/Caches", "/r/var/cache"}));
    EXPECT_EQ(layout.unixLogFolders("/r"), (std::vector<fs::path>{"/r/private/var/log", "/r/var/log"}));
    EXPECT_EQ(layout.userFolder(home, UserFolder::pictures), home / "Bilder");
    EXPECT_EQ(layout.userFolder(home, UserFolder::downloads), home / "Downloads"); // "/tmp" leaves the home
    EXPECT_EQ(layout.userFolder(home, UserFolder::movies), home / "Videos");
    EXPECT_EQ(layout.userFolder(home, UserFolder::documents), home / "Documents");

    // XDG_CACHE_HOME counts only as an absolute path.
    EXPECT_EQ(HomeLayout::freedesktop(home, {{"XDG_CACHE_HOME", "/var/tmp/ann-cache/"}}).userCacheFolders(home).back(),
              fs::path("/var/tmp/ann-cache"));
    EXPECT_EQ(HomeLayout::freedesktop(home, {{"XDG_CACHE_HOME", "relative/cache"}}).userCacheFolders(home).back(),
              home / ".cache");
}

TEST(HomeLayout, MacOSKeepsEveryPlaceAsNamedAndTheEnvironmentChooses) {
    const fs::path home = "/h/ann";
    const auto mac = HomeLayout::macOS();
    EXPECT_EQ(mac.userCacheFolders(home), (std::vector<fs::path>{"/h/ann/Library/Caches"}));
    EXPECT_EQ(mac.systemCacheFolders("/"), (std::vector<fs::path>{"/Library/Caches"}));
    EXPECT_EQ(mac.unixLogFolders("/"), (std::vector<fs::path>{"/private/var/log"}));
    EXPECT_EQ(mac.userFolder(home, UserFolder::movies), fs::path("/h/ann/Movies"));

    EXPECT_EQ(HomeLayout::fromEnvironment(home, {{"CORVANE_HOME_LAYOUT", "macos"}}).kind(), HomeLayoutKind::macOS);
    EXPECT_EQ(HomeLayout::fromEnvironment(home, {{"CORVANE_HOME_LAYOUT", "MacOS"}}).kind(), HomeLayoutKind::macOS);
    EXPECT_EQ(HomeLayout::fromEnvironment(home, {}).kind(), HomeLayoutKind::freedesktop);
    EXPECT_EQ(HomeLayout::fromEnvironment(home, {{"CORVANE_HOME_LAYOUT", "freedesktop"}}).kind(),
              HomeLayoutKind::freedesktop);
}

} // namespace
} // namespace corvane
