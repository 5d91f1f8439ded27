/*
 * Checks the move of the application's support folder from the macOS-style place under Library to
 * the freedesktop place under .local/share. Each test builds a temporary home with two sets of
 * paths to it, puts files at the old place, runs moveSupportFolderToItsPlace and then looks at
 * both places. The function takes just the wanted paths and finds the old folder itself. Its
 * report tells whether the folder moved whole or entry by entry, and what stayed behind.
 */
#include "CorvaneCore/Platform/SupportFolderMove.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "CorvaneCore/Foundation/ActivityStore.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/SettingsStore.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using corvane::testing::TempDir;

std::string supportMoveFileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The order of the members matters, as each is initialised from those above it: the folder first,
// then the home in it, then the paths. The folder is also destroyed last.
struct SupportMoveHome {
    TempDir temp;
    fs::path home = temp.mkdir("home/ann");
    CorvanePaths oldPaths{home};
    CorvanePaths newPaths{home, HomeLayout::freedesktop(home, {})};
};

TEST(SupportFolderMove, StoresOfAnOlderBuildMoveOnceAndReadBackEqual) {
    SupportMoveHome fixture;
    ASSERT_EQ(fixture.newPaths.applicationSupportDirectory(), fixture.home / ".local/share/Corvane");

    CorvaneSettings settings;
    // Flipping the default makes the saved settings differ from fresh ones, so a load that found
    // no file and fell back to defaults would fail below.
    settings.mailAttachmentScanningEnabled = !settings.mailAttachmentScanningEnabled;
    SettingsStore(fixture.oldPaths.defaultSettingsURL()).save(settings);
    ActivityEvent event;
    event.message = "Scan finished";
    event.sizeBytes = 4096;
    ActivityStore(fixture.oldPaths.defaultActivityURL()).append(event);
    fixture.temp.write("home/ann/Library/Application Support/Corvane/Quarantine/item.bin", "held");
    // The events are read back before the move, so the later comparison is between two loads and
    // isn't upset by anything that saving itself changes.
    const auto savedActivity = ActivityStore(fixture.oldPaths.defaultActivityURL()).load();
    ASSERT_EQ(savedActivity.size(), 1u);

    const auto first = moveSupportFolderToItsPlace(fixture.newPaths);
    EXPECT_TRUE(first.movedWholeFolder);
    // The message is evaluated only when the check fails, which is when error holds a text, so the
    // dereference never meets an empty one.
    EXPECT_FALSE(first.error) << *first.error;
    EXPECT_FALSE(fs::exists(fixture.oldPaths.applicationSupportDirectory()));
    EXPECT_EQ(SettingsStore(fixture.newPaths.defaultSettingsURL()).load(), settings);
    EXPECT_EQ(ActivityStore(fixture.newPaths.defaultActivityURL()).load(), savedActivity);
    EXPECT_EQ(supportMoveFileText(fixture.newPaths.quarantineDirectory() / "item.bin"), "held");

    // A second start finds nothing left to move and changes nothing.
    const auto second = moveSupportFolderToItsPlace(fixture.newPaths);
    EXPECT_FALSE(second.movedAnything());
    EXPECT_FALSE(second.error);
    EXPECT_EQ(SettingsStore(fixture.newPaths.defaultSettingsURL()).load(), settings);
}

// As the new folder already exists, entries are moved one by one. tool-usage.json has no
// counterpart and moves; settings.json has one, so both copies stay as they were and the report
// names it as kept.
TEST(SupportFolderMove, AStoreAtBothPlacesKeepsTheNewOneAndLeavesTheOldUntouched) {
    SupportMoveHome fixture;
    TempDir& temp = fixture.temp;
    temp.write("home/ann/Library/Application Support/Corvane/settings.json", "{\"old\":true}");
    temp.write("home/ann/Library/Application Support/Corvane/tool-usage.json", "{\"old\":1}");
    temp.write("home/ann/.local/share/Corvane/settings.json", "{\"new\":true}");

    const auto report = moveSupportFolderToItsPlace(fixture.newPaths);
    EXPECT_FALSE(report.movedWholeFolder);
    EXPECT_EQ(report.movedEntries, std::vector<std::string>{"tool-usage.json"});
    EXPECT_EQ(report.keptAtOldPlace, std::vector<std::string>{"settings.json"});
    EXPECT_EQ(supportMoveFileText(fixture.newPaths.defaultSettingsURL()), "{\"new\":true}");
    EXPECT_EQ(supportMoveFileText(fixture.oldPaths.defaultSettingsURL()), "{\"old\":true}");
    EXPECT_EQ(supportMoveFileText(fixture.newPaths.defaultToolUsageURL()), "{\"old\":1}");
    EXPECT_FALSE(fs::exists(fixture.oldPaths.defaultToolUsageURL()));
}

// Each block has a home of its own, so nothing made for one case can affect the next.
TEST(SupportFolderMove, NothingMovesWithoutARealOldFolderOrUnderTheMacLayout) {
    {
        SupportMoveHome fixture; // a fresh account: no folder is created anywhere
        EXPECT_FALSE(moveSupportFolderToItsPlace(fixture.newPaths).movedAnything());
        EXPECT_FALSE(fs::exists(fixture.home / ".local"));
    }
    {
        SupportMoveHome fixture; // the macOS layout keeps the stores where they are
        fixture.temp.write("home/ann/Library/Application Support/Corvane/settings.json", "{}");
        // Passing the old paths makes the wanted place and the old place the same, so there is
        // nothing to do.
        EXPECT_FALSE(moveSupportFolderToItsPlace(fixture.oldPaths).movedAnything());
        EXPECT_TRUE(fs::exists(fixture.oldPaths.defaultSettingsURL()));
    }
    {
        SupportMoveHome fixture; // a link at the old place is not our folder: left alone
        const fs::path elsewhere = fixture.temp.mkdir("elsewhere");
        fixture.temp.write("elsewhere/settings.json", "{}");
        fs::create_directories(fixture.home / "Library/Application Support");
        fs::create_directory_symlink(elsewhere, fixture.oldPaths.applicationSupportDirectory());
        EXPECT_FALSE(moveSupportFolderToItsPlace(fixture.newPaths).movedAnything());
        // Both the link and the missing new folder are checked: moving the link itself, or the
        // files behind it, would each break one of them.
        EXPECT_TRUE(fs::is_symlink(fixture.oldPaths.applicationSupportDirectory()));
        EXPECT_FALSE(fs::exists(fixture.newPaths.applicationSupportDirectory()));
    }
}

} // namespace
} // namespace corvane
