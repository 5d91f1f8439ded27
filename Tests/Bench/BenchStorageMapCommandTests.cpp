#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include "Bench/BenchCommandTest.hpp"
#include "CorvaneCore/Foundation/Base64.hpp"
#include "CorvaneCore/Foundation/JsonByteText.hpp"
#include "CorvaneCore/Foundation/ParallelWork.hpp"

namespace corvane {
namespace {

std::int64_t blocksOf(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return -1;
    return static_cast<std::int64_t>(info.st_blocks) * 512;
}

// storage-map names items as the user's shell would: "~" is the user's home and nothing else,
// every other path is absolute, and an odd name's exact bytes are the item's own absolute path.
// A folder's childCount is what it holds, not the nodes the tree keeps.
TEST_F(BenchCommandTest, StorageMapWritesTildeOnlyForTheHomeAndTheRealBytesOfEveryPath) {
    const fs::path home = temp.path();
    const fs::path docs = temp.mkdir("Docs-\xe9");
    for (int i = 0; i < 130; ++i) temp.write("Docs-\xe9/note-" + std::to_string(i) + ".txt", std::string(5000, 'n'));
    temp.write("Docs-\xe9/a/caf\xe9.txt", std::string(9000, 'c'));
    temp.mkdir("Docs-\xe9/empty");
    const fs::path outside = temp.mkdir("outside-home");

    struct Case {
        const char* name;
        fs::path home;
        fs::path root;
        std::string shownRoot; // the root's path as the preview shows it
    };
    const std::vector<Case> cases = {
        {"a folder inside the home", home, docs, "~/Docs-\xe9"},
        {"the home itself", home, home, "~"},
        {"a folder outside the home", outside, docs, docs.string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        environment.set("HOME", c.home.c_str());
        const auto result = run({"storage-map", c.root.string()});
        ASSERT_TRUE(result.is_object()) << result.dump();
        const auto& preview = result.at("preview");
        ASSERT_FALSE(preview.empty());
        const std::string homeText = c.home.string();
        std::vector<std::string> realPaths;
        for (const auto& row : preview) {
            const auto shown = row.at("path").get<std::string>();
            const bool inHome = c.root.string().starts_with(homeText + "/") || c.root == c.home;
            EXPECT_EQ(shown.starts_with("~"), inHome) << shown;
            // The exact bytes, when the shown text cannot carry them, are the item's absolute path.
            std::string real = requireByteText(row, "path");
            if (!row.contains("pathBase64") && real.starts_with("~")) real = homeText + real.substr(1);
            EXPECT_TRUE(real.starts_with("/")) << real;
            EXPECT_TRUE(fs::exists(real)) << real;
            realPaths.push_back(real);
        }
        EXPECT_NE(std::find(realPaths.begin(), realPaths.end(), (docs / "a" / "caf\xe9.txt").string()), realPaths.end());
        // The root comes first: its shown path, and every entry it holds.
        const auto& root = preview.front();
        const std::string rootShown = root.at("path").get<std::string>();
        if (root.contains("pathBase64")) {
            EXPECT_EQ(decodeBase64(root.at("pathBase64").get<std::string>()), c.root.string());
        } else {
            EXPECT_EQ(rootShown, c.shownRoot);
        }
        const auto entries = std::distance(fs::directory_iterator(c.root), fs::directory_iterator());
        EXPECT_EQ(root.at("childCount"), entries);
    }
}

// The thread count printed is the one the walk ran on, given or not.
TEST_F(BenchCommandTest, StorageMapSaysHowManyThreadsItUsed) {
    const std::string folder = temp.mkdir("tree").string();
    temp.write("tree/a.txt", "abc");
    EXPECT_EQ(run({"storage-map", folder}).at("threads"), usableProcessorCount());
    EXPECT_EQ(run({"storage-map", folder, "--threads", "1"}).at("threads"), 1);
}

// A file with several names is one file, as du and storage-map count it: walk's figures count it
// once, in both of its walks, and its names are counted beside.
TEST_F(BenchCommandTest, WalkCountsAFileWithSeveralNamesOnce) {
    const fs::path tree = temp.mkdir("tree");
    temp.write("tree/Documents/report.pdf", std::string(20000, 'r'));
    temp.write("tree/other.txt", std::string(3000, 'o'));
    fs::create_directories(tree / "Archive/2026");
    fs::create_hard_link(tree / "Documents/report.pdf", tree / "Archive/report.pdf");
    fs::create_hard_link(tree / "Documents/report.pdf", tree / "Archive/2026/report.pdf");
    const auto output = runBench({"walk", tree.string()});
    ASSERT_EQ(output.terminationStatus, 0) << output.standardError;
    const auto result = nlohmann::json::parse(output.standardOutput);
    EXPECT_EQ(result.at("files"), 2);
    EXPECT_EQ(result.at("names"), 4);
    const std::int64_t once = blocksOf(tree / "Documents/report.pdf") + blocksOf(tree / "other.txt");
    EXPECT_EQ(result.at("allocatedBytes"), once);
    EXPECT_EQ(result.at("measuredBytes"), once);
    EXPECT_EQ(result.at("logicalBytes"), 23000);
}

} // namespace
} // namespace corvane
