#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include "CorvaneCore/Files/FileScanScope.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "FilesTestSupport.hpp"

namespace corvane {
namespace {

using testing::TempDir;
using Kind = FileScanScopeKind;

std::vector<std::string> namesOf(const FileScanScope& scope) {
    std::vector<std::string> names;
    for (const auto& root : scope.roots) names.push_back(root.displayName);
    return names;
}

TEST(FileScanScope, DropsRepeatedFoldersKeepingTheFirst) {
    const FileScanRoot first("/home/ann/Documents", Kind::selectedFolder, std::string("Docs"));
    const FileScanRoot again("/home/ann/Documents/../Documents/", Kind::homeFolder, std::string("Again"));
    const FileScanRoot other("/home/ann/Downloads", Kind::selectedFolder);
    const FileScanScope scope({first, again, other});
    ASSERT_EQ(scope.roots.size(), 2u);
    EXPECT_EQ(scope.roots[0], first);
    EXPECT_EQ(scope.roots[1], other);
    EXPECT_TRUE(FileScanScope(std::vector<FileScanRoot>{}).roots.empty());

    // Decoding keeps what was stored, repeats included.
    Json stored = {{"roots", Json::array({Json(first), Json(again)})}};
    EXPECT_EQ(stored.get<FileScanScope>().roots.size(), 2u);
    EXPECT_EQ(Json(scope).get<FileScanScope>(), scope);
    EXPECT_THROW((Json{{"roots", Json::array({{{"url", "/x"}, {"kind", "Home"}, {"displayName", "x"}}})}}.get<FileScanScope>()),
                 CorvaneError);
}

TEST(FileScanScope, DefaultDisplayNameIsTheLastComponent) {
    EXPECT_EQ(FileScanRoot("/home/ann/Downloads", Kind::selectedFolder).displayName, "Downloads");
    EXPECT_EQ(FileScanRoot("/home/ann/Downloads/", Kind::selectedFolder).displayName, "Downloads");
    EXPECT_EQ(FileScanRoot("/", Kind::internalDrive).displayName, "/");
    EXPECT_EQ(FileScanScope::selectedFolders({"/a/b", "/a/./b", "/c"}).roots.size(), 2u);
}

struct ContainingCase {
    std::string name;
    std::vector<std::string> roots;
    std::string target;
    std::optional<std::size_t> expected; // index into roots
};

class FileScanScopeContaining : public ::testing::TestWithParam<ContainingCase> {};

TEST_P(FileScanScopeContaining, FindsTheRootThatHoldsAPath) {
    const auto& param = GetParam();
    std::vector<FileScanRoot> roots;
    for (const auto& root : param.roots) roots.emplace_back(root, Kind::selectedFolder);
    const FileScanScope scope(roots);
    const auto found = scope.root(param.target);
    ASSERT_EQ(found.has_value(), param.expected.has_value());
    EXPECT_EQ(scope.contains(param.target), param.expected.has_value());
    if (found) {
        EXPECT_EQ(found->url, std::filesystem::path(param.roots[*param.expected]));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileScanScopeContaining,
    ::testing::Values(
        ContainingCase{"deeperRootWins", {"/home/ann", "/home/ann/Documents"}, "/home/ann/Documents/a.pdf", 1},
        ContainingCase{"homeFile", {"/home/ann", "/home/ann/Documents"}, "/home/ann/notes.txt", 0},
        ContainingCase{"rootItself", {"/home/ann/Documents"}, "/home/ann/Documents", 0},
        ContainingCase{"standardisedTarget", {"/home/ann/Documents"}, "/home/ann/x/../Documents/a", 0},
        ContainingCase{"siblingPrefix", {"/home/ann/Downloads"}, "/home/ann/Downloads2/a.zip", std::nullopt},
        ContainingCase{"equalLengthInScopeOrder", {"/tmp/./a", "/tmp/a/b"}, "/tmp/a/b/x", 0},
        ContainingCase{"equalLengthOtherOrder", {"/tmp/a/b", "/tmp/./a"}, "/tmp/a/b/x", 0},
        ContainingCase{"fileSystemRoot", {"/"}, "/var/tmp/x", 0},
        ContainingCase{"outside", {"/home/ann/Documents"}, "/home/bob/a", std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(FileScanScope, DepthScopesTakeOnlyRealFolders) {
    TempDir home;
    for (const char* folder : {"Downloads", "Desktop", "Documents", "Pictures", "Music", "Library/Caches",
                               "Library/Containers/com.apple.mail/Data/Library/Mail Downloads"}) {
        home.mkdir(folder);
    }
    home.write("Movies", "a file, not a folder");
    const auto context = testing::scanContextFor(home.path());

    auto quick = FileScanScope::vellScan(context, VellScanDepth::quick);
    EXPECT_EQ(namesOf(quick), (std::vector<std::string>{"Downloads", "Desktop", "Documents", "Mail Downloads"}));
    EXPECT_TRUE(std::all_of(quick.roots.begin(), quick.roots.end(), [](const auto& r) { return r.kind == Kind::vellScanQuick; }));
    EXPECT_EQ(quick.roots[0].url, home / "Downloads");
    EXPECT_EQ(FileScanScope::vellScanDefault(context), quick);

    auto balanced = FileScanScope::vellScan(context, VellScanDepth::balanced);
    EXPECT_EQ(namesOf(balanced), (std::vector<std::string>{"Downloads", "Desktop", "Documents", "Pictures", "Music",
                                                           "User Caches", "Mail Downloads"}));
    EXPECT_EQ(balanced.roots[5].kind, Kind::vellScanBalanced);

    std::filesystem::remove_all(home / "Library");
    std::filesystem::remove(home / "Downloads");
    std::filesystem::create_directory_symlink(home / "Desktop", home / "Downloads");
    EXPECT_EQ(namesOf(FileScanScope::vellScan(context, VellScanDepth::quick)),
              (std::vector<std::string>{"Desktop", "Documents"}));

    auto missingHome = testing::scanContextFor(home / "nobody");
    EXPECT_TRUE(FileScanScope::vellScan(missingHome, VellScanDepth::quick).roots.empty());
    auto deep = FileScanScope::vellScan(missingHome, VellScanDepth::deep);
    ASSERT_EQ(deep.roots.size(), 1u);
    EXPECT_EQ(deep.roots[0], FileScanRoot(home / "nobody", Kind::vellScanDeep, std::string("Home")));
}

TEST(FileScanScope, DepthScopesFindTheUserFoldersWhereTheDesktopPutsThem) {
    TempDir home;
    home.write(".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n");
    for (const char* folder : {"Téléchargements", "Documents", "Bilder", "Pictures", "Videos", ".cache"}) home.mkdir(folder);
    auto context = testing::scanContextFor(home.path());
    context.homeLayout = HomeLayout::freedesktop(home.path(), {});

    const auto quick = FileScanScope::vellScan(context, VellScanDepth::quick);
    ASSERT_EQ(namesOf(quick), (std::vector<std::string>{"Downloads", "Documents"}));
    EXPECT_EQ(quick.roots[0].url, home / "Téléchargements");

    // A home synced from a Mac keeps its "Pictures" beside the desktop's "Bilder", the Mac one first.
    const auto balanced = FileScanScope::vellScan(context, VellScanDepth::balanced);
    EXPECT_EQ(namesOf(balanced), (std::vector<std::string>{"Downloads", "Documents", "Pictures", "Pictures", "Movies",
                                                           "User Caches"}));
    std::vector<std::filesystem::path> urls = balanced.allRoots();
    EXPECT_EQ(urls[2], home / "Pictures");
    EXPECT_EQ(urls[3], home / "Bilder");
    EXPECT_EQ(urls[4], home / "Videos");
    EXPECT_EQ(urls[5], home / ".cache");

    // The layout as named sees none of the renamed folders.
    context.homeLayout = HomeLayout::macOS();
    EXPECT_EQ(namesOf(FileScanScope::vellScan(context, VellScanDepth::balanced)),
              (std::vector<std::string>{"Documents", "Pictures"}));
}

TEST(FileScanScope, DriveScopes) {
    TempDir home;
    home.mkdir("system-root/Volumes/Backup");
    home.mkdir("system-root/Volumes/.hidden");
    home.write("system-root/Volumes/stray-file");
    const auto context = testing::scanContextFor(home.path());

    auto urls = FileScanScope::externalDriveRoots(context);
    std::sort(urls.begin(), urls.end());
    EXPECT_EQ(urls, (std::vector<std::filesystem::path>{home / "system-root/Volumes/Backup",
                                                         home / "system-root/Volumes/stray-file"}));
    auto drives = FileScanScope::externalDrives(context);
    ASSERT_EQ(drives.roots.size(), 2u);
    EXPECT_EQ(drives.roots[0].kind, Kind::externalDrive);

    EXPECT_EQ(FileScanScope::internalDrive(context).roots[0],
              FileScanRoot(home / "system-root", Kind::internalDrive, std::string("Internal Drive")));
    EXPECT_EQ(FileScanScope::homeFolder(context).roots[0], FileScanRoot(home.path(), Kind::homeFolder, std::string("Home")));
    EXPECT_TRUE(FileScanScope::externalDriveRoots(testing::scanContextFor(home / "missing")).empty());
}

TEST(FileScanScope, WholeHomeOrDriveFlag) {
    const std::pair<std::vector<Kind>, bool> cases[] = {
        {{}, false},
        {{Kind::selectedFolder, Kind::selectedFolder}, false},
        {{Kind::vellScanQuick, Kind::vellScanBalanced}, false},
        {{Kind::selectedFolder, Kind::vellScanDeep}, true},
        {{Kind::homeFolder}, true},
        {{Kind::internalDrive}, true},
        {{Kind::vellScanQuick, Kind::externalDrive}, true},
    };
    for (const auto& [kinds, expected] : cases) {
        std::vector<FileScanRoot> roots;
        for (std::size_t i = 0; i < kinds.size(); ++i) roots.emplace_back("/r" + std::to_string(i), kinds[i]);
        EXPECT_EQ(FileScanScope(roots).includesWholeHomeOrDrive(), expected) << kinds.size();
    }
    EXPECT_EQ(parseFileScanScopeKind("externalDrive"), Kind::externalDrive);
    EXPECT_FALSE(parseFileScanScopeKind("ExternalDrive").has_value());
}

} // namespace
} // namespace corvane
