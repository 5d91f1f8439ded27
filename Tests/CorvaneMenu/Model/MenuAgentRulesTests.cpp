// The agent's decisions without a window: the popover's timer, the module of each quick action,
// the hung-app confirmation's texts, what the snapshot mode reads from its environment, and the
// one-agent-per-user lock.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <map>

#include "CorvaneMenu/Model/MenuAgentRules.hpp"
#include "CorvaneCore/MenuSupport/MenuInstanceLock.hpp"
#include "CorvaneMenu/Model/MenuSnapshotSettings.hpp"
#include "Support/TempDir.hpp"

namespace corvane::menu {
namespace {

using corvane::testing::TempDir;

TEST(MenuAgentRulesTest, TimerFollowsTheDashboardButNeverBelowFiveSeconds) {
    const struct {
        std::optional<double> interval;
        double seconds;
    } cases[] = {
        {std::nullopt, 30}, {3, 5}, {5, 5}, {0, 5}, {-10, 5}, {5.5, 5.5}, {30, 30}, {120, 120}, {300, 300},
        {std::numeric_limits<double>::quiet_NaN(), 30}, {std::numeric_limits<double>::infinity(), 30},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.interval ? std::to_string(*row.interval) : "none");
        EXPECT_EQ(MenuAgentRules::refreshTimerSeconds(row.interval), row.seconds);
    }
}

TEST(MenuAgentRulesTest, QuickActionsOpenTheirModules) {
    const std::map<MenuQuickAction, std::optional<CorvaneModule>> expected{
        {MenuQuickAction::scan, std::nullopt},
        {MenuQuickAction::reviewSwap, CorvaneModule::siliconHealth},
        {MenuQuickAction::emptyTrash, CorvaneModule::clean},
        {MenuQuickAction::reviewMalware, CorvaneModule::guardModule},
        {MenuQuickAction::updateApps, CorvaneModule::apps},
        {MenuQuickAction::quitHungApps, std::nullopt},
        {MenuQuickAction::openCorvane, std::nullopt},
    };
    for (const auto& [action, module] : expected) {
        SCOPED_TRACE(std::string(toString(action)));
        EXPECT_EQ(MenuAgentRules::moduleOf(action), module);
    }
}

TEST(MenuAgentRulesTest, HungAppPromptCountsAndListsTheApps) {
    const std::vector<HungAppRecord> records{{412, "Editor", "T", 10}, {977, "Player", "U", 20}, {1300, "Sync", "T", 30}};
    const auto prompt = menuHungAppPrompt(records);
    EXPECT_EQ(prompt.message, "Quit Unresponsive Apps?");
    EXPECT_EQ(prompt.informativeText,
              "Corvane found 3 unresponsive app(s). It will send a standard quit request, but unsaved work may "
              "still be lost.");
    EXPECT_EQ(prompt.detailedText, "Editor (pid 412)\nPlayer (pid 977)\nSync (pid 1300)");
    EXPECT_EQ(prompt.confirmTitle, "Quit Apps");
    EXPECT_EQ(prompt.cancelTitle, "Cancel");
    EXPECT_EQ(prompt.title, "Corvane");
    EXPECT_FALSE(prompt.confirmIsDefault) << "Enter must not quit apps";
    EXPECT_EQ(menuHungAppPrompt({records.front()}).detailedText, "Editor (pid 412)");
}

TEST(MenuSnapshotSettingsTest, TicksAcceptOnlyAWholeSignedNumberOfAtLeastTwo) {
    const struct {
        std::optional<std::string> value;
        int ticks;
    } cases[] = {
        {std::nullopt, 1}, {"", 1},    {"0", 1},   {"-2", 1},  {"abc", 1}, {"1", 1},  {"2", 2},
        {"3", 3},          {"+3", 3},  {"+", 1},   {"-", 1},   {"++3", 1}, {"+-3", 1}, {" 3", 1},
        {"3 ", 1},         {"3.0", 1}, {"0x3", 1}, {"99999999999999999999", 1}, {"007", 7},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.value ? "\"" + *row.value + "\"" : "unset");
        EXPECT_EQ(MenuSnapshotSettings::parseTicks(row.value), row.ticks);
    }
}

TEST(MenuSnapshotSettingsTest, AppearancesAndTheirFiles) {
    const struct {
        std::optional<std::string> value;
        std::vector<std::string> names;
    } lists[] = {
        {std::nullopt, {"light", "dark"}},
        {"dark", {"dark"}},
        {"dark,,Dark", {"dark", "Dark"}},
        {" dark", {" dark"}},
        {",,", {}},
        {"", {}},
    };
    for (const auto& row : lists) {
        SCOPED_TRACE(row.value.value_or("unset"));
        EXPECT_EQ(MenuSnapshotSettings::parseAppearances(row.value), row.names);
    }
    EXPECT_TRUE(MenuSnapshotSettings::isDark("dark"));
    for (const char* light : {"light", "Dark", " dark", "dark "}) EXPECT_FALSE(MenuSnapshotSettings::isDark(light)) << light;

    const struct {
        std::string name;
        std::optional<std::string> file;
    } files[] = {
        {"light", "menupopover-light.png"},
        {" dark", "menupopover- dark.png"},
        {"..", "menupopover-...png"},
        {"a/b", std::nullopt},
        {"../x", std::nullopt},
        {std::string("da\0rk", 5), std::nullopt},
    };
    for (const auto& row : files) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MenuSnapshotSettings::fileName(row.name), row.file);
        EXPECT_EQ(MenuSnapshotSettings::describedFileName(row.name), "menupopover-" + row.name + ".png");
    }
}

TEST(MenuSnapshotSettingsTest, ReadsNothingWithoutAnOutputFolder) {
    std::map<std::string, std::string> variables{{"CORVANE_SNAPSHOT_APPEARANCES", "dark"},
                                                 {"CORVANE_MENU_SNAPSHOT_TICKS", "3"}};
    const auto environment = [&variables](std::string_view name) -> std::optional<std::string> {
        const auto found = variables.find(std::string(name));
        if (found == variables.end()) return std::nullopt;
        return found->second;
    };
    EXPECT_EQ(MenuSnapshotSettings::read(environment), std::nullopt);
    variables["CORVANE_SNAPSHOT_DIR"] = "/tmp/out";
    const auto settings = MenuSnapshotSettings::read(environment);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->outputFolder, "/tmp/out");
    EXPECT_EQ(settings->appearances, std::vector<std::string>{"dark"});
    EXPECT_EQ(settings->ticks, 3);
}

TEST(MenuInstanceLockTest, OneHolderAtATimeAndOnlyInAPrivateFolder) {
    const TempDir root;
    const auto folder = root.path() / "corvane";
    // No folder yet: no agent, and looking makes nothing.
    EXPECT_FALSE(MenuInstanceLock::isHeld(folder));
    EXPECT_FALSE(std::filesystem::exists(folder));
    {
        const auto first = MenuInstanceLock::acquire(folder);
        ASSERT_EQ(first.state(), MenuInstanceLock::State::acquired) << first.message();
        EXPECT_TRUE(MenuInstanceLock::isHeld(folder));
        EXPECT_TRUE(MenuInstanceLock::isHeld(folder)) << "a look leaves the holder's lock as it was";
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_TRUE(std::filesystem::exists(folder / "menu.lock"));

        const auto second = MenuInstanceLock::acquire(folder);
        EXPECT_EQ(second.state(), MenuInstanceLock::State::heldElsewhere);
        EXPECT_EQ(second.message(), "Corvane Menu is already running.");
    }
    // The first holder is gone: the lock is free again, and a look does not keep it.
    EXPECT_FALSE(MenuInstanceLock::isHeld(folder));
    EXPECT_EQ(MenuInstanceLock::acquire(folder).state(), MenuInstanceLock::State::acquired);

    const auto open = root.mkdir("open");
    std::filesystem::permissions(open, std::filesystem::perms::owner_all | std::filesystem::perms::group_read);
    const auto linked = root.path() / "linked";
    std::filesystem::create_directory_symlink(folder, linked);
    const struct {
        std::filesystem::path folder;
        const char* ending;
    } unfit[] = {{open, " is open to other users."}, {linked, " is a symbolic link."},
                 {root.write("file"), " is not a folder."}};
    for (const auto& row : unfit) {
        SCOPED_TRACE(row.folder.string());
        const auto lock = MenuInstanceLock::acquire(row.folder);
        EXPECT_EQ(lock.state(), MenuInstanceLock::State::unavailable);
        EXPECT_EQ(lock.message(), "The runtime folder " + row.folder.string() + row.ending);
    }
    EXPECT_FALSE(std::filesystem::exists(open / "menu.lock"));
}

} // namespace
} // namespace corvane::menu
