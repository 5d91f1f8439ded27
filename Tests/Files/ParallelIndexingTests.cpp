// The parallel indexer follows the scan's own pause and cancel: it neither hangs nor changes its
// results when the scan is paused part-way, and a cancelled pause ends it. Its compact form lists
// what the scan's index lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <thread>

#include "CorvaneCore/Files/FileScanner.hpp"
#include "CorvaneCore/Files/ParallelIndexing.hpp"
#include "FilesTestSupport.hpp"

namespace corvane {
namespace {

class ParallelIndexingTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int folder = 0; folder < 8; ++folder) {
            testing::writeFiles(home, "root/sub" + std::to_string(folder), 40);
            testing::writeFiles(home, "root/sub" + std::to_string(folder) + "/deeper", 10, "d");
        }
        testing::writeFiles(home, "root", 5, "loose");
        testing::writeFiles(home, "second", 30);
    }

    FileScanScope scope() const { return FileScanScope::selectedFolders({home / "root", home / "second"}); }

    testing::TempDir home;
    ScanContext context = testing::scanContextFor(home.path());
};

// Pauses the scan at the first progress report and hands control to `whilePaused` on another
// thread (which resumes or cancels); returns what the indexer gave.
std::vector<std::vector<FileMetadata>> indexPausingOnce(const ScanContext& context, const FileScanScope& scope,
                                                        const FileScanOptions& options,
                                                        const std::function<void(ScanCancellationToken&)>& whilePaused) {
    auto& token = *context.cancellationToken;
    std::promise<void> paused;
    std::thread other([&] {
        paused.get_future().wait();
        whilePaused(token);
    });
    bool first = true;
    auto files = walkScopeInParallel(context, scope, options, [&](int, const std::string&) {
        if (!first) return;
        first = false;
        token.pause();
        paused.set_value();
    });
    if (first) paused.set_value(); // no report came: let the other thread finish
    other.join();
    return files;
}

TEST_F(ParallelIndexingTest, APauseAndResumeGiveTheSameIndex) {
    for (std::optional<int> cap : {std::optional<int>{}, std::optional<int>{70}}) {
        SCOPED_TRACE(cap ? std::to_string(*cap) : "none");
        FileScanOptions options;
        options.maximumFilesPerRoot = cap;
        const auto expected = walkScopeInParallel(context, scope(), options, {});
        ASSERT_EQ(expected.size(), 2u);
        EXPECT_EQ(expected[1].size(), 30u);

        context.cancellationToken = std::make_shared<ScanCancellationToken>();
        const auto files = indexPausingOnce(context, scope(), options, [](ScanCancellationToken& token) { token.resume(); });
        EXPECT_EQ(files, expected);
    }
}

TEST_F(ParallelIndexingTest, CancellingAPausedIndexEndsItWithPartOfTheFiles) {
    const FileScanOptions options;
    const auto everything = walkScopeInParallel(context, scope(), options, {});
    context.cancellationToken = std::make_shared<ScanCancellationToken>();
    const auto files = indexPausingOnce(context, scope(), options, [](ScanCancellationToken& token) { token.cancel(); });
    ASSERT_EQ(files.size(), everything.size());
    for (std::size_t root = 0; root < files.size(); ++root) {
        for (const auto& file : files[root]) {
            EXPECT_NE(std::find(everything[root].begin(), everything[root].end(), file), everything[root].end())
                << file.url;
        }
    }
}

} // namespace
} // namespace corvane

namespace corvane {
namespace {

// The compact index keeps no path per file but must give back, file for file, the paths, sizes and
// roots of the Files scan's own index: same walk order, same cuts by the budgets, nested roots
// listed once, sub-folders walked in place where their paths grow long, a root that is a file.
TEST_F(ParallelIndexingTest, TheCompactIndexGivesTheScanIndexFileForFile) {
    const std::string longName(200, 'n');
    std::string deep = "root/long";
    for (int level = 0; level < 6; ++level) deep += "/" + longName + std::to_string(level);
    testing::writeFiles(home, deep, 3, "deep");
    std::ofstream(home / "root" / "sized.bin") << std::string(5000, 'x');
    std::ofstream(home / "empty.txt");
    struct Case {
        const char* name;
        std::vector<std::filesystem::path> roots;
        std::optional<int> perRoot;
        std::optional<int> total;
    };
    const std::vector<Case> cases = {
        {"two roots", {home / "root", home / "second"}, {}, {}},
        {"per-root cap", {home / "root", home / "second"}, 70, {}},
        {"total cap reached in the first root", {home / "root", home / "second"}, {}, 100},
        {"total cap reached in the second root", {home / "second", home / "root"}, {}, 45},
        {"nested roots", {home / "root" / "sub3", home / "root", home / "second"}, {}, {}},
        {"a file and a missing root", {home / "empty.txt", home / "root" / "sized.bin", home / "missing"}, {}, {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto scope = FileScanScope::selectedFolders(testCase.roots);
        FileScanOptions options;
        options.maximumFilesPerRoot = testCase.perRoot;
        options.maximumTotalFiles = testCase.total;
        const auto expected = FileScanner().indexScope(context, scope, options);
        std::vector<std::uint32_t> roots;
        const auto index = indexScopeCompactly(context, scope, options, &roots);
        ASSERT_EQ(index.size(), expected.files.size());
        ASSERT_EQ(roots.size(), expected.files.size());
        for (std::size_t i = 0; i < index.size(); ++i) {
            ASSERT_EQ(index.path(i), expected.files[i].url.native()) << i;
            EXPECT_EQ(index.file(i).logicalSize, expected.files[i].logicalSize);
            EXPECT_EQ(index.file(i).allocatedSize, expected.files[i].allocatedSize);
            EXPECT_EQ(roots[i], expected.rootOfFile[i]);
        }
    }
}

} // namespace
} // namespace corvane
