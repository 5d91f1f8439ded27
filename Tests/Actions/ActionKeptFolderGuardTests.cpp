// The folders the desktop keeps for itself and its programs (the XDG base folders wherever they are
// set, ~/.local, the user folders of user-dirs.dirs in whatever language) are never acted on whole,
// like the home folder; what lies inside them still is.

#include <gtest/gtest.h>

#include "ActionExecutorFixture.hpp"
#include "Support/ScopedEnvironment.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::ExecutorFixture;

TEST(ActionKeptFolderGuard, TheDesktopsOwnFoldersAreRefusedWholeAndTheirContentsStillGo) {
    ExecutorFixture fixture;
    const fs::path& home = fixture.home;
    corvane::testing::ScopedEnvironment environment;
    environment.set("CORVANE_HOME_LAYOUT", nullptr);
    environment.set("XDG_CONFIG_HOME", (home / ".xdgconfig").string().c_str());
    environment.set("XDG_DATA_HOME", (home / ".xdgdata").string().c_str());
    fixture.trash = std::make_shared<Trash>(home);
    fixture.file(".xdgconfig/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Herunterladen\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    for (const char* file : {".local/opt/App.AppImage", ".local/state/app/history", ".local/share/app/data",
                             ".config/app/settings", ".xdgdata/app/data", ".cache/app/blob", "Herunterladen/film.iso",
                             "Bilder/a.jpg", "Documents/report.odt", "Templates/letter.odt"}) {
        fixture.file(file);
    }

    struct Case {
        std::string path;
        RemovalBehavior behavior;
        ActionExecutionStatus status;
    };
    constexpr auto trash = RemovalBehavior::moveToTrash;
    constexpr auto remove = RemovalBehavior::removePermanently;
    constexpr auto refused = ActionExecutionStatus::skipped;
    constexpr auto done = ActionExecutionStatus::completed;
    const Case cases[] = {
        {"~/.local", trash, refused},
        {"~/.local/", remove, refused},
        {"~/.local/share", trash, refused},
        {"~/.local/state", trash, refused},
        {"~/.config", trash, refused},
        {"~/.xdgconfig", remove, refused},
        {"~/.xdgdata", trash, refused},
        {"~/.cache", trash, refused},
        {"~/Herunterladen", trash, refused},
        {"~/Bilder/../Herunterladen", trash, refused},
        {"~/Bilder", remove, refused},
        {"~/Documents", trash, refused},
        {"~/Templates", trash, refused},
        {(home / "Desktop").string(), trash, refused}, // written in full
        {"~/.local/opt", trash, done},
        {"~/.local/state/app", trash, done},
        {"~/.cache/app", remove, done},
        {"~/Herunterladen/film.iso", trash, done},
    };
    const auto executor = fixture.executor();
    for (const auto& c : cases) {
        fs::create_directories(home / "Desktop");
        const auto candidate = ExecutorFixture::candidate("item", c.path, c.behavior);
        const auto result = executor.execute(candidate, fixture.confirm(candidate), true, false);
        EXPECT_EQ(result.status, c.status) << c.path << ": " << result.message;
        if (c.status == refused) {
            EXPECT_EQ(result.message, ActionTargetPath::keptFolderRefusal) << c.path;
        }
    }
    // Nothing inside a refused folder moved: the fallback that clears a folder entry by entry never ran.
    for (const char* kept : {".local/share/app/data", ".config/app/settings", ".xdgdata/app/data", "Bilder/a.jpg",
                             "Documents/report.odt", "Templates/letter.odt"}) {
        EXPECT_TRUE(fs::exists(home / kept)) << kept;
    }
    EXPECT_FALSE(fs::exists(home / ".local/opt"));
    EXPECT_FALSE(fs::exists(home / "Herunterladen/film.iso"));

    // Clearing the folder's contents is refused the same way.
    const auto local = ExecutorFixture::candidate(".local", std::string("~/.local"));
    const auto cleared = executor.clearDirectoryContents(home / ".local", local, fixture.confirm(local), false);
    ASSERT_TRUE(cleared.has_value());
    EXPECT_EQ(cleared->message, ActionTargetPath::keptFolderRefusal);
    EXPECT_TRUE(fs::exists(home / ".local/share/app/data"));
}

} // namespace
} // namespace corvane
