/*
 * Builds folder trees on disk and checks what the walks in FileSystemUtilities report about them.
 * The first fixture mixes visible, hidden, skipped, symlinked and hard-linked entries, and its
 * tests read it through walkFolderTree with different thread counts, depths and permissions. The
 * second is a single chain of 50,000 folders whose bottom the file listing, the size sum, the
 * entry walk and the tree walk must all reach. Several tests pick children by index, which works
 * because the tree keeps them in name order.
 */
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "Support/NestedFolders.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
namespace fsu = FileSystemUtilities;

// Keeps the order of the tree, so comparing the result with a list checks the sorting as well as
// the names.
std::vector<std::string> folderTreeFileNames(const fsu::TreeFolder& folder) {
    std::vector<std::string> names;
    for (const auto& file : folder.files) names.push_back(file.name);
    return names;
}

std::vector<std::string> folderTreeFolderNames(const fsu::TreeFolder& folder) {
    std::vector<std::string> names;
    for (const auto& child : folder.folders) names.push_back(child.name);
    return names;
}

// root/{b.txt, a.txt, .hidden, node_modules/x, link -> a.txt, z/{m/deep.bin, c.bin}, y/}
class FolderTreeWalkTest : public ::testing::Test {
protected:
    // Both the source file and the receiving folder must exist before a hard link is made, so the
    // links come last. The 9,000-byte files sit where the walk must not look: if .hidden or
    // node_modules were counted, the sums would show it.
    void SetUp() override {
        temp.write("root/b.txt", std::string(5000, 'b'));
        temp.write("root/a.txt", "a");
        temp.write("root/.hidden", std::string(9000, 'h'));
        temp.write("root/node_modules/x", std::string(9000, 'x'));
        fs::create_symlink(temp / "root/a.txt", temp / "root/link");
        temp.write("root/z/m/deep.bin", std::string(20'000, 'd'));
        temp.write("root/z/c.bin", std::string(3000, 'c'));
        temp.mkdir("root/y");
        // Two more names for deep.bin, one in a folder whose files are folded.
        fs::create_hard_link(temp / "root/z/m/deep.bin", temp / "root/z/m/deep-again.bin");
        fs::create_hard_link(temp / "root/z/m/deep.bin", temp / "root/y/deep-link.bin");
    }
    // With these names skipped, node_modules must be missing from the folders of the root.
    fsu::TreeWalkOptions options() const {
        fsu::TreeWalkOptions walk;
        walk.additionalSkippedDirectoryNames = fsu::highVolumeSkippedDirectoryNames();
        return walk;
    }

    testing::TempDir temp;
};

TEST_F(FolderTreeWalkTest, ReadsEveryVisibleEntryInNameOrderWhateverTheThreadCount) {
    // The tree read by one thread is checked in detail and then serves as the reference for 2 and
    // 8 threads.
    const auto one = fsu::walkFolderTree(temp / "root", options(), 1);
    ASSERT_TRUE(one);
    EXPECT_TRUE(one->listed);
    // The root is named by the whole path it was started with, while the entries below it carry
    // only their last component.
    EXPECT_EQ(one->name, (temp / "root").string());
    EXPECT_EQ(folderTreeFileNames(*one), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(folderTreeFolderNames(*one), (std::vector<std::string>{"y", "z"}));
    const auto& z = one->folders[1];
    EXPECT_EQ(folderTreeFileNames(z), (std::vector<std::string>{"c.bin"}));
    ASSERT_EQ(z.folders.size(), 1U);
    EXPECT_EQ(folderTreeFileNames(z.folders[0]), (std::vector<std::string>{"deep-again.bin", "deep.bin"}));

    struct stat info {};
    ASSERT_EQ(::stat((temp / "root/z/m/deep.bin").c_str(), &info), 0);
    // Index 1 is deep.bin, because '-' sorts before '.' and puts deep-again.bin first.
    const auto& deep = z.folders[0].files[1];
    // st_blocks counts units of 512 bytes, whatever block size the file system uses.
    EXPECT_EQ(deep.allocatedSize, static_cast<std::int64_t>(info.st_blocks) * 512);
    EXPECT_EQ(deep.logicalSize, 20'000);
    EXPECT_EQ(deep.inode, static_cast<std::uint64_t>(info.st_ino));
    EXPECT_EQ(deep.deviceID, static_cast<std::uint64_t>(info.st_dev));
    // deep.bin, deep-again.bin and y/deep-link.bin are three names of one inode.
    EXPECT_EQ(deep.linkCount, 3U);

    for (const unsigned threads : {2U, 8U}) {
        const auto other = fsu::walkFolderTree(temp / "root", options(), threads);
        ASSERT_TRUE(other);
        EXPECT_EQ(*other, *one) << threads << " threads";
    }
}

TEST_F(FolderTreeWalkTest, FilesBelowTheKeptDepthAreSummedExceptThoseWithSeveralLinks) {
    temp.write("root/y/plain.bin", std::string(7000, 'p'));
    auto walk = options();
    // Depth 0 is the root itself: a.txt and b.txt stay listed, while files in y and z, one level
    // down, go into sums.
    walk.keepFilesToDepth = 0;
    const auto tree = fsu::walkFolderTree(temp / "root", walk, 3);
    ASSERT_TRUE(tree);
    EXPECT_EQ(folderTreeFileNames(*tree), (std::vector<std::string>{"a.txt", "b.txt"}));
    const auto& y = tree->folders[0];
    // deep-link.bin stays listed below the kept depth because its inode has other names; once
    // summed, it could no longer be matched with them. Only the 7,000 bytes of plain.bin are
    // folded.
    EXPECT_EQ(folderTreeFileNames(y), (std::vector<std::string>{"deep-link.bin"}));
    EXPECT_EQ(y.foldedFileCount, 1);
    EXPECT_EQ(y.foldedLogicalSize, 7000);
    const auto& z = tree->folders[1];
    EXPECT_TRUE(z.files.empty());
    EXPECT_EQ(z.foldedFileCount, 1);
    EXPECT_EQ(z.foldedLogicalSize, 3000);
}

// A link is never entered nor kept as a file, but its own entry's sizes go into its folder's
// sums, as du counts them; it is no file in the count.
TEST_F(FolderTreeWalkTest, ASymbolicLinkAddsItsOwnSizesToItsFolderSums) {
    const auto tree = fsu::walkFolderTree(temp / "root", options(), 2);
    ASSERT_TRUE(tree);
    struct stat info {};
    ASSERT_EQ(::lstat((temp / "root/link").c_str(), &info), 0);
    // The logical size of a symbolic link is the length of its target text, here the absolute path
    // of a.txt. The exact match also shows that neither .hidden nor node_modules/x was added.
    EXPECT_EQ(tree->foldedLogicalSize, static_cast<std::int64_t>((temp / "root/a.txt").string().size()));
    EXPECT_EQ(tree->foldedAllocatedSize, static_cast<std::int64_t>(info.st_blocks) * 512);
    EXPECT_EQ(tree->foldedFileCount, 0);
    EXPECT_EQ(folderTreeFileNames(*tree), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(FolderTreeWalkTest, StartsThatAreNotReadableFoldersAndCancelledWalks) {
    // A plain file, a link and a missing path all give no tree, unlike the cancelled walk below,
    // which gives a root marked as not listed.
    EXPECT_FALSE(fsu::walkFolderTree(temp / "root/a.txt", options()));
    EXPECT_FALSE(fsu::walkFolderTree(temp / "root/link", options()));
    EXPECT_FALSE(fsu::walkFolderTree(temp / "missing", options()));

    ScanCancellationToken token;
    token.cancel();
    auto walk = options();
    walk.cancellationToken = &token;
    const auto cancelled = fsu::walkFolderTree(temp / "root", walk, 4);
    ASSERT_TRUE(cancelled);
    EXPECT_FALSE(cancelled->listed);
    EXPECT_TRUE(cancelled->files.empty());
    EXPECT_TRUE(cancelled->folders.empty());
}

TEST_F(FolderTreeWalkTest, AFolderThatCannotBeListedKeepsItsOwnEntry) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    fs::permissions(temp / "root/z", fs::perms::none);
    const auto tree = fsu::walkFolderTree(temp / "root", options(), 2);
    // Permissions return before the first ASSERT, since a failed ASSERT leaves the test at once
    // and z would stay closed.
    fs::permissions(temp / "root/z", fs::perms::owner_all);
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->folders.size(), 2U);
    EXPECT_FALSE(tree->folders[1].listed);
    // The size comes from the entry of z itself, which its parent can still read.
    EXPECT_GT(tree->folders[1].allocatedSize, 0);
    EXPECT_TRUE(tree->folders[1].files.empty());
}

// A chain of folders far deeper than any path the system takes in one call: every walk goes all
// the way down and back without recursion, and the tree comes apart without overflowing the stack.
class DeepFolderChainTest : public ::testing::Test {
protected:
    static constexpr std::size_t kLevels = 50'000;
    // A fatal failure in SetUp keeps the test body from running on a half-built chain.
    void SetUp() override { ASSERT_TRUE(chain.made()); }

    testing::NestedFolders chain{"d", kLevels, "leaf.bin", "leaf"};
    // Declared after chain because members are initialised in order of declaration.
    const fs::path& start = chain.base();
};

TEST_F(DeepFolderChainTest, EveryWalkReachesTheBottom) {
    const int unlimited = std::numeric_limits<int>::max();
    const auto files = fsu::recursivelyEnumerateFiles(start, unlimited);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].url.filename(), "leaf.bin");
    // Each level adds the two characters of "/d", so the path is 100,000 characters longer than
    // the start before "/leaf.bin" is added.
    EXPECT_EQ(files[0].url.string().size(), start.string().size() + 2 * kLevels + std::string("/leaf.bin").size());
    EXPECT_EQ(fsu::directorySize(start, unlimited), files[0].allocatedSize);

    std::size_t folders = 0;
    int deepestFile = -1;
    fsu::walkEntries(start, unlimited, nullptr, [&](const fsu::WalkEntry& entry) {
        if (entry.kind == fsu::EntryKind::folder) ++folders;
        if (entry.name == "leaf.bin") deepestFile = entry.depth;
        return fsu::WalkStep::descend;
    });
    EXPECT_EQ(folders, kLevels);
    // Entries directly in the start have depth 0, so the last folder is at 49,999 and the leaf
    // inside it at 50,000.
    EXPECT_EQ(deepestFile, static_cast<int>(kLevels));

    auto tree = fsu::walkFolderTree(start, fsu::TreeWalkOptions{}, 2);
    ASSERT_TRUE(tree);
    std::size_t depth = 0;
    // Follows a pointer down the chain instead of recursing, so the check itself needs no deep
    // stack.
    const fsu::TreeFolder* folder = &*tree;
    while (!folder->folders.empty()) {
        ASSERT_TRUE(folder->listed);
        folder = &folder->folders.front();
        ++depth;
    }
    EXPECT_EQ(depth, kLevels);
    EXPECT_EQ(folderTreeFileNames(*folder), (std::vector<std::string>{"leaf.bin"}));
    tree.reset(); // taken apart here, not by recursion
}

} // namespace
} // namespace corvane
