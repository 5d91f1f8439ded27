/*
 * Checks file operations that work relative to open folder descriptors and treat a symbolic link
 * as an entry of its own. The tests build small trees in temporary folders, open the parent folder
 * first, then list, copy, remove or move entries by name through its descriptor. Afterwards they
 * look at both ends: what was asked for has happened, link targets are untouched, and a refused
 * move leaves source and destination as they were. Errors come back as errno values, with 0 for
 * success. Moves between file systems need a second one and are skipped without it.
 */
#include "CorvaneCore/Platform/NoFollowFileOperations.hpp"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Support/NestedFolders.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
namespace nofollow = NoFollowFileOperations;
using corvane::testing::TempDir;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Opens a folder the test depends on. A fatal assertion cannot be used in a function that returns
// a value, so a failure is recorded and an invalid descriptor returned; callers that cannot go on
// without the folder check valid() themselves.
UniqueFileDescriptor openFolder(const fs::path& path) {
    int error = 0;
    auto folder = nofollow::openFolderWithoutLinks(path, error);
    EXPECT_TRUE(folder.valid()) << path << " " << error;
    return folder;
}

// Paths must be absolute and free of "..", or they are refused with EINVAL, even where
// real/../real would lead to an existing folder. A single dot is accepted.
TEST(NoFollowOpenFolder, RefusesALinkAnywhereInThePath) {
    TempDir temp;
    temp.mkdir("real/inner");
    fs::create_directory_symlink(temp / "real", temp / "link");
    temp.write("real/file.txt", "f");

    struct Case {
        fs::path path;
        int expectedError;  // 0: opens
    };
    const Case cases[] = {
        {temp / "real", 0},
        {temp / "real/inner", 0},
        {temp / "real/./inner", 0},
        {temp / "link", ELOOP},
        {temp / "link/inner", ELOOP},
        {temp / "real/file.txt", ENOTDIR},
        {temp / "missing", ENOENT},
        {"relative/path", EINVAL},
        {"", EINVAL},
        {temp / "real/../real", EINVAL},
    };
    for (const auto& c : cases) {
        // Starts at a value no case expects, so a successful open has to set it to 0 itself.
        int error = -1;
        const auto folder = nofollow::openFolderWithoutLinks(c.path, error);
        EXPECT_EQ(folder.valid(), c.expectedError == 0) << c.path;
        // A link, at the end or on the way, is told apart from a file that is not a folder.
        EXPECT_EQ(error, c.expectedError) << c.path;
    }

    const auto base = openFolder(temp.path());
    int error = -1;
    EXPECT_TRUE(nofollow::openChildFolder(base.get(), "real", error).valid());
    EXPECT_EQ(error, 0);
    // Opening by name from an open folder follows the same rule as opening by path: a link is
    // refused with ELOOP even though it leads to a folder.
    EXPECT_FALSE(nofollow::openChildFolder(base.get(), "link", error).valid());
    EXPECT_EQ(error, ELOOP);
    EXPECT_FALSE(nofollow::openChildFolder(base.get(), "real/file.txt", error).valid());
    EXPECT_EQ(error, ENOTDIR);
}

// Links are placed deep in the tree, directly inside it and at the top level, to files and to
// folders. Removal must delete the links and never descend through them, which the two files under
// outside would reveal.
TEST(NoFollowRemoveEntry, RemovesTreesAndLinksWithoutTouchingLinkTargets) {
    TempDir temp;
    auto target = temp.write("outside/keep.txt", "kept");
    temp.write("outside/dir/keep-too.txt", "kept");
    temp.write("bin/tree/a/b/.hidden", "h");
    temp.write("bin/tree/a/file", "f");
    temp.write("bin/plain.txt", "p");
    fs::create_symlink(target, temp / "bin/tree/a/link-to-file");
    fs::create_directory_symlink(temp / "outside/dir", temp / "bin/tree/link-to-dir");
    fs::create_directory_symlink(temp / "outside/dir", temp / "bin/top-link");

    const auto bin = openFolder(temp / "bin");
    ASSERT_TRUE(bin.valid());
    // The list starts with a leftover entry to show that entryNames replaces the content instead
    // of appending to it.
    std::vector<std::string> names{"left over from before"};
    ASSERT_EQ(nofollow::entryNames(bin.get(), names), 0);
    std::sort(names.begin(), names.end());
    // The listing leaves out the dot entries for the folder itself and its parent. It is sorted
    // first because a directory has no dependable order.
    EXPECT_EQ(names, (std::vector<std::string>{"plain.txt", "top-link", "tree"}));
    // The listing starts from the top each time, however the folder was read before.
    std::vector<std::string> again;
    // Reading a directory moves a position that belongs to the open descriptor, so a second
    // listing through it would come back empty without a rewind.
    ASSERT_EQ(nofollow::entryNames(bin.get(), again), 0);
    EXPECT_EQ(again.size(), 3u);

    for (const auto& name : names) EXPECT_EQ(nofollow::removeEntry(bin.get(), name), 0) << name;
    EXPECT_TRUE(fs::is_empty(temp / "bin"));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_TRUE(fs::exists(temp / "outside/dir/keep-too.txt"));
    // An entry that is already gone is reported, not passed over in silence.
    EXPECT_EQ(nofollow::removeEntry(bin.get(), "plain.txt"), ENOENT);
}

// Fifty thousand nested folders are copied and removed in full: no recursion over the depth, and
// only a few descriptors open at any time.
TEST(NoFollowRemoveEntry, AChainFarDeeperThanAnyPathIsCopiedAndRemovedInFull) {
    // With two characters per level the path would be about 100,000 bytes long, far above the 4096
    // that Linux accepts in one call, so the chain can be reached only step by step from a folder
    // descriptor.
    constexpr std::size_t levels = 50'000;
    const testing::NestedFolders chain("d", levels, "leaf.txt", "leaf");
    ASSERT_TRUE(chain.made());
    const auto base = openFolder(chain.base());
    ASSERT_TRUE(base.valid());
    ASSERT_EQ(nofollow::copyEntry(base.get(), "d", base.get(), "copy"), 0);

    // The copy holds the whole chain and the file at its bottom.
    int error = 0;
    UniqueFileDescriptor folder = nofollow::openChildFolder(base.get(), "copy", error);
    // The folder called copy is itself the first level, so counting starts at 1 and the loop adds
    // one for each d found below it.
    std::size_t depth = 1;
    while (folder.valid()) {
        UniqueFileDescriptor next = nofollow::openChildFolder(folder.get(), "d", error);
        // The deepest folder has no child d. Leaving before the assignment keeps folder on that
        // level, where the leaf file is looked for.
        if (!next.valid()) break;
        folder = std::move(next);
        ++depth;
    }
    EXPECT_EQ(depth, levels);
    ASSERT_TRUE(folder.valid());
    EXPECT_TRUE(nofollow::entryExists(folder.get(), "leaf.txt"));
    // Gives up the handle on the deepest copied folder before the tree is removed.
    folder = UniqueFileDescriptor();

    for (const char* name : {"copy", "d"}) EXPECT_EQ(nofollow::removeEntry(base.get(), name), 0) << name;
    std::vector<std::string> left{"?"};
    ASSERT_EQ(nofollow::entryNames(base.get(), left), 0);
    EXPECT_TRUE(left.empty());
}

// A link counts as existing whatever it points to. A caller looking for a free name would
// otherwise take the place of a dangling link as unused.
TEST(NoFollowEntryExists, SeesDanglingLinksAndNothingBelowAMissingFolder) {
    TempDir temp;
    fs::create_symlink(temp / "nowhere", temp / "dangling");
    temp.write("file.txt");
    EXPECT_TRUE(nofollow::entryExists(temp / "dangling"));
    EXPECT_TRUE(nofollow::entryExists(temp / "file.txt"));
    EXPECT_FALSE(nofollow::entryExists(temp / "missing/file.txt"));

    const auto folder = openFolder(temp.path());
    EXPECT_TRUE(nofollow::entryExists(folder.get(), "dangling"));
    EXPECT_FALSE(nofollow::entryExists(folder.get(), "nowhere"));
}

TEST(NoFollowMove, NeverReplacesAndMovesALinkAsTheLink) {
    TempDir temp;
    temp.write("from/report.txt", "new");
    temp.write("to/report.txt", "old");
    const auto target = temp.write("outside/target.txt", "target");
    fs::create_symlink(target, temp / "from/shortcut");
    temp.mkdir("from/folder/inner");
    const auto from = openFolder(temp / "from");
    const auto to = openFolder(temp / "to");

    // The rename reports a taken name by itself, and moveEntry passes the same error on. Neither
    // falls back to overwriting, so both files keep their content.
    EXPECT_EQ(nofollow::renameWithoutReplacing(from.get(), "report.txt", to.get(), "report.txt"), EEXIST);
    EXPECT_EQ(nofollow::moveEntry(from.get(), "report.txt", to.get(), "report.txt").error, EEXIST);
    EXPECT_EQ(readFile(temp / "from/report.txt"), "new");
    EXPECT_EQ(readFile(temp / "to/report.txt"), "old");

    const auto moved = nofollow::moveEntry(from.get(), "shortcut", to.get(), "shortcut");
    EXPECT_TRUE(moved.succeeded()) << moved.error;
    EXPECT_TRUE(fs::is_symlink(temp / "to/shortcut"));
    // The link's stored text is compared, so a link rewritten during the move would fail even if
    // it still resolved.
    EXPECT_EQ(fs::read_symlink(temp / "to/shortcut"), target);
    EXPECT_EQ(readFile(target), "target");
    EXPECT_FALSE(nofollow::entryExists(temp / "from/shortcut"));

    // A folder never moves into itself.
    const auto inner = openFolder(temp / "from/folder/inner");
    // The destination lies inside the folder being moved. Carrying this out would cut the folder
    // off from the rest of the tree, so it is refused with EINVAL.
    EXPECT_EQ(nofollow::renameWithoutReplacing(from.get(), "folder", inner.get(), "folder"), EINVAL);
    EXPECT_TRUE(fs::is_directory(temp / "from/folder/inner"));
}

// Two folders on different file systems, when this machine has them (/dev/shm is a tmpfs here).
struct CrossDeviceFolders {
    TempDir local;
    // Stays empty when the folder could not be made, which both the destructor and available()
    // test for.
    fs::path remote;

    CrossDeviceFolders() {
        std::string pattern = "/dev/shm/corvane-test-XXXXXX";
        // mkdtemp writes the generated name over the X characters in the buffer, so pattern holds
        // the real path after a successful call.
        if (::mkdtemp(pattern.data()) != nullptr) remote = pattern;
    }
    ~CrossDeviceFolders() {
        std::error_code ignored;
        // The overload taking an error code is used so that a failed cleanup does not throw out of
        // the destructor.
        if (!remote.empty()) fs::remove_all(remote, ignored);
    }
    // Having two folders is not enough: their device numbers must differ, or a plain rename would
    // do and the copying path would go untested. A failed stat counts as not available.
    bool available() const {
        struct stat a {}, b {};
        return !remote.empty() && ::stat(local.path().c_str(), &a) == 0 && ::stat(remote.c_str(), &b) == 0 &&
               a.st_dev != b.st_dev;
    }
};

TEST(NoFollowMove, MovesAFolderAcrossFileSystemsByCopyKeepingLinksAsLinks) {
    CrossDeviceFolders folders;
    if (!folders.available()) GTEST_SKIP() << "no second file system to move across";
    const fs::path item = folders.local.mkdir("item");
    // 3 << 20 is 3,145,728 bytes, large enough that a copy in ordinary buffer sizes takes many
    // reads and writes.
    folders.local.write("item/inner/data.bin", std::string(3 << 20, 'x'));
    // Read and execute without write is an unusual mode, so finding it at the destination shows
    // that it was carried over and not left at a default.
    fs::permissions(item / "inner/data.bin", fs::perms::owner_read | fs::perms::owner_exec);
    const fs::path linkTarget = folders.local.write("elsewhere/kept.txt", "kept");
    fs::create_symlink(linkTarget, item / "link");

    const auto from = openFolder(folders.local.path());
    const auto to = openFolder(folders.remote);
    ASSERT_TRUE(from.valid() && to.valid());
    // A plain rename copies nothing between file systems.
    EXPECT_EQ(nofollow::renameWithoutReplacing(from.get(), "item", to.get(), "moved"), EXDEV);
    EXPECT_FALSE(nofollow::entryExists(folders.remote / "moved"));

    // The same call that renames within one file system must copy and then remove the original
    // here, where the rename alone has just failed with EXDEV.
    const auto moved = nofollow::moveEntry(from.get(), "item", to.get(), "moved");
    ASSERT_TRUE(moved.succeeded()) << moved.error;
    EXPECT_FALSE(moved.copyKeptAtTarget);
    EXPECT_FALSE(fs::exists(item));
    EXPECT_EQ(readFile(folders.remote / "moved/inner/data.bin"), std::string(3 << 20, 'x'));
    // The mask drops bits such as set-user-ID and sticky, leaving the nine ordinary permission
    // bits to compare.
    EXPECT_EQ(fs::status(folders.remote / "moved/inner/data.bin").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_TRUE(fs::is_symlink(folders.remote / "moved/link"));
    EXPECT_EQ(fs::read_symlink(folders.remote / "moved/link"), linkTarget);
    EXPECT_EQ(readFile(linkTarget), "kept");

    // A taken name is never replaced, across file systems too.
    folders.local.write("again.txt", "new");
    // The temporary stream is destroyed at the end of the statement, which writes out and closes
    // the file before the move is tried.
    std::ofstream(folders.remote / "again.txt") << "old";
    EXPECT_EQ(nofollow::moveEntry(from.get(), "again.txt", to.get(), "again.txt").error, EEXIST);
    EXPECT_EQ(readFile(folders.remote / "again.txt"), "old");
    EXPECT_EQ(readFile(folders.local / "again.txt"), "new");
}

// The copy must be undone as a whole when one entry cannot be carried. The original may go only
// once the copy is complete, so all three entries are still in place afterwards.
TEST(NoFollowMove, AFailedCopyAcrossFileSystemsLeavesNoPartOfItAndTheOriginalWhole) {
    CrossDeviceFolders folders;
    if (!folders.available()) GTEST_SKIP() << "no second file system to move across";
    // The names lie on either side of pipe in the alphabet, so a copy in name order would already
    // have written a file when it fails and would have something to clean up.
    folders.local.write("item/a-first.txt", "first");
    folders.local.write("item/z-last.txt", "last");
    // A pipe can't be carried between file systems, wherever the listing puts it.
    ASSERT_EQ(::mkfifo((folders.local / "item/pipe").c_str(), 0600), 0);

    const auto from = openFolder(folders.local.path());
    const auto to = openFolder(folders.remote);
    ASSERT_TRUE(from.valid() && to.valid());
    const auto moved = nofollow::moveEntry(from.get(), "item", to.get(), "moved");
    EXPECT_EQ(moved.error, ENOTSUP);
    // The flag is false after this undone copy as well as after a complete move, so it has to be
    // read together with error.
    EXPECT_FALSE(moved.copyKeptAtTarget);
    EXPECT_FALSE(nofollow::entryExists(folders.remote / "moved"));
    EXPECT_EQ(readFile(folders.local / "item/a-first.txt"), "first");
    EXPECT_EQ(readFile(folders.local / "item/z-last.txt"), "last");
    EXPECT_TRUE(nofollow::entryExists(folders.local / "item/pipe"));
}

// There are two kinds of resolution: resolvingParentFolders follows links on the way but keeps the
// last name as it is, so a link can still be addressed as itself, while fullyResolvedPath follows
// that one too.
TEST(NoFollowResolution, ResolvesOnlyTheFoldersUnlessAskedForAll) {
    TempDir temp;
    temp.mkdir("real/sub");
    fs::create_directory_symlink(temp / "real", temp / "link");
    int error = 0;
    EXPECT_FALSE(nofollow::openFolderWithoutLinks(temp / "link/sub", error).valid());
    EXPECT_TRUE(error == ELOOP || error == ENOTDIR) << error;
    EXPECT_FALSE(nofollow::openFolderWithoutLinks("relative/folder", error).valid());
    EXPECT_EQ(error, EINVAL);

    // The temporary folder may itself lie below a link, so expected paths are built from its
    // resolved form.
    const fs::path base = fs::canonical(temp.path());
    // The link becomes real, and the part that does not exist, missing/file, is kept as written.
    EXPECT_EQ(nofollow::resolvingParentFolders(temp / "link/sub/missing/file"), base / "real/sub/missing/file");
    EXPECT_EQ(nofollow::resolvingParentFolders(temp / "link"), base / "link");
    // The step back through ".." is worked out, yet the final link stays unresolved.
    EXPECT_EQ(nofollow::resolvingParentFolders(temp / "real/../link"), base / "link");
    EXPECT_EQ(nofollow::fullyResolvedPath(temp / "link"), base / "real");
    EXPECT_EQ(nofollow::fullyResolvedPath(temp / "link/missing"), base / "real/missing");
    // The root has no parent and no last name to keep, and comes back unchanged.
    EXPECT_EQ(nofollow::resolvingParentFolders("/"), "/");
}

} // namespace
} // namespace corvane
