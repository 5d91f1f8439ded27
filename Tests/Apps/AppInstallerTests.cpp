/*
 * Checks how AppScanner finds leftover installer files, orders them and decides which may be
 * cleaned up in a batch. The scanning tests build a throwaway home folder, get a scan context from
 * it with a depth, and compare the candidates, metadata and issues that come back. The depth
 * matters beyond the walk, because the review budget grows with it: 4 stands for a quick scan and
 * 12 for a deep one. The remaining tests call AppScanner's static rules directly with made-up
 * sources and metadata, which pins the decisions the scan results depend on.
 */
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "AppsTestFixtures.hpp"
#include "CorvaneCore/Apps/AppScanner.hpp"
#include "CorvaneCore/Files/DownloadClassifier.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::writeAllocatedFile;
using testing::writeFixtureFile;

// Keeps the order of the scan, so a caller that does not care about order has to sort the result
// first.
std::vector<std::string> installerNames(const std::vector<ScanCandidate>& candidates) {
    std::vector<std::string> names;
    for (const auto& candidate : candidates) names.push_back(candidate.displayName);
    return names;
}

// GoogleTest constructs a new fixture object for each test, so files written into one test's tree
// are not expected in another's.
class AppInstallerTest : public ::testing::Test {
protected:
    testing::AppsFixtureTree tree;
};

// Here the user folders are where the desktop puts them and Homebrew keeps its cache in ~/.cache.
TEST_F(AppInstallerTest, SourcesFollowTheHomeLayout) {
    // This file exists before both layouts are tried, so the macOS rows below also show that it is
    // ignored there.
    writeFixtureFile(tree.home / ".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Telechargements\"\n");
    std::filesystem::create_directories(tree.home / "Telechargements");
    auto context = tree.context(4);
    context.includeSystemPaths = false;
    // The context is captured by reference, so each call sees the layout assigned just before it.
    // Assigning the layout after the call would test the previous one.
    const auto sourcesOf = [&] {
        std::vector<std::pair<std::string, std::string>> rows;
        for (const auto& source : AppScanner::installerSources(context)) {
            rows.emplace_back(source.folder.lexically_relative(tree.home).string(), source.label);
        }
        return rows;
    };
    using Rows = std::vector<std::pair<std::string, std::string>>;
    context.homeLayout = HomeLayout::macOS();
    EXPECT_EQ(sourcesOf(), (Rows{{"Downloads", "downloads"},
                                 {"Desktop", "desktop"},
                                 {"Library/Caches/com.apple.installer", "installer-cache"},
                                 {"Library/Caches/Homebrew", "homebrew-cache"},
                                 {"Library/Application Support/com.apple.installer", "installer-cache"}}));
    context.homeLayout = HomeLayout::freedesktop(tree.home, {});
    // The desktop's folders are added to the usual ones instead of replacing them: five rows
    // become seven, with each extra folder right after the one that shares its label. Comparing
    // vectors makes that order part of the check.
    EXPECT_EQ(sourcesOf(), (Rows{{"Downloads", "downloads"},
                                 {"Telechargements", "downloads"},
                                 {"Desktop", "desktop"},
                                 {"Library/Caches/com.apple.installer", "installer-cache"},
                                 {"Library/Caches/Homebrew", "homebrew-cache"},
                                 {".cache/Homebrew", "homebrew-cache"},
                                 {"Library/Application Support/com.apple.installer", "installer-cache"}}));
}

TEST_F(AppInstallerTest, AQuickScanKeepsTheFirstEightyInInstallerOrderAndSaysSo) {
    const auto downloads = tree.home / "Downloads";
    const auto now = std::chrono::system_clock::now();
    // Numbering from 100 to 199 keeps the names at three digits, so sorting by name gives the same
    // order as sorting by number.
    for (int n = 0; n < 100; ++n) {
        const auto file = downloads / ("disk" + std::to_string(100 + n) + ".dmg");
        writeFixtureFile(file, "d");
        testing::setModificationTime(file, now);
    }
    // 240 hours is ten days, too old for the last7Days bucket and inside last30Days, which makes
    // this the one stale file among a hundred.
    testing::setModificationTime(downloads / "disk150.dmg", now - 240h);

    auto context = tree.context(4);
    // Ages are measured from the same instant that was stamped on the files, so the buckets do not
    // depend on how long writing them took.
    context.now = now;
    const auto quick = AppScanner().installerCandidates(context);
    ASSERT_EQ(quick.candidates.size(), 80u);
    ASSERT_EQ(quick.issues.size(), 1u);
    EXPECT_EQ(quick.issues[0].message,
              "Installer scan reached the downloads review budget after surfacing 80 item(s).");
    EXPECT_EQ(quick.issues[0].module, CorvaneModule::apps);

    // The one file old enough to be batch-ready comes first; the rest follow by name.
    const auto& stale = quick.candidates[0];
    EXPECT_EQ(stale.displayName, "disk150.dmg");
    EXPECT_EQ(stale.metadata.at("batchCleanupReason"), "stale-or-cache-installer-artifact");
    EXPECT_EQ(stale.metadata.at("manualReviewRequired"), "false");
    EXPECT_EQ(stale.metadata.at("downloadAgeBucket"), "last30Days");
    EXPECT_EQ(quick.candidates[1].displayName, "disk100.dmg");
    EXPECT_EQ(quick.candidates[1].metadata.at("batchCleanupReason"), "recent-installer-requires-row-review");
    EXPECT_EQ(quick.candidates[1].metadata.at("batchCleanupEligible"), "false");
    EXPECT_EQ(stale.path, "~/Downloads/disk150.dmg");
    EXPECT_EQ(stale.kind, CandidateKind::appInstaller);
    EXPECT_EQ(stale.safety, SafetyClassification::reviewRecommended);
    EXPECT_EQ(stale.behavior, RemovalBehavior::moveToTrash);
    EXPECT_EQ(stale.metadata.at("source"), "downloads");
    EXPECT_EQ(stale.metadata.at("installerType"), "dmg");
    EXPECT_EQ(stale.metadata.at("downloadFileType"), "installer");
    // The exact count makes the test fail when a metadata key is added or dropped, even one that
    // is not checked by name above.
    EXPECT_EQ(stale.metadata.size(), 8u);

    // Depth 12 has a budget of 500, so the same hundred files fit and no issue is reported.
    const auto deep = AppScanner().installerCandidates(tree.context(12));
    EXPECT_EQ(deep.candidates.size(), 100u);
    EXPECT_TRUE(deep.issues.empty());
}

// Zip files are where the two sources differ: photos.zip is refused in downloads but accepted in a
// cache, while setup.zip passes in both. Extensions match in either case, and a bare "dmg" fails
// because it has no extension.
TEST_F(AppInstallerTest, WhichFilesAreInstallers) {
    const InstallerSource downloads{"/d", "downloads"};
    const InstallerSource cache{"/c", "homebrew-cache"};
    const struct {
        const char* name;
        bool inDownloads;
        bool inCache;
    } cases[] = {
        {"setup.zip", true, true},          {"photos.zip", false, true},   {"MyApp.ZIP", true, true},
        {"Upgrade-2.zip", true, true},      {"Tool.DMG", true, true},      {"a.pkg", true, true},
        {"a.mpkg", true, true},             {"Xcode.xip", true, true},     {"x.appinstaller", true, true},
        {"notes.txt", false, false},        {"archive.tar.gz", false, false}, {"dmg", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppScanner::isInstallerArtifact(c.name, downloads), c.inDownloads) << c.name;
        EXPECT_EQ(AppScanner::isInstallerArtifact(c.name, cache), c.inCache) << c.name;
    }
}

TEST_F(AppInstallerTest, BatchReviewNeedsAStaleInstallerOutsideCaches) {
    const InstallerSource desktop{"/d", "desktop"};
    const InstallerSource cache{"/c", "installer-cache"};
    using T = DownloadFileType;
    using A = DownloadAgeBucket;
    const struct {
        T type;
        A age;
        // The expected answer for the desktop source alone; the cache source must say yes for each
        // row, even a file of type other.
        bool eligible;
    } cases[] = {
        {T::installer, A::last30Days, true},    {T::application, A::olderThan90Days, true},
        {T::installer, A::last90Days, true},    {T::installer, A::last7Days, false},
        {T::installer, A::today, false},        {T::installer, A::unknown, false},
        {T::other, A::olderThan90Days, false},  {T::archive, A::last90Days, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppScanner::installerCanUseBatchReview(desktop, c.type, c.age), c.eligible)
            << toString(c.type) << " " << toString(c.age);
        EXPECT_TRUE(AppScanner::installerCanUseBatchReview(cache, c.type, c.age));
    }
}

// The two files add up to 30 MiB, which is enough to collapse the folder into one row, while the
// roughly 1 MiB cache in the next test is still listed file by file.
TEST_F(AppInstallerTest, ALargeCacheIsOneSummaryWithoutItsFiles) {
    const auto brew = tree.home / "Library/Caches/Homebrew";
    writeAllocatedFile(brew / "downloads/tool--1.0.zip", 16 * 1024 * 1024);
    writeAllocatedFile(brew / "downloads/other--2.0.dmg", 14 * 1024 * 1024);
    const auto result = AppScanner().installerCandidates(tree.context(12));
    ASSERT_EQ(result.candidates.size(), 1u);
    const auto& summary = result.candidates[0];
    EXPECT_EQ(summary.displayName, "Homebrew");
    EXPECT_EQ(summary.path, "~/Library/Caches/Homebrew");
    EXPECT_GE(summary.sizeBytes, 30 * 1024 * 1024);
    EXPECT_EQ(summary.safety, SafetyClassification::safeDefault);
    // Comparing the whole map proves that per-file keys such as batchCleanupEligible are absent.
    // The summary still counts as batch-ready, because installerBatchReady accepts
    // manualReviewRequired "false" when the other key is missing.
    EXPECT_EQ(summary.metadata, (Metadata{{"source", "homebrew-cache"},
                                          {"installerType", "cache"},
                                          {"manualReviewRequired", "false"},
                                          {"summarizedCache", "true"}}));
    EXPECT_TRUE(result.issues.empty());
}

TEST_F(AppInstallerTest, ASmallCacheListsItsFilesAsSafeBatchItems) {
    const auto brew = tree.home / "Library/Caches/Homebrew";
    writeAllocatedFile(brew / "downloads/a/b/tool--1.0.zip", 1024 * 1024);
    // One folder deeper than the file above, which marks the limit of the cache walk: three
    // folders below Homebrew is listed, four is not.
    writeAllocatedFile(brew / "downloads/a/b/c/too-deep.dmg", 1024);
    const auto result = AppScanner().installerCandidates(tree.context(12));
    EXPECT_EQ(installerNames(result.candidates), std::vector<std::string>{"tool--1.0.zip"});
    ASSERT_EQ(result.candidates.size(), 1u);
    EXPECT_EQ(result.candidates[0].safety, SafetyClassification::safeDefault);
    EXPECT_EQ(result.candidates[0].metadata.at("batchCleanupEligible"), "true");
    // An archive would be refused for batch review on the desktop; here the cache source makes it
    // eligible.
    EXPECT_EQ(result.candidates[0].metadata.at("downloadFileType"), "archive");
}

TEST_F(AppInstallerTest, TheWalkStaysShallowSkipsBuildFoldersAndLinks) {
    const auto downloads = tree.home / "Downloads";
    writeFixtureFile(downloads / "top.pkg", "p");
    writeFixtureFile(downloads / "one/level.dmg", "d");
    // Downloads is walked less deeply than a cache: one folder down is found, two is not.
    writeFixtureFile(downloads / "one/two/deep.dmg", "d");
    // This file and the links below sit at a depth the walk does reach, so their absence from the
    // result comes from the skip rules and not from the depth limit.
    writeFixtureFile(downloads / "node_modules/dep.dmg", "d");
    writeFixtureFile(downloads / ".hidden.dmg", "d");
    writeFixtureFile(tree.temp / "elsewhere/real.dmg", "d");
    std::filesystem::create_symlink(tree.temp / "elsewhere/real.dmg", downloads / "link.dmg");
    std::filesystem::create_directory_symlink(tree.temp / "elsewhere", downloads / "linked-folder");
    writeFixtureFile(tree.home / "Desktop/Installer.xip", "x");
    const auto result = AppScanner().installerCandidates(tree.context(12));
    auto names = installerNames(result.candidates);
    // Sorting keeps this check about which files are found, independent of source and batch order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Installer.xip", "level.dmg", "top.pkg"}));
    const auto xip = std::find_if(result.candidates.begin(), result.candidates.end(),
                                  [](const ScanCandidate& c) { return c.displayName == "Installer.xip"; });
    // The classifier does not call a xip an installer, so it never joins a batch.
    EXPECT_EQ(xip->metadata.at("batchCleanupEligible"), "false");
    EXPECT_EQ(xip->metadata.at("source"), "desktop");
}

TEST_F(AppInstallerTest, SystemSourcesOnlyWithSystemPaths) {
    writeAllocatedFile(tree.root / "Library/Updates/update.pkg", 4096);
    auto context = tree.context(12);
    EXPECT_TRUE(AppScanner().installerCandidates(context).candidates.empty());
    // The flag is the only change between the two scans, so the new candidate must come from it.
    context.includeSystemPaths = true;
    const auto result = AppScanner().installerCandidates(context);
    ASSERT_EQ(result.candidates.size(), 1u);
    EXPECT_EQ(result.candidates[0].metadata.at("source"), "software-update-cache");
    // A path outside the home folder stays absolute, unlike the "~/" form used for files in
    // Downloads.
    EXPECT_EQ(result.candidates[0].path, (tree.root / "Library/Updates/update.pkg").string());
}

// With no metadata the answer is no, so a candidate must be marked before it can join a batch.
// manualReviewRequired "false" is enough by itself, but an explicit batchCleanupEligible "false"
// overrules it.
TEST(AppInstallerOrderTest, BatchReadinessComesFromEitherKey) {
    ScanCandidate candidate;
    EXPECT_FALSE(AppScanner::installerBatchReady(candidate));
    candidate.metadata = {{"manualReviewRequired", "false"}};
    EXPECT_TRUE(AppScanner::installerBatchReady(candidate));
    candidate.metadata["batchCleanupEligible"] = "false";
    EXPECT_FALSE(AppScanner::installerBatchReady(candidate));
}

TEST(AppInstallerBudgetTest, GrowsWithTheScanDepth) {
    const struct {
        int depth;
        std::size_t budget;
    } cases[] = {{0, 80}, {4, 80}, {5, 200}, {8, 200}, {9, 500}, {12, 500}};
    for (const auto& c : cases) EXPECT_EQ(AppScanner::installerReviewBudget(c.depth), c.budget) << c.depth;
}

} // namespace
} // namespace corvane
