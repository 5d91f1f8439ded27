#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <sstream>

#include "CorvaneCore/Files/FileScanner.hpp"
#include "CorvaneCore/Files/LargeFileClassification.hpp"
#include "CorvaneCore/Files/StandardPathText.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "FilesTestSupport.hpp"
#include "Support/NestedFolders.hpp"

namespace corvane {
namespace {

using testing::TempDir;
using Stage = FileScanProgress::Stage;

} // namespace

void PrintTo(const FileScanProgress& p, std::ostream* out) {
    *out << toString(p.stage) << " " << p.scannedFiles << "/" << (p.estimatedTotalFiles ? std::to_string(*p.estimatedTotalFiles) : "-")
         << " " << p.currentPath.value_or("-") << " " << p.candidateCount << " " << p.fractionComplete;
}

namespace {

std::vector<std::string> messagesOf(const std::vector<ScanIssue>& issues) {
    std::vector<std::string> messages;
    for (const auto& issue : issues) messages.push_back(issue.message);
    return messages;
}

std::vector<std::string> pathsOf(const std::vector<ScanCandidate>& candidates, CandidateKind kind) {
    std::vector<std::string> paths;
    for (const auto& candidate : candidates) {
        if (candidate.kind == kind) paths.push_back(candidate.path.value_or("?"));
    }
    return paths;
}

class FileScannerTest : public ::testing::Test {
protected:
    TempDir home;
    CorvaneSettings settings;
    ScanContext context = testing::scanContextFor(home.path());

    FileScanScope selected(std::initializer_list<const char*> folders) const {
        std::vector<std::filesystem::path> urls;
        for (const char* folder : folders) urls.push_back(home / folder);
        return FileScanScope::selectedFolders(urls);
    }
};

TEST_F(FileScannerTest, EmptyScopeGivesNothingAndReportsEveryStage) {
    std::vector<FileScanProgress> reports;
    auto result = FileScanner().scan(context, FileScanScope{}, settings, FileScanOptions::vellScanQuick(),
                                     [&](const FileScanProgress& progress) { reports.push_back(progress); });
    EXPECT_TRUE(result.candidates.empty());
    EXPECT_TRUE(result.issues.empty());
    const std::vector<FileScanProgress> expected{
        {Stage::indexing, 0, 0, std::nullopt, 0, 0.02},
        {Stage::largeFiles, 0, 0, std::nullopt, 0, 0.36},
        {Stage::duplicates, 0, 0, std::nullopt, 0, 0.44},
        {Stage::similarImages, 0, 0, std::nullopt, 0, 0.70},
        {Stage::downloads, 0, 0, std::nullopt, 0, 0.86},
        {Stage::finishing, 0, 0, std::nullopt, 0, 0.96},
    };
    EXPECT_EQ(reports, expected);
}

TEST_F(FileScannerTest, QuickBudgetCutsARootAndSaysSo) {
    testing::writeFiles(home, "Documents", 2501);
    auto result = FileScanner().scan(context, FileScanScope::vellScan(context, VellScanDepth::quick), settings,
                                     FileScanOptions::vellScanQuick());
    ASSERT_FALSE(result.issues.empty());
    const auto& notice = result.issues[0];
    EXPECT_EQ(notice.module, CorvaneModule::files);
    EXPECT_EQ(notice.message, "Files scan reached the configured file-indexing budget after 2500 file(s).");
    EXPECT_EQ(notice.recovery,
              "Results are scoped to the indexed portion. Run Deep Scan or choose a narrower folder to inspect remaining "
              "files. Current file budget: 2500 per root, 7500 total.");
    EXPECT_EQ(messagesOf(result.issues)[1], "Duplicate analysis was limited to 1500 of 2500 indexed file(s).");

    std::filesystem::remove(home / "Documents/f0.txt");
    auto fits = FileScanner().scan(context, FileScanScope::vellScan(context, VellScanDepth::quick), settings,
                                   FileScanOptions::vellScanQuick());
    EXPECT_EQ(messagesOf(fits.issues), std::vector<std::string>{"Duplicate analysis was limited to 1500 of 2500 indexed file(s)."});
}

// The total budget is shared among the roots: each gets its fair share, and what a small root
// leaves goes to those that hold more. Within a root, its first files in walk order are kept.
TEST_F(FileScannerTest, TotalBudgetIsSharedAmongTheRoots) {
    for (const char* folder : {"A", "B", "C"}) testing::writeFiles(home, folder, 10);
    FileScanOptions options;
    options.maximumTotalFiles = 12;
    const auto scope = selected({"A", "B", "C"});
    auto index = FileScanner().indexScope(context, scope, options);
    EXPECT_TRUE(index.limitReached);
    ASSERT_EQ(index.files.size(), 12u);
    std::vector<std::filesystem::path> expected;
    for (const char* folder : {"A", "B", "C"}) {
        const auto walked = FileSystemUtilities::recursivelyEnumerateFiles(home / folder, 12, nullptr, 4);
        for (const auto& file : walked) expected.push_back(file.url);
    }
    std::vector<std::filesystem::path> actual;
    for (const auto& file : index.files) actual.push_back(file.url);
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(index.rootOfFile, (std::vector<std::size_t>{0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}));

    options.maximumFilesPerRoot = 4;
    options.maximumTotalFiles.reset();
    index = FileScanner().indexScope(context, scope, options);
    EXPECT_EQ(index.files.size(), 12u);
    EXPECT_TRUE(index.limitReached);
    options.maximumFilesPerRoot = 10;
    EXPECT_FALSE(FileScanner().indexScope(context, scope, options).limitReached);

    // A root with little in it leaves the rest to the others.
    for (int i = 2; i < 10; ++i) std::filesystem::remove(home / ("C/f" + std::to_string(i) + ".txt"));
    options.maximumFilesPerRoot.reset();
    options.maximumTotalFiles = 20;
    index = FileScanner().indexScope(context, scope, options);
    EXPECT_TRUE(index.limitReached);
    std::map<std::size_t, int> perRoot;
    for (const auto root : index.rootOfFile) ++perRoot[root];
    EXPECT_EQ(perRoot, (std::map<std::size_t, int>{{0, 9}, {1, 9}, {2, 2}}));
}

// Without a cap the index is one walk's files in its order; with one, it keeps as many as the cap
// allows, still in walk order (which files the shares choose is pinned elsewhere).
void expectSharedCut(const std::vector<FileMetadata>& indexed, const std::vector<FileMetadata>& walked,
                     std::optional<int> cap) {
    if (!cap) {
        EXPECT_EQ(indexed, walked);
        return;
    }
    EXPECT_EQ(indexed.size(), std::min<std::size_t>(walked.size(), static_cast<std::size_t>(*cap)));
    std::size_t next = 0;
    for (const auto& file : indexed) {
        while (next < walked.size() && !(walked[next] == file)) ++next;
        ASSERT_LT(next, walked.size()) << file.url << " is not in the walk, or out of its order";
        ++next;
    }
}

// One folder of many files cannot take a root's whole budget: every folder and the root's own
// files get their fair share, and what a small one leaves goes to the big ones.
TEST_F(FileScannerTest, OneBigFolderCannotStarveTheOthersOfItsRoot) {
    for (const char* big : {"Big1", "Big2", "Big3"}) testing::writeFiles(home, std::string("root/") + big, 60);
    home.write("root/x.txt", "x");
    home.write("root/Docs/report.pdf", "pdf");
    home.write("root/Pics/a.jpg", "a");
    home.write("root/Pics/b.jpg", "b");
    FileScanOptions options;
    options.maximumFilesPerRoot = 10;
    const auto index = FileScanner().indexScope(context, selected({"root"}), options);
    EXPECT_TRUE(index.limitReached);
    std::map<std::string, int> perFolder;
    for (const auto& file : index.files) {
        const auto below = std::filesystem::relative(file.url, home / "root");
        ++perFolder[below.has_parent_path() ? below.begin()->string() : "."];
    }
    EXPECT_EQ(perFolder, (std::map<std::string, int>{{".", 1}, {"Big1", 2}, {"Big2", 2}, {"Big3", 2}, {"Docs", 1}, {"Pics", 2}}));
}

// Where a finding limit cuts a list, the largest findings are the ones kept.
TEST_F(FileScannerTest, ACappedDuplicateListKeepsTheLargestCopies) {
    for (int i = 0; i < 20; ++i) {
        const std::string bytes(4096, static_cast<char>('a' + i));
        home.write("Documents/small" + std::to_string(i) + ".txt", bytes);
        home.write("Documents/small" + std::to_string(i) + " copy.txt", bytes);
    }
    home.write("Documents/report.pdf", std::string(12 * 4096, 'p'));
    home.write("Documents/report copy.pdf", std::string(12 * 4096, 'p'));
    home.write("Documents/slides.pdf", std::string(6 * 4096, 's'));
    home.write("Documents/slides copy.pdf", std::string(6 * 4096, 's'));
    FileScanOptions options = FileScanOptions::comprehensive();
    options.maximumDuplicateCandidates = 3;
    const auto result = FileScanner().scan(context, selected({"Documents"}), settings, options);
    std::vector<std::int64_t> sizes;
    for (const auto& candidate : result.candidates) {
        if (candidate.kind == CandidateKind::duplicateFile) sizes.push_back(candidate.sizeBytes);
    }
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_GE(sizes[0], 12 * 4096);
    EXPECT_GE(sizes[1], 6 * 4096);
    EXPECT_LT(sizes[1], 12 * 4096);
    EXPECT_LE(sizes[2], 2 * 4096);
    const auto messages = messagesOf(result.issues);
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Duplicate results were limited to 3 surfaced item(s)."),
              messages.end());
}

// A budget notice names a step that helps at the depth in use: Deep Scan below Deep, a narrower
// folder at Deep.
TEST(FileScannerNotices, TheRecoveryNamesAStepThatHelpsAtTheDepthInUse) {
    const struct {
        const char* label;
        const FileScanOptions& options;
        bool mentionsDeepScan;
    } cases[] = {
        {"quick", FileScanOptions::vellScanQuick(), true},
        {"balanced", FileScanOptions::vellScanBalanced(), true},
        {"deep", FileScanOptions::vellScanDeep(), false},
    };
    for (const auto& c : cases) {
        auto issues = FileScanner::coverageLimitIssues(100'000, true, 10, 10, 2'000, c.options);
        issues.push_back(FileScanner::candidateSurfaceLimitIssue("Duplicate", 80, c.options));
        ASSERT_GE(issues.size(), 3u) << c.label;
        for (const auto& issue : issues) {
            EXPECT_EQ(issue.recovery.find("Deep Scan") != std::string::npos, c.mentionsDeepScan)
                << c.label << ": " << issue.recovery;
            if (!c.mentionsDeepScan) {
                EXPECT_NE(issue.recovery.find("narrower"), std::string::npos) << issue.recovery;
            }
        }
    }
}

TEST_F(FileScannerTest, ParallelIndexMatchesOneWalkOfEachRoot) {
    for (const char* file : {"r1.txt", "A/a1.txt", "A/a2.txt", "A/B/b1.txt", "A/B/C/c1.txt", "r2.txt", "D/d1.txt",
                             "node_modules/n.js", ".hidden/h.txt", "E/.git/g.txt", "E/e1.txt", "r3.txt"}) {
        home.write(std::string("root/") + file, file);
    }
    std::filesystem::create_directory_symlink(home / "root/A", home / "root/link");
    std::filesystem::create_symlink(home / "root/r1.txt", home / "root/file-link");
    std::filesystem::create_directory_symlink(home / "root/D", home / "root/A/link-below");
    const auto scope = selected({"root"});

    for (int depth : {0, 1, 2, 5}) {
        for (std::optional<int> cap : {std::optional<int>{}, std::optional<int>{0}, std::optional<int>{1}, std::optional<int>{4}, std::optional<int>{9}}) {
            for (bool highVolume : {false, true}) {
                SCOPED_TRACE(std::to_string(depth) + " " + (cap ? std::to_string(*cap) : "none") + " " + (highVolume ? "hv" : ""));
                FileScanOptions options;
                options.maximumFilesPerRoot = cap;
                if (highVolume) options.skippedDirectoryNames = FileSystemUtilities::highVolumeSkippedDirectoryNames();
                context.maximumTraversalDepth = depth;
                const auto walked = FileSystemUtilities::recursivelyEnumerateFiles(home / "root", depth, nullptr, std::nullopt,
                                                                                   options.skippedDirectoryNames);
                const bool overflow = cap && static_cast<int>(walked.size()) > *cap;
                auto index = FileScanner().indexScope(context, scope, options);
                expectSharedCut(index.files, walked, cap);
                EXPECT_EQ(index.limitReached, overflow);
            }
        }
    }
}

// Folders are handed between threads while they are listed; a chain of folders deeper than any
// split, whose paths grow past what is handed on, a wide level and links to folders must still
// give the files of one walk, in its order, under every budget.
TEST_F(FileScannerTest, ParallelIndexMatchesOneWalkOfADeepChainAndAWideLevel) {
    std::string chain = "root/chain";
    for (int level = 0; level < 150; ++level) {
        chain += "/chain-folder-" + std::to_string(level);
        if (level % 10 == 0) home.write(chain + "/at-" + std::to_string(level) + ".txt", "c");
        if (level % 25 == 0) home.write(chain + "/side/s.txt", "s");
    }
    home.write(chain + "/bottom.txt", "b");
    ASSERT_GT((home / chain).string().size(), 2000U);
    for (int folder = 0; folder < 40; ++folder) home.write("root/wide/w" + std::to_string(folder) + "/f.txt", "w");
    home.write("root/wide/loose.txt", "l");
    std::filesystem::create_directory_symlink(home / "root/chain", home / (chain + "/back-up"));
    std::filesystem::create_directory_symlink(home / "root/wide", home / "root/wide-link");
    const auto scope = selected({"root"});

    for (int depth : {3, 60, 4096}) {
        for (std::optional<int> cap : {std::optional<int>{}, std::optional<int>{0}, std::optional<int>{5}, std::optional<int>{30}}) {
            SCOPED_TRACE(std::to_string(depth) + " " + (cap ? std::to_string(*cap) : "none"));
            FileScanOptions options;
            options.maximumFilesPerRoot = cap;
            context.maximumTraversalDepth = depth;
            const auto walked = FileSystemUtilities::recursivelyEnumerateFiles(home / "root", depth, nullptr);
            const bool overflow = cap && static_cast<int>(walked.size()) > *cap;
            const auto index = FileScanner().indexScope(context, scope, options);
            expectSharedCut(index.files, walked, cap);
            EXPECT_EQ(index.limitReached, overflow);
        }
    }
}

// A chain deeper than any path the system takes in one call: its file is still indexed, as one
// walk finds it.
TEST_F(FileScannerTest, ParallelIndexReachesTheBottomOfAChainPastThePathLimit) {
    testing::NestedFolders chain{"d", 3000, "leaf.bin", "leaf"};
    ASSERT_TRUE(chain.made());
    context.maximumTraversalDepth = std::numeric_limits<int>::max();
    const auto walked = FileSystemUtilities::recursivelyEnumerateFiles(chain.base(), context.maximumTraversalDepth);
    ASSERT_EQ(walked.size(), 1U);
    const auto index = FileScanner().indexScope(context, FileScanScope::selectedFolders({chain.base()}), FileScanOptions{});
    EXPECT_EQ(index.files, walked);
}

TEST_F(FileScannerTest, OverlappingRootsCountEachFileOnce) {
    home.write("Documents/a.txt", "a");
    home.write("b.txt", "b");
    context.largeFileThresholdBytes = 0;
    const FileScanScope scope({FileScanRoot(home.path(), FileScanScopeKind::homeFolder, std::string("Home")),
                               FileScanRoot(home / "Documents", FileScanScopeKind::selectedFolder)});
    auto result = FileScanner().scan(context, scope, settings, FileScanOptions::comprehensive());
    auto paths = pathsOf(result.candidates, CandidateKind::largeFile);
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"~/Documents/a.txt", "~/b.txt"}));
    for (const auto& candidate : result.candidates) {
        // Home indexed the file first, but the deeper root describes where it lies.
        if (candidate.path == "~/Documents/a.txt") {
            EXPECT_EQ(candidate.metadata.at("scanRootName"), "Documents");
        }
    }
}

TEST_F(FileScannerTest, LargeFilesAreSortedDescribedAndCapped) {
    home.write("Documents/b.mov", std::string(9000, 'b'));
    home.write("Documents/a.mov", std::string(9000, 'a'));
    home.write("Documents/big.zip", std::string(20000, 'z'));
    home.write("Documents/small.txt", "tiny");
    context.largeFileThresholdBytes = 8192;
    auto scope = selected({"Documents"});
    auto result = FileScanner().scan(context, scope, settings, FileScanOptions::comprehensive());
    EXPECT_EQ(pathsOf(result.candidates, CandidateKind::largeFile),
              (std::vector<std::string>{"~/Documents/big.zip", "~/Documents/a.mov", "~/Documents/b.mov"}));
    const auto& big = result.candidates[0];
    EXPECT_EQ(big.displayName, "big.zip");
    EXPECT_EQ(big.safety, SafetyClassification::reviewRecommended);
    EXPECT_EQ(big.behavior, RemovalBehavior::moveToTrash);
    EXPECT_EQ(big.reason, "Large user files are never auto-selected. Review the file before removal.");
    const auto metadata = FileSystemUtilities::metadata(home / "Documents/big.zip");
    EXPECT_EQ(big.sizeBytes, metadata->allocatedSize);
    const auto& m = big.metadata;
    EXPECT_EQ(m.at("group"), "large-and-old");
    EXPECT_EQ(m.at("fileKind"), "archive");
    EXPECT_EQ(m.at("sizeBucket"), "megabytes50To100");
    EXPECT_EQ(m.at("largeFileGroupKey"), "large-file:archive:megabytes50To100:" + m.at("accessBucket"));
    EXPECT_EQ(m.at("thresholdBytes"), "8192");
    EXPECT_EQ(m.at("autoSelected"), "false");
    EXPECT_EQ(m.at("reviewRequired"), "true");
    EXPECT_EQ(m.at("lastAccessed"), formatISO8601(*metadata->contentAccessDate));
    EXPECT_EQ(m.at("modifiedDate"), formatISO8601(*metadata->contentModificationDate));
    EXPECT_EQ(m.at("path"), "~/Documents/big.zip");
    EXPECT_EQ(m.at("previewKind"), "archive");
    EXPECT_EQ(m.at("scanScopeKind"), "selectedFolder");
    EXPECT_EQ(m.at("scanRootPath"), "~/Documents");

    FileScanOptions capped;
    capped.maximumLargeFileCandidates = 1;
    result = FileScanner().scan(context, scope, settings, capped);
    EXPECT_EQ(pathsOf(result.candidates, CandidateKind::largeFile), std::vector<std::string>{"~/Documents/big.zip"});
    ASSERT_EQ(result.issues.size(), 1u);
    EXPECT_EQ(result.issues[0].message, "Large file results were limited to 1 surfaced item(s).");
    EXPECT_EQ(result.issues[0].recovery,
              "Corvane grouped the remaining matches to avoid flooding review and memory. Run a selected-folder review "
              "or Deep Scan with a narrower folder when you need to inspect every matching file.");
}

TEST_F(FileScannerTest, FindsDuplicatesWithTheKeepersReason) {
    home.write("Documents/a.pdf", "the same pdf");
    home.write("Downloads/a.pdf", "the same pdf");
    home.write("Downloads/other.pdf", "different!!!");
    auto result = FileScanner().scan(context, FileScanScope::vellScan(context, VellScanDepth::quick), settings,
                                     FileScanOptions::vellScanQuick());
    ASSERT_EQ(pathsOf(result.candidates, CandidateKind::duplicateFile), std::vector<std::string>{"~/Downloads/a.pdf"});
    const auto& finding = result.candidates[0];
    EXPECT_EQ(finding.metadata.at("smartSelectionReason").substr(0, 54),
              "Lower-priority duplicate copy; recommended keeper is a");
    EXPECT_EQ(finding.metadata.at("recommendedKeepPath"), "~/Documents/a.pdf");
    EXPECT_EQ(finding.metadata.at("batchCleanupEligible"), "true");
    EXPECT_EQ(finding.metadata.at("scanScopeKind"), "vellScanQuick");
    EXPECT_EQ(finding.metadata.at("scanRootName"), "Downloads");
    EXPECT_TRUE(result.issues.empty());
}

TEST_F(FileScannerTest, AnalysisBudgetsAndImageNotices) {
    for (int i = 0; i < 3; ++i) home.write("Pictures/p" + std::to_string(i) + ".jpg", std::string(100 * (i + 1), 'p'));
    home.write("Pictures/notes.txt", "x");
    FileScanOptions options;
    options.maximumDuplicateAnalysisFiles = 2;
    options.maximumSimilarImageAnalysisFiles = 1;
    auto result = FileScanner().scan(context, selected({"Pictures"}), settings, options);
    EXPECT_EQ(messagesOf(result.issues), (std::vector<std::string>{
                                             "Duplicate analysis was limited to 2 of 4 indexed file(s).",
                                             "Similar-image analysis was limited to 1 of 3 image file(s).",
                                         }));
    EXPECT_EQ(result.issues[1].recovery,
              "Run Deep Scan or scan a narrower photo folder when you need broader similar-image matching beyond the "
              "1-image budget.");
    EXPECT_EQ(result.issues[0].recovery,
              "Run Deep Scan or a selected-folder duplicate review when you need duplicate detection beyond the 2-file "
              "analysis budget.");

    // The quick set analyses no images at all and so never reports cutting that analysis.
    auto quick = FileScanner().scan(context, selected({"Pictures"}), settings, FileScanOptions::vellScanQuick());
    EXPECT_TRUE(quick.issues.empty());
    EXPECT_TRUE(pathsOf(quick.candidates, CandidateKind::similarImage).empty());

    const FileScanner scanner;
    std::vector<FileMetadata> images;
    for (const char* name : {"b.jpg", "a.JPEG", "c.png", "big.heic", "x.webp", "d.txt"}) {
        images.push_back(FileMetadata{home / name, false, std::string(name) == "big.heic" ? 5000 : 100, 1, {}, {}, {}});
    }
    EXPECT_EQ(scanner.similarImageCandidateFileCount(images, std::nullopt), 4);
    EXPECT_EQ(scanner.similarImageCandidateFileCount(images, 100), 3);
    // The budget takes the largest images first (then by path), so photos are compared before tiles.
    auto analysed = scanner.similarImageAnalysisFiles(images, 2, std::nullopt);
    ASSERT_EQ(analysed.size(), 2u);
    EXPECT_EQ(analysed[0].url, home / "big.heic");
    EXPECT_EQ(analysed[1].url, home / "a.JPEG");
    EXPECT_TRUE(scanner.similarImageAnalysisFiles(images, 0, std::nullopt).empty());
}

// A download folder the budget keeps out of the index is listed beside the other finders; its
// installer is still found, and a copy of it in the index still makes it an exact duplicate.
TEST_F(FileScannerTest, DownloadFolderPastTheBudgetIsStillSearched) {
    home.write("Documents/copy.dmg", "installer bytes");
    home.write("Downloads/setup.dmg", "installer bytes");
    home.write("Downloads/other.dmg", "another installer");
    FileScanOptions options;
    options.maximumTotalFiles = 1; // shared among two roots, the odd file goes to the first
    const auto result = FileScanner().scan(context, selected({"Documents", "Downloads"}), settings, options);
    EXPECT_EQ(messagesOf(result.issues),
              std::vector<std::string>{"Files scan reached the configured file-indexing budget after 1 file(s)."});
    std::map<std::string, SafetyClassification> downloads;
    for (const auto& candidate : result.candidates) {
        if (candidate.kind == CandidateKind::download) downloads[candidate.path.value_or("?")] = candidate.safety;
    }
    EXPECT_EQ(downloads, (std::map<std::string, SafetyClassification>{
                             {"~/Downloads/other.dmg", SafetyClassification::reviewRecommended},
                             {"~/Downloads/setup.dmg", SafetyClassification::safeDefault},
                         }));
}

TEST_F(FileScannerTest, RootsThatAreFilesLinksMissingOrSkippedNames) {
    home.write("single.bin", "one file");
    home.write("node_modules/pkg/index.js", "module");
    home.write("project/node_modules/dep/index.js", "dep");
    home.write("project/main.js", "main");
    std::filesystem::create_directory_symlink(home / "project", home / "linked");
    context.largeFileThresholdBytes = 0;

    auto result = FileScanner().scan(context, selected({"single.bin", "node_modules", "project", "linked", "missing"}),
                                     settings, FileScanOptions::vellScanQuick());
    auto paths = pathsOf(result.candidates, CandidateKind::largeFile);
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"~/node_modules/pkg/index.js", "~/project/main.js", "~/single.bin"}));
    EXPECT_TRUE(result.issues.empty());

    auto everything = FileScanner().scan(context, selected({"project"}), settings, FileScanOptions::comprehensive());
    EXPECT_EQ(pathsOf(everything.candidates, CandidateKind::largeFile).size(), 2u);
}

TEST_F(FileScannerTest, UnreadableRootGivesANoticeAndTheScanGoesOn) {
    home.write("Documents/big.mov", std::string(10000, 'm'));
    home.mkdir("Locked");
    home.write("Locked/secret.txt", "hidden");
    ::chmod((home / "Documents").c_str(), 0755);
    ::chmod((home / "Documents/big.mov").c_str(), 0644);
    ::chmod((home / "Locked").c_str(), 0000);
    context.largeFileThresholdBytes = 4096;
    const auto scope = selected({"Locked", "Documents"});

    const std::string outcome = testing::runUnprivileged(home.path(), [&] {
        auto result = FileScanner().scan(context, scope, settings, FileScanOptions::comprehensive());
        std::ostringstream out;
        for (const auto& issue : result.issues) out << issue.message << "|" << issue.recovery << "\n";
        for (const auto& path : pathsOf(result.candidates, CandidateKind::largeFile)) out << path << "\n";
        return out.str();
    });
    ::chmod((home / "Locked").c_str(), 0755);
    EXPECT_EQ(outcome, "Files scan could not read " + (home / "Locked").string() +
                           ".|Grant Full Disk Access or choose a folder you can read.\n~/Documents/big.mov\n");
}

// A folder below a root that cannot be read holds files the scan never sees: the notices say how
// many items could not be read, name the first, and that sizes there are not counted.
TEST_F(FileScannerTest, ItemsBelowARootThatCannotBeReadAreNamedInTheNotices) {
    const struct {
        const char* label;
        mode_t mode;
        int count;
        std::string first;
    } cases[] = {
        {"a folder that cannot be listed", 0000, 1, "Documents/Private"},
        {"a folder listed but whose entries cannot be read", 0444, 2, "Documents/Private/b.bin"},
    };
    for (const auto& c : cases) {
        home.write("Documents/a.bin", std::string(3000, 'd'));
        home.write("Documents/Private/b.bin", std::string(3000, 'd')); // a duplicate of a.bin
        home.write("Documents/Private/c.bin", std::string(1000, 'c'));
        ::chmod((home / "Documents").c_str(), 0755);
        ::chmod((home / "Documents/a.bin").c_str(), 0644);
        ::chmod((home / "Documents/Private").c_str(), c.mode);
        const std::string outcome = testing::runUnprivileged(home.path(), [&] {
            auto result = FileScanner().scan(context, selected({"Documents"}), settings, FileScanOptions::comprehensive());
            std::ostringstream out;
            for (const auto& issue : result.issues) out << issue.message << "|" << issue.recovery << "\n";
            return out.str();
        });
        ::chmod((home / "Documents/Private").c_str(), 0755);
        EXPECT_EQ(outcome, "Files scan could not read " + std::to_string(c.count) + " folder(s) or file(s), the first being " +
                               (home / c.first).string() +
                               "; sizes there are not counted.|Grant Full Disk Access so that results cover them too.\n")
            << c.label;
    }
}

TEST_F(FileScannerTest, CancelledScanReturnsWhatItHas) {
    home.write("Documents/a.txt", "a");
    context.cancellationToken = std::make_shared<ScanCancellationToken>();
    context.cancellationToken->cancel();
    context.largeFileThresholdBytes = 0;
    auto result = FileScanner().scan(context, selected({"Documents"}), settings, FileScanOptions::vellScanQuick());
    EXPECT_TRUE(result.candidates.empty());
    EXPECT_TRUE(result.issues.empty());
}

TEST_F(FileScannerTest, HomeScanWithoutRootsAndDeduplication) {
    home.write("Documents/x.bin", std::string(5000, 'x'));
    context.largeFileThresholdBytes = 0;
    auto result = FileScanner().scan(context, std::nullopt, settings, FileScanOptions::comprehensive());
    ASSERT_EQ(result.candidates.size(), 1u);
    EXPECT_EQ(result.candidates[0].metadata.at("scanScopeKind"), "homeFolder");

    ScanCandidate first;
    first.kind = CandidateKind::largeFile;
    first.path = "~/a";
    auto sameKindAndPath = first;
    sameKindAndPath.reason = "again";
    auto otherKind = first;
    otherKind.kind = CandidateKind::download;
    ScanCandidate nameOnly;
    nameOnly.displayName = "~/a";
    nameOnly.kind = CandidateKind::largeFile;
    auto kept = FileScanner::deduplicated({first, sameKindAndPath, otherKind, nameOnly});
    // One row per item: a large file in Downloads is listed once, as the download it is.
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0], otherKind);
    EXPECT_EQ(kept[1], nameOnly);
    auto duplicate = first;
    duplicate.kind = CandidateKind::duplicateFile;
    kept = FileScanner::deduplicated({first, duplicate});
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0], duplicate);
    kept = FileScanner::deduplicated({first, duplicate, otherKind});
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0], otherKind) << "a download finding knows its copy elsewhere";
}

// The bookkeeping's shortcut gives what standardizing every path and testing containment give.
TEST(FileScannerHelpers, StandardPathTextAgreesWithTheFoundationRules) {
    const std::vector<std::string> paths{"/",       "/a",      "/a/b",     "/a/b/",  "//a",     "/a//b",  "/a/./b",
                                         "/a/../b", "/a/b/..", "/a/b/.",   "/.a/b",  "/a/..b",  "/a/b.",  "/ab",
                                         "/a/bc",   "/a/b/c",  "a/b",      "/x/y/z", "/a/b/.hidden"};
    for (const auto& path : paths) {
        std::string scratch;
        const std::string expected = FileSystemUtilities::standardizedPath(path).string();
        EXPECT_EQ(std::string(standardPathText(path, scratch)), expected) << path;
        EXPECT_EQ(isStandardPathText(path), path == expected) << path;
        for (const std::string folder : {"/", "/a", "/a/b", "/x"}) {
            EXPECT_EQ(standardPathIsWithin(expected, folder), FileSystemUtilities::isContained(path, folder))
                << path << " in " << folder;
        }
    }
}

TEST(FileScannerHelpers, AnalysisFilesKeepTheLargestAndPreferredFirst) {
    const std::vector<FileMetadata> files{{"/b.txt", false, 10, 1, {}, {}, {}}, {"/a.txt", false, 10, 1, {}, {}, {}},
                                          {"/c.zip", false, 5, 1, {}, {}, {}}, {"/d.bin", false, 50, 1, {}, {}, {}}};
    EXPECT_EQ(FileScanner::analysisFiles(files, std::nullopt), files);
    EXPECT_EQ(FileScanner::analysisFiles(files, 4), files);
    auto largest = FileScanner::analysisFiles(files, 3);
    ASSERT_EQ(largest.size(), 3u);
    EXPECT_EQ(largest[0].url, "/d.bin");
    EXPECT_EQ(largest[1].url, "/a.txt");
    EXPECT_EQ(largest[2].url, "/b.txt");
    const std::set<std::string> zip{"zip"};
    EXPECT_EQ(FileScanner::analysisFiles(files, 1, &zip)[0].url, "/c.zip");
    EXPECT_TRUE(FileScanner::analysisFiles(files, -1).empty());

    const std::vector<FileMetadata> repeated{{"/x/a", false, 1, 1, {}, {}, {}}, {"/x/./b", false, 2, 2, {}, {}, {}},
                                             {"/x/y/../a", false, 3, 3, {}, {}, {}}, {"/x/b", false, 4, 4, {}, {}, {}}};
    auto unique = FileScanner::uniqueFiles(repeated);
    ASSERT_EQ(unique.size(), 2u);
    EXPECT_EQ(unique[0].allocatedSize, 1);
    EXPECT_EQ(unique[1].allocatedSize, 2);
}

// Whatever the budget, the files kept are the first ones of a stable sort of the whole list:
// preferred extensions, then larger, then by path, ties in list order (repeated paths included).
TEST(FileScannerHelpers, AnalysisFilesMatchAStableSortForEveryBudget) {
    std::vector<FileMetadata> files;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "/d/f" + std::to_string(i % 13) + (i % 5 == 0 ? ".ZIP" : ".txt");
        files.push_back(FileMetadata{name, false, 100 * (i % 3), i, {}, {}, {}});
    }
    const std::set<std::string> zip{"zip"};
    for (const std::set<std::string>* preferred : {static_cast<const std::set<std::string>*>(nullptr), &zip}) {
        auto reference = files;
        std::stable_sort(reference.begin(), reference.end(), [&](const FileMetadata& a, const FileMetadata& b) {
            const bool pa = preferred && preferred->count(lowercasedPathExtension(a.url)) > 0;
            const bool pb = preferred && preferred->count(lowercasedPathExtension(b.url)) > 0;
            if (pa != pb) return pa;
            if (a.allocatedSize != b.allocatedSize) return a.allocatedSize > b.allocatedSize;
            return a.url.native() < b.url.native();
        });
        std::vector<const FileMetadata*> addresses;
        for (const auto& file : files) addresses.push_back(&file);
        for (int limit = 0; limit < static_cast<int>(files.size()); ++limit) {
            const std::vector<FileMetadata> expected(reference.begin(), reference.begin() + limit);
            EXPECT_EQ(FileScanner::analysisFiles(files, limit, preferred), expected) << limit;
            std::vector<FileMetadata> picked;
            for (const FileMetadata* file : FileScanner::analysisFiles(addresses, limit, preferred)) picked.push_back(*file);
            EXPECT_EQ(picked, expected) << limit;
        }
    }
}

} // namespace
} // namespace corvane
