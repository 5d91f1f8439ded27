#include "CorvaneCore/Maintenance/ToolUsageStore.hpp"

#include <cerrno>
#include <fstream>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "CorvaneCore/Foundation/FileOperationError.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

const Date kTen = dateFromUnixSeconds(1'777'629'600); // 2026-05-01T10:00:00Z

class ToolUsageStoreTest : public ::testing::Test {
protected:
    testing::TempDir home;
    CorvanePaths paths{home.path()};
    ToolUsageStore store = ToolUsageStore::forUser(paths);

    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        for (const auto& record : store.load()) out.push_back(record.toolID);
        return out;
    }
};

TEST_F(ToolUsageStoreTest, StartsEmptyAndCreatesTheFolderOnFirstLaunch) {
    EXPECT_EQ(store.url(), home.path() / "Library/Application Support/Corvane/tool-usage.json");
    EXPECT_TRUE(store.load().empty());
    EXPECT_TRUE(store.frequentTools(6).empty());

    store.recordLaunch("trash-bins", "Trash Bins", kTen);
    EXPECT_EQ(store.load(), (std::vector<ToolUsageRecord>{{"trash-bins", "Trash Bins", 1, kTen}}));

    std::ifstream in(store.url());
    const auto written = Json::parse(in);
    ASSERT_TRUE(written.is_array());
    EXPECT_EQ(written[0], (Json{{"displayName", "Trash Bins"},
                                {"lastLaunchedAt", "2026-05-01T10:00:00Z"},
                                {"launchCount", 1},
                                {"toolID", "trash-bins"}}));
}

TEST_F(ToolUsageStoreTest, CountsRepeatedLaunchesAndKeepsTheNewestName) {
    store.recordLaunch("uninstaller", "Uninstaller", kTen);
    store.recordLaunch("uninstaller", "Uninstaller", kTen + 1h);
    store.recordLaunch("uninstaller", "App Remover", kTen + 2h + 700ms);
    const auto records = store.load();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].launchCount, 3);
    EXPECT_EQ(records[0].displayName, "App Remover");
    EXPECT_EQ(records[0].lastLaunchedAt, kTen + 2h); // whole seconds only
}

TEST_F(ToolUsageStoreTest, OrdersByCountThenRecencyThenFileOrder) {
    home.write("Library/Application Support/Corvane/tool-usage.json", R"([
      {"toolID": "a", "displayName": "A", "launchCount": 2, "lastLaunchedAt": "2026-05-01T10:00:00Z"},
      {"toolID": "b", "displayName": "B", "launchCount": 5, "lastLaunchedAt": "2020-01-01T00:00:00Z"},
      {"toolID": "c", "displayName": "C", "launchCount": 2, "lastLaunchedAt": "2026-05-01T11:00:00Z"},
      {"toolID": "d", "displayName": "D", "launchCount": 1, "lastLaunchedAt": "2026-05-01T09:00:00Z"},
      {"toolID": "e", "displayName": "E", "launchCount": 1, "lastLaunchedAt": "2026-05-01T09:00:00Z"}
    ])");
    EXPECT_EQ(ids(), (std::vector<std::string>{"b", "c", "a", "d", "e"}));
    EXPECT_EQ(store.frequentTools(2).size(), 2u);
    EXPECT_TRUE(store.frequentTools(0).empty());
    EXPECT_EQ(store.frequentTools(100).size(), 5u);

    // A first-time tool is appended; the updated one stays in place in the written file.
    store.recordLaunch("d", "D", kTen);
    store.recordLaunch("new", "New", kTen);
    std::ifstream in(store.url());
    const auto written = Json::parse(in);
    std::vector<std::string> fileOrder;
    for (const auto& record : written) fileOrder.push_back(record.at("toolID"));
    EXPECT_EQ(fileOrder, (std::vector<std::string>{"b", "c", "a", "d", "e", "new"}));
}

TEST_F(ToolUsageStoreTest, ReadsUpToTheSizeCap) {
    const std::string record =
        R"([{"toolID":"a","displayName":"A","launchCount":1,"lastLaunchedAt":"2026-05-01T10:00:00Z"}])";
    auto padded = [&](std::size_t size) { return record + std::string(size - record.size(), ' '); };
    const auto file = "Library/Application Support/Corvane/tool-usage.json";
    home.write(file, padded(524'288));
    EXPECT_EQ(store.load().size(), 1u);
    home.write(file, padded(524'289));
    EXPECT_TRUE(store.load().empty());
}

TEST_F(ToolUsageStoreTest, UndecodableFilesReadAsEmptyAndAreMovedAsideBeforeReplacement) {
    const std::string bad[] = {
        R"({"toolID": "a"})",
        R"([{"toolID":"a","displayName":"A","lastLaunchedAt":"2026-05-01T10:00:00Z"}])",
        R"([{"toolID":"a","displayName":"A","launchCount":"1","lastLaunchedAt":"2026-05-01T10:00:00Z"}])",
        R"([{"toolID":"a","displayName":"A","launchCount":1,"lastLaunchedAt":"2026-05-01T10:00:00.5Z"}])",
        "not json",
    };
    for (const auto& contents : bad) {
        testing::TempDir other;
        const ToolUsageStore local(other.write("Corvane/tool-usage.json", contents));
        EXPECT_TRUE(local.load().empty()) << contents;
        local.recordLaunch("trash-bins", "Trash Bins", kTen);
        EXPECT_EQ(local.load().size(), 1u) << contents;
        int asides = 0;
        for (const auto& entry : std::filesystem::directory_iterator(other.path() / "Corvane")) {
            if (entry.path().filename().string().starts_with("tool-usage.json.unreadable-")) ++asides;
        }
        EXPECT_EQ(asides, 1) << contents;
    }
}

TEST_F(ToolUsageStoreTest, WriteFailureLeavesTheOldFileAndThrows) {
    store.recordLaunch("a", "A", kTen);
    {
        // The disk fills up after the new file is written but before it replaces the old one.
        StoreFile::testing::ScopedBeforeRenameHook failure(
            [](const auto& temporary, const auto&) { throw FileOperationError("write", temporary, ENOSPC); });
        EXPECT_THROW(store.recordLaunch("a", "A", kTen + 1h), FileOperationError);
    }
    EXPECT_EQ(store.load(), (std::vector<ToolUsageRecord>{{"a", "A", 1, kTen}}));
}

TEST_F(ToolUsageStoreTest, FolderThatCannotBeCreatedIsTheErrorOfTheCall) {
    home.write("blocker", "a file where a folder should be");
    const ToolUsageStore blocked(home.path() / "blocker" / "Corvane" / "tool-usage.json");
    EXPECT_THROW(blocked.recordLaunch("a", "A", kTen), FileOperationError);
}

} // namespace
} // namespace corvane
