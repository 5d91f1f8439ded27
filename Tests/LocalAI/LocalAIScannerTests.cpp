/*
 * Checks how the scan turns inventory rows into findings. For each row it walks the location
 * within a depth limit and a file budget, sums up what it meets, and combines that summary with
 * the row's texts and metadata. Locations without content give no finding, while reached budgets
 * and unreadable items are reported as notices beside the findings. The tests write small trees
 * into a temporary home, scan them and compare sizes, metadata, notices, order and progress. Sizes
 * are compared with the allocated size of the files on disk, so the checks do not assume a block
 * size.
 */
#include <gtest/gtest.h>

#include "CorvaneCore/LocalAI/LocalAIScanner.hpp"
#include "LocalAITestSupport.hpp"
#include "Support/Unprivileged.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::LocalAIHome;

// Returns a pointer into the result, which must outlive it, or null if no finding has this path.
// Paths are compared in their "~/" form.
const ScanCandidate* scannedAt(const LocalAIScanResult& result, const std::string& path) {
    for (const auto& candidate : result.candidates) {
        if (candidate.path == path) return &candidate;
    }
    return nullptr;
}

// The depth chooses the budget and the scanner's maximum caps it: depth 8 allows 20000 files,
// while depth 6 with a maximum of 10000 gives 10000. Depths 0 and 4 both give 5000, unless the
// maximum is lower, as with depth 2 and 3000.
TEST(LocalAIScanner, TheFileBudgetGrowsWithDepthUpToTheScannersMaximum) {
    const struct {
        int depth;
        std::int64_t maximum;
        std::string budget;
    } cases[] = {
        {4, 50'000, "5000"}, {8, 50'000, "20000"}, {12, 50'000, "50000"}, {6, 10'000, "10000"},
        {0, 50'000, "5000"}, {9, 30'000, "30000"}, {2, 3'000, "3000"},
    };
    LocalAIHome fixture;
    fixture.file(".npm/index-v5", 100);
    for (const auto& test : cases) {
        const LocalAIScanner scanner{test.maximum, std::nullopt};
        EXPECT_EQ(std::to_string(scanner.fileBudget(test.depth)), test.budget);
        const auto result = scanner.scan(fixture.context(test.depth));
        const auto* npm = scannedAt(result, "~/.npm");
        ASSERT_NE(npm, nullptr) << test.depth;
        // The metadata must show the same number as fileBudget, so that a reader can tell what
        // limit the finding was measured under.
        EXPECT_EQ(npm->metadata.at("scanFileBudget"), test.budget) << test.depth;
    }
}

// Exactly five files with a budget of five count as complete; the sixth sets the limit flag. In
// both cases fileCount is 5, so the flag is what tells a full count from a cut one.
TEST(LocalAIScanner, OneFileOverTheBudgetMarksTheFindingAndRaisesTheNotice) {
    for (const int files : {5, 6}) {
        LocalAIHome fixture;
        for (int i = 0; i < files; ++i) fixture.file(".lmstudio/models/m" + std::to_string(i) + ".gguf", 100);
        // At depth 12 the maximum of 5 decides the budget, so a handful of files is enough to
        // reach it.
        const LocalAIScanner scanner{5, std::nullopt};
        const auto result = scanner.scan(fixture.context(12));
        ASSERT_EQ(result.candidates.size(), 1u);
        const auto& candidate = result.candidates[0];
        EXPECT_EQ(candidate.metadata.at("fileCount"), "5");
        // A full but not exceeded budget must raise no notice.
        if (files == 5) {
            EXPECT_EQ(candidate.metadata.at("scanLimitReached"), "false");
            EXPECT_TRUE(result.issues.empty());
            continue;
        }
        EXPECT_EQ(candidate.metadata.at("scanLimitReached"), "true");
        ASSERT_EQ(result.issues.size(), 1u);
        EXPECT_EQ(result.issues[0].module, CorvaneModule::localAI);
        EXPECT_EQ(result.issues[0].message,
                  "Local AI scan reached the per-artifact file budget while mapping LM Studio Model store.");
        EXPECT_EQ(result.issues[0].recovery, "Results include the first 5 files for this artifact. Run Deep Scan or review "
                                             "a narrower tool cache before cleanup.");
    }
}

TEST(LocalAIScanner, AFindingCarriesTheRowTheSummaryAndTheTexts) {
    LocalAIHome fixture;
    const auto big = fixture.file(".lmstudio/models/owner/model.Q4.GGUF", 9000);
    const auto small = fixture.file(".lmstudio/models/owner/readme.md", 10);
    fixture.file(".lmstudio/models/owner/node_modules/skipped.bin", 50'000); // build and dependency folders are skipped
    // Both skipped files are larger than the model, so counting either one would change the size,
    // the file count and the largest file checked below.
    fixture.file(".lmstudio/models/owner/.hidden.bin", 50'000);
    const auto result = LocalAIScanner{}.scan(fixture.context(12));
    const auto* found = scannedAt(result, "~/.lmstudio/models");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->module, CorvaneModule::localAI);
    EXPECT_EQ(found->kind, CandidateKind::aiModelWeight);
    EXPECT_EQ(found->displayName, "LM Studio Model store");
    EXPECT_EQ(found->behavior, RemovalBehavior::moveToTrash);
    // The size is the space the two files take on disk, not the sum of their 9000 and 10 bytes.
    EXPECT_EQ(found->sizeBytes, LocalAIHome::allocated(big) + LocalAIHome::allocated(small));
    // Row labels, the measured summary and the derived texts share one map. Comparing it whole
    // catches a missing key as well as an unexpected one.
    EXPECT_EQ(found->metadata, (Metadata{
                                   {"provider", "LM Studio"},
                                   {"family", "Model store"},
                                   {"rootPath", "~/.lmstudio/models"},
                                   {"fileCount", "2"},
                                   {"scanLimitReached", "false"},
                                   {"scanFileBudget", "50000"},
                                   {"containsModelWeights", "true"},
                                   {"containsVectorIndex", "false"},
                                   {"containsPromptHistory", "false"},
                                   {"safePurgePolicy", "review-first"},
                                   {"privacyRisk", "medium"},
                                   {"recreateHint", "download the model again from LM Studio"},
                                   {"artifactCategory", "model-weights"},
                                   {"managementAction", "Review model owner, last-used workflow, and re-download source "
                                                        "before moving unused weights to Trash."},
                                   {"selectionPolicy", "manual-review"},
                                   {"cleanupRisk", "large-redownload-or-offline-loss"},
                                   {"largestFile", "~/.lmstudio/models/owner/model.Q4.GGUF"},
                                   {"largestFileBytes", std::to_string(LocalAIHome::allocated(big))},
                               }));
}

// Calls candidate() with a row built by hand, so the catalogue and the sorting play no part.
TEST(LocalAIScanner, RowMetadataWinsAndOverridesTheMeasuredSize) {
    LocalAIHome fixture;
    const auto store = fixture.folder("store");
    fixture.file("store/a.txt", 10);
    LocalAIInventoryItem row;
    row.provider = "Chroma";
    row.family = "Vector database";
    row.url = store;
    row.kind = CandidateKind::vectorDatabase;
    // This rating leads to the purge policy "close-local-ai-apps-first" expected below.
    row.safety = SafetyClassification::safeWithAppClosed;
    // An override is used only if the whole text is a number: "+77" becomes 77, while "12x" and
    // "+-3" are ignored and the measured size stays. "0" and "-3" are valid numbers but not
    // positive, so the row gives no finding; the -1 in the table stands for that outcome.
    const struct {
        std::string override;
        std::int64_t size;
    } cases[] = {{"123456", 123456}, {"+77", 77}, {"12x", LocalAIHome::allocated(store / "a.txt")},
                   {"+-3", LocalAIHome::allocated(store / "a.txt")}, {"", LocalAIHome::allocated(store / "a.txt")},
                   {"0", -1}, {"-3", -1}};
    for (const auto& test : cases) {
        // Assigned anew for each case, so nothing is carried over from the one before.
        row.metadata = {{"sizeOverrideBytes", test.override}, {"selectionPolicy", "mine"}};
        const auto found = LocalAIScanner{}.candidate(row, fixture.context());
        if (test.size < 0) {
            EXPECT_FALSE(found) << test.override;
            continue;
        }
        ASSERT_TRUE(found) << test.override;
        EXPECT_EQ(found->sizeBytes, test.size);
        // A derived value would otherwise fill selectionPolicy; the row's own entry takes
        // precedence, while the keys it does not set are still derived.
        EXPECT_EQ(found->metadata.at("selectionPolicy"), "mine");
        EXPECT_EQ(found->metadata.at("safePurgePolicy"), "close-local-ai-apps-first");
        // The folder holds just a text file, so the flag follows from the row's kind and not from
        // what was found in it.
        EXPECT_EQ(found->metadata.at("containsVectorIndex"), "true") << "a vector store without index files";
        EXPECT_EQ(found->metadata.at("privacyRisk"), "high");
        EXPECT_EQ(found->metadata.at("cleanupRisk"), "privacy-or-data-loss");
    }
}

// Some catalogue locations are files rather than folders, so measuring has to accept a path with
// nothing below it.
TEST(LocalAIScanner, ALocationThatIsOneFileIsItsOwnLargestFile) {
    LocalAIHome fixture;
    const auto history = fixture.file(".gemini/antigravity-cli/history.jsonl", 700);
    const auto result = LocalAIScanner{}.scan(fixture.context());
    const auto* found = scannedAt(result, "~/.gemini/antigravity-cli/history.jsonl");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->metadata.at("fileCount"), "1");
    EXPECT_EQ(found->metadata.at("largestFile"), "~/.gemini/antigravity-cli/history.jsonl");
    EXPECT_EQ(found->sizeBytes, LocalAIHome::allocated(history));
    EXPECT_EQ(found->metadata.at("containsPromptHistory"), "true");

    // Measured directly, without a row whose kind could set the flag: containsModelWeights must
    // come from the file itself.
    const auto weights = fixture.file("loose/model.gguf", 100);
    const auto summary = LocalAIScanner::traversalSummary(weights, 8, 10);
    EXPECT_EQ(summary.fileCount, 1);
    EXPECT_TRUE(summary.containsModelWeights);
    // largestFile is optional and has to be present before it is read.
    ASSERT_TRUE(summary.largestFile);
    EXPECT_EQ(summary.largestFile->url, weights);
}

// The depth counts folders below the location, whose own files are at level 0. Depth 4 therefore
// finds f0 to f4, five files, and depth 0 finds f0 alone. Eight is the ceiling: depth 12 still
// gives nine files, although eleven are there.
TEST(LocalAIScanner, MeasuringReachesAtMostEightFolderLevelsBelowTheLocation) {
    LocalAIHome fixture;
    std::string folder = ".cache/pip";
    // Writes one file at each level before going one folder deeper, so the file count tells
    // directly how far the walk went.
    for (int level = 0; level <= 10; ++level) {
        fixture.file(folder + "/f" + std::to_string(level), 10);
        folder += "/d" + std::to_string(level);
    }
    const struct {
        int depth;
        std::string fileCount;
    } cases[] = {{0, "1"}, {1, "2"}, {4, "5"}, {8, "9"}, {12, "9"}};
    for (const auto& test : cases) {
        const auto result = LocalAIScanner{}.scan(fixture.context(test.depth));
        ASSERT_EQ(result.candidates.size(), 1u) << test.depth;
        EXPECT_EQ(result.candidates[0].metadata.at("fileCount"), test.fileCount) << test.depth;
    }
}

TEST(LocalAIScanner, EmptyMissingAndLinkedLocationsGiveNothing) {
    LocalAIHome fixture;
    fixture.folder(".chroma/empty/inner");            // folders only: their blocks are not content
    fixture.file(".lancedb/zero.lance", 0);           // files of no size
    // Lies outside the home and has real content, so following one of the links below would
    // produce a finding and fail the test.
    const auto elsewhere = fixture.file("../elsewhere/data.bin", 5000);
    fs::create_directories(fixture.home / ".cache/torch/hub");
    // The location itself is the link here, not something inside it; its parent folders are real.
    fs::create_directory_symlink(elsewhere.parent_path(), fixture.home / ".cache/torch/hub/checkpoints");
    fs::create_directories(fixture.home / ".codex");
    // The same for a link that leads to a file instead of a folder.
    fs::create_symlink(elsewhere, fixture.home / ".codex/sessions");
    const auto result = LocalAIScanner{}.scan(fixture.context());
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(result.candidates.empty()) << result.candidates.front().displayName;
    EXPECT_TRUE(result.issues.empty());
}

// What the scan may not read in a model store is not measured, so the scan says so: how many
// items, the first of them, and that sizes there are not counted; what it could read stays found.
TEST(LocalAIScanner, WhatCannotBeReadIsNamedInTheNotices) {
    // A folder without any permission counts as one unreadable item. With read permission alone
    // its names can be listed but not looked at, so both files in it are counted and a.gguf is the
    // first. If the store itself is closed, nothing is left to measure and there is no finding.
    const struct {
        std::string locked; // below the home
        fs::perms mode;
        std::string first;  // below the home
        int count;
        bool found;         // the readable rest of the store still gives its finding
    } cases[] = {
        {".lmstudio/models/private", fs::perms::none, ".lmstudio/models/private", 1, true},
        {".lmstudio/models/private", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
         ".lmstudio/models/private/a.gguf", 2, true}, // listed, but nothing in it can be looked at
        {".lmstudio/models", fs::perms::none, ".lmstudio/models", 1, false},
    };
    for (const auto& test : cases) {
        LocalAIHome fixture;
        fixture.file(".lmstudio/models/open.gguf", 5000);
        fixture.file(".lmstudio/models/private/a.gguf", 3000);
        fixture.file(".lmstudio/models/private/b.gguf", 3000);
        const auto locked = fixture.home / test.locked;
        // The files are written first, because nothing could be added to the folder once it is
        // closed.
        fs::permissions(locked, test.mode);
        // Permission bits do not hold back the superuser, so the scan goes through this helper.
        // The outcome is returned as text: one line for the finding, then one line per notice with
        // message and recovery split by a bar.
        const auto outcome = testing::runUnprivileged(fixture.temp.path(), [&] {
            const auto result = LocalAIScanner{}.scan(fixture.context());
            std::string text = scannedAt(result, "~/.lmstudio/models") != nullptr ? "found\n" : "none\n";
            for (const auto& issue : result.issues) text += issue.message + "|" + issue.recovery + "\n";
            return text;
        });
        // The permissions are given back before the checks, as the second scan below needs to read
        // the folder.
        fs::permissions(locked, fs::perms::owner_all);
        EXPECT_EQ(outcome, std::string(test.found ? "found\n" : "none\n") + "Local AI scan could not read " +
                               std::to_string(test.count) + " folder(s) or file(s), the first being " +
                               (fixture.home / test.first).string() +
                               "; sizes there are not counted.|Grant Full Disk Access so that results cover them too.\n")
            << test.locked;
        // The same tree scanned again with its permissions restored raises no notice, so the one
        // above came from the closed folder.
        EXPECT_TRUE(LocalAIScanner{}.scan(fixture.context()).issues.empty()) << test.locked;
    }
}

TEST(LocalAIScanner, FindingsComeLargestFirstAndEqualSizesInCatalogueOrder) {
    LocalAIHome fixture;
    // Written before the Chroma file but expected after it, so the order of creation cannot
    // explain the result. Both files are 100 bytes long, which makes their sizes tie.
    fixture.file(".npm/a", 100);             // row 31 of the tool rows
    fixture.file(".chroma/a", 100);          // a fixed model-store row, before the tool rows
    fixture.file(".cache/pip/a", 100'000);
    const auto result = LocalAIScanner{}.scan(fixture.context());
    ASSERT_EQ(result.candidates.size(), 3u);
    EXPECT_EQ(result.candidates[0].displayName, "pip XDG package cache");
    EXPECT_EQ(result.candidates[1].displayName, "Chroma Vector database");
    EXPECT_EQ(result.candidates[2].displayName, "npm Package cache");
}

TEST(LocalAIScanner, ProgressNamesTheRowAndCountsItsFiles) {
    LocalAIHome fixture;
    fixture.file(".npm/one", 10);
    fixture.file(".npm/two", 10);
    std::vector<LocalAIScanProgress> reports;
    // Each report is copied, so the sequence can be examined after the scan has ended.
    const auto result = LocalAIScanner{}.scan(fixture.context(), [&](const LocalAIScanProgress& p) { reports.push_back(p); });
    ASSERT_EQ(result.candidates.size(), 1u);
    ASSERT_GE(reports.size(), 3u);

    const auto& first = reports.front();
    EXPECT_EQ(first.stage, LocalAIScanStage::inventory);
    // The total is known from the first report on and equals the number of inventory rows for a
    // home without hub repositories.
    EXPECT_EQ(first.totalArtifacts, 110);
    EXPECT_EQ(first.currentWorkDescription, "Inventorying Local AI locations");
    EXPECT_DOUBLE_EQ(first.fractionComplete, 0.02);

    std::vector<std::string> npmTexts;
    // Holds for the reports of all rows, including the many locations that do not exist in this
    // home.
    for (const auto& report : reports) {
        EXPECT_GE(report.fractionComplete, 0.0);
        EXPECT_LE(report.fractionComplete, 0.98);
        if (report.currentArtifactName == "npm Package cache") npmTexts.push_back(report.currentWorkDescription);
    }
    // One text at the start, one per file and one at the end. The count appears with the first
    // file and uses the singular for it. The exact comparison also fails on a repeated report.
    EXPECT_EQ(npmTexts, (std::vector<std::string>{"Mapping npm Package cache", "Mapping npm Package cache \u00B7 1 file",
                                                  "Mapping npm Package cache \u00B7 2 files", "Mapped npm Package cache"}));

    const auto& last = reports.back();
    EXPECT_EQ(last.stage, LocalAIScanStage::finishing);
    // Locations without content count as scanned too, so the number reaches the total although
    // there is just one finding.
    EXPECT_EQ(last.scannedArtifacts, 110);
    EXPECT_EQ(last.candidateCount, 1);
    EXPECT_EQ(last.mappedBytes, result.candidates[0].sizeBytes);
    EXPECT_EQ(last.currentWorkDescription, "Finalizing Local AI map");
    // No row is being worked on any more, so the name is cleared instead of keeping the last one.
    EXPECT_FALSE(last.currentArtifactName);
    // The scan's last report stays below 1, and even below the upper bound of 0.98.
    EXPECT_DOUBLE_EQ(last.fractionComplete, 0.96);
}

// Values outside the range are moved to its nearest end: -0.5 becomes 0 and 1.5 becomes 0.98,
// while 0.5 is kept. Stage names are matched with their case, so "Measuring" gives no stage.
TEST(LocalAIScanner, ProgressFractionsAndStagesAreClampedAndParsed) {
    EXPECT_EQ(LocalAIScanProgress::clampedFraction(-0.5), 0.0);
    EXPECT_EQ(LocalAIScanProgress::clampedFraction(1.5), 0.98);
    EXPECT_EQ(LocalAIScanProgress::clampedFraction(0.5), 0.5);
    EXPECT_EQ(parseLocalAIScanStage("measuring"), LocalAIScanStage::measuring);
    EXPECT_EQ(parseLocalAIScanStage("Measuring"), std::nullopt);
}

// Cancelling is not an error: the scan returns normally, and a listener still gets the finishing
// report that tells it to stop waiting.
TEST(LocalAIScanner, ACancelledScanStillFinishesAndReturnsWhatItHas) {
    LocalAIHome fixture;
    fixture.file(".npm/a", 100);
    auto context = fixture.context();
    context.cancellationToken = std::make_shared<ScanCancellationToken>();
    // Cancelled before the scan starts, so the outcome does not depend on timing.
    context.cancellationToken->cancel();
    std::vector<LocalAIScanProgress> reports;
    const auto result = LocalAIScanner{}.scan(context, [&](const LocalAIScanProgress& p) { reports.push_back(p); });
    EXPECT_TRUE(result.candidates.empty());
    // Two reports in all means that no row was announced in between, and the .npm file, which
    // would otherwise give a finding, was not measured.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports.back().stage, LocalAIScanStage::finishing);
}

} // namespace
} // namespace corvane
