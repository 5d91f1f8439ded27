// The storage map view: its tint rule, tile and slice text thresholds, navigation through
// breadcrumbs, taps and rows, the list's order and the spoken summary, the sunburst's geometry and
// hit tests, the footer's hand-offs to the view model, and the tree build (unreadable root,
// cancellation when the view goes away, a result dropped after the state was replaced).

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <numbers>

#include "CorvaneApp/StorageMap/StorageMapPresentationVariant.hpp"
#include "CorvaneApp/StorageMap/StorageMapPresenter.hpp"
#include "CorvaneApp/StorageMap/StorageMapScene.hpp"
#include "CorvaneApp/StorageMap/StorageMapViewController.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"
#include "CorvaneCore/StorageMap/StorageMapViewBuilder.hpp"
#include "ViewModelOperationsFixture.hpp"

namespace corvane::app {
namespace {

StorageNode mapViewFile(const std::string& path, std::int64_t size) {
    StorageNode node;
    node.path = path;
    node.name = std::filesystem::path(path).filename().string();
    node.sizeBytes = size;
    return node;
}

StorageNode mapViewFolder(const std::string& path, std::int64_t size, std::vector<StorageNode> children = {}) {
    StorageNode node = mapViewFile(path, size);
    node.isDirectory = true;
    node.children = std::move(children);
    return node;
}

// /r holding A (with B, which holds a file) and an empty folder E, whose children are all 0 bytes.
StorageNode mapViewTree() {
    return mapViewFolder(
        "/r", 1000,
        {mapViewFolder("/r/A", 600, {mapViewFolder("/r/A/B", 400, {mapViewFile("/r/A/B/f", 400)}), mapViewFile("/r/A/g", 200)}),
         mapViewFolder("/r/E", 300, {mapViewFile("/r/E/z", 0)}), mapViewFile("/r/h", 100)});
}

StorageMapViewState mapViewBuilt(StorageNode root) {
    StorageMapViewState state;
    state.isBuildingTree = true;
    StorageMapViewRules::finishBuild(state, std::make_shared<const StorageMapTree>(std::move(root)), "/r",
                                     HomeLayoutKind::macOS);
    return state;
}

std::string mapViewCurrent(const StorageMapViewState& state) { return StorageMapViewRules::currentNode(state)->path; }

StorageMapSizeTexts& mapViewSizes() {
    static StorageMapSizeTexts sizes("en_US", {"en_US", "UTC"});
    return sizes;
}

StorageMapFolderPresentation mapViewPresent(const StorageNode& node, StorageMapGraphicStyle style, double width = 900,
                                            double height = 380, bool dark = false) {
    return StorageMapPresenter::folder(node, style, width, height, StorageMapPresenter::palette("storageMap", dark), dark,
                                       mapViewSizes());
}

TEST(StorageMapViewRules, IntensityOpacityFollowsTheShareAndReadsNaNAsEmpty) {
    struct Case {
        double fraction;
        double light;
        double dark;
    };
    for (const auto& c : {Case{0, 0.2, 0.16}, Case{1.0 / 3, 0.65, 0.46}, Case{1, 0.65, 0.46}, Case{-0.5, 0.2, 0.16},
                          Case{std::numeric_limits<double>::quiet_NaN(), 0.2, 0.16}}) {
        EXPECT_NEAR(StorageMapViewRules::intensityOpacity(c.fraction, false), c.light, 1e-9) << c.fraction;
        EXPECT_NEAR(StorageMapViewRules::intensityOpacity(c.fraction, true), c.dark, 1e-9) << c.fraction;
    }
    EXPECT_EQ(storageMapPercent(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(storageMapPercent(0.125), 13);
}

TEST(StorageMapViewRules, TileAndSliceTextThresholds) {
    EXPECT_EQ(storageMapTileText(60, 30), (StorageMapTileText{true, false}));
    EXPECT_EQ(storageMapTileText(70, 50), (StorageMapTileText{true, true}));
    EXPECT_EQ(storageMapTileText(50, 100), (StorageMapTileText{false, false}));
    EXPECT_FALSE(storageMapSliceShowsName(1, 0.22, 0.24, 0.62, 380));
    EXPECT_TRUE(storageMapSliceShowsName(1, 0.23, 0.24, 0.62, 380));
    EXPECT_FALSE(storageMapSliceShowsName(1, 1.0, 0.24, 0.62, 100)); // a 19-point ring
    EXPECT_DOUBLE_EQ(storageMapDepthFade(2), 0.82);
    EXPECT_DOUBLE_EQ(storageMapDepthFade(3), 0.65);

    // A single child fills the whole area, so its tile is the area: the presenter applies the rule.
    const auto folder = mapViewFolder("/r", 10, {mapViewFile("/r/x", 10)});
    const auto tile = mapViewPresent(folder, StorageMapGraphicStyle::treemap, 60, 30).graphic.items.at(0);
    EXPECT_TRUE(tile.showsName);
    EXPECT_FALSE(tile.showsSize);
    EXPECT_EQ(tile.accessibilityLabel, "x, file, 10 bytes, 100 percent of r");
    EXPECT_EQ(tile.accessibilityHint, "Selects this file for review-first removal.");
}

TEST(StorageMapViewRules, BreadcrumbJumpsAreRecordedSoBackReturnsDeeper) {
    auto state = mapViewBuilt(mapViewTree());
    // At the root: one disabled crumb, no way back.
    auto screen = StorageMapPresenter::present(state, nullptr, {}, mapViewSizes());
    ASSERT_EQ(screen.crumbs.size(), 1u);
    EXPECT_TRUE(screen.crumbs[0].current);
    EXPECT_FALSE(screen.backEnabled);

    StorageMapViewRules::handleTap(state, "/r/A", true);
    StorageMapViewRules::handleTap(state, "/r/A/B", true);
    EXPECT_EQ(mapViewCurrent(state), "/r/A/B");
    StorageMapViewRules::navigate(state, *state.tree->node("/r/A"));
    EXPECT_EQ(state.navigationState->backStack.back(), "/r/A/B");
    screen = StorageMapPresenter::present(state, nullptr, {}, mapViewSizes());
    ASSERT_EQ(screen.crumbs.size(), 2u);
    EXPECT_EQ(screen.crumbs[1].accessibilityLabel, "Breadcrumb A");
    EXPECT_TRUE(screen.backEnabled);
    // The crumb of the folder shown does nothing.
    const auto before = state.navigationState;
    StorageMapViewRules::navigate(state, *state.tree->node("/r/A"));
    EXPECT_EQ(state.navigationState, before);
    StorageMapViewRules::goBack(state);
    EXPECT_EQ(mapViewCurrent(state), "/r/A/B");
    // Navigation never touched the selection: the last tap's folder stays selected.
    EXPECT_EQ(state.selectionState.selectedPath, "/r/A/B");

    // A forced rebuild lands on the new root with nothing selected.
    state.statusMessage = "old";
    EXPECT_TRUE(StorageMapViewRules::beginBuild(state, true));
    EXPECT_FALSE(state.tree);
    EXPECT_FALSE(state.selectionState.selectedPath);
    EXPECT_FALSE(state.statusMessage);
    EXPECT_FALSE(StorageMapViewRules::beginBuild(state, true)); // one build at a time
    StorageMapViewRules::finishBuild(state, std::make_shared<const StorageMapTree>(mapViewTree()), "/r",
                                     HomeLayoutKind::macOS);
    EXPECT_EQ(mapViewCurrent(state), "/r");
    EXPECT_TRUE(state.navigationState->backStack.empty());
}

TEST(StorageMapViewRules, EmptyFoldersOnlySelectOnTapButARowDrills) {
    auto state = mapViewBuilt(mapViewTree());
    const auto* empty = state.tree->node("/r/E");
    EXPECT_FALSE(StorageMapViewRules::hasVisibleChildren(*empty));
    StorageMapViewRules::handleTap(state, "/r/E", true);
    EXPECT_EQ(mapViewCurrent(state), "/r");
    EXPECT_EQ(state.selectionState.selectedPath, "/r/E");
    // A file and the "Other" item are only selected.
    StorageMapViewRules::handleTap(state, "/r/h", false);
    StorageMapViewRules::handleTap(state, "/r/\u2026Other", true);
    StorageMapViewRules::drillRow(state, "/r/\u2026Other", true, true);
    EXPECT_EQ(mapViewCurrent(state), "/r");
    EXPECT_EQ(StorageMapViewRules::selectedNode(state), nullptr);

    StorageMapViewRules::drillRow(state, "/r/E", true, false);
    EXPECT_EQ(mapViewCurrent(state), "/r/E");
    const auto folder = mapViewPresent(*StorageMapViewRules::currentNode(state), StorageMapGraphicStyle::treemap);
    EXPECT_FALSE(StorageMapPresenter::present(state, &folder, {}, mapViewSizes()).hasVisibleChildren);

    // A current path no longer in the tree falls back to the root, crumbs included.
    state.navigationState->currentPath = "/elsewhere";
    EXPECT_EQ(mapViewCurrent(state), "/r");
    EXPECT_EQ(StorageMapViewRules::ancestorChain(state).size(), 1u);
}

// A folder the scan could not read all through says so in its row, shown and spoken.
TEST(StorageMapViewPresenter, AFolderNotFullyReadIsMarkedInItsRow) {
    auto locked = mapViewFolder("/r/locked", 40);
    locked.fullyRead = false;
    const auto folder = mapViewFolder("/r", 70, {locked, mapViewFile("/r/a", 30)});
    const auto presented = mapViewPresent(folder, StorageMapGraphicStyle::treemap);
    ASSERT_EQ(presented.rows.size(), 2u);
    EXPECT_EQ(presented.rows[0].detail, "40 bytes \u00b7 57% \u00b7 Not fully read");
    EXPECT_EQ(presented.rows[0].accessibilityLabel,
              "locked, folder, 40 bytes, 57 percent, not fully read: its size counts only what could be read");
    EXPECT_EQ(presented.rows[1].detail, "30 bytes \u00b7 43%");
}

TEST(StorageMapViewPresenter, RowsLargestFirstThenByPathAndTheSummaryNamesThem) {
    const auto folder = mapViewFolder("/r", 70, {mapViewFile("/r/b", 30), mapViewFile("/r/a", 30), mapViewFile("/r/c", 10)});
    const auto presented = mapViewPresent(folder, StorageMapGraphicStyle::treemap);
    ASSERT_EQ(presented.rows.size(), 3u);
    EXPECT_EQ(presented.rows[0].name, "a");
    EXPECT_EQ(presented.rows[1].name, "b");
    EXPECT_EQ(presented.rows[2].name, "c");
    EXPECT_EQ(presented.rows[0].detail, "30 bytes \u00b7 43%");
    EXPECT_EQ(presented.rows[0].accessibilityLabel, "a, file, 30 bytes, 43 percent");
    EXPECT_EQ(presented.accessibilitySummary,
              "Treemap of r. 3 visible items totaling 70 bytes. Largest: a, 30 bytes; b, 30 bytes; c, 10 bytes. "
              "The synchronized list beside the graphic provides the same data as text.");
    EXPECT_EQ(mapViewPresent(mapViewFolder("/r", 0), StorageMapGraphicStyle::sunburst).accessibilitySummary,
              "Sunburst of r. 0 visible items totaling Zero KB. Largest: . The synchronized list beside the graphic "
              "provides the same data as text.");
}

TEST(StorageMapViewPresenter, SmallChildrenAreCombinedIntoOtherLast) {
    std::vector<StorageNode> children;
    for (int i = 0; i < 60; ++i) children.push_back(mapViewFile("/r/f" + std::to_string(100 + i), 100));
    const auto folder = mapViewFolder("/r", 6000, std::move(children));
    const auto presented = mapViewPresent(folder, StorageMapGraphicStyle::treemap);
    ASSERT_EQ(presented.rows.size(), 49u);
    EXPECT_TRUE(presented.rows.back().isAggregate);
    EXPECT_EQ(presented.rows.back().name, "Other");
    const auto& other = *std::find_if(presented.graphic.items.begin(), presented.graphic.items.end(),
                                      [](const auto& item) { return item.isAggregate; });
    EXPECT_TRUE(other.accessibilityLabel.starts_with("Other, folder, "));
    EXPECT_TRUE(other.accessibilityLabel.ends_with(", 12 small items combined")) << other.accessibilityLabel;
    EXPECT_EQ(other.accessibilityHint, "Activates drill-down into this folder.");
    // Grey at the grouped opacity, not the accent.
    EXPECT_EQ(other.fill, presented.graphic.palette.grouped.withOpacity(0.12));
}

// A folder of 6,000 files of 4 KB keeps 100 of them: each row is its share of the folder, and
// "Other" is the rest of the folder with every entry not shown.
TEST(StorageMapViewPresenter, RowsAreSharesOfTheFolderAndOtherHoldsTheRest) {
    std::vector<StorageNode> children;
    for (int i = 0; i < 100; ++i) children.push_back(mapViewFile("/r/IMG_" + std::to_string(1000 + i) + ".jpg", 4096));
    auto folder = mapViewFolder("/r", 6000 * 4096LL + 196'608, std::move(children));
    folder.entryCount = 6000;
    const auto presented = mapViewPresent(folder, StorageMapGraphicStyle::treemap);
    ASSERT_EQ(presented.rows.size(), 2u);
    EXPECT_EQ(presented.rows[0].detail, "4 KB · 0%");
    EXPECT_TRUE(presented.rows[1].isAggregate);
    EXPECT_EQ(presented.rows[1].sizeBytes, folder.sizeBytes - 4096);
    EXPECT_EQ(presented.rows[1].detail, "24.8 MB · 100%");
    const auto other = std::find_if(presented.graphic.items.begin(), presented.graphic.items.end(),
                                    [](const auto& item) { return item.isAggregate; });
    ASSERT_NE(other, presented.graphic.items.end());
    EXPECT_TRUE(other->accessibilityLabel.ends_with(", 5999 small items combined")) << other->accessibilityLabel;
}

TEST(StorageMapViewPresenter, SunburstGeometryLabelsAndTints) {
    const auto single = mapViewFolder("/r", 10, {mapViewFile("/r/only", 10)});
    auto presented = mapViewPresent(single, StorageMapGraphicStyle::sunburst);
    ASSERT_EQ(presented.graphic.items.size(), 1u);
    const auto& whole = presented.graphic.items[0];
    EXPECT_NEAR(StorageMapScene::drawnSweep(whole), 2 * std::numbers::pi - 0.0001, 1e-12);
    EXPECT_NEAR(whole.startAngle, -std::numbers::pi / 2, 1e-12);
    EXPECT_TRUE(whole.accessibilityLabel.ends_with(", 100 percent of r"));
    EXPECT_EQ(presented.graphic.centre->accessibilityLabel, "Center, r, 10 bytes. Activates to go up one level.");
    EXPECT_DOUBLE_EQ(presented.graphic.centre->diameter, 380 * 0.24);

    // Side 100: no names, but the slice and the centre still answer the pointer.
    presented = mapViewPresent(mapViewTree(), StorageMapGraphicStyle::sunburst, 100, 380);
    EXPECT_TRUE(std::none_of(presented.graphic.items.begin(), presented.graphic.items.end(),
                             [](const auto& item) { return item.showsName; }));
    const auto& graphic = presented.graphic;
    EXPECT_EQ(StorageMapScene::hitTest(graphic, graphic.centreX, graphic.centreY).kind, StorageMapHit::Kind::centre);
    EXPECT_EQ(StorageMapScene::hitTest(graphic, graphic.centreX + 20, graphic.centreY).kind, StorageMapHit::Kind::item);
    EXPECT_EQ(StorageMapScene::hitTest(graphic, 2, 2).kind, StorageMapHit::Kind::none);

    // A ring-2 slice of the same share as a ring-1 slice is tinted at 0.82 of its strength.
    const auto nested = mapViewFolder("/r", 200, {mapViewFolder("/r/a", 100, {mapViewFile("/r/a/x", 100)}),
                                                  mapViewFolder("/r/b", 100, {mapViewFile("/r/b/y", 100)})});
    presented = mapViewPresent(nested, StorageMapGraphicStyle::sunburst);
    const auto byPath = [&](const std::string& path) {
        return *std::find_if(presented.graphic.items.begin(), presented.graphic.items.end(),
                             [&](const auto& item) { return item.path == path; });
    };
    EXPECT_NEAR(byPath("/r/a/x").fill.alpha / byPath("/r/a").fill.alpha,
                0.82 * StorageMapViewRules::intensityOpacity(1, false) / StorageMapViewRules::intensityOpacity(0.5, false),
                1e-9);
    EXPECT_TRUE(byPath("/r/a/x").accessibilityLabel.ends_with("100 percent of r"));
}

TEST(StorageMapViewScene, HitTestsFollowTheDrawnShapesAndMarksOnlyTheirItems) {
    const auto presented = mapViewPresent(mapViewTree(), StorageMapGraphicStyle::treemap);
    const auto& graphic = presented.graphic;
    for (std::size_t i = 0; i < graphic.items.size(); ++i) {
        const auto& f = graphic.items[i].frame;
        EXPECT_EQ(StorageMapScene::hitTest(graphic, f.x + f.width / 2, f.y + f.height / 2),
                  (StorageMapHit{StorageMapHit::Kind::item, i}));
    }
    EXPECT_FALSE(StorageMapScene::fills(graphic).empty());
    EXPECT_TRUE(StorageMapScene::marks(graphic, std::string("/r/A/B"), std::nullopt).empty()); // another folder's item
    EXPECT_FALSE(StorageMapScene::marks(graphic, std::string("/r/A"), std::nullopt).empty());
    EXPECT_EQ(StorageMapScene::fills(graphic).size() % 3, 0u);
}

// ---- The footer and the controller over a real view model

struct StorageMapControllerTest : vmtest::OperationsFixture {
    // A finding of the storage-map module for a path.
    static ScanCandidate finding(const std::string& path, SafetyClassification safety = SafetyClassification::reviewRecommended,
                                 CandidateKind kind = CandidateKind::storageNode) {
        ScanCandidate candidate;
        candidate.module = CorvaneModule::storageMap;
        candidate.kind = kind;
        candidate.displayName = std::filesystem::path(path).filename().string();
        candidate.path = path;
        candidate.sizeBytes = 10;
        candidate.safety = safety;
        candidate.behavior = RemovalBehavior::revealOnly;
        return candidate;
    }

    // The controller over a tree of the temporary home: ~/Docs/report (selected) and ~/Docs.
    std::unique_ptr<StorageMapViewController> controllerOn(CorvaneViewModel& model, bool selectable = true) {
        auto controller = std::make_unique<StorageMapViewController>();
        controller->setViewModel(&model);
        const std::string docs = (home.path() / "Docs").string();
        auto report = mapViewFile(docs + "/report", 10);
        report.selectable = selectable;
        StorageMapViewState state;
        state.tree = std::make_shared<const StorageMapTree>(
            mapViewFolder(home.path().string(), 10, {mapViewFolder(docs, 10, {report})}));
        state.navigationState = StorageMapNavigator::initial(state.tree->root());
        state.selectionState.selectedPath = docs + "/report";
        controller->setState(std::move(state));
        return controller;
    }

    static bool waitIdle(StorageMapViewController& controller) {
        QElapsedTimer timer;
        timer.start();
        while ((controller.state().isBuildingTree || !controller.isIdle()) && timer.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        QCoreApplication::processEvents();
        return !controller.state().isBuildingTree;
    }
};

TEST_F(StorageMapControllerTest, ReviewOfAnUnscannedItemAsksForTheScanAndRevealStillWorks) {
    auto model = makeModel();
    auto controller = controllerOn(*model);
    const std::string finder(PlatformTerms::ofProcess()[PlatformTerm::finder]);
    controller->setCandidates({});
    controller->requestReviewOfSelection();
    EXPECT_EQ(controller->footer().value("statusMessage").toString().toStdString(),
              "Run \u201cScan Storage Map\u201d first: only items from the module scan can enter the review-first removal "
              "flow. You can still reveal report in " + finder + ".");
    EXPECT_FALSE(model->pendingManualActionCandidate());
    controller->revealSelection();
    ASSERT_EQ(workspace->revealed.size(), 1u);
    EXPECT_EQ(workspace->revealed[0], home.path() / "Docs/report");
    // The footer names the item and offers both buttons.
    const auto footer = controller->footer();
    EXPECT_TRUE(footer.value("hasSelection").toBool());
    EXPECT_EQ(footer.value("revealAccessibilityLabel").toString().toStdString(), "Reveal report in " + finder);
    EXPECT_TRUE(footer.value("reviewEnabled").toBool());
    // A row click clears the status line.
    controller->selectRow(QString::fromStdString((home.path() / "Docs").string()));
    EXPECT_TRUE(controller->footer().value("statusMessage").toString().isEmpty());
}

TEST_F(StorageMapControllerTest, ARefusedRevealIsSaidOnTheMapsStatusLine) {
    const struct {
        const char* label;
        std::vector<ScanCandidate> candidates;
    } cases[] = {{"an item no finding names", {}}, {"the module's finding", {finding("~/Docs/report")}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto model = makeModel();
        auto controller = controllerOn(*model);
        controller->setCandidates(c.candidates);
        workspace->accepts = false;
        controller->revealSelection();
        EXPECT_EQ(controller->footer().value("statusMessage").toString().toStdString(),
                  "Could not show report in the file manager.");
        workspace->accepts = true;
        controller->revealSelection();
        EXPECT_TRUE(controller->footer().value("statusMessage").toString().isEmpty());
    }
    EXPECT_EQ(workspace->revealed.size(), 4u);
}

TEST_F(StorageMapControllerTest, AHomeRelativeFindingGoesToTheConfirmationAsAFinalSelection) {
    auto model = makeModel();
    auto controller = controllerOn(*model);
    controller->setCandidates({finding("~/Docs/Report"), finding("~/Docs/report", SafetyClassification::reviewRecommended,
                                                                  CandidateKind::largeFile),
                               finding("~/Docs/report")});
    controller->requestReviewOfSelection();
    EXPECT_TRUE(controller->footer().value("statusMessage").toString().isEmpty());
    const auto& pending = model->pendingManualActionCandidate();
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->path, "~/Docs/report");
    EXPECT_EQ(pending->kind, CandidateKind::storageNode);
    EXPECT_EQ(pending->behavior, RemovalBehavior::moveToTrash);
    EXPECT_EQ(pending->reason, "Storage Map final selection. Review selected files and folders before removal.");
    for (const char* key : {"finalStorageMapSelection", "directCleanupCandidate", "requiresFinalReview"}) {
        ASSERT_NE(metadataValue(*pending, key), nullptr) << key;
        EXPECT_EQ(*metadataValue(*pending, key), "true") << key;
    }
    // The full path matches too; a path differing only in case does not.
    const auto node = mapViewFile((home.path() / "Docs/report").string(), 10);
    EXPECT_TRUE(StorageMapViewRules::matchingCandidate(node, {finding(node.path)}, home.path()));
    EXPECT_FALSE(StorageMapViewRules::matchingCandidate(node, {finding("~/docs/report")}, home.path()));
    // Nothing on disk changed: the home holds only what the fixture's stores wrote.
    EXPECT_FALSE(std::filesystem::exists(home.path() / "Docs"));
}

TEST_F(StorageMapControllerTest, BlockedFindingsAndSystemCriticalItemsAreRefused) {
    auto model = makeModel();
    auto controller = controllerOn(*model);
    controller->setCandidates({finding("~/Docs/report", SafetyClassification::blocked)});
    controller->requestReviewOfSelection();
    EXPECT_EQ(controller->footer().value("statusMessage").toString(), "report is not eligible for removal in this scan.");

    auto critical = controllerOn(*model, false);
    const auto footer = critical->footer();
    EXPECT_FALSE(footer.value("reviewEnabled").toBool());
    EXPECT_EQ(footer.value("reviewAccessibilityValue").toString(), "Blocked by safety policy");
    EXPECT_EQ(footer.value("blockedText").toString(),
              "This item is in a system-critical path and is blocked from removal by Corvane safety policy.");
    critical->setCandidates({finding("~/Docs/report")});
    critical->requestReviewOfSelection();
    EXPECT_EQ(critical->footer().value("statusMessage").toString(),
              "report is blocked by safety policy and cannot be queued for removal.");
    EXPECT_FALSE(model->pendingManualActionCandidate());
}

// The folders the desktop keeps for itself (the base folders, ~/.local, the user folders) and the
// home are shown but never offered for removal; what lies inside them still is.
TEST_F(StorageMapControllerTest, TheDesktopsOwnFoldersOfferNoRemovalAndTheirContentsStillDo) {
    if (HomeLayout::processKind() != HomeLayoutKind::freedesktop) GTEST_SKIP() << "the macOS layout keeps its roots";
    auto model = makeModel();
    const std::string root = home.path().string();
    for (const char* relative : {".local", "Downloads", ".cache", ".local/opt"}) {
        SCOPED_TRACE(relative);
        auto controller = std::make_unique<StorageMapViewController>();
        controller->setViewModel(model.get());
        const std::string path = (home.path() / relative).string();
        StorageMapViewState state;
        state.tree = std::make_shared<const StorageMapTree>(mapViewFolder(root, 10, {mapViewFolder(path, 10)}));
        state.navigationState = StorageMapNavigator::initial(state.tree->root());
        state.selectionState.selectedPath = path;
        controller->setState(std::move(state));
        controller->setCandidates({finding(std::string("~/") + relative)});
        const bool kept = std::string(relative) != ".local/opt";
        const auto name = std::filesystem::path(relative).filename().string();
        const auto footer = controller->footer();
        EXPECT_EQ(footer.value("reviewEnabled").toBool(), !kept);
        controller->requestReviewOfSelection();
        if (kept) {
            EXPECT_EQ(footer.value("blockedText").toString().toStdString(), StorageMapViewRules::keptFolderText(name));
            EXPECT_EQ(footer.value("reviewAccessibilityValue").toString(), "Kept by the desktop");
            EXPECT_EQ(controller->footer().value("statusMessage").toString().toStdString(),
                      StorageMapViewRules::keptFolderText(name));
            EXPECT_FALSE(model->pendingManualActionCandidate());
        } else {
            EXPECT_TRUE(footer.value("blockedText").toString().isEmpty());
            ASSERT_TRUE(model->pendingManualActionCandidate());
            model->cancelManualTrash();
        }
    }
}

// The outcome of an action asked for on the map is said on the map's status line, and the map is
// measured again after it, showing the same folder.
TEST_F(StorageMapControllerTest, AnActionsOutcomeIsSaidOnTheMapAndTheMapIsMeasuredAgain) {
    auto model = makeModel();
    home.write("Docs/report", "report");
    home.write("Docs/keep", "keep");
    StorageMapViewController controller;
    controller.setViewModel(model.get());
    std::atomic<int> walks = 0;
    controller.setTreeBuilder([&walks](const std::filesystem::path& root, const ScanContext&) -> std::optional<StorageNode> {
        ++walks;
        std::vector<StorageNode> files;
        for (const char* name : {"report", "keep"}) {
            if (std::filesystem::exists(root / "Docs" / name)) files.push_back(mapViewFile((root / "Docs" / name).string(), 6));
        }
        return mapViewFolder(root.string(), 12, {mapViewFolder((root / "Docs").string(), 12, std::move(files))});
    });
    controller.setScanRoot(QString::fromStdString(home.path().string()));
    controller.buildTree(false);
    ASSERT_TRUE(waitIdle(controller));
    const std::string docs = (home.path() / "Docs").string();
    controller.navigateTo(QString::fromStdString(docs));
    controller.selectRow(QString::fromStdString(docs + "/report"));
    controller.setCandidates({finding("~/Docs/report")});
    controller.requestReviewOfSelection();
    const auto pending = model->pendingManualActionCandidate();
    ASSERT_TRUE(pending);
    model->confirmManualTrash(*pending);
    ASSERT_TRUE(waitForActions(*model));
    ASSERT_TRUE(waitIdle(controller));

    EXPECT_EQ(controller.footer().value("statusMessage").toString(), "Moved to Trash.");
    EXPECT_EQ(walks.load(), 2) << "measured again after the action";
    ASSERT_NE(StorageMapViewRules::currentNode(controller.state()), nullptr);
    EXPECT_EQ(StorageMapViewRules::currentNode(controller.state())->path, docs) << "the same folder is shown";
    EXPECT_EQ(controller.state().tree->node(docs + "/report"), nullptr);
    EXPECT_NE(controller.state().tree->node(docs + "/keep"), nullptr);
}

TEST_F(StorageMapControllerTest, TheCentreGoesBackToTheDeeperFolderAfterACrumbJump) {
    auto model = makeModel();
    StorageMapViewController controller;
    controller.setViewModel(model.get());
    controller.setState(mapViewBuilt(mapViewTree()));
    controller.setGraphicStyle(QStringLiteral("sunburst"));
    controller.setGraphicSize(900, 380);
    controller.drillRow(QStringLiteral("/r/A"), true, false);
    controller.drillRow(QStringLiteral("/r/A/B"), true, false);
    controller.navigateTo(QStringLiteral("/r/A"));
    const auto& graphic = controller.folderPresentation()->graphic;
    controller.hoverGraphic(std::pair{graphic.centreX, graphic.centreY});
    EXPECT_EQ(controller.hoveredPath(), "/r/A");
    controller.tapGraphic(graphic.centreX, graphic.centreY);
    EXPECT_EQ(mapViewCurrent(controller.state()), "/r/A/B");
    // Switching the style keeps the folder and the selection.
    controller.setGraphicStyle(QStringLiteral("treemap"));
    EXPECT_EQ(mapViewCurrent(controller.state()), "/r/A/B");
    EXPECT_EQ(controller.selectedPath(), "/r/A/B");
    EXPECT_EQ(controller.presentation().value("listAccessibilityLabel").toString(),
              "Synchronized list for the graphic. Selection and hover stay in sync with the Treemap.");
}

TEST_F(StorageMapControllerTest, AMissingRootSaysItCouldNotBeReadAndTheHomeBuilds) {
    auto model = makeModel();
    StorageMapViewController controller;
    controller.setViewModel(model.get());
    const auto missing = home.path() / "missing";
    controller.setScanRoot(QString::fromStdString(missing.string()));
    controller.appear();
    EXPECT_EQ(controller.presentation().value("phase").toString(), "building");
    ASSERT_TRUE(waitIdle(controller));
    EXPECT_EQ(controller.presentation().value("phase").toString(), "notBuilt");
    EXPECT_EQ(controller.presentation().value("emptyDetail").toString().toStdString(),
              "Corvane could not read " + missing.string() +
                  (HomeLayout::processKind() == HomeLayoutKind::freedesktop
                       ? ". You don't have permission to read this folder; choose a folder you can read."
                       : ". Grant Full Disk Access or pick a readable folder."));

    home.write("Docs/a.txt", std::string(9000, 'a'));
    controller.setScanRoot(QString());
    controller.buildTree(false);
    ASSERT_TRUE(waitIdle(controller));
    ASSERT_TRUE(controller.state().tree);
    EXPECT_EQ(controller.state().tree->root().path, home.path().string());
    EXPECT_TRUE(controller.state().tree->node((home.path() / "Docs/a.txt").string()));
    EXPECT_EQ(controller.presentation().value("phase").toString(), "built");
}

// Holds the walk until released, and reports whether it was asked to stop.
struct MapViewGate {
    std::mutex mutex;
    std::condition_variable condition;
    bool entered = false;
    bool released = false;
    bool sawCancel = false;

    StorageMapViewController::TreeBuilder builder() {
        return [this](const std::filesystem::path& root, const ScanContext& context) -> std::optional<StorageNode> {
            std::unique_lock lock(mutex);
            entered = true;
            condition.notify_all();
            // The token has no waiter of its own to wake, so look at it a few times a second.
            while (!released && !context.cancellationToken->isCancelled()) {
                condition.wait_for(lock, std::chrono::milliseconds(5));
            }
            sawCancel = context.cancellationToken->isCancelled();
            return mapViewFolder(root.string(), 1);
        };
    }
    void waitEntered() {
        std::unique_lock lock(mutex);
        condition.wait(lock, [&] { return entered; });
    }
    void release() {
        std::lock_guard lock(mutex);
        released = true;
        condition.notify_all();
    }
};

TEST_F(StorageMapControllerTest, AViewThatGoesAwayCancelsItsWalkAndAReplacedStateDropsTheResult) {
    auto model = makeModel();
    MapViewGate gate;
    {
        auto controller = std::make_unique<StorageMapViewController>();
        controller->setViewModel(model.get());
        controller->setTreeBuilder(gate.builder());
        controller->appear();
        gate.waitEntered();
        // Cancelling wakes the gate; the queued result dies with the controller.
        controller.reset();
    }
    // The gate only opens on cancellation, so the walk ended because the view went away.
    EXPECT_TRUE(gate.sawCancel);
    QCoreApplication::processEvents();

    MapViewGate second;
    StorageMapViewController controller;
    controller.setViewModel(model.get());
    controller.setTreeBuilder(second.builder());
    controller.appear();
    second.waitEntered();
    controller.setState(mapViewBuilt(mapViewTree()));
    second.release();
    ASSERT_TRUE(waitIdle(controller));
    EXPECT_EQ(controller.state().tree->root().path, "/r"); // the walk's "/home" result was dropped
}

} // namespace
} // namespace corvane::app
