/*
 * Checks where the Local AI rows point when the home follows the freedesktop folders instead of
 * the macOS ones. The inventory starts from one catalogue and moves its cache, support and data
 * locations to the folders it is given. Rows that then fall on the same place are merged, so that
 * no size is counted twice. The tests go from passing folders to the inventory by hand, through
 * setting them on the scanner, to letting the scan's home layout supply them from XDG variables.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/LocalAI/LocalAIHomeLayout.hpp"
#include "CorvaneCore/LocalAI/LocalAIInventory.hpp"
#include "CorvaneCore/LocalAI/LocalAIScanner.hpp"
#include "LocalAITestSupport.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::LocalAIHome;

// Both inventories come from the same home, so their difference is the effect of the cache home
// alone.
TEST(LocalAIHomeLayout, UserCachesMoveToTheCacheHomeAndTwinsAreMeasuredOnce) {
    const LocalAIHome fixture;
    const fs::path& home = fixture.home;
    const auto macOS = LocalAIInventory::inventoryItems(home);
    const auto freedesktop = LocalAIInventory::inventoryItems(home, home / ".cache");

    std::size_t macCaches = 0;
    // Adds 1 for each row inside the macOS cache folder, as a true boolean counts as one.
    for (const auto& item : macOS) macCaches += FileSystemUtilities::isContained(item.url, home / "Library/Caches");
    // Of these seven rows, five move to ~/.cache and two disappear because a row is already there,
    // which gives the difference of two checked below.
    EXPECT_EQ(macCaches, 7u);
    // uv's and pip's ~/Library/Caches rows fall on their XDG rows and are left out.
    EXPECT_EQ(freedesktop.size(), macOS.size() - 2);
    for (const auto& item : freedesktop) EXPECT_FALSE(FileSystemUtilities::isContained(item.url, home / "Library/Caches"));

    // Moving a row changes its location and not its labels: the Antigravity row is still called
    // "macOS app cache" under ~/.cache. For pip the surviving row is the one with the XDG name.
    const struct {
        std::string provider, family, location;
    } cases[] = {
        {"uv", "Package cache", ".cache/uv"},
        {"pip", "XDG package cache", ".cache/pip"},
        {"Yarn", "Package cache", ".cache/Yarn"},
        {"JetBrains", "IDE caches", ".cache/JetBrains"},
        {"Google Antigravity", "macOS app cache", ".cache/com.google.antigravity"},
    };
    for (const auto& test : cases) {
        const auto* row = testing::rowAt(freedesktop, home / test.location);
        ASSERT_NE(row, nullptr) << test.location;
        EXPECT_EQ(row->provider, test.provider);
        EXPECT_EQ(row->family, test.family);
    }
    // Containment works in one direction, so each pair is tested both ways round. A row inside
    // another would have its files measured twice.
    for (std::size_t i = 0; i < freedesktop.size(); ++i) {
        for (std::size_t j = 0; j < freedesktop.size(); ++j) {
            if (i != j) {
                EXPECT_FALSE(FileSystemUtilities::isContained(freedesktop[i].url, freedesktop[j].url)) << freedesktop[i].url;
            }
        }
    }
}

// Electron-style editors keep their caches in ~/.config/<program>; other programs' support data
// may sit in ~/.local/share/<program>.
TEST(LocalAIHomeLayout, SupportFolderRowsMoveToTheProgramsXdgFolders) {
    // These files must exist before the inventory is built, because the folder chosen for a
    // program depends on what is found on disk.
    LocalAIHome fixture;
    const fs::path& home = fixture.home;
    fixture.file(".config/Code/Cache/data_1", 5000);
    fixture.file(".config/Cursor/CachedData/abc/x.bin", 5000);
    fixture.file(".local/share/Zed/cache/blob", 5000);
    // The order matters: a program found in neither folder is placed in the first one, as the
    // Windsurf case below shows.
    const std::vector<fs::path> support{home / ".config", home / ".local/share"};
    const auto items = LocalAIInventory::inventoryItems(home, home / ".cache", support);
    for (const auto& item : items) {
        EXPECT_FALSE(FileSystemUtilities::isContained(item.url, home / "Library/Application Support")) << item.url;
    }
    const struct {
        std::string provider, location;
    } cases[] = {
        {"VS Code", ".config/Code/Cache"},
        {"Cursor", ".config/Cursor/CachedData"},
        {"Zed", ".local/share/Zed/cache"},          // found in the data folder
        {"Windsurf", ".config/Windsurf/Cache"},      // in neither: the configuration folder
    };
    for (const auto& test : cases) {
        const auto* row = testing::rowAt(items, home / test.location);
        ASSERT_NE(row, nullptr) << test.location;
        EXPECT_EQ(row->provider, test.provider);
    }

    // The same three places must come out of a full scan, where the home layout supplies the cache
    // and support folders that were passed by hand above.
    auto context = fixture.context();
    context.homeLayout = HomeLayout::freedesktop(home, {});
    std::vector<std::string> paths;
    for (const auto& candidate : LocalAIScanner{}.scan(context).candidates) paths.push_back(*candidate.path);
    for (const char* expected : {"~/.config/Code/Cache", "~/.config/Cursor/CachedData", "~/.local/share/Zed/cache"}) {
        EXPECT_NE(std::find(paths.begin(), paths.end(), expected), paths.end()) << expected;
    }
}

TEST(LocalAIHomeLayout, AScanUnderTheFreedesktopLayoutCountsASharedCacheOnce) {
    LocalAIHome fixture;
    fixture.file(".cache/pip/wheels/a.whl", 5000);
    fixture.file("Library/Caches/pip/old.whl", 5000); // not a cache folder here: not looked at
    LocalAIScanner scanner;
    // Set on the scanner itself; the context's home layout is left as the fixture made it.
    scanner.freedesktopCacheHome = fixture.home / ".cache";
    const auto result = scanner.scan(fixture.context());
    ASSERT_EQ(result.candidates.size(), 1u);
    EXPECT_EQ(result.candidates[0].path, "~/.cache/pip");
    EXPECT_EQ(result.candidates[0].displayName, "pip XDG package cache");

    // Without a cache home both folders are locations of their own, so the same disk gives two pip
    // findings.
    const auto macOS = LocalAIScanner{}.scan(fixture.context());
    EXPECT_EQ(macOS.candidates.size(), 2u);

    // The scan's own home layout switches the cache home on, with XDG_CACHE_HOME where it points.
    auto linuxContext = fixture.context();
    // An empty environment leaves the cache home at its default, ~/.cache.
    linuxContext.homeLayout = HomeLayout::freedesktop(fixture.home, {});
    const auto fromLayout = LocalAIScanner{}.scan(linuxContext);
    ASSERT_EQ(fromLayout.candidates.size(), 1u);
    EXPECT_EQ(fromLayout.candidates[0].path, "~/.cache/pip");
    // With the default cache gone and a new one written elsewhere, the single finding below can
    // only come from the folder that XDG_CACHE_HOME names. The old Library/Caches/pip file is
    // still there and must stay unreported.
    fs::remove_all(fixture.home / ".cache");
    fixture.file("xdg-cache/pip/wheels/b.whl", 5000);
    linuxContext.homeLayout = HomeLayout::freedesktop(fixture.home, {{"XDG_CACHE_HOME", (fixture.home / "xdg-cache").string()}});
    const auto movedCache = LocalAIScanner{}.scan(linuxContext);
    ASSERT_EQ(movedCache.candidates.size(), 1u);
    EXPECT_EQ(movedCache.candidates[0].path, "~/xdg-cache/pip");
}

// A home whose cache and data folders are set elsewhere: the model stores written at the default
// places (~/.cache/huggingface, ~/.cache/pip, ~/.local/share/qdrant) are read where the layout puts
// them, the Hugging Face hub's repositories included.
TEST(LocalAIHomeLayout, StoresFollowTheBaseFoldersWhereTheyAreSet) {
    corvane::testing::TempDir temp;
    const fs::path home = temp.path();
    // A repository gets a row only if its folder is on disk. The pip and qdrant rows checked below
    // are listed without anything being there.
    temp.write(".xdgcache/huggingface/hub/models--org--tiny/blobs/a", "w");
    const auto layout = HomeLayout::freedesktop(
        home, {{"XDG_CACHE_HOME", (home / ".xdgcache").string()}, {"XDG_DATA_HOME", (home / ".xdgdata").string()}});
    const auto items = LocalAIInventory::inventoryItems(home, layout.freedesktopCacheHome(),
                                                        layout.programSupportFolders(home), layout);
    // Looks for a row at exactly this path; a row on a parent folder does not count.
    const auto has = [&](const fs::path& url) {
        return std::any_of(items.begin(), items.end(), [&](const auto& item) { return item.url == url; });
    };
    EXPECT_TRUE(has(home / ".xdgcache/huggingface/hub/models--org--tiny"));
    EXPECT_TRUE(has(home / ".xdgcache/pip"));
    EXPECT_TRUE(has(home / ".xdgdata/qdrant"));
    // Finding the moved rows is not enough, since a row could also have been left behind at its
    // default place. This loop rules that out for the whole inventory.
    for (const auto& item : items) {
        EXPECT_FALSE(FileSystemUtilities::isContained(item.url, home / ".cache")) << item.url;
        EXPECT_FALSE(FileSystemUtilities::isContained(item.url, home / ".local/share")) << item.url;
    }
}

} // namespace
} // namespace corvane
