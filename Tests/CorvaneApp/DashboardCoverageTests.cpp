// The dashboard's lower blocks: recommendations, the status panel and the care coverage tiles, with
// the modules' one-line summaries the tiles speak.

#include "CorvaneApp/DashboardScreen/DashboardPresenter.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "CorvaneCore/Actions/ActionExecutor.hpp"
#include "CorvaneCore/Foundation/CorvaneModuleSummary.hpp"
#include "CorvaneCore/Scan/VellScanSelectionPlanner.hpp"

namespace corvane::app {
namespace {

// Checks what DashboardPresenter::present makes of a DashboardInput for the recommendation rows,
// the status tiles and the care tiles, including the text given to accessibility. The fixture
// starts in the direct edition with no report and no scan; a test changes input, calls present()
// and compares the result. publish() turns a list of candidates into the report figures that input
// holds. A presentation reflects input as it was at the call, so input must be set up first and
// present() called again after each change. The last test needs no fixture and checks shortSummary
// by itself.
const std::string coverageDash = "\u2013";
// Used for the count and the dot before any scan, and for the dot alone when a running scan leaves
// the module out or has sent no progress yet.
const ThemeColorToken coverageQuaternary{"ink", "quaternary", 1.0};
const ThemeColorToken coveragePrimary{"ink", "primary", 1.0};
// The dot of a module that finished without findings, and of the module being scanned now, even if
// that one already has findings.
const ThemeColorToken coverageBrand{"palette", "brand", 1.0};
// The brand colour at lower opacity: the module belongs to the running scan but its turn has not
// come.
const ThemeColorToken coverageQueued{"palette", "brand", 0.45};
// The dot of a module that finished with at least one finding.
const ThemeColorToken coverageEnergy{"palette", "energy", 1.0};

// Candidates differ only in module, name and size; the other fields are fixed, so a changed figure
// can come only from those three. The path is built from the name, so distinct names give distinct
// paths.
ScanCandidate coverageCandidate(CorvaneModule module, std::string name, std::int64_t bytes) {
    ScanCandidate candidate;
    candidate.module = module;
    candidate.kind = CandidateKind::userCache;
    candidate.displayName = name;
    candidate.path = "~/" + name;
    candidate.sizeBytes = bytes;
    candidate.safety = SafetyClassification::safeDefault;
    candidate.behavior = RemovalBehavior::moveToTrash;
    return candidate;
}

// The index goes into the id, the title and the detail, so a row in the result can be traced back
// to its place in the input list.
CorvaneRecommendation coverageRecommendation(int index, CorvaneModule module = CorvaneModule::clean) {
    CorvaneRecommendation recommendation;
    recommendation.id = "r" + std::to_string(index);
    recommendation.module = module;
    recommendation.title = "Step " + std::to_string(index);
    recommendation.detail = "Detail " + std::to_string(index) + ".";
    return recommendation;
}

struct DashboardCoverageFixture : ::testing::Test {
    DashboardInput input;

    // Locale and time zone are pinned so that expected texts do not depend on the machine running
    // the tests. The policy has to be set before the scan modules, which are derived from it. A
    // test that swaps the policy or the enabled modules later keeps this list unless it assigns a
    // new one.
    DashboardCoverageFixture() {
        input.settings.preferredLocaleIdentifier = "en_US";
        input.formatting = {"en_US", "UTC"};
        input.policy = CorvaneDistributionPolicy("direct");
        input.scanDisplayModules = input.policy.scanModules(input.settings.enabledModules);
    }

    // Expected sizes go through the formatter with the fixture's locale, so a test checks which
    // byte total was chosen and not how it is spelled.
    std::string size(std::int64_t bytes) const { return formatFileSize(bytes, "en_US"); }

    // Replaces the report held by input; a second call does not add to the first.
    void publish(std::vector<ScanCandidate> candidates) {
        ScanReport report;
        report.candidates = std::move(candidates);
        // The executor gets paths that are not meant to exist, so planning is not tied to a real
        // quarantine or home folder. The plan reads report.candidates, because the parameter has
        // been moved from by then.
        const VellScanSelectionPlanner planner(ActionExecutor("/nonexistent/Quarantine", "/nonexistent/home"));
        input.report = std::make_shared<const DashboardReportFigures>(
            DashboardReportFigures::build(report, planner.plan(report.candidates)));
    }

    DashboardPresentation present() const { return DashboardPresenter::present(input); }

    // Returns a reference into the presentation passed in, so a caller that keeps the reference
    // must keep the presentation in a variable too. A temporary is enough only when the tile is
    // read within the same expression.
    static const DashboardCareTile& tile(const DashboardPresentation& p, CorvaneModule module) {
        for (const auto& tile : p.careTiles) {
            if (tile.module == module) return tile;
        }
        ADD_FAILURE() << "no tile " << toString(module);
        // The failure is recorded and the test goes on with the first tile, so later mismatches
        // may follow from this one. There must be at least one tile to fall back on.
        return p.careTiles.front();
    }
};

TEST_F(DashboardCoverageFixture, RecommendationsShowFourRowsWithDividersBetween) {
    // The trailing text counts all recommendations while the list stops at four rows. With 7 the
    // text reads "7 active", 4 rows appear, and 3 dividers stand between them.
    const struct {
        int count;
        const char* trailing;
        std::size_t rows;
        std::size_t dividers;
    } cases[] = {{0, "0 active", 0, 0}, {1, "1 active", 1, 0}, {4, "4 active", 4, 3}, {7, "7 active", 4, 3}};
    for (const auto& c : cases) {
        input.recommendations.clear();
        for (int i = 0; i < c.count; ++i) input.recommendations.push_back(coverageRecommendation(i));
        const auto p = present();
        EXPECT_EQ(p.recommendationsTrailing, c.trailing);
        // Stops the test on a wrong row count, since the checks below take the first and last row.
        ASSERT_EQ(p.recommendationRows.size(), c.rows) << c.count;
        std::size_t dividers = 0;
        for (const auto& row : p.recommendationRows) dividers += row.dividerAfter ? 1 : 0;
        EXPECT_EQ(dividers, c.dividers) << c.count;
        // With no recommendations there is no first or last row to look at.
        if (c.rows > 0) {
            EXPECT_FALSE(p.recommendationRows.back().dividerAfter);
            EXPECT_EQ(p.recommendationRows.front().title, "Step 0"); // published order
        }
    }
    // The input still holds the seven recommendations of the last case, so the all-clear texts are
    // filled in even when there are rows to show.
    EXPECT_EQ(present().recommendationsEyebrow, "Next steps");
    EXPECT_EQ(present().recommendationsTitle, "Recommended for you");
    EXPECT_EQ(present().allClearTitle, "All clear");
    EXPECT_EQ(present().allClearDetail, "No recommendations right now");
}

TEST_F(DashboardCoverageFixture, RecommendationRowNamesItsModuleAndSpeaksTheDetail) {
    input.recommendations = {coverageRecommendation(1, CorvaneModule::files)};
    // The row is copied, because the presentation it comes from is a temporary that ends with this
    // statement.
    const auto row = present().recommendationRows.at(0);
    EXPECT_EQ(row.title, "Step 1");
    EXPECT_EQ(row.moduleTitle, "Files");
    EXPECT_EQ(row.module, CorvaneModule::files);
    EXPECT_EQ(row.accessibilityValue, "Files, Detail 1.");
    EXPECT_EQ(row.accessibilityHint, "Opens the Files care surface.");
}

TEST_F(DashboardCoverageFixture, StatusPanelTiles) {
    input.settings.vellScanDepth = VellScanDepth::deep;
    auto p = present();
    EXPECT_EQ(p.statusEyebrow, "This Mac");
    EXPECT_EQ(p.statusTitle, "Status");
    // The tiles are addressed by position from here on, so their number is settled first and a
    // reordering of the panel breaks these checks.
    ASSERT_EQ(p.statusTiles.size(), 5u);
    EXPECT_EQ(p.statusTiles[0].label, "Last scan");
    EXPECT_EQ(p.statusTiles[0].value, "Never");
    EXPECT_EQ(p.statusTiles[1].value, "Deep");
    EXPECT_EQ(p.statusTiles[2].label, "Protection");
    EXPECT_EQ(p.statusTiles[2].value, "Ready");
    EXPECT_EQ(p.statusTiles[4].label, "Findings");
    // Before any scan the hero says nothing was scanned: no count of findings either.
    EXPECT_EQ(p.statusTiles[4].value, coverageDash);
    EXPECT_EQ(p.statusTiles[4].symbol, "tray.full");
    // A running scan alone turns the dash into a count, even with no report and no progress. The
    // flag is cleared again so that the checks below run outside a scan.
    input.isScanning = true;
    EXPECT_EQ(present().statusTiles[4].value, "0");
    input.isScanning = false;

    // The protection word follows the databases' freshness.
    const struct {
        // One database that is not current is enough for "Review": current with stale gives
        // "Review", current with current gives "Current". With no cards at all the word stays
        // "Ready".
        std::vector<DatabaseFreshnessStatus> statuses;
        const char* word;
    } cases[] = {
        {{}, "Ready"},
        {{DatabaseFreshnessStatus::current, DatabaseFreshnessStatus::current}, "Current"},
        {{DatabaseFreshnessStatus::current, DatabaseFreshnessStatus::stale}, "Review"},
        {{DatabaseFreshnessStatus::expired}, "Review"},
    };
    for (const auto& c : cases) {
        // Each case must see only its own cards; leftovers from the previous case would change the
        // word.
        input.databaseStatusCards.clear();
        for (const auto status : c.statuses) {
            DatabaseStatusCard card;
            card.freshness.status = status;
            input.databaseStatusCards.push_back(card);
        }
        EXPECT_EQ(present().statusTiles[2].value, c.word);
    }

    // "Review" beside the mosaic's threat count says which database needs it.
    const auto databaseCard = [](const char* title, DatabaseFreshnessStatus status) {
        DatabaseStatusCard card;
        card.title = title;
        card.freshness.status = status;
        return card;
    };
    // From here the titles matter, because the detail names the databases concerned. The current
    // one is left out of the sentence.
    input.databaseStatusCards = {databaseCard("Safety Rules", DatabaseFreshnessStatus::current),
                                 databaseCard("Malware Signatures", DatabaseFreshnessStatus::stale)};
    // Each state is a sentence in words, never the status's code ("stale").
    EXPECT_EQ(present().statusTiles[2].detail, "Malware Signatures are out of date.");
    EXPECT_EQ(present().statusTiles[2].accessibilityHint, "Malware Signatures are out of date.");
    // Two databases in different states each get their own clause, joined by "and" in the order of
    // the cards.
    input.databaseStatusCards[0].freshness.status = DatabaseFreshnessStatus::expired;
    EXPECT_EQ(present().statusTiles[2].detail, "Safety Rules have expired and Malware Signatures are out of date.");
    input.databaseStatusCards[1].freshness.status = DatabaseFreshnessStatus::missing;
    EXPECT_EQ(present().statusTiles[2].detail, "Safety Rules have expired and Malware Signatures are missing.");
    // Once both share the same state, the titles give way to a single sentence about all
    // databases.
    input.databaseStatusCards[0].freshness.status = DatabaseFreshnessStatus::stale;
    input.databaseStatusCards[1].freshness.status = DatabaseFreshnessStatus::stale;
    EXPECT_EQ(present().statusTiles[2].detail, "All databases are out of date.");
    input.databaseStatusCards[0].freshness.status = DatabaseFreshnessStatus::current;
    input.databaseStatusCards[1].freshness.status = DatabaseFreshnessStatus::current;
    EXPECT_EQ(present().statusTiles[2].detail, "");

    // The two findings belong to different modules, so a count of 2 shows that the tile adds up
    // across modules.
    publish({coverageCandidate(CorvaneModule::clean, "a", 1), coverageCandidate(CorvaneModule::files, "b", 2)});
    EXPECT_EQ(present().statusTiles[4].value, "2");
}

TEST_F(DashboardCoverageFixture, StoreEditionCoverageAndStatus) {
    input.policy = CorvaneDistributionPolicy("mac-app-store-free");
    // A database card is present on purpose: in this edition the third tile shows the edition and
    // not the protection word, whatever cards exist.
    input.databaseStatusCards.push_back(DatabaseStatusCard{});
    const auto p = present();
    EXPECT_EQ(p.statusTiles[2].label, "Edition");
    EXPECT_EQ(p.statusTiles[2].value, "Read-only");
    EXPECT_EQ(p.careTitle, "Read-only health");
    EXPECT_EQ(p.careTrailing, "2 modules");
    ASSERT_EQ(p.careTiles.size(), 2u);
    EXPECT_EQ(p.careTiles[0].module, CorvaneModule::siliconHealth);
    EXPECT_EQ(p.careTiles[1].module, CorvaneModule::monitor);

    // Only the policy changes back, which shows that the title and the number of modules follow
    // from it alone.
    input.policy = CorvaneDistributionPolicy("direct");
    EXPECT_EQ(present().careTitle, "Everything you can tune");
    EXPECT_EQ(present().careTrailing, "11 modules");
    EXPECT_EQ(present().careEyebrow, "Care surfaces");
}

TEST_F(DashboardCoverageFixture, TilesBeforeAnyScan) {
    const auto p = present();
    ASSERT_EQ(p.careTiles.size(), 11u);
    for (const auto& tile : p.careTiles) {
        EXPECT_EQ(tile.countText, coverageDash);
        EXPECT_EQ(tile.countColor, coverageQuaternary);
        EXPECT_EQ(tile.dotColor, coverageQuaternary);
        EXPECT_EQ(tile.detail, "Not scanned yet");
        // The summary is built with the same policy as the input, since its wording can depend on
        // the edition. The literal texts after the loop pin the wording for one module.
        EXPECT_EQ(tile.accessibilityValue, "Not scanned. " + std::string(shortSummary(tile.module, input.policy)));
    }
    EXPECT_EQ(tile(p, CorvaneModule::clean).accessibilityValue, "Not scanned. Caches, logs, trash, mail, dev debris.");
    EXPECT_EQ(tile(p, CorvaneModule::clean).accessibilityLabel, "Open Clean");
    EXPECT_EQ(tile(p, CorvaneModule::clean).accessibilityHint, "Opens the Clean care surface.");
}

TEST_F(DashboardCoverageFixture, TilesDuringAScan) {
    // The last report found two files; this scan runs clean, guard, tune, files; tune is current,
    // clean (with findings) and guard (without) are done, files waits; apps is left out.
    publish({coverageCandidate(CorvaneModule::apps, "old.app", 50), coverageCandidate(CorvaneModule::apps, "x", 5)});
    input.isScanning = true;
    input.scanControlState = VellScanControlState(true, false, false, false);
    input.scanDisplayModules = {CorvaneModule::clean, CorvaneModule::guardModule, CorvaneModule::tune,
                                CorvaneModule::files};
    VellScanProgress progress;
    progress.phase = VellScanProgress::Phase::scanning;
    progress.currentModule = CorvaneModule::tune;
    // The modules run in the order of scanDisplayModules, so a finished count of 2 covers clean
    // and guardModule and leaves tune, at index 2, as the next one.
    progress.completedModules = 2;
    progress.totalModules = 4;
    // The count for clean is 3 although only two live candidates are listed for it. The mismatch
    // shows where each figure comes from: the tile says 3 from this map and sums 1,000 + 2,000 =
    // 3,000 bytes from the live list. Modules missing from the map count as 0.
    progress.moduleCandidateCounts = {{CorvaneModule::clean, 3}, {CorvaneModule::tune, 1}};
    progress.liveCandidates = {coverageCandidate(CorvaneModule::clean, "c1", 1'000),
                               coverageCandidate(CorvaneModule::clean, "c2", 2'000),
                               coverageCandidate(CorvaneModule::tune, "t1", 10)};
    // Input holds a pointer, so progress must outlive the present() calls, and later changes to it
    // are seen by the next call without being assigned again.
    input.scanProgress = &progress;
    const auto p = present();

    // The detail line does not tell finished from waiting: clean, guardModule and files all read
    // "Queued in VellScan", and only the dot separates them. The apps tile keeps its count of 2
    // from the earlier report, but its spoken size is 0 bytes and not 55, as the live list holds
    // nothing for it.
    const struct {
        CorvaneModule module;
        const char* count;
        ThemeColorToken dot;
        const char* detail;
        std::string spoken;
    } cases[] = {
        {CorvaneModule::clean, "3", coverageEnergy, "Queued in VellScan",
         "3 findings, " + size(3'000) + ", included in active scan. Caches, logs, trash, mail, dev debris."},
        {CorvaneModule::guardModule, "0", coverageBrand, "Queued in VellScan",
         "0 findings, " + size(0) + ", included in active scan. Malware, privacy, permissions."},
        {CorvaneModule::tune, "1", coverageBrand, "Scanning now",
         "1 findings, " + size(10) + ", included in active scan. Maintenance, startup, snapshots."},
        {CorvaneModule::files, "0", coverageQueued, "Queued in VellScan",
         "0 findings, " + size(0) + ", included in active scan. Large files, duplicates, downloads."},
        {CorvaneModule::apps, "2", coverageQuaternary, "Not in active scan",
         "2 findings, " + size(0) + ", not in active scan. Uninstall, leftovers, updates."},
    };
    for (const auto& c : cases) {
        const auto& t = tile(p, c.module);
        EXPECT_EQ(t.countText, c.count) << toString(c.module);
        EXPECT_EQ(t.countColor, coveragePrimary) << toString(c.module);
        EXPECT_EQ(t.dotColor, c.dot) << toString(c.module);
        EXPECT_EQ(t.detail, c.detail) << toString(c.module);
        EXPECT_EQ(t.accessibilityValue, c.spoken) << toString(c.module);
    }

    // Between modules: the module at the finished count has not finished yet, the one before has.
    progress.currentModule.reset();
    // With no current module, position alone decides. Two are finished, so guardModule at index 1
    // is done and tune at index 2 is back to waiting, although it already has a finding.
    const auto between = present();
    EXPECT_EQ(tile(between, CorvaneModule::tune).dotColor, coverageQueued);
    EXPECT_EQ(tile(between, CorvaneModule::tune).detail, "Queued in VellScan");
    EXPECT_EQ(tile(between, CorvaneModule::guardModule).dotColor, coverageBrand);
}

// No progress is set here, so the tiles have only the module list to go by. The count is already
// "0" and no longer a dash, the detail tells included modules from the rest, and the dots stay
// neutral for both.
TEST_F(DashboardCoverageFixture, TilesOfAScanWhoseProgressHasNotArrived) {
    input.isScanning = true;
    input.scanControlState = VellScanControlState(true, false, false, false);
    input.scanDisplayModules = {CorvaneModule::clean, CorvaneModule::files};
    const auto p = present();
    EXPECT_EQ(tile(p, CorvaneModule::clean).countText, "0");
    EXPECT_EQ(tile(p, CorvaneModule::clean).dotColor, coverageQuaternary);
    EXPECT_EQ(tile(p, CorvaneModule::clean).detail, "Queued in VellScan");
    EXPECT_EQ(tile(p, CorvaneModule::files).detail, "Queued in VellScan");
    EXPECT_EQ(tile(p, CorvaneModule::tune).dotColor, coverageQuaternary);
    EXPECT_EQ(tile(p, CorvaneModule::tune).detail, "Not in active scan");
}

TEST_F(DashboardCoverageFixture, TilesAfterAScan) {
    // Only clean is enabled, yet files still gets a tile with its finding, size and colour. The
    // setting shows only in the spoken text, as "enabled" or "disabled".
    input.settings.enabledModules = {CorvaneModule::clean};
    publish({coverageCandidate(CorvaneModule::files, "one", 1'500'000)});
    const auto p = present();
    const auto& clean = tile(p, CorvaneModule::clean);
    // Once a report exists, a module without findings shows zero and a size of zero bytes, not the
    // dash used before any scan.
    EXPECT_EQ(clean.countText, "0");
    EXPECT_EQ(clean.dotColor, coverageBrand);
    EXPECT_EQ(clean.detail, size(0));
    EXPECT_EQ(clean.accessibilityValue, "0 findings, " + size(0) + ", enabled. Caches, logs, trash, mail, dev debris.");
    const auto& files = tile(p, CorvaneModule::files);
    EXPECT_EQ(files.countText, "1");
    EXPECT_EQ(files.countColor, coveragePrimary);
    EXPECT_EQ(files.dotColor, coverageEnergy);
    EXPECT_EQ(files.detail, size(1'500'000));
    EXPECT_EQ(files.accessibilityValue,
              "1 findings, " + size(1'500'000) + ", disabled. Large files, duplicates, downloads.");
}

TEST_F(DashboardCoverageFixture, ByteSumsOfAModuleSaturate) {
    // Either size fits in 64 bits, but their sum does not. The total has to stop at the largest
    // value, as signed overflow is undefined in C++ and a wrapped sum would come out negative.
    const std::int64_t huge = std::numeric_limits<std::int64_t>::max() - 10;
    publish({coverageCandidate(CorvaneModule::files, "a", huge), coverageCandidate(CorvaneModule::files, "b", huge)});
    EXPECT_EQ(tile(present(), CorvaneModule::files).detail, size(std::numeric_limits<std::int64_t>::max()));
}

// The storage map's findings are the home folder and its largest descendants: the tile holds the
// folder's bytes once, as the module's banner does, not the sum over the nested items.
// The storage map's nodes (the home and its largest folders) are a map of the disk: its tile
// counts them and shows no module total, which summed the home with its own folders.
TEST_F(DashboardCoverageFixture, StorageMapTileShowsNoModuleTotal) {
    auto home = coverageCandidate(CorvaneModule::storageMap, "", 2'600'000);
    // The helper would give "~/" for an empty name, while the home folder itself is "~".
    home.path = "~";
    auto cache = coverageCandidate(CorvaneModule::storageMap, ".cache", 2'584'000);
    auto fonts = coverageCandidate(CorvaneModule::storageMap, ".cache/fontconfig", 1'900'000);
    // The files candidate is the counterpart: its tile still shows a byte total. Adding up the
    // three nested items would give 7,084,000 bytes for a home of 2,600,000.
    publish({home, cache, fonts, coverageCandidate(CorvaneModule::files, "one", 10)});
    const auto p = present();
    EXPECT_EQ(tile(p, CorvaneModule::storageMap).countText, "3");
    EXPECT_EQ(tile(p, CorvaneModule::storageMap).detail, "Disk map");
    // Only the start is compared, which leaves the wording after "enabled" open; the whole text is
    // printed on failure.
    EXPECT_TRUE(tile(p, CorvaneModule::storageMap).accessibilityValue.starts_with("3 findings, enabled"))
        << tile(p, CorvaneModule::storageMap).accessibilityValue;
    EXPECT_EQ(tile(p, CorvaneModule::files).detail, size(10));
}

TEST(DashboardShortSummary, EveryModuleHasOne) {
    const CorvaneDistributionPolicy direct("direct");
    const CorvaneDistributionPolicy store("mac-app-store-free");
    const struct {
        CorvaneModule module;
        // A reference, so both policies have to be declared before the table and outlive it.
        const CorvaneDistributionPolicy& policy;
        const char* summary;
    } cases[] = {
        {CorvaneModule::clean, direct, "Caches, logs, trash, mail, dev debris."},
        {CorvaneModule::guardModule, direct, "Malware, privacy, permissions."},
        {CorvaneModule::guardModule, store, "Privacy traces and permissions."},
        {CorvaneModule::tune, direct, "Maintenance, startup, snapshots."},
        {CorvaneModule::apps, direct, "Uninstall, leftovers, updates."},
        {CorvaneModule::files, direct, "Large files, duplicates, downloads."},
        {CorvaneModule::storageMap, direct, "Visual size map, drill-down."},
        {CorvaneModule::cloud, direct, "iCloud, Drive, OneDrive, Dropbox."},
        {CorvaneModule::localAI, direct, "Models, AI CLIs, editor caches."},
        {CorvaneModule::siliconHealth, store, "Swap writes, memory pressure."},
        {CorvaneModule::monitor, direct, "Live vitals and graphs."},
        {CorvaneModule::shredder, direct, "Secure delete, confirmed."},
        // Modules without a summary of their own read their title.
        {CorvaneModule::vellScan, direct, "VellScan"},
        {CorvaneModule::dashboard, direct, "Ridev Edoz"},
        {CorvaneModule::testing, direct, "Testing"},
    };
    // The module name in the message tells which row failed, since all rows share this one check.
    for (const auto& c : cases) EXPECT_EQ(shortSummary(c.module, c.policy), c.summary) << toString(c.module);

    // The overload without an edition asks the running program's.
    const ScopedDistributionChannel storeChannel(std::string("mac-app-store-free"));
    EXPECT_EQ(shortSummary(CorvaneModule::guardModule), "Privacy traces and permissions.");
}

} // namespace
} // namespace corvane::app
