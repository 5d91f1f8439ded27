/*
 * Checks where a cleanup scan looks for disposable caches and logs, how big it says they are, and
 * how risky it calls their removal. The first tests call pure functions: the sizing limits, the
 * ordered location table and the log name rules. The fixture tests write real files under a
 * temporary home and system root, run the directory scan on them and compare its rows with figures
 * taken from the same folders. What varies from test to test is the scan depth, the home layout
 * and the list of running processes, which decide the size limits, the places searched and the
 * safety rating.
 */
#include "CorvaneCore/Cleanup/DisposableLocations.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Cleanup/CleanScanner.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/FindingFigures.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "Support/FixtureProcess.hpp"
#include "Support/TempDir.hpp"
#include "Cleanup/CleanupFixtures.hpp"

namespace corvane {
namespace {

using namespace corvane::testing;
namespace fs = std::filesystem;
namespace fsu = FileSystemUtilities;

// The scan depth picks one of three sizing limits, and the cases sit on both sides of each step: 4
// still gives 3 levels and 5000 files, 5 gives 5 levels and 15000, 8 stays there, and 9 gives 8
// levels and 30000. Depths below the first step, zero and negative ones included, take the
// smallest limits, and 100 takes the same as 9.
TEST(DisposableSizingProfile, FollowsTheScanDepth) {
    struct Case {
        int depth;
        DisposableSizingProfile expected;
    };
    const Case cases[] = {{-3, {3, 5000}}, {0, {3, 5000}},   {4, {3, 5000}},   {5, {5, 15000}},
                          {8, {5, 15000}}, {9, {8, 30000}}, {12, {8, 30000}}, {100, {8, 30000}}};
    for (const auto& c : cases) EXPECT_EQ(disposableSizingProfile(c.depth), c.expected) << c.depth;
}

// Order is part of the contract here, since rows are checked by index. Nothing creates the two
// roots used, so a row says where to look, not that something exists there; dropping absent or
// empty places is left to the scan.
TEST(DisposableLocations, NineHomeRowsThenThreeSystemRowsWhenIncluded) {
    auto context = makeContext("/h/ann", "/sysroot");
    auto rows = disposableLocations(context);
    // This has to be an ASSERT: the loop below indexes the nine expected identifiers by the number
    // of rows returned, so a longer table would read past the end of the array.
    ASSERT_EQ(rows.size(), 9u);
    const char* homeIdentifiers[] = {"user-cache",        "user-log",          "xcode-derived-data",
                                     "xcode-archives",    "xcode-device-support", "simulator-cache",
                                     "simulator-devices", "xcode-documentation-cache", "xcode-module-cache"};
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].identifier, homeIdentifiers[i]);
    EXPECT_EQ(rows[0].location, std::filesystem::path("/h/ann/Library/Caches"));
    EXPECT_EQ(rows[8].location, std::filesystem::path("/h/ann/Library/Developer/Xcode/DerivedData/ModuleCache.noindex"));

    // The system rows are appended, so the home rows keep indexes 0 to 8 and the system ones take
    // 9 to 11. Their locations hang off the context's system root, which is what lets other tests
    // swap in a temporary folder.
    context.includeSystemPaths = true;
    rows = disposableLocations(context);
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[9].location, std::filesystem::path("/sysroot/Library/Caches"));
    EXPECT_EQ(rows[9].kind, CandidateKind::systemCache);
    EXPECT_EQ(rows[11].location, std::filesystem::path("/sysroot/private/var/log"));
    EXPECT_EQ(rows[11].identifier, "unix-system-log");
}

TEST(DisposableLocations, FreedesktopAddsTheLinuxTwinsRightAfterTheNamedPlaces) {
    auto context = makeContext("/h/ann", "/sysroot");
    // Only the cache home is given, so the state folder falls back to .local/state under the home,
    // as the expected user-log rows show.
    context.homeLayout = HomeLayout::freedesktop("/h/ann", {{"XDG_CACHE_HOME", "/h/ann/.cache"}});
    context.includeSystemPaths = true;
    const auto rows = disposableLocations(context);
    struct Expected {
        const char* location;
        const char* identifier;
    };
    // Each named place is followed at once by its twins under the same identifier. The path
    // /h/ann/.cache turns up twice on purpose: as user-cache its entries are offered as caches,
    // and as user-log it is searched for logs, so removing repeats by path alone would lose the
    // second role.
    const Expected expected[] = {
        {"/h/ann/Library/Caches", "user-cache"},   {"/h/ann/.cache", "user-cache"},
        {"/h/ann/Library/Logs", "user-log"},       {"/h/ann/.local/state", "user-log"},
        {"/h/ann/.cache", "user-log"},             {"/sysroot/Library/Caches", "system-cache"},
        {"/sysroot/var/cache", "system-cache"},    {"/sysroot/Library/Logs", "system-log"},
        {"/sysroot/private/var/log", "unix-system-log"}, {"/sysroot/var/log", "unix-system-log"},
    };
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& row : rows) {
        // The developer tool rows are left out of the comparison because they have no twins in
        // this layout. The later checks on rows[0] and rows[1] use the unfiltered list, which
        // works since the cache twin directly follows the first row.
        if (row.identifier.starts_with("xcode") || row.identifier.starts_with("simulator")) continue;
        got.emplace_back(row.location.string(), row.identifier);
    }
    ASSERT_EQ(got.size(), std::size(expected));
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].first, expected[i].location);
        EXPECT_EQ(got[i].second, expected[i].identifier);
    }
    // A twin's kind, safety and reason are its row's.
    EXPECT_EQ(rows[1].kind, rows[0].kind);
    EXPECT_EQ(rows[1].safety, rows[0].safety);
    EXPECT_EQ(rows[1].reason, rows[0].reason);

    // A cache home that is the named place itself is listed once.
    context.homeLayout = HomeLayout::freedesktop("/h/ann", {{"XDG_CACHE_HOME", "/h/ann/Library/Caches/"}});
    // The variable's value ends in a slash while the named row does not, so the two must be
    // matched as places and not as raw text. With the twin gone, index 1 moves on from the second
    // user-cache row to the first user-log row.
    EXPECT_EQ(disposableLocations(context)[1].identifier, "user-log");
}

// Gives each test a home at Users/ann and a separate system root, both inside one temporary
// folder. Scans are pointed at these two, so what they find depends on the files a test writes and
// not on the real home of whoever runs it.
class DisposableFinderTest : public ::testing::Test {
protected:
    void SetUp() override {
        home = temp.mkdir("Users/ann");
        root = temp.mkdir("root");
    }

    // Writes a file below the home and returns its path, from which tests derive the expected
    // sizes. The bytes are really written, because the sizes compared are allocated blocks and not
    // lengths: a 5000-byte file usually takes 8192 bytes on a disk with 4096-byte blocks.
    std::filesystem::path file(const std::string& relative, std::size_t bytes = 5000) {
        return temp.write("Users/ann/" + relative, std::string(bytes, 'x'));
    }

    TempDir temp;
    std::filesystem::path home;
    std::filesystem::path root;
};

// A folder below a disposable location that cannot be read is not measured: the scan says so,
// with how many such items there were and the first of them.
TEST_F(DisposableFinderTest, AFolderThatCannotBeReadIsNamedInTheNotices) {
    file("Library/Caches/com.example.App/cache.db", 9000);
    file("Library/Caches/locked/secret.bin", 3000);
    // The scan below runs with fewer rights than the test may have, so the temporary folder is
    // opened to everyone first. Otherwise the scan could fail at the top instead of at the one
    // locked folder.
    std::filesystem::permissions(temp.path(), std::filesystem::perms::all);
    const auto locked = home / "Library/Caches/locked";
    ::chmod(locked.c_str(), 0);
    // Mode 0 does not stop a process running as root, so the scan has to run without privileges
    // for the folder to be unreadable at all. The issues come back as JSON, each one flattened to
    // its message and its recovery text with a bar between them.
    const auto outcome = testing::runWithoutPrivileges(temp.path(), [&] {
        std::vector<ScanIssue> issues;
        const auto found = scannerSeeing({}).scanDisposableDirectories(makeContext(home, root, 8), &issues);
        Json out = Json::array();
        for (const auto& issue : issues) out.push_back(issue.message + "|" + issue.recovery);
        return out;
    });
    ::chmod(locked.c_str(), 0755);
    EXPECT_EQ(outcome, Json::array({"Clean scan could not read 1 folder(s) or file(s), the first being " + locked.string() +
                                    "; sizes there are not counted.|Grant Full Disk Access so that results cover them too."}));
    // With the mode back at 0755 the same scan must leave the list empty, which ties the notice to
    // the failed read and not to the folder or its contents. Restoring the mode has to come before
    // this scan.
    std::vector<ScanIssue> none;
    scannerSeeing({}).scanDisposableDirectories(makeContext(home, root, 8), &none);
    EXPECT_TRUE(none.empty());
}

// Covers the main path from files on disk to finished rows: which locations get a row, in what
// order, what the size includes, and what the metadata says of the limits used.
TEST_F(DisposableFinderTest, ReportsEachNonEmptyLocationWithItsBoundedAllocatedSize) {
    file("Library/Caches/com.example.App/cache.db", 9000);
    file("Library/Caches/com.example.App/a/blob", 3000);
    file("Library/Caches/deep/a/b/c/blob", 7000);  // below the quick profile's 3 levels
    file("Library/Caches/com.example.App/node_modules/pkg/index.js", 4000);
    file("Library/Caches/Build/out.o", 4000);
    file("Library/Caches/.hidden-state", 4000);
    temp.mkdir("Users/ann/Library/Logs");  // present but empty: no finding
    auto archive = file("Library/Developer/Xcode/Archives/2024/App.xcarchive", 6000);
    auto derived = file("Library/Developer/Xcode/DerivedData/App-abc/Build.log", 2000);
    auto module = file("Library/Developer/Xcode/DerivedData/ModuleCache.noindex/Swift.pcm", 8000);

    // The argument lists the program names the scanner is to believe are running. With none, no
    // cache is marked as in use, whatever happens to run on the machine.
    auto scanner = scannerSeeing({});
    auto quick = scanner.scanDisposableDirectories(makeContext(home, root, 4));
    // Rows follow the order of the location table, not size or alphabet, so Archives stands
    // between derived data and the module cache. The empty Logs folder is missing from the list.
    EXPECT_EQ(pathsOf(quick), (std::vector<std::string>{"~/Library/Caches", "~/Library/Developer/Xcode/DerivedData",
                                                         "~/Library/Developer/Xcode/Archives",
                                                         "~/Library/Developer/Xcode/DerivedData/ModuleCache.noindex"}));

    const auto* cachesRow = findByPath(quick, "~/Library/Caches");
    ASSERT_TRUE(cachesRow);
    const auto caches = home / "Library/Caches";
    // Below the depth, the skipped folders and the hidden file are not read; the rest is du's.
    const std::vector<fs::path> skippedThere{caches / "com.example.App/node_modules", caches / "Build",
                                             caches / ".hidden-state"};
    auto quickLeftOut = skippedThere;
    // Levels are counted from the row's own folder: deep, a and b are levels 1 to 3 and still
    // count, while c is level 4, so its own blocks go uncounted together with the blob at level 5.
    quickLeftOut.push_back(caches / "deep/a/b/c");
    EXPECT_EQ(cachesRow->sizeBytes, duLess(caches, quickLeftOut));
    EXPECT_EQ(cachesRow->displayName, "Caches");
    EXPECT_EQ(cachesRow->module, CorvaneModule::clean);
    EXPECT_EQ(cachesRow->kind, CandidateKind::userCache);
    EXPECT_EQ(cachesRow->safety, SafetyClassification::safeDefault);
    EXPECT_EQ(cachesRow->behavior, RemovalBehavior::moveToTrash);
    EXPECT_EQ(cachesRow->reason, "User caches are regenerated by apps and are safe to review for cleanup.");
    // The whole map is compared, so an added or missing key fails as well. The scan depth of 4
    // shows up here as the limits it selected, 3 and 5000, and not as itself. The size is partial
    // because of the deep, hidden and skipped entries above.
    EXPECT_EQ(cachesRow->metadata, (Metadata{{"source", "user-cache"},
                                          {"systemScope", "user"},
                                          {"sizeEstimate", "bounded"},
                                          {"sizingDepth", "3"},
                                          {"sizingFileBudget", "5000"},
                                          {"sizeIsPartial", "true"}}));

    // The module cache lies inside derived data: reported on its own and counted in both.
    const auto* derivedData = findByPath(quick, "~/Library/Developer/Xcode/DerivedData");
    const auto* moduleCache = findByPath(quick, "~/Library/Developer/Xcode/DerivedData/ModuleCache.noindex");
    ASSERT_TRUE(derivedData && moduleCache);
    // Going up twice from Build.log gives DerivedData itself, so this figure already contains the
    // module cache. Adding the two rows together would count those bytes twice.
    EXPECT_EQ(derivedData->sizeBytes, duBytes(derived.parent_path().parent_path()));
    EXPECT_EQ(moduleCache->sizeBytes, duBytes(module.parent_path()));
    EXPECT_EQ(moduleCache->displayName, "ModuleCache.noindex");
    // Archives get a more cautious rating than the caches above, so the safety level comes with
    // the location and is not the same for the whole scan.
    EXPECT_EQ(findByPath(quick, "~/Library/Developer/Xcode/Archives")->safety, SafetyClassification::reviewRecommended);

    // A deeper profile reaches the deeper file and says so.
    auto deep = scanner.scanDisposableDirectories(makeContext(home, root, 12));
    const auto* deepCaches = findByPath(deep, "~/Library/Caches");
    ASSERT_TRUE(deepCaches);
    EXPECT_EQ(deepCaches->sizeBytes, duLess(caches, skippedThere));
    EXPECT_EQ(deepCaches->metadata.at("sizingDepth"), "8");
    EXPECT_EQ(deepCaches->metadata.at("sizingFileBudget"), "30000");
    EXPECT_EQ(findByPath(deep, "~/Library/Developer/Xcode/Archives")->sizeBytes,
              duBytes(archive.parent_path().parent_path()));
}

// A row's size is what du says of its folder, or it says it is partial: a bounded measure that
// left something out (a file below its depth, a hidden entry, a skipped folder, past its budget)
// marks the row, and one that took everything does not.
TEST_F(DisposableFinderTest, ARowSaysWhenItsSizeIsOnlyPartOfWhatLiesThere) {
    auto top = file(".cache/appA/top.bin", 9000);
    // Below appA, b, c and d are levels 1 to 3 and deep.bin is level 4. A scan at depth 4 measures
    // 3 levels, so it counts the folder d but misses the file in it; a scan at depth 12 takes
    // both.
    auto fourDown = file(".cache/appA/b/c/d/deep.bin", 7000);  // below the quick profile's depth
    auto whole = file(".cache/whole/a/x.bin", 5000);
    auto shown = file(".cache/hidden/data.bin", 3000);
    auto hidden = file(".cache/hidden/.state", 2000);
    auto lib = file(".cache/mods/lib.bin", 3000);
    auto skipped = file(".cache/mods/node_modules/p/index.js", 4000);
    // Every file below the quick and balanced profiles' depths: held bytes are never read as none.
    auto sixDown = file(".cache/deepOnly/a/b/c/d/e/wheel.bin", 6000);
    // Folders may occupy blocks of their own, yet without a file somewhere below them they make no
    // row. This is the counterpart of deepOnly, whose only file is just as far out of reach but
    // does exist.
    temp.mkdir("Users/ann/.cache/emptyDeep/a/b/c/d/e/f"); // nothing anywhere: no row at any depth
    struct Expected {
        const char* path;
        int depth;
        std::int64_t size;
        bool partial;
    };
    // The deepOnly cases show the exception to the limits. Its file is at level 6, past the 3
    // levels of scan depth 4 and the 5 of scan depth 8, yet both expect du's full figure and no
    // partial mark. Stopping at the limit there would report a folder holding 6000 bytes as if it
    // had no files.
    const Expected cases[] = {
        {"~/.cache/appA", 4, duLess(top.parent_path(), {fourDown}), true},
        {"~/.cache/appA", 12, duBytes(top.parent_path()), false},
        {"~/.cache/whole", 4, duBytes(whole.parent_path().parent_path()), false},
        {"~/.cache/hidden", 12, duLess(shown.parent_path(), {hidden}), true},
        {"~/.cache/mods", 12, duLess(lib.parent_path(), {lib.parent_path() / "node_modules"}), true},
        {"~/.cache/deepOnly", 4, duBytes(home / ".cache/deepOnly"), false},
        {"~/.cache/deepOnly", 8, duBytes(home / ".cache/deepOnly"), false},
        {"~/.cache/deepOnly", 12, duBytes(home / ".cache/deepOnly"), false},
    };
    (void)skipped;
    (void)sixDown;
    for (const auto& c : cases) {
        auto context = makeContext(home, root, c.depth);
        // The empty map leaves the cache home at its default, .cache under the home, where the
        // files above were written.
        context.homeLayout = HomeLayout::freedesktop(home, {});
        const auto found = scannerSeeing({}).scanDisposableDirectories(context);
        const auto* row = findByPath(found, c.path);
        ASSERT_TRUE(row) << c.path << " at depth " << c.depth;
        EXPECT_EQ(row->sizeBytes, c.size) << c.path << " at depth " << c.depth;
        EXPECT_EQ(sizeIsPartial(*row), c.partial) << c.path << " at depth " << c.depth;
        EXPECT_FALSE(findByPath(found, "~/.cache/emptyDeep")) << "at depth " << c.depth;
    }
    // Past its file budget a measure is partial too.
    fsu::WalkOptions budget;
    budget.maximumDepth = 8;
    budget.maximumFileCount = 1;
    const auto cut = fsu::measuredDirectorySize(home / ".cache/appA", budget);
    EXPECT_TRUE(cut.partial);
    budget.maximumFileCount = 2;
    // The expected bytes are those of the two files alone, with no term for the folders b, c and
    // d. The rows above are compared with du's figure for the folder instead, so the two sizes are
    // not interchangeable.
    EXPECT_EQ(fsu::measuredDirectorySize(home / ".cache/appA", budget),
              (fsu::MeasuredSize{allocatedSum({top, fourDown}), false, 2}));
}

// A row that took everything holds what du says of its folder: the folders' own blocks count
// beside the files, and a file with several names inside the folder counts once.
TEST_F(DisposableFinderTest, AWholeRowIsWhatDuSaysOfItsFolder) {
    file(".cache/nested/top.bin", 9000);
    file(".cache/nested/a/mid.bin", 5000);
    // Counted from nested, low.bin and the empty folder beside it are both at level 3, the last
    // one a scan at depth 4 measures. The row is therefore complete at both depths tried below.
    file(".cache/nested/a/b/low.bin", 3000);
    temp.mkdir("Users/ann/.cache/nested/a/b/empty");
    const auto original = file(".cache/linked/blob.bin", 70000);
    temp.mkdir("Users/ann/.cache/linked/copies");
    // Three names now lead to one 70000-byte file, two of them beside each other and one in a
    // subfolder. Counting by name would give about 210000 bytes; du counts the shared blocks once,
    // so the measure has to recognise the same file across folders. The separate own.bin gives the
    // subfolder something that must still be added.
    fs::create_hard_link(original, home / ".cache/linked/again.bin");
    fs::create_hard_link(original, home / ".cache/linked/copies/third.bin");
    file(".cache/linked/copies/own.bin", 2000);
    for (const int depth : {4, 12}) {
        auto context = makeContext(home, root, depth);
        context.homeLayout = HomeLayout::freedesktop(home, {});
        const auto found = scannerSeeing({}).scanDisposableDirectories(context);
        for (const char* folder : {"nested", "linked"}) {
            const auto path = std::string("~/.cache/") + folder;
            const auto* row = findByPath(found, path);
            ASSERT_TRUE(row) << path << " at depth " << depth;
            EXPECT_FALSE(sizeIsPartial(*row)) << path << " at depth " << depth;
            EXPECT_EQ(row->sizeBytes, duBytes(home / ".cache" / folder)) << path << " at depth " << depth;
        }
    }
}

// The same files are scanned twice and only the last argument of the context changes, so the two
// extra rows can come from nothing else. The system root has no Library/Logs folder, which is why
// two system rows appear and not three.
TEST_F(DisposableFinderTest, SystemRowsOnlyWhenSystemPathsAreIncluded) {
    file("Library/Logs/app.log");
    auto systemLog = temp.write("root/private/var/log/syslog", std::string(4000, 'l'));
    temp.write("root/Library/Caches/com.vendor.daemon/blob", std::string(4000, 'c'));

    auto scanner = scannerSeeing({});
    auto userOnly = scanner.scanDisposableDirectories(makeContext(home, root, 8, false));
    EXPECT_EQ(pathsOf(userOnly), std::vector<std::string>{"~/Library/Logs"});
    EXPECT_EQ(userOnly[0].kind, CandidateKind::userLog);
    EXPECT_EQ(userOnly[0].metadata.at("systemScope"), "user");

    auto withSystem = scanner.scanDisposableDirectories(makeContext(home, root, 8, true));
    // The size is asserted before the rows are read by index. The home row comes first, so the
    // system ones are at 1 and 2, with their full paths where home rows are written with a tilde.
    ASSERT_EQ(withSystem.size(), 3u);
    EXPECT_EQ(withSystem[1].path, (root / "Library/Caches").string());
    EXPECT_EQ(withSystem[1].kind, CandidateKind::systemCache);
    EXPECT_EQ(withSystem[1].safety, SafetyClassification::reviewRecommended);
    EXPECT_EQ(withSystem[1].metadata.at("systemScope"), "system");
    EXPECT_EQ(withSystem[2].path, (root / "private/var/log").string());
    EXPECT_EQ(withSystem[2].displayName, "log");
    EXPECT_EQ(withSystem[2].sizeBytes, duBytes(systemLog.parent_path()));
}

// In this layout ~/.cache and var/cache are not offered whole: each entry in them is judged and
// listed by itself. That makes it possible to leave out a single entry, such as the app's own
// cache, and to mark just the one whose program runs. The system log folder remains a single row.
TEST_F(DisposableFinderTest, ALinuxHomeHasItsCachesAndLogsFoundAtTheirOwnPlaces) {
    auto thumbnail = file(".cache/thumbnails/normal/a.png", 6000);
    auto thumbnailBuild = file(".cache/thumbnails/Build/out.o", 7000);       // a build folder inside: not counted
    auto pipCache = file(".cache/pip/http/blob", 3000);
    file(".cache/node_modules/left-pad/index.js", 5000);                     // a dependency folder: no finding
    file(".cache/Corvane/Corvane/qmlcache/a.qmlc", 5000);                    // our own cache: left out
    file(".cache/.hidden/blob", 5000);                                       // hidden: left out
    auto fontconfig = file(".cache/fontconfig-stamp", 2000);                 // a file counts as itself
    auto chromeCache = file(".cache/google-chrome/Default/Cache/data_0", 4000); // its browser runs as "chrome"
    fs::create_directory_symlink(temp.mkdir("elsewhere"), home / ".cache/linked");
    file("elsewhere/big.bin", 9000);                                         // behind a link: not followed
    auto varCache = temp.write("root/var/cache/apt/pkgcache.bin", std::string(4000, 'c'));
    temp.write("root/var/cache/debconf/config.dat", std::string(4000, 'd')); // the package manager's answers
    file(".cache/CorvaneMenu/qmlcache/b.qmlc", 5000);                         // our agent's cache: left out
    auto varLog = temp.write("root/var/log/syslog", std::string(4000, 'l'));

    auto context = makeContext(home, root, 8, true);
    context.homeLayout = HomeLayout::freedesktop(home, {});
    // Neither name equals its folder's: pip3 has to be matched to pip, and chrome to
    // google-chrome. The other two home entries match nothing and keep their default rating.
    auto scanner = scannerSeeing({"pip3", "chrome"});
    const auto found = scanner.scanDisposableDirectories(context);
    // Entries are sorted by name within the cache home, and the system rows follow. The files
    // written above that are missing here are as much a part of the check as the ones listed.
    EXPECT_EQ(pathsOf(found), (std::vector<std::string>{"~/.cache/fontconfig-stamp", "~/.cache/google-chrome",
                                                         "~/.cache/pip", "~/.cache/thumbnails",
                                                         (root / "var/cache/apt").string(), (root / "var/log").string()}));
    struct Expected {
        const char* path;
        std::int64_t size;
        SafetyClassification safety;
    };
    const Expected expected[] = {
        {"~/.cache/fontconfig-stamp", allocated(fontconfig), SafetyClassification::safeDefault},
        {"~/.cache/google-chrome", duBytes(home / ".cache/google-chrome"), SafetyClassification::safeWithAppClosed},
        {"~/.cache/pip", duBytes(home / ".cache/pip"), SafetyClassification::safeWithAppClosed}, // its program runs
        {"~/.cache/thumbnails", duLess(home / ".cache/thumbnails", {thumbnailBuild.parent_path()}),
         SafetyClassification::safeDefault},
    };
    (void)thumbnail;
    (void)chromeCache;
    (void)pipCache;
    for (const auto& e : expected) {
        const auto* cache = findByPath(found, e.path);
        ASSERT_TRUE(cache) << e.path;
        EXPECT_EQ(cache->sizeBytes, e.size) << e.path;
        EXPECT_EQ(cache->kind, CandidateKind::userCache);
        EXPECT_EQ(cache->safety, e.safety) << e.path;
        // Only the beginning is compared because the two rows in use carry a second sentence,
        // asking for the app to be closed, after the common text.
        EXPECT_TRUE(cache->reason.starts_with("User caches are regenerated by apps and are safe to review for cleanup."));
        EXPECT_EQ(cache->metadata.at("source"), "user-cache");
        EXPECT_EQ(cache->metadata.at("systemScope"), "user");
        // Scan depth 8 is the last one that gives 5 levels, hence 5 and not 8.
        EXPECT_EQ(cache->metadata.at("sizingDepth"), "5");
        EXPECT_EQ(cache->displayName, fs::path(e.path).filename().string());
    }
    EXPECT_EQ(findByPath(found, "~/.cache/google-chrome")->metadata.at("activeProcess"), "chrome");
    EXPECT_EQ(findByPath(found, "~/.cache/thumbnails")->metadata.count("activeProcess"), 0u);
    EXPECT_EQ(found[4].kind, CandidateKind::systemCache);
    EXPECT_EQ(found[4].sizeBytes, duBytes(varCache.parent_path()));
    EXPECT_EQ(found[5].metadata.at("source"), "unix-system-log");
    EXPECT_EQ(found[5].sizeBytes, duBytes(varLog.parent_path()));

    // The same home under the layout as named finds none of them.
    context.homeLayout = HomeLayout::macOS();
    EXPECT_TRUE(scanner.scanDisposableDirectories(context).empty());
}

// A log file needs a name, then .log in either case, then at most rotation endings: a number, old
// or gz. So app.log.2.gz passes, catalog.gz fails for want of the dot before log, app.log.json for
// an ending that is no rotation, and .log for having no name. A folder must be called log or logs
// exactly, apart from case, which rules out logbook.
TEST(DisposableLocations, TellsLogFilesAndLogFoldersByName) {
    struct Case {
        const char* name;
        bool file;
        bool folder;
    };
    const Case cases[] = {
        {"app.log", true, false},     {"App.LOG", true, false},      {"run.0.log", true, false},
        {"app.log.1", true, false},   {"app.log.gz", true, false},   {"app.log.2.gz", true, false},
        {"app.log.old", true, false}, {"app.log.20260101", true, false},
        {"log", false, true},         {"Logs", false, true},         {"logs", false, true},
        {"history", false, false},    {"changelog", false, false},   {"catalog.gz", false, false},
        {"app.logger", false, false}, {"app.log.json", false, false}, {".log", false, false},
        {"blog", false, false},       {"app.1", false, false},       {"logbook", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isLogFileName(c.name), c.file) << c.name;
        EXPECT_EQ(isLogFolderName(c.name), c.folder) << c.name;
    }
}

// The state folder is treated differently from the cache home: it holds data programs want to
// keep, so its entries are not offered as such and only logs found inside are. A folder named as a
// log folder becomes one row with everything in it; a log file elsewhere gets a row to itself.
TEST_F(DisposableFinderTest, ALinuxHomeHasItsLogsFoundAmongStateAndCachesAndNothingElseOfItsState) {
    auto runLogs = std::vector{file(".local/state/myapp/logs/run.0.log", 9000), file(".local/state/myapp/logs/run.1.log", 3000)};
    file(".local/state/myapp/history", 4000);                       // what a program keeps: never offered
    file(".local/state/keep/history", 4000);
    file(".local/state/keep/catalog.gz", 4000);
    auto lsp = file(".local/state/nvim/lsp.log", 2000);
    auto lspRotated = file(".local/state/nvim/lsp.log.1", 2000);
    auto lspPacked = file(".local/state/nvim/lsp.log.2.gz", 2000);
    auto deepLog = file(".local/state/tool/a/b/Log/x.txt", 2000);    // three folders below the program's
    // This file is eight levels below the state folder, while scan depth 8 measures sizes only 5
    // levels down. It still gets a row, so the search for logs does not stop at the sizing limit.
    auto deeperLog = file(".local/state/tool/a/b/c/d/e/f/deep.log", 2000); // logs at any depth
    auto hiddenFolderLog = file(".local/state/.hidden/a.log", 2000);  // and in hidden folders
    // The name would pass as a log file, but it lies in a dependency folder, and the search does
    // not enter those.
    file(".local/state/tool/node_modules/pkg/npm.log", 2000);
    file(".local/state/tool/.git/logs/HEAD", 2000);                   // a repository's history: not a log
    fs::create_directory_symlink(temp.mkdir("elsewhere"), home / ".local/state/linked");
    file("elsewhere/linked.log", 2000);                              // behind a link: not followed
    auto cacheLog = file(".cache/someapp/logs/app.log", 6000);
    auto cacheData = file(".cache/someapp/data.bin", 1000);
    auto hiddenFileLog = file(".cache/someapp/.session.log", 500);  // a hidden log file
    file(".cache/Corvane/logs/ours.log", 2000);                      // our own cache: left out
    // A hidden folder gets no cache row, so this log is covered by nothing else and is listed by
    // itself. The logs of someapp need no row, because the row of that cache already covers them.
    auto outsideCacheRows = file(".cache/.hidden-tool/run.log", 700); // in no cache row of its own

    auto context = makeContext(home, root, 8);
    context.homeLayout = HomeLayout::freedesktop(home, {});
    const auto found = scannerSeeing({}).scanDisposableDirectories(context);
    // The order shows three passes: cache rows first, then logs from the state folder, then logs
    // in the cache home that no cache row covers. Within the state folder, paths are sorted, with
    // the hidden folder first.
    EXPECT_EQ(pathsOf(found),
              (std::vector<std::string>{"~/.cache/someapp", "~/.local/state/.hidden/a.log", "~/.local/state/myapp/logs",
                                        "~/.local/state/nvim/lsp.log", "~/.local/state/nvim/lsp.log.1",
                                        "~/.local/state/nvim/lsp.log.2.gz", "~/.local/state/tool/a/b/Log",
                                        "~/.local/state/tool/a/b/c/d/e/f/deep.log", "~/.cache/.hidden-tool/run.log"}));
    struct Expected {
        const char* path;
        const char* displayName;
        std::int64_t size;
    };
    // Log rows are named by their path below the state or cache home, unlike cache rows, which use
    // the last part alone. Otherwise every program's logs folder would be shown under the same
    // name.
    const Expected expected[] = {
        {"~/.local/state/myapp/logs", "myapp/logs", duBytes(runLogs.front().parent_path())},
        {"~/.local/state/nvim/lsp.log", "nvim/lsp.log", allocated(lsp)},
        {"~/.local/state/nvim/lsp.log.1", "nvim/lsp.log.1", allocated(lspRotated)},
        {"~/.local/state/nvim/lsp.log.2.gz", "nvim/lsp.log.2.gz", allocated(lspPacked)},
        {"~/.local/state/tool/a/b/Log", "tool/a/b/Log", duBytes(deepLog.parent_path())},
        {"~/.local/state/tool/a/b/c/d/e/f/deep.log", "tool/a/b/c/d/e/f/deep.log", allocated(deeperLog)},
        {"~/.local/state/.hidden/a.log", ".hidden/a.log", allocated(hiddenFolderLog)},
        {"~/.cache/.hidden-tool/run.log", ".hidden-tool/run.log", allocated(outsideCacheRows)},
    };
    for (const auto& e : expected) {
        const auto* log = findByPath(found, e.path);
        ASSERT_TRUE(log) << e.path;
        EXPECT_EQ(log->displayName, e.displayName);
        EXPECT_EQ(log->sizeBytes, e.size) << e.path;
        EXPECT_EQ(log->kind, CandidateKind::userLog);
        EXPECT_EQ(log->safety, SafetyClassification::safeDefault);
        EXPECT_EQ(log->behavior, RemovalBehavior::moveToTrash);
        EXPECT_EQ(log->reason, "User logs are diagnostic records and are safe to remove when not actively used.");
        EXPECT_EQ(log->metadata.at("source"), "user-log");
        EXPECT_EQ(log->metadata.at("systemScope"), "user");
    }
    // One place, one row: the cache holding logs is one finding, its logs counted in it and never
    // listed again as rows of their own.
    // Its hidden log is not measured, so the row says its size is partial.
    EXPECT_EQ(findByPath(found, "~/.cache/someapp")->sizeBytes, duLess(cacheData.parent_path(), {hiddenFileLog}));
    EXPECT_TRUE(sizeIsPartial(*findByPath(found, "~/.cache/someapp")));
    (void)cacheLog;
    for (const auto& finding : found) {
        for (const auto& other : found) {
            // The added slash matters: lsp.log.1 begins with lsp.log but does not lie in it, and
            // without the slash that pair would fail. It also lets a row be compared with itself,
            // as no path begins with itself plus a slash.
            EXPECT_FALSE(finding.path->starts_with(*other.path + "/")) << *finding.path << " lies in " << *other.path;
        }
    }

    // XDG_STATE_HOME moves the state folder: ~/.local/state is no longer looked at.
    temp.mkdir("Users/ann/state");
    auto moved = file("state/app/app.log", 2000);
    // Only the state home is moved. The cache home keeps its default, so its two rows are still
    // found around the new one, while the files left under ~/.local/state must no longer appear.
    context.homeLayout = HomeLayout::freedesktop(home, {{"XDG_STATE_HOME", (home / "state").string()}});
    const auto elsewhere = scannerSeeing({}).scanDisposableDirectories(context);
    EXPECT_EQ(pathsOf(elsewhere), (std::vector<std::string>{"~/.cache/someapp", "~/state/app/app.log",
                                                            "~/.cache/.hidden-tool/run.log"}));
    EXPECT_EQ(findByPath(elsewhere, "~/state/app/app.log")->sizeBytes, allocated(moved));

    // The layout as named looks at none of them.
    context.homeLayout = HomeLayout::macOS();
    // The files lie in ~/.cache, ~/.local/state and ~/state, and the named places under ~/Library
    // were not created, so there is nothing for this layout to list.
    EXPECT_TRUE(scannerSeeing({}).scanDisposableDirectories(context).empty());
}

TEST_F(DisposableFinderTest, ACacheHomeThatHoldsTheNamedFoldersListsEachPlaceOnce) {
    // XDG_CACHE_HOME pointed at ~/Library: its "Caches" and "Logs" are the named rows already.
    file("Library/Caches/app/blob", 3000);
    file("Library/Logs/app.log", 3000);
    file("Library/tool/blob", 3000);
    auto context = makeContext(home, root, 4);
    context.homeLayout = HomeLayout::freedesktop(home, {{"XDG_CACHE_HOME", (home / "Library").string()}});
    const auto found = scannerSeeing({}).scanDisposableDirectories(context);
    // The cache home has three entries: Caches, Logs and tool. Caches is already the named cache
    // row and Logs the named log row, so tool is the only one added. It stands before Logs because
    // the cache twins come ahead of the log rows.
    EXPECT_EQ(pathsOf(found), (std::vector<std::string>{"~/Library/Caches", "~/Library/tool", "~/Library/Logs"}));
}

// The match goes by the folder's own name: "Caches Indexer" contains "Caches". The row is still
// reported, but with a rating that is kept out of automatic selection, the name of the program in
// its metadata and a second sentence added to its reason.
TEST_F(DisposableFinderTest, ACacheOfARunningAppNeedsTheAppClosed) {
    file("Library/Caches/com.example.App/cache.db");
    file("Library/Logs/app.log");

    auto scanner = scannerSeeing({"Caches Indexer"});
    auto found = scanner.scanDisposableDirectories(makeContext(home, root, 4));
    const auto* caches = findByPath(found, "~/Library/Caches");
    ASSERT_TRUE(caches);
    EXPECT_EQ(caches->safety, SafetyClassification::safeWithAppClosed);
    EXPECT_FALSE(isAutoSelectable(caches->safety));
    EXPECT_EQ(caches->metadata.at("activeProcess"), "Caches Indexer");
    EXPECT_EQ(caches->reason,
              "User caches are regenerated by apps and are safe to review for cleanup. The owning app appears to be "
              "running, so Corvane requires the app to be closed first.");
    // Only cache rows are classified, whatever runs.
    const auto* logs = findByPath(found, "~/Library/Logs");
    ASSERT_TRUE(logs);
    EXPECT_EQ(logs->safety, SafetyClassification::safeDefault);
    EXPECT_EQ(logs->metadata.count("activeProcess"), 0u);
}

// Repeats the name match with a detector that reads the real process list in place of a given one,
// so it also covers how executable names are obtained from the system.
TEST_F(DisposableFinderTest, ARealRunningProcessWhoseExecutableNameMatchesKeepsTheCacheFromAutoSelection) {
    file("Library/Caches/com.example.App/cache.db");
    FixtureProcess app(temp / "apps", "CorvaneFixtureCachesAgent");

    CleanScanner scanner(MailClientStateDetector(std::set<std::string>{}), ActiveProcessDetector(),
                         trashListing({}));
    auto found = scanner.scanDisposableDirectories(makeContext(home, root, 4));
    const auto* caches = findByPath(found, "~/Library/Caches");
    ASSERT_TRUE(caches);
    EXPECT_EQ(caches->safety, SafetyClassification::safeWithAppClosed);
    EXPECT_FALSE(isAutoSelectable(caches->safety));
    ASSERT_EQ(caches->metadata.count("activeProcess"), 1u);
    // The name is checked loosely on purpose. The detector sees the whole machine, where some
    // other program with "caches" in its name may be the one reported.
    EXPECT_NE(lowercased(caches->metadata.at("activeProcess")).find("caches"), std::string::npos);
}

// Here a cache whose folder name says nothing of its program still belongs to the program that
// holds a file open (or mapped) below it.
TEST_F(DisposableFinderTest, ACacheHeldOpenByARunningProgramNeedsItClosed) {
    file(".cache/mozilla/firefox/startupCache.bin", 6000);
    file(".cache/appdata/state.db", 6000);
    file(".cache/thumbnails/normal/a.png", 3000);
    // The made-up processes carry the user id of the test run, because programs of other users do
    // not make a cache count as in use.
    const auto uid = static_cast<unsigned>(::getuid());
    auto listing = std::make_shared<InMemoryRunningProcesses>(std::vector<RunningProcess>{
        {4242, "/usr/lib/firefox-esr/firefox-esr", "firefox-esr", {}, 1, std::nullopt, uid},
        {4243, "/opt/tools/worker", "worker", {}, 1, std::nullopt, uid}});
    auto context = makeContext(home, root, 4);
    context.homeLayout = HomeLayout::freedesktop(home, {});
    // The context is captured by reference and the process listing is shared with the detector, so
    // later changes to the layout or to the open files take effect at the next call without
    // building the test data again.
    const auto scan = [&] {
        return CleanScanner(MailClientStateDetector(std::set<std::string>{}), ActiveProcessDetector(listing),
                            trashListing({}))
            .scanDisposableDirectories(context);
    };
    struct Expected {
        const char* path;
        SafetyClassification safety;
        const char* activeProcess; // null: none
    };
    // A failed ASSERT in here leaves only this lambda, not the test, so the later scans still run.
    // It does keep a missing row from being dereferenced.
    const auto check = [&](const std::vector<ScanCandidate>& found, const std::vector<Expected>& rows) {
        for (const auto& row : rows) {
            const auto* cache = findByPath(found, row.path);
            ASSERT_TRUE(cache) << row.path;
            EXPECT_EQ(cache->safety, row.safety) << row.path;
            if (row.activeProcess) {
                EXPECT_EQ(cache->metadata.at("activeProcess"), row.activeProcess) << row.path;
                EXPECT_TRUE(cache->reason.ends_with("so Corvane requires the app to be closed first.")) << row.path;
            } else {
                EXPECT_EQ(cache->metadata.count("activeProcess"), 0u) << row.path;
            }
        }
    };
    using S = SafetyClassification;
    // No open file: the name rules alone, as before (Firefox's cache by its executables).
    check(scan(), {{"~/.cache/mozilla", S::safeWithAppClosed, "firefox-esr"},
                   {"~/.cache/appdata", S::safeDefault, nullptr},
                   {"~/.cache/thumbnails", S::safeDefault, nullptr}});

    // Open files are keyed by process id. The entry for 4242 names a file that was not created, so
    // paths are matched as text below the cache folder. The worker's first file lies outside any
    // cache and has to be passed over before its second one ties it to appdata.
    listing->openFiles[4242] = {(home / ".cache/mozilla/firefox/p/cache2/entries/ABC").string()};
    listing->openFiles[4243] = {"/usr/lib/libc.so.6", (home / ".cache/appdata/state.db").string()};
    check(scan(), {{"~/.cache/mozilla", S::safeWithAppClosed, "firefox-esr"},
                   {"~/.cache/appdata", S::safeWithAppClosed, "worker"},
                   {"~/.cache/thumbnails", S::safeDefault, nullptr}});

    // The layout as named judges by name only.
    context.homeLayout = HomeLayout::macOS();
    file("Library/Caches/appdata/blob", 3000);
    // The worker holds a file below ~/Library/Caches, which under the other layout would mark the
    // cache as in use. Its name has nothing in common with "Caches", so here the row keeps its
    // default rating.
    listing->openFiles[4243] = {(home / "Library/Caches/appdata/blob").string()};
    check(scan(), {{"~/Library/Caches", S::safeDefault, nullptr}});
}

// A cache counts as in use only for the user's own programs: never for a kernel thread or another
// user's process whose name holds the folder's, and a folder our own running program writes into
// (the app's shader cache) is not offered at all.
TEST_F(DisposableFinderTest, OnlyTheUsersProgramsKeepACacheAndOursWritesAreNeverOffered) {
    file(".cache/mesa_shader_cache/index", 3000);
    file(".cache/mru/blob", 3000);
    file(".cache/fontconfig/stamp", 3000);
    temp.write("root/var/cache/apt/pkgcache.bin", std::string(3000, 'a'));
    temp.write("root/var/cache/man/index.db", std::string(3000, 'm'));
    temp.write("root/var/cache/debconf/config.dat", std::string(3000, 'd'));
    const auto uid = static_cast<unsigned>(::getuid());
    // Each process tests one rule. The kernel thread has "mru" in its name but neither an
    // executable nor the user's id; apt matches its folder but runs under another id; Corvane has
    // the shader cache open; man matches its folder and belongs to the user, so it is the one that
    // counts.
    auto listing = std::make_shared<InMemoryRunningProcesses>(std::vector<RunningProcess>{
        {2, std::nullopt, "kworker/R-xfs_mru_cache", {}, 1, std::nullopt, 0u},
        {300, std::nullopt, "apt", {"apt", "update"}, 1, std::nullopt, uid + 1},
        {301, "/opt/corvane/Corvane", "Corvane", {"Corvane"}, 1, std::nullopt, uid},
        {302, "/usr/bin/man", "man", {"man", "ls"}, 1, std::nullopt, uid}});
    listing->openFiles[301] = {(home / ".cache/mesa_shader_cache/index").string()};
    auto context = makeContext(home, root, 4, true);
    context.homeLayout = HomeLayout::freedesktop(home, {});
    const auto found = CleanScanner(MailClientStateDetector(std::set<std::string>{}), ActiveProcessDetector(listing),
                                    trashListing({}))
                           .scanDisposableDirectories(context);
    // The shader cache is missing although another program holding it open would merely have
    // changed its rating. The debconf folder is left out as well, whatever runs.
    EXPECT_EQ(pathsOf(found), (std::vector<std::string>{"~/.cache/fontconfig", "~/.cache/mru",
                                                         (root / "var/cache/apt").string(),
                                                         (root / "var/cache/man").string()}));
    const struct {
        std::string path;
        SafetyClassification safety;
        const char* activeProcess;
    } rows[] = {
        {"~/.cache/mru", SafetyClassification::safeDefault, nullptr},
        {(root / "var/cache/apt").string(), SafetyClassification::reviewRecommended, nullptr},
        {(root / "var/cache/man").string(), SafetyClassification::safeWithAppClosed, "man"},
    };
    for (const auto& row : rows) {
        const auto* cache = findByPath(found, row.path);
        ASSERT_TRUE(cache) << row.path;
        EXPECT_EQ(cache->safety, row.safety) << row.path;
        EXPECT_EQ(cache->metadata.count("activeProcess"), row.activeProcess ? 1u : 0u) << row.path;
        if (row.activeProcess) {
            EXPECT_EQ(cache->metadata.at("activeProcess"), row.activeProcess) << row.path;
        }
    }
}

// Nothing in "fixture-reader" resembles "appdata", so the name rules cannot link the two. The link
// has to come from the running program's executable lying below the cache folder, as read from the
// real process list.
TEST_F(DisposableFinderTest, ARealProgramRunningFromInsideACacheKeepsIt) {
    file(".cache/appdata/state.db", 3000);
    FixtureProcess holder(home / ".cache/appdata/bin", "fixture-reader"); // maps its own executable
    auto context = makeContext(home, root, 4);
    context.homeLayout = HomeLayout::freedesktop(home, {});
    const auto found = CleanScanner(MailClientStateDetector(std::set<std::string>{}), ActiveProcessDetector(),
                                    trashListing({}))
                           .scanDisposableDirectories(context);
    const auto* cache = findByPath(found, "~/.cache/appdata");
    ASSERT_TRUE(cache);
    EXPECT_EQ(cache->safety, SafetyClassification::safeWithAppClosed);
    EXPECT_EQ(cache->metadata.at("activeProcess"), "fixture-reader");
}

TEST_F(DisposableFinderTest, SkipsLinkedLocationsAndStopsWhenCancelled) {
    auto elsewhere = temp.write("elsewhere/big.bin", std::string(8000, 'b'));
    temp.mkdir("Users/ann/Library");
    // Library has to exist before the link can be made in it. The link leads to a folder with a
    // real 8000-byte file, so following it would produce a Caches row; its absence shows that a
    // location which is itself a link is passed over.
    std::filesystem::create_directory_symlink(elsewhere.parent_path(), home / "Library/Caches");
    file("Library/Logs/app.log");

    auto scanner = scannerSeeing({});
    EXPECT_EQ(pathsOf(scanner.scanDisposableDirectories(makeContext(home, root, 4))),
              std::vector<std::string>{"~/Library/Logs"});

    auto context = makeContext(home, root, 4);
    context.cancellationToken = std::make_shared<ScanCancellationToken>();
    // The token is cancelled before the scan begins. The same scanner has just found the Logs
    // folder in the same home, so an empty result here comes from the cancellation and not from a
    // lack of anything to find.
    context.cancellationToken->cancel();
    EXPECT_TRUE(scanner.scanDisposableDirectories(context).empty());
}

} // namespace
} // namespace corvane
