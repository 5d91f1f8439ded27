/*
 * Exercises directory handles that refuse symbolic links, and removal of entries by name through
 * such a handle. The first test maps kinds of path to the errno that openDirectory reports; the
 * second lists and empties a directory through one open handle, then looks at what the links
 * inside it pointed to. Both work on real files in a temporary directory.
 */
#include "CorvaneCore/Actions/NoFollowFileOperations.hpp"

#include <algorithm>
#include <cerrno>

#include <gtest/gtest.h>

#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using corvane::testing::TempDir;
namespace nofollow = NoFollowFileOperations;

TEST(NoFollowOpenDirectory, RefusesALinkAnywhereInThePath) {
    TempDir temp;
    temp.mkdir("real/inner");
    std::filesystem::create_directory_symlink(temp / "real", temp / "link");
    temp.write("real/file.txt", "f");

    struct Case {
        std::filesystem::path path;
        int expectedError;  // 0: opens
    };
    // The last two rows are refused for their form alone: real/../real would resolve to an
    // existing directory, yet a path with ".." gives EINVAL, as a relative one does.
    const Case cases[] = {
        {temp / "real", 0},
        {temp / "real/inner", 0},
        {temp / "link", ELOOP},
        {temp / "link/inner", ELOOP},
        {temp / "real/file.txt", ENOTDIR},
        {temp / "missing", ENOENT},
        {"relative/path", EINVAL},
        {temp / "real/../real", EINVAL},
    };
    for (const auto& c : cases) {
        // Starts at -1 so the rows expecting 0 also prove that a successful open resets the error.
        int error = -1;
        auto handle = nofollow::openDirectory(c.path, error);
        EXPECT_EQ(handle.isOpen(), c.expectedError == 0) << c.path;
        if (c.expectedError == ELOOP) {
            // Linux reports a final link as ELOOP and a link on the way as ENOTDIR or ELOOP.
            EXPECT_TRUE(error == ELOOP || error == ENOTDIR) << c.path << " " << error;
        } else {
            EXPECT_EQ(error, c.expectedError) << c.path;
        }
    }
}

TEST(NoFollowRemoveEntry, RemovesTreesAndLinksWithoutTouchingLinkTargets) {
    TempDir temp;
    auto target = temp.write("outside/keep.txt", "kept");
    temp.write("outside/dir/keep-too.txt", "kept");
    temp.write("bin/tree/a/b/.hidden", "h");
    temp.write("bin/tree/a/file", "f");
    temp.write("bin/plain.txt", "p");
    // Links sit at three depths: inside a nested folder, inside the tree, and directly in bin as
    // an entry to remove.
    std::filesystem::create_symlink(target, temp / "bin/tree/a/link-to-file");
    std::filesystem::create_directory_symlink(temp / "outside/dir", temp / "bin/tree/link-to-dir");
    std::filesystem::create_directory_symlink(temp / "outside/dir", temp / "bin/top-link");

    int error = 0;
    auto bin = nofollow::openDirectory(temp / "bin", error);
    ASSERT_TRUE(bin.isOpen());
    auto names = nofollow::entryNames(bin, error);
    // Directory order is unspecified, so the names are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"plain.txt", "top-link", "tree"}));

    for (const auto& name : names) EXPECT_EQ(nofollow::removeEntry(bin, name), 0) << name;
    EXPECT_TRUE(std::filesystem::is_empty(temp / "bin"));
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_TRUE(std::filesystem::exists(temp / "outside/dir/keep-too.txt"));
    // The handle outlives its entries, so a repeated removal reports ENOENT.
    EXPECT_EQ(nofollow::removeEntry(bin, "plain.txt"), ENOENT);
}

} // namespace
} // namespace corvane
