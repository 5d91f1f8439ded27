// The results list: the overview's presence, paging of rows and cards with their footers and the
// next counter values, the primary action of each kind of finding, the reveal and compare buttons,
// the detail lines of silicon-health and local-AI findings, and the group tiles.

#include <gtest/gtest.h>

#include <map>

#include "CorvaneApp/ReviewViews/ResultsListPresenter.hpp"
#include "ReviewFixtures.hpp"

namespace corvane::app::reviewtest {
namespace {

struct ListStage {
    std::shared_ptr<const ResultsIndex> index;
    int rows = 30;
    int groups = 8;

    explicit ListStage(std::vector<ScanCandidate> list) : index(ResultsIndex::build(std::move(list))) {}

    ResultsListPresentation present(bool scanning = false, bool executing = false, bool preparing = false) const {
        return ResultsListPresenter::present(
            {*index, rows, groups, 30, scanning, executing, preparing, "en_US", {"en_US", "UTC"}, HomeLayoutKind::macOS});
    }
    void pressShowNext() { rows = present().nextVisibleRowCount; }
    void pressShowMoreGroups() { groups = present().nextVisibleGroupCount; }
};

// `count` cards: every candidate in a card of its own (a distinct group key each).
std::vector<ScanCandidate> listManyGroups(int count) {
    std::vector<ScanCandidate> list;
    for (int i = 0; i < count; ++i) {
        auto candidate = reviewCandidate("g" + std::to_string(i));
        candidate.metadata["scanRootName"] = "root" + std::to_string(i);
        list.push_back(candidate);
    }
    return list;
}

TEST(ResultsList, RowPagingAndFooter) {
    EXPECT_FALSE(ListStage(reviewSafeList(30)).present().footerShown);

    ListStage small(reviewSafeList(31));
    auto p = small.present();
    ASSERT_TRUE(p.footerShown);
    EXPECT_EQ(p.rows.size(), 30U);
    EXPECT_EQ(p.rowDisplaySummary, "Showing 30 of 31 items; remaining items are summarized in the groups above.");
    EXPECT_TRUE(p.showNextShown);
    EXPECT_EQ(p.showNextTitle, "Show next 1");
    small.pressShowNext();
    EXPECT_EQ(small.rows, 31);
    p = small.present();
    EXPECT_EQ(p.rowDisplaySummary, "Showing all 31 items.");
    EXPECT_FALSE(p.showNextShown);
    EXPECT_FALSE(p.useGroupsPillShown);
    EXPECT_EQ(p.rows.size(), 31U);
    EXPECT_FALSE(p.rows.back().dividerAfter);
    EXPECT_TRUE(p.rows.front().dividerAfter);

    ListStage large(reviewSafeList(1000));
    for (int press = 0; press < 6; ++press) large.pressShowNext();
    EXPECT_EQ(large.present().showNextAccessibilityValue, "210 of 1000 currently visible");
    large.pressShowNext();
    p = large.present();
    EXPECT_EQ(large.rows, 240);
    EXPECT_EQ(p.rows.size(), 240U);
    EXPECT_EQ(p.rowDisplaySummary,
              "Showing 240 items; 760 more stay summarized in the groups above to keep the app responsive.");
    EXPECT_FALSE(p.showNextShown);
    EXPECT_TRUE(p.useGroupsPillShown);
    // A later, shorter list clamps the old counter instead of resetting it.
    large.index = ResultsIndex::build(reviewSafeList(40));
    p = large.present();
    EXPECT_EQ(p.rows.size(), 40U);
    EXPECT_EQ(p.rowDisplaySummary, "Showing all 40 items.");
}

TEST(ResultsList, OverviewAndGroupPaging) {
    const auto one = ListStage(reviewSafeList(10)).present();
    EXPECT_FALSE(one.overviewShown);
    EXPECT_EQ(one.accessibilityValue, "10 items, 1 group, 10 KB");
    EXPECT_TRUE(ListStage(reviewSafeList(11)).present().overviewShown);
    EXPECT_TRUE(ListStage(listManyGroups(2)).present().overviewShown);
    EXPECT_EQ(ListStage({}).present().accessibilityValue, "0 items, 0 groups, Zero KB");
    const auto single = ListStage(reviewSafeList(1)).present();
    EXPECT_EQ(single.accessibilityValue, "1 item, 1 group, 1 KB");

    EXPECT_FALSE(ListStage(listManyGroups(8)).present().groupPagerShown);
    ListStage nine(listManyGroups(9));
    auto p = nine.present();
    EXPECT_EQ(p.overviewLine, "9 groups from 9 items");
    EXPECT_EQ(p.tiles.size(), 8U);
    EXPECT_TRUE(p.groupPagerShown);
    EXPECT_EQ(p.groupDisplaySummary, "+ 1 more group(s)");
    EXPECT_TRUE(p.showMoreGroupsShown);
    EXPECT_EQ(p.showMoreGroupsAccessibilityValue, "8 of 9 currently visible");
    nine.pressShowMoreGroups();
    p = nine.present();
    EXPECT_EQ(p.groupDisplaySummary, "Showing all 9 group(s).");
    EXPECT_FALSE(p.showMoreGroupsShown);
    EXPECT_FALSE(p.groupedSummaryPillShown);

    ListStage sixty(listManyGroups(60));
    for (int press = 0; press < 5; ++press) sixty.pressShowMoreGroups();
    p = sixty.present();
    EXPECT_EQ(p.tiles.size(), 48U);
    EXPECT_EQ(p.groupDisplaySummary,
              "Showing 48 group(s); smaller groups stay summarized to keep review responsive.");
    EXPECT_FALSE(p.showMoreGroupsShown);
    EXPECT_TRUE(p.groupedSummaryPillShown);
}

TEST(ResultsList, PrimaryActionOfEachKindOfFinding) {
    auto quarantine = reviewCandidate("q", SafetyClassification::reviewRecommended, RemovalBehavior::quarantine,
                                      CandidateKind::malwareThreat, CorvaneModule::guardModule);
    quarantine.metadata["batchCleanupEligible"] = "true";
    auto revealNoPath = reviewCandidate("r", SafetyClassification::reviewRecommended, RemovalBehavior::revealOnly);
    revealNoPath.path.reset();
    auto managed = revealNoPath;
    managed.displayName = "m";
    managed.metadata["managementAction"] = "openLoginItems";
    struct Case {
        ScanCandidate candidate;
        std::string title;
        std::string icon;
        std::string style;
        std::string tone;
        bool enabled;
        ResultRowOperation operation;
        bool reveal;
    };
    const std::vector<Case> cases{
        {reviewCandidate("c"), "Clean", "trash", "primary", "brand", true, ResultRowOperation::requestManualTrash, true},
        {reviewBatchCandidate("b"), "Review cleanup", "trash", "primary", "energy", true,
         ResultRowOperation::requestManualTrash, true},
        {quarantine, "Quarantine", "lock.doc", "primary", "danger", true, ResultRowOperation::requestManualTrash, true},
        {reviewCandidate("s", SafetyClassification::reviewRecommended, RemovalBehavior::revokePermission),
         "Open Settings", "arrow.right.circle", "ghost", "brand", true, ResultRowOperation::openCandidateWorkflow, true},
        {reviewCandidate("l", SafetyClassification::reviewRecommended, RemovalBehavior::disable), "Open Login Items",
         "arrow.right.circle", "ghost", "brand", true, ResultRowOperation::openCandidateWorkflow, true},
        {reviewCandidate("t", SafetyClassification::reviewRecommended, RemovalBehavior::update, CandidateKind::trash),
         "Review Trash", "arrow.right.circle", "ghost", "brand", true, ResultRowOperation::openCandidateWorkflow, true},
        {reviewCandidate("d", SafetyClassification::reviewRecommended, RemovalBehavior::revealOnly), "Reveal", "folder",
         "ghost", "brand", true, ResultRowOperation::revealCandidateInFinder, false},
        {revealNoPath, "Reveal", "folder", "ghost", "brand", false, ResultRowOperation::revealCandidateInFinder, false},
        {managed, "Reveal", "folder", "ghost", "brand", true, ResultRowOperation::openCandidateWorkflow, false},
        {reviewCandidate("h", SafetyClassification::highRisk, RemovalBehavior::quarantine), "High risk", "lock", "ghost",
         "brand", false, ResultRowOperation::openCandidateWorkflow, true},
        {reviewCandidate("x", SafetyClassification::blocked), "Blocked", "lock", "ghost", "brand", false,
         ResultRowOperation::openCandidateWorkflow, true},
    };
    for (const auto& c : cases) {
        const auto p = ListStage({c.candidate}).present();
        ASSERT_EQ(p.rows.size(), 1U);
        const auto& row = p.rows.front();
        EXPECT_EQ(row.primary.title, c.title) << c.candidate.displayName;
        EXPECT_EQ(row.primary.symbol, c.icon) << c.candidate.displayName;
        EXPECT_EQ(row.primary.style, c.style) << c.candidate.displayName;
        if (c.style == "primary") {
            EXPECT_EQ(row.primary.tone, c.tone) << c.candidate.displayName;
        }
        EXPECT_EQ(row.primary.enabled, c.enabled) << c.candidate.displayName;
        EXPECT_EQ(row.primaryOperation, c.operation) << c.candidate.displayName;
        EXPECT_EQ(row.revealShown, c.reveal) << c.candidate.displayName;
        EXPECT_EQ(row.primary.accessibilityLabel, c.title + " " + c.candidate.displayName);
    }
    const auto blocked = ListStage({cases.back().candidate}).present().rows.front();
    EXPECT_EQ(blocked.safetyLabel, "Blocked");
    EXPECT_EQ(blocked.safetyTone, "neutral");
    EXPECT_EQ(blocked.primary.accessibilityHint,
              "Corvane cannot act on this item until permissions or safety policy allow it.");
    EXPECT_EQ(ListStage({cases[9].candidate}).present().rows.front().safetyTone, "danger");
    EXPECT_EQ(blocked.revealAccessibilityLabel, "Reveal x in Finder");

    // A scan or an action batch disables every primary button; reveal and compare stay.
    const std::vector<ScanCandidate> pair{reviewSimilarImage("a.jpg", "ff00"), reviewSimilarImage("b.jpg", "ff00")};
    for (const auto& [scanning, executing] : {std::pair{true, false}, std::pair{false, true}}) {
        const auto row = ListStage(pair).present(scanning, executing).rows.front();
        EXPECT_FALSE(row.primary.enabled);
        EXPECT_TRUE(row.revealShown);
        EXPECT_TRUE(row.compareShown);
        EXPECT_TRUE(row.compareEnabled);
    }
    EXPECT_FALSE(ListStage(pair).present(false, false, true).rows.front().compareEnabled);
}

TEST(ResultsList, CompareOnlyForListedImagesSharingAHash) {
    const ListStage stage({reviewSimilarImage("a.jpg", "ff00"), reviewSimilarImage("b.jpg", "ff00"),
                           reviewSimilarImage("c.jpg", "0f0f"), reviewSimilarImage("d.jpg", ""),
                           reviewSimilarImage("e.jpg", "")});
    const auto p = stage.present();
    EXPECT_TRUE(p.rows[0].compareShown);
    EXPECT_TRUE(p.rows[1].compareShown);
    EXPECT_FALSE(p.rows[2].compareShown);
    EXPECT_FALSE(p.rows[3].compareShown);
    EXPECT_FALSE(p.rows[4].compareShown);
    EXPECT_EQ(stage.index->similarImageCluster(1), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(p.rows[0].compareAccessibilityLabel, "Compare similar images for a.jpg");
    // A large cache with the same hash is no image and forms no cluster.
    auto cache = reviewCandidate("cache");
    cache.metadata["perceptualHash"] = "0f0f";
    EXPECT_FALSE(ListStage({reviewSimilarImage("c.jpg", "0f0f"), cache}).present().rows[0].compareShown);
}

TEST(ResultsList, DetailLines) {
    const LocaleFormatters formatters("en_US", {"en_US", "UTC"});
    auto memory = reviewCandidate("Browser", SafetyClassification::reviewRecommended, RemovalBehavior::terminateProcess,
                                  CandidateKind::memoryPressure, CorvaneModule::siliconHealth);
    EXPECT_EQ(ResultsListPresenter::detailText(memory, formatters), "process \u00B7 0% RAM \u00B7 Reason for Browser.");
    memory.metadata = {{"workloadKind", "web-browser-tabs"}, {"physicalMemoryPercent", "42"},
                       {"recommendedControl", "Close tabs"}};
    EXPECT_EQ(ResultsListPresenter::detailText(memory, formatters), "web browser tabs \u00B7 42% RAM \u00B7 Close tabs");

    auto swap = reviewCandidate("Swap", SafetyClassification::reviewRecommended, RemovalBehavior::revealOnly,
                                CandidateKind::ssdSwapWriteRisk, CorvaneModule::siliconHealth);
    for (const char* rate : {"abc", "0", "-5", "12x"}) {
        swap.metadata = {{"swapWriteBytesPerHour", rate}, {"recommendation", "Add memory"}};
        EXPECT_EQ(ResultsListPresenter::detailText(swap, formatters), "monitor \u00B7 Add memory") << rate;
    }
    swap.metadata = {{"swapWriteBytesPerHour", "2000000"}, {"writeCycleSignal", "elevated"}};
    EXPECT_EQ(ResultsListPresenter::detailText(swap, formatters), "elevated \u00B7 2 MB/hr \u00B7 Reason for Swap.");
    // This desktop's list says the signal in words, as the popover's swap card does.
    const auto desktop = HomeLayoutKind::freedesktop;
    EXPECT_EQ(ResultsListPresenter::detailText(swap, formatters, desktop),
              "Swap writes are elevated \u00B7 2 MB/hr \u00B7 Reason for Swap.");
    swap.metadata = {{"recommendation", "Add memory"}};
    EXPECT_EQ(ResultsListPresenter::detailText(swap, formatters, desktop), "Swap writes are moderate \u00B7 Add memory");

    auto model = reviewCandidate("weights", SafetyClassification::reviewRecommended, RemovalBehavior::moveToTrash,
                                 CandidateKind::userCache, CorvaneModule::localAI);
    EXPECT_EQ(ResultsListPresenter::detailText(model, formatters),
              std::string(title(CorvaneModule::localAI)) + " \u00B7 " + std::string(title(CandidateKind::userCache)) +
                  " \u00B7 Review");
    model.metadata = {{"provider", "Ollama"}, {"artifactCategory", "model-blob"}, {"selectionPolicy", "review-first"}};
    EXPECT_EQ(ResultsListPresenter::detailText(model, formatters), "Ollama \u00B7 model blob \u00B7 review first");

    auto plain = reviewCandidate("plain");
    EXPECT_EQ(ResultsListPresenter::detailText(plain, formatters), "~/Library/Caches/plain");
    plain.path.reset();
    EXPECT_EQ(ResultsListPresenter::detailText(plain, formatters), "Reason for plain.");
}

// A size measured only in part never reads as all of the item: its row, its card and the list's
// total say so, and every card is the sum of its rows.
TEST(ResultsList, APartialSizeReadsAsPartialInItsRowAndItsCard) {
    const LocaleFormatters formatters("en_US", {"en_US", "UTC"});
    auto appA = reviewCandidate("appA", SafetyClassification::safeDefault, RemovalBehavior::moveToTrash,
                                CandidateKind::userCache, CorvaneModule::clean, 6'800'000);
    appA.metadata["sizeIsPartial"] = "true";
    auto whole = reviewCandidate("whole", SafetyClassification::safeDefault, RemovalBehavior::moveToTrash,
                                 CandidateKind::userCache, CorvaneModule::clean, 1'000'000);
    auto logs = reviewCandidate("logs", SafetyClassification::safeDefault, RemovalBehavior::moveToTrash,
                                CandidateKind::userLog, CorvaneModule::clean, 4'800'000);
    logs.path = "~/.local/state/app/logs";
    const auto p = ListStage({appA, whole, logs}).present();
    ASSERT_EQ(p.rows.size(), 3u);
    std::map<std::string, const ResultRowPresentation*> rows;
    for (const auto& row : p.rows) rows[row.name] = &row;
    EXPECT_EQ(rows.at("appA")->sizeText, formatters.fileSize(6'800'000) + "+");
    EXPECT_NE(rows.at("appA")->accessibilityValue.find("at least " + formatters.fileSize(6'800'000)), std::string::npos);
    EXPECT_EQ(rows.at("whole")->sizeText, formatters.fileSize(1'000'000));
    ASSERT_EQ(p.tiles.size(), 2u);
    for (const auto& tile : p.tiles) {
        if (tile.title == "User caches") {
            EXPECT_EQ(tile.sizeText, formatters.fileSize(7'800'000) + "+");
        } else {
            EXPECT_EQ(tile.sizeText, formatters.fileSize(4'800'000)) << tile.title;
        }
    }
    EXPECT_EQ(p.totalSize, formatters.fileSize(12'600'000) + "+");
    EXPECT_EQ(p.accessibilityValue, "3 items, 2 groups, at least " + formatters.fileSize(12'600'000));
    const auto allWhole = ListStage({whole, logs}).present();
    EXPECT_EQ(allWhole.totalSize, formatters.fileSize(5'800'000));
    EXPECT_EQ(allWhole.accessibilityValue, "2 items, 2 groups, " + formatters.fileSize(5'800'000));
}

TEST(ResultsList, GroupTiles) {
    const LocaleFormatters formatters("en_US", {"en_US", "UTC"});
    ScanResultGroup group;
    group.id = "g";
    group.module = CorvaneModule::clean;
    group.title = "User caches";
    group.detail = "Rebuilt by apps.";
    group.count = 1;
    group.totalBytes = 1500;
    struct Case {
        VellScanSelectionDisposition disposition;
        SafetyClassification safety;
        std::string label;
        std::string tone;
    };
    const std::vector<Case> cases{
        {VellScanSelectionDisposition::autoSelected, SafetyClassification::safeDefault, "Safe", "brand"},
        {VellScanSelectionDisposition::needsReview, SafetyClassification::safeWithAppClosed, "Close app", "energy"},
        {VellScanSelectionDisposition::needsReview, SafetyClassification::reviewRecommended, "Confirm", "energy"},
        {VellScanSelectionDisposition::manualWorkflow, SafetyClassification::reviewRecommended, "Workflow", "soft"},
        {VellScanSelectionDisposition::blocked, SafetyClassification::blocked, "Blocked", "danger"},
    };
    for (const auto& c : cases) {
        group.disposition = c.disposition;
        group.safety = c.safety;
        const auto tile = ResultsListPresenter::groupTile(group, formatters);
        EXPECT_EQ(tile.pillLabel, c.label);
        EXPECT_EQ(tile.pillTone, c.tone);
        EXPECT_EQ(tile.accessibilityValue, "1 item, 2 KB, " + c.label);
    }
    const auto tile = ResultsListPresenter::groupTile(group, formatters);
    EXPECT_EQ(tile.itemsText, "1");
    EXPECT_EQ(tile.accessibilityLabel, "User caches");
    EXPECT_EQ(tile.accessibilityHint, "Rebuilt by apps.");
    group.count = 3;
    EXPECT_EQ(ResultsListPresenter::groupTile(group, formatters).accessibilityValue, "3 items, 2 KB, Blocked");
}

} // namespace
} // namespace corvane::app::reviewtest
