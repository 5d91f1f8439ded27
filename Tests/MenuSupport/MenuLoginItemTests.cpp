// The menu-bar agent's login item: the launch agent file and the autostart entry it writes, and how
// status judges what it finds (hand-edited, foreign, oversized or half-removed files).

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/ProcessRunner.hpp"
#include "CorvaneCore/MenuSupport/MenuAutostartEntry.hpp"
#include "CorvaneCore/MenuSupport/MenuLoginItem.hpp"
#include "CorvaneCore/Platform/PropertyListReader.hpp"
#include "CorvaneCore/Platform/PropertyListWriter.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using testing::TempDir;

constexpr const char* kLoginLabel = "com.corvane.menu";

std::string loginPlist(const std::string& label, const std::vector<std::string>& programs, bool runAtLoad,
                       bool withProcessType = true) {
    OrderedPropertyListArray arguments;
    for (const auto& program : programs) arguments.emplace_back(program);
    OrderedPropertyListDictionary dictionary{{"Label", label},
                                             {"ProgramArguments", arguments},
                                             {"RunAtLoad", runAtLoad},
                                             {"KeepAlive", true},
                                             {"StandardOutPath", "/l/out"},
                                             {"StandardErrorPath", "/l/err"}};
    if (withProcessType) dictionary.emplace_back("ProcessType", "Interactive");
    return *PropertyListWriter::xml(dictionary);
}

class MenuLoginItemTest : public ::testing::Test {
protected:
    TempDir home;
    std::filesystem::path agent = home / "Library/LaunchAgents/com.corvane.menu.plist";
    std::filesystem::path logs = home / "support/Logs";
    std::filesystem::path autostart = home / ".config/autostart/com.corvane.menu.desktop";
    MenuLoginItemManager plistOnly{kLoginLabel, agent, logs};
    MenuLoginItemManager both{kLoginLabel, agent, logs, autostart};

    std::filesystem::path program(const std::string& name = "CorvaneMenu", mode_t mode = 0755) {
        const auto path = home.write("bin/" + name, "#!/bin/sh\n");
        ::chmod(path.c_str(), mode);
        return path;
    }
};

TEST_F(MenuLoginItemTest, StatusOfHandMadeFiles) {
    struct Case {
        const char* name;
        std::optional<std::string> file;  // nothing: no file; "<dir>": a folder
        std::optional<std::filesystem::path> expected;
        std::string message;
        bool installed;
        std::optional<std::string> programPath;
    };
    const std::string big = loginPlist(kLoginLabel, {"/p"}, true) + std::string(1 << 20, ' ');
    const std::vector<Case> cases = {
        {"no file", std::nullopt, std::nullopt, "Menu login item is not installed.", false, std::nullopt},
        {"over 1 MiB", big, std::nullopt, "Menu login item exists but could not be decoded.", true, std::nullopt},
        {"folder", "<dir>", std::nullopt, "Menu login item exists but could not be decoded.", true, std::nullopt},
        {"empty", "", std::nullopt, "Menu login item exists but could not be decoded.", true, std::nullopt},
        {"no ProcessType", loginPlist(kLoginLabel, {"/p"}, true, false), std::nullopt,
         "Menu login item exists but could not be decoded.", true, std::nullopt},
        {"other label and program", loginPlist("com.other", {"/q"}, true), "/p",
         "Menu login item label does not match the expected Corvane label.", true, "/q"},
        {"empty arguments, expected", loginPlist(kLoginLabel, {}, true), "/p",
         "Menu login item points to a different executable.", true, std::nullopt},
        {"empty arguments, not judged", loginPlist(kLoginLabel, {}, true), std::nullopt,
         "Menu login item is installed.", true, std::nullopt},
        {"not at load", loginPlist(kLoginLabel, {"/p"}, false), "/p",
         "Menu login item exists but does not start at login.", true, "/p"},
        {"expected standardised", loginPlist(kLoginLabel, {"/a/p"}, true), "/a/b/../p", "Menu login item is installed.",
         true, "/a/p"},
        {"stored path not standardised", loginPlist(kLoginLabel, {"/a/b/../p"}, true), "/a/p",
         "Menu login item points to a different executable.", true, "/a/b/../p"},
    };
    for (const auto& testCase : cases) {
        std::filesystem::remove_all(agent);
        if (testCase.file == "<dir>") {
            std::filesystem::create_directories(agent);
        } else if (testCase.file) {
            home.write("Library/LaunchAgents/com.corvane.menu.plist", *testCase.file);
        }
        const auto state = plistOnly.status(testCase.expected);
        EXPECT_EQ(state.message, testCase.message) << testCase.name;
        EXPECT_EQ(state.isInstalled, testCase.installed) << testCase.name;
        EXPECT_EQ(state.programPath, testCase.programPath) << testCase.name;
        EXPECT_EQ(state.matchesExpectedProgram, testCase.message == "Menu login item is installed.") << testCase.name;
        if (!testCase.installed || testCase.message.find("decoded") != std::string::npos) {
            EXPECT_EQ(state.label, kLoginLabel) << testCase.name;
            EXPECT_FALSE(state.runAtLoad || state.keepAlive) << testCase.name;
        }
    }
}

TEST_F(MenuLoginItemTest, InstallRefusesBadPrograms) {
    const auto plain = program("plain", 0644);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://example.com/CorvaneMenu", "Menu login item requires a local executable file URL."},
        {"bin/CorvaneMenu", "Menu login item requires a local executable file URL."},
        {(home / "bin/x/../missing").string(), "Menu executable does not exist at " + (home / "bin/missing").string() + "."},
        {plain.string(), "Menu executable is not executable at " + plain.string() + "."},
        {(home / "bin").string(), "Menu executable does not exist at " + (home / "bin").string() + "."},
    };
    for (const auto& [input, message] : cases) {
        try {
            both.install(input);
            ADD_FAILURE() << input;
        } catch (const MenuLoginItemError& error) {
            if (input == (home / "bin").string()) {
                EXPECT_EQ(error.kind(), MenuLoginItemError::Kind::programNotExecutable);  // a folder
            } else {
                EXPECT_STREQ(error.what(), message.c_str()) << input;
            }
        }
    }
    EXPECT_FALSE(std::filesystem::exists(agent));
    EXPECT_FALSE(std::filesystem::exists(autostart));
}

TEST_F(MenuLoginItemTest, InstallWritesBothFilesAndRemoveDeletesBoth) {
    const auto menu = program();
    home.write("Library/LaunchAgents/com.corvane.menu.plist", loginPlist("com.other", {"/elsewhere"}, false));
    const auto installed = both.install("file://" + (home / "bin/./x/../CorvaneMenu").string());
    EXPECT_EQ(installed.message, "Menu login item is installed.");
    EXPECT_TRUE(installed.matchesExpectedProgram);
    EXPECT_EQ(installed.programPath, menu.string());
    EXPECT_EQ(both.status().message, "Menu login item is installed.");
    EXPECT_TRUE(std::filesystem::is_directory(logs));

    const auto root = PropertyListReader::read(agent);
    ASSERT_TRUE(root && root->dictionary());
    std::vector<std::string> keys;
    for (const auto& [key, value] : *root->dictionary()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"KeepAlive", "Label", "ProcessType", "ProgramArguments", "RunAtLoad",
                                              "StandardErrorPath", "StandardOutPath"}));
    EXPECT_EQ(*root->member("StandardOutPath")->string(), (logs / "CorvaneMenu.out.log").string());
    EXPECT_EQ(*root->member("StandardErrorPath")->string(), (logs / "CorvaneMenu.err.log").string());
    EXPECT_FALSE(*root->member("KeepAlive")->boolean());
    EXPECT_EQ(*root->member("ProcessType")->string(), "Interactive");

    const auto json = nlohmann::json(installed);
    EXPECT_EQ(json.get<MenuLoginItemState>(), installed);

    const auto removed = both.remove();
    EXPECT_EQ(removed.message, "Menu login item is not installed.");
    EXPECT_FALSE(std::filesystem::exists(autostart));
    EXPECT_EQ(both.remove().message, "Menu login item is not installed.");
}

TEST_F(MenuLoginItemTest, AutostartEntryIsJudgedWithTheFile) {
    const auto menu = program();
    both.install(menu.string());
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
        {std::nullopt, "Menu login item exists but does not start at login."},
        {"[Desktop Entry]\nType=Application\nName=M\nExec=/usr/bin/other\n", "Menu login item points to a different executable."},
        {*MenuAutostartEntry::text(menu) + "Hidden=true\n", "Menu login item exists but does not start at login."},
        {*MenuAutostartEntry::text(menu), "Menu login item is installed."},
    };
    for (const auto& [entry, message] : cases) {
        std::filesystem::remove(autostart);
        if (entry) home.write(".config/autostart/com.corvane.menu.desktop", *entry);
        EXPECT_EQ(both.status(menu).message, message) << entry.value_or("no entry");
        EXPECT_EQ(both.status().message, message) << entry.value_or("no entry");
    }
}

// This desktop reads no launch agents: its form writes the autostart entry alone, judges it by
// itself, names it a startup entry, and clears a launch agent file an older build left in the home.
TEST_F(MenuLoginItemTest, TheFreedesktopFormKeepsToTheAutostartEntryAndClearsAnOlderLaunchAgent) {
    const auto menu = program();
    const auto freedesktop = MenuLoginItemManager::autostartOnly(kLoginLabel, autostart, agent);
    home.write("Library/LaunchAgents/com.corvane.menu.plist", loginPlist(kLoginLabel, {menu.string()}, true));
    EXPECT_EQ(freedesktop.status(menu).message, "Menu startup entry is not installed.") << "an old launch agent starts nothing here";

    const auto installed = freedesktop.install(menu.string());
    EXPECT_TRUE(installed.matchesExpectedProgram);
    EXPECT_EQ(installed.message, "Menu startup entry is installed.");
    EXPECT_EQ(installed.launchAgentPath, autostart.string());
    EXPECT_EQ(installed.programPath, menu.string());
    EXPECT_TRUE(std::filesystem::is_regular_file(autostart));
    EXPECT_FALSE(std::filesystem::exists(agent)) << "the leftover went";
    EXPECT_TRUE(std::filesystem::is_empty(home / "Library/LaunchAgents")) << "nothing new under ~/Library";
    EXPECT_FALSE(std::filesystem::exists(logs));

    const struct {
        std::optional<std::string> entry;  // nothing: no entry
        const char* message;
        bool installed;
    } cases[] = {
        {std::nullopt, "Menu startup entry is not installed.", false},
        {"", "Menu startup entry exists but could not be decoded.", true},
        {"[Desktop Entry]\nType=Application\nName=M\n", "Menu startup entry exists but could not be decoded.", true},
        {"[Desktop Entry]\nType=Application\nName=M\nExec=/usr/bin/other\n", "Menu startup entry points to a different executable.", true},
        {*MenuAutostartEntry::text(menu) + "Hidden=true\n", "Menu startup entry exists but does not start at login.", true},
        {*MenuAutostartEntry::text(menu), "Menu startup entry is installed.", true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.entry.value_or("no entry"));
        std::filesystem::remove(autostart);
        if (row.entry) home.write(".config/autostart/com.corvane.menu.desktop", *row.entry);
        const auto state = freedesktop.status(menu);
        EXPECT_EQ(state.message, row.message);
        EXPECT_EQ(state.isInstalled, row.installed);
        EXPECT_EQ(state.matchesExpectedProgram, row.message == std::string("Menu startup entry is installed."));
    }

    home.write("Library/LaunchAgents/com.corvane.menu.plist", loginPlist(kLoginLabel, {menu.string()}, true));
    EXPECT_EQ(freedesktop.remove().message, "Menu startup entry is not installed.");
    EXPECT_FALSE(std::filesystem::exists(autostart));
    EXPECT_FALSE(std::filesystem::exists(agent));
}

TEST_F(MenuLoginItemTest, TheAppsManagerFollowsTheLayout) {
    const auto menu = program();
    const CorvanePaths paths(home.path());
    const auto mac = MenuLoginItemManager::forPaths(paths, HomeLayoutKind::macOS);
    EXPECT_TRUE(mac.install(menu.string()).matchesExpectedProgram);
    EXPECT_TRUE(std::filesystem::is_regular_file(paths.defaultMenuLaunchAgentURL()));
    EXPECT_FALSE(std::filesystem::exists(paths.defaultMenuAutostartURL())) << "the macOS layout writes the file alone";
    EXPECT_EQ(mac.remove().message, "Menu login item is not installed.");

    const auto freedesktop = MenuLoginItemManager::forPaths(paths, HomeLayoutKind::freedesktop);
    EXPECT_TRUE(freedesktop.install(menu.string()).matchesExpectedProgram);
    EXPECT_TRUE(std::filesystem::is_regular_file(paths.defaultMenuAutostartURL()));
    EXPECT_FALSE(std::filesystem::exists(paths.defaultMenuLaunchAgentURL()));
}

TEST(MenuAutostartEntryTest, ExecRoundTripsAwkwardPathsAndPassesTheValidator) {
    TempDir folder;
    const std::vector<std::string> paths = {"/opt/Corvane/CorvaneMenu", "/home/a b/Corvane Menu", R"(/x/"q"/$HOME/`c`/back\slash/100%)"};
    for (const auto& path : paths) {
        const auto text = MenuAutostartEntry::text(path);
        ASSERT_TRUE(text) << path;
        const auto reading = MenuAutostartEntry::read(*text);
        EXPECT_EQ(reading.program, path);
        EXPECT_TRUE(reading.enabled);
        const auto file = folder.write("com.corvane.menu.desktop", *text);
        if (std::filesystem::exists("/usr/bin/desktop-file-validate")) {
            const auto output = ProcessRunner().run("/usr/bin/desktop-file-validate", {file.string()}, 30);
            EXPECT_EQ(output.terminationStatus, 0) << path << "\n" << output.standardOutput << output.standardError;
            EXPECT_EQ(output.standardOutput, "") << path;
        }
    }
    EXPECT_FALSE(MenuAutostartEntry::text("/bad\npath"));
}

} // namespace
} // namespace corvane
