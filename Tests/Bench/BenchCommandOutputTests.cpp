#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Bench/BenchCommandTest.hpp"
#include "CorvaneCore/Foundation/JsonByteText.hpp"
#include "CorvaneCore/Protection/MalwareDatabase.hpp"
#include "Review/ReviewTestImages.hpp"

namespace corvane {
namespace {

// A folder whose own name and whose items' names are Latin-1, not UTF-8: the commands that print
// paths must still print JSON that any reader loads, with the exact bytes beside each such path.
class BenchCommandOutputTest : public BenchCommandTest {
protected:
    void SetUp() override {
        BenchCommandTest::SetUp();
        if (IsSkipped()) return;
        home = temp.mkdir("h\xe9me");
        const std::string marker = MalwareDatabasePayload::defaultLocalDatabase().signatures[0].marker;
        payload = temp.write("h\xe9me/Downloads/caf\xe9.sh", "#!/bin/sh\n" + marker + "\n");
        temp.write("h\xe9me/d\xff/notes.txt", std::string(9000, 'n'));
    }

    fs::path home;
    fs::path payload;
};

TEST_F(BenchCommandOutputTest, ProtectionPrintsValidJsonWithTheExactBytesOfEveryPath) {
    const auto markers = run({"protection", home.string()});
    ASSERT_TRUE(markers.is_array());
    ASSERT_EQ(markers.size(), 1u) << markers.dump();
    EXPECT_EQ(requireByteText(markers[0], "path"), payload.string());

    const auto whole = run({"protection", "--home", home.string(), "--depth", "deep", "--system-root",
                            temp.mkdir("system").string()});
    ASSERT_TRUE(whole.is_object());
    bool found = false;
    for (const auto& candidate : whole.at("candidates")) {
        if (optionalByteText(candidate, "path") == "~/Downloads/caf\xe9.sh") found = true;
    }
    EXPECT_TRUE(found) << whole.dump();
}

// The whole scan, the similar-image groups and the duplicate groups of a home whose files have
// names that are not UTF-8: each command succeeds and prints every such name's exact bytes.
TEST_F(BenchCommandOutputTest, ScanSimilarAndDuplicatesKeepNamesThatAreNotUtf8) {
    const std::string copyName = "notes copy \xe9.txt";
    temp.write("h\xe9me/Documents/" + copyName, std::string(9000, 'n'));
    // Two photos one block apart, one of them under a name that is not UTF-8.
    fs::create_directories(home / "Pictures");
    constexpr std::uint64_t pattern = 0x9b3c5a71e04d28f6ULL;
    for (const auto& [name, drawn] : {std::pair{std::string("sunset.png"), pattern},
                                      std::pair{std::string("sunset \xff.png"), pattern ^ 1U}}) {
        testing::writeImage(temp, "h\xe9me/Pictures/" + name, 128, 128, [&](int x, int y) {
            return ((drawn >> ((y / 16) * 8 + x / 16)) & 1U) != 0;
        });
    }

    const auto scan = run({"scan", "--home", home.string(), "--depth", "deep", "--system-root", temp.mkdir("system").string()});
    ASSERT_TRUE(scan.is_object());
    EXPECT_TRUE(holdsExactBytes(scan.at("report"), copyName)) << "no finding names the copy exactly";
    EXPECT_TRUE(holdsExactBytes(scan.at("selectionPlan"), copyName)) << scan.at("selectionPlan").dump();

    const auto similar = run({"similar", home.string()});
    ASSERT_TRUE(similar.is_array());
    ASSERT_EQ(similar.size(), 1u) << similar.dump();
    const auto imagePaths = requireByteTextList(similar[0], "paths");
    EXPECT_NE(std::find(imagePaths.begin(), imagePaths.end(), (home / "Pictures/sunset \xff.png").string()),
              imagePaths.end());
    EXPECT_TRUE(requireByteText(similar[0], "keep").starts_with(home.string()));

    const auto duplicates = run({"duplicates", home.string()});
    ASSERT_TRUE(duplicates.is_object());
    std::vector<std::string> grouped;
    for (const auto& group : duplicates.at("groups")) {
        for (auto& path : requireByteTextList(group, "paths")) grouped.push_back(std::move(path));
    }
    for (const auto* relative : {"d\xff/notes.txt", "Documents/notes copy \xe9.txt"}) {
        EXPECT_NE(std::find(grouped.begin(), grouped.end(), (home / relative).string()), grouped.end()) << relative;
    }
}

// A folder that is not there is a wrong call in every command (exit 2, said on stderr), never an
// empty result.
TEST_F(BenchCommandTest, EveryCommandRefusesAFolderThatDoesNotExist) {
    const std::string missing = (temp / "no-such-folder").string();
    const std::string out = temp.mkdir("out").string();
    const std::vector<std::vector<std::string>> calls = {
        {"files", "--home", missing},
        {"duplicates", temp.path().string(), missing},
        {"storage-map", missing},
        {"similar", missing},
        {"walk", missing},
        {"sha256", missing},
        {"scan", "--home", missing},
        {"cloud-scan", "--home", missing},
        {"protection", missing},
        {"shred", "--home", missing, "--add", missing + "/file"},
        {"menu", "refresh", "--home", missing},
        {"menu-dashboard", "--home", missing},
        {"login-item", "status", "--home", missing},
        {"permissions", "--home", missing},
        {"maintenance", "--home", missing, "tick"},
        {"diagnostics", "--home", missing, "--out", out},
        {"realtime", "--home", missing, "--seconds", "0"},
        {"uninstall-plan", "x.app", "--home", missing, "--system-root", out},
    };
    for (const auto& call : calls) {
        const auto output = runBench(call);
        EXPECT_EQ(output.terminationStatus, 2) << call.front() << ": " << output.standardError;
        EXPECT_NE(output.standardError.find("no folder at '" + missing + "'"), std::string::npos) << call.front() << ": "
                                                                                           << output.standardError;
        EXPECT_EQ(output.standardOutput, "") << call.front();
    }
}

// An option that takes a number names itself and what is wrong with the value.
TEST_F(BenchCommandTest, NumberOptionsSayWhichOptionAndWhy) {
    const std::string folder = temp.mkdir("home").string();
    struct Case {
        std::vector<std::string> call;
        std::string said;
    };
    const std::vector<Case> cases = {
        {{"storage-map", folder, "--threads", "abc"}, "--threads takes a whole number from 1 to 1024; 'abc' is not a whole number"},
        {{"duplicates", folder, "--threads", "0"}, "--threads takes a whole number from 1 to 1024; 0 is out of range"},
        {{"walk", folder, "--max-depth", "3x"}, "--max-depth takes a whole number"},
        {{"duplicates", folder, "--threads", "99999999999999999999"}, "is too large"},
        {{"menu", "refresh", "--home", folder, "--ticks", "-1"}, "--ticks takes a whole number from 1 to 10000; -1 is out of range"},
        {{"realtime", "--home", folder, "--seconds", "soon"}, "--seconds takes a number from 0 to 86400; 'soon' is not a number"},
        {{"realtime", "--home", folder, "--seconds", "nan"}, "'nan' is not a number"},
        {{"duplicates", folder, "--threads=0"}, "--threads takes a whole number from 1 to 1024; 0 is out of range"},
    };
    for (const auto& [call, said] : cases) {
        const auto output = runBench(call);
        EXPECT_EQ(output.terminationStatus, 2) << call.front() << ": " << output.standardError;
        EXPECT_NE(output.standardError.find(said), std::string::npos) << output.standardError;
        EXPECT_NE(output.standardError.find("usage: corvane-bench " + call.front()), std::string::npos)
            << output.standardError;
    }
}

// An option's value may be attached with "=", as GNU tools take it: the same call, the same result.
TEST_F(BenchCommandTest, AnOptionTakesItsValueAttachedOrSeparate) {
    temp.write("tree/a.txt", std::string(5000, 'a'));
    temp.write("tree/b.txt", std::string(5000, 'a'));
    const std::string tree = (temp / "tree").string();
    const auto separate = run({"duplicates", tree, "--threads", "4"});
    EXPECT_EQ(run({"duplicates", "--threads=4", tree}), separate);
    ASSERT_EQ(separate.at("groups").size(), 1u) << separate.dump();

    const std::string home = temp.mkdir("home").string();
    const auto attached = runBench({"privacy-clean", "--home=" + home, "--dry-run", "~/.local/share/recently-used.xbel"});
    EXPECT_EQ(attached.terminationStatus, 0) << attached.standardError;
    EXPECT_EQ(attached.standardOutput, runBench({"privacy-clean", "--home", home, "--dry-run", "~/.local/share/recently-used.xbel"})
                                           .standardOutput);
}

// The commands keep their stores where the programs keep them under each layout, so what one
// command records another reads: a shred's event reaches the menu-bar popover's recent activity.
TEST_F(BenchCommandTest, CommandsShareTheStoresOfTheProgramsLayout) {
    struct Case {
        const char* layout;  // CORVANE_HOME_LAYOUT, or none
        const char* support; // the support folder below the home
        const char* other;
    };
    for (const auto& [layout, support, other] :
         {Case{nullptr, ".local/share/Corvane", "Library/Application Support/Corvane"},
          Case{"macos", "Library/Application Support/Corvane", ".local/share/Corvane"}}) {
        SCOPED_TRACE(layout ? layout : "default");
        testing::ScopedEnvironment chosen;
        chosen.set("CORVANE_HOME_LAYOUT", layout);
        const testing::TempDir home;
        chosen.set("HOME", home.path().c_str());
        const auto file = home.write("Documents/secret.txt", "old secret");

        const auto shred = run({"shred", "--home", home.path().string(), "--add", file.string(), "--confirm", file.string()});
        ASSERT_EQ(shred.at("rows").at(0).at("status"), "shredded") << shred.dump();
        EXPECT_TRUE(fs::exists(home / support / "activity.json"));
        EXPECT_FALSE(fs::exists(home / other));

        const auto dashboard = run({"menu-dashboard", "--home", home.path().string(), "--samples", "1"});
        const auto& messages = dashboard.at("recentActivityMessages");
        EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const nlohmann::json& message) {
            return message.get<std::string>().find(file.string()) != std::string::npos;
        })) << messages.dump();
    }
}

} // namespace
} // namespace corvane
