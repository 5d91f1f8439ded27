/*
 * Checks how a storage tree turns into treemap rectangles, list rows, a capacity breakdown and a
 * removal plan. The trees are built in memory with file() and folder() and handed to the builder;
 * only the breakdown test also uses a real directory. The flag test feeds one tree to both the
 * layout and the list, so the two views have to agree on selection and hover. The removal test
 * first runs its tree through the scanner, because a plan is made from candidates and not from
 * nodes.
 */
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CorvaneCore/StorageMap/StorageMapScanner.hpp"
#include "CorvaneCore/StorageMap/StorageMapViewBuilder.hpp"
#include "StorageMapTestSupport.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using namespace storagemaptest;
namespace builder = StorageMapViewBuilder;

std::vector<std::string> viewPaths(const std::vector<StorageMapListItem>& items) {
    std::vector<std::string> paths;
    for (const auto& item : items) paths.push_back(item.path);
    return paths;
}

// The split direction changes with depth: children of the root share its width, grandchildren
// share their parent's height. Nodes come out parent first with each subtree complete before the
// next sibling, so the indexes 0 to 5 stand for /r, a, x, y, b and neg.
TEST(StorageMapSliceTreemap, AlternatesOrientationAndSlicesBySize) {
    const StorageNode tree = folder("/r", 100,
                                    {folder("/r/a", 75, {file("/r/a/x", 50), file("/r/a/y", 25)}), file("/r/b", 25),
                                     file("/r/neg", -7)});
    // In a 200 by 100 area, a gets 200 * 75 / 100 = 150 of the width and b the remaining 50.
    // Inside a, x takes 50 / 75 of the height and y starts where x ends.
    const auto layout = builder::visualLayout(tree, {}, 200, 100);
    EXPECT_EQ(layout.layoutKind, "corvane-slice-treemap");
    EXPECT_EQ(layout.rootPath, "/r");
    ASSERT_EQ(layout.nodes.size(), 6U);
    const auto rect = [&](std::size_t i) { return layout.nodes[i].rectangle; };
    EXPECT_EQ(rect(0), (StorageMapRectangle{0, 0, 200, 100}));
    EXPECT_EQ(rect(1), (StorageMapRectangle{0, 0, 150, 100}));   // a: side by side
    EXPECT_EQ(rect(2).width, 150); // x: stacked inside a
    // Thirds have no exact binary form, so these checks allow a few units of rounding, while the
    // whole-number rectangles are compared exactly.
    EXPECT_DOUBLE_EQ(rect(2).height, 100.0 * 2 / 3);
    EXPECT_DOUBLE_EQ(rect(3).y, 100.0 * 2 / 3);
    EXPECT_DOUBLE_EQ(rect(3).height, 100.0 / 3);
    EXPECT_EQ(rect(4), (StorageMapRectangle{150, 0, 50, 100}));  // b
    EXPECT_EQ(rect(5), (StorageMapRectangle{200, 0, 0, 100}));   // a negative size counts 0...
    EXPECT_EQ(layout.nodes[5].sizeBytes, -7);                      // ...and keeps its own figure
    EXPECT_EQ(layout.nodes[2].depth, 2);
}

// Inputs that leave nothing to divide: a root without children, siblings that add up to zero, and
// an area without height. Each node must still get a rectangle, so the node count stays equal to
// the tree's.
TEST(StorageMapSliceTreemap, DegenerateSizesAndRectangles) {
    const auto lone = builder::visualLayout(file("/r", 5), {}, 30, 20);
    ASSERT_EQ(lone.nodes.size(), 1U);
    EXPECT_EQ(lone.nodes[0].rectangle, (StorageMapRectangle{0, 0, 30, 20}));

    const auto zeros = builder::visualLayout(folder("/r", 0, {file("/r/a", 0), file("/r/b", 0)}), {}, 30, 20);
    ASSERT_EQ(zeros.nodes.size(), 3U);
    // With a size sum of 0 there is no share to compute. Both children collapse to width 0 at the
    // left edge but keep the full height of 20.
    for (const std::size_t i : {1U, 2U}) EXPECT_EQ(zeros.nodes[i].rectangle, (StorageMapRectangle{0, 0, 0, 20}));

    const auto flat = builder::visualLayout(folder("/r", 10, {file("/r/a", 10)}), {}, 30, 0);
    ASSERT_EQ(flat.nodes.size(), 2U);
    EXPECT_EQ(flat.nodes[1].rectangle.height, 0);
}

// Selected follows the first path of the selection state alone, while highlighted is true for a
// node that matches either the selected or the hovered path.
TEST(StorageMapViewFlags, SelectionAndHoverMarks) {
    // Each folder has a single child, so the layout's order and the list's level order are both
    // /r, /r/a, /r/a/x. That lets one index address the same node in both results and in the
    // expected flags.
    const StorageNode tree = folder("/r", 10, {folder("/r/a", 10, {file("/r/a/x", 10)})});
    struct Case {
        const char* name;
        StorageMapSelectionState selection;
        std::vector<bool> selected;
        std::vector<bool> highlighted;
    };
    // Paths must match exactly: in the last case "/r/a/" with its trailing slash does not mark
    // "/r/a".
    const std::vector<Case> cases = {
        {"nothing", {}, {false, false, false}, {false, false, false}},
        {"selected and hovered the same", {"/r/a/x", "/r/a/x"}, {false, false, true}, {false, false, true}},
        {"hovered alone", {std::nullopt, "/r/a"}, {false, false, false}, {false, true, false}},
        {"two nodes", {"/r", "/r/a/x"}, {true, false, false}, {true, false, true}},
        {"no such node", {"/r/zz", "/r/a/"}, {false, false, false}, {false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto layout = builder::visualLayout(tree, c.selection, 1, 1);
        const auto items = builder::listItems(tree, c.selection, false);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(layout.nodes[i].selected, c.selected[i]) << i;
            EXPECT_EQ(layout.nodes[i].highlighted, c.highlighted[i]) << i;
            EXPECT_EQ(items[i].selected, c.selected[i]) << i;
            EXPECT_EQ(items[i].highlighted, c.highlighted[i]) << i;
            // The state's own test must give the same answer as the flags stored in the two views.
            EXPECT_EQ(c.selection.isHighlighted(layout.nodes[i].path), c.highlighted[i]) << i;
        }
    }
}

TEST(StorageMapList, LevelByLevelOrAccessiblePathOrder) {
    // tie0 has the same size as tie1 and tie2 and would precede them by path, yet it is expected
    // last. Children stay grouped under their parent, in the order the parents appear one level
    // up.
    const StorageNode tree = folder("/r", 100,
                                    {folder("/r/b", 80, {file("/r/b/big", 70), file("/r/b/tie1", 5), file("/r/b/tie2", 5)}),
                                     folder("/r/a", 20, {file("/r/a/tie0", 5)})});
    const auto levels = builder::listItems(tree, {}, false);
    EXPECT_EQ(viewPaths(levels),
              (std::vector<std::string>{"/r", "/r/b", "/r/a", "/r/b/big", "/r/b/tie1", "/r/b/tie2", "/r/a/tie0"}));
    EXPECT_EQ(levels[0].depth, 0);
    EXPECT_EQ(levels[3].depth, 2);
    for (const auto& item : levels) {
        EXPECT_EQ(item.reviewActions,
                  (std::vector<FileReviewAction>{FileReviewAction::revealInFinder, FileReviewAction::getInfo,
                                                 FileReviewAction::quickLook}));
    }
    const auto accessible = builder::listItems(tree, {}, true);
    ASSERT_EQ(accessible.size(), levels.size());
    EXPECT_EQ(accessible.front().path, "/r");
    // Whole items are compared here, not just paths, so a field that differed between the two
    // modes would fail too. Apart from the root coming first, the order is left open.
    EXPECT_TRUE(std::is_permutation(accessible.begin(), accessible.end(), levels.begin(), levels.end()));
}

// Siblings ordered by size against their children ordered by path make the accessible order
// cycle; the sort must still return every item once (and, under the sanitizers, read nothing
// outside the list).
TEST(StorageMapList, ANonTransitiveOrderStillGivesEveryItemOnce) {
    // The fixed seed makes a failing run repeatable.
    std::mt19937 random(7);
    std::vector<StorageNode> top;
    for (int i = 0; i < 40; ++i) {
        std::vector<StorageNode> children;
        for (int j = 0; j < 12; ++j) {
            // The number is drawn separately from the parent's, so a child's path need not lie
            // below its folder, and the same path can turn up more than once. Sizes from 0 to 4
            // also produce many ties.
            const std::string path = "/r/" + std::to_string(random() % 97) + "/" + std::to_string(j);
            children.push_back(file(path, static_cast<std::int64_t>(random() % 5)));
        }
        top.push_back(folder("/r/" + std::to_string(random() % 97), static_cast<std::int64_t>(random() % 50), children));
    }
    const StorageNode tree = folder("/r", 1000, top);
    const auto preorder = builder::listItems(tree, {}, false);
    for (const bool accessible : {true, false}) {
        const auto items = builder::listItems(tree, {}, accessible);
        // One root plus 40 folders, each counted with its 12 children, gives 521. Items with
        // repeated paths must not be merged.
        ASSERT_EQ(items.size(), 1U + 40U * 13U);
        EXPECT_TRUE(std::is_permutation(items.begin(), items.end(), preorder.begin(), preorder.end()));
    }
}

// Without usable capacities the root's own size serves as both total and used. Otherwise used is
// total minus free, never below 0, and purgeable is how far the important figure exceeds the
// available one, also never below 0.
TEST(StorageMapBreakdown, CapacitiesAndSelectedBytes) {
    const StorageNode tree = folder("/r", 1000, {folder("/r/a", 600, {file("/r/a/x", 400)}), file("/r/b", 100)});
    const std::set<std::string, std::less<>> selected = {"/r/a", "/r/a/x", "/elsewhere"};
    struct Case {
        const char* name;
        std::optional<StorageVolumeCapacities> capacities;
        std::int64_t total, used, free, purgeable;
    };
    // For example, 2600 important against 2000 available leaves 600 purgeable, while 1500 against
    // 2000 gives 0. With 7000 available of 5000, used stops at 0 but free still reports 7000.
    const std::vector<Case> cases = {
        {"query failed", std::nullopt, 1000, 1000, 0, 0},
        {"figures left out", StorageVolumeCapacities{}, 1000, 1000, 0, 0},
        {"plain", StorageVolumeCapacities{5000, 2000, std::nullopt}, 5000, 3000, 2000, 0},
        {"important below available", StorageVolumeCapacities{5000, 2000, 1500}, 5000, 3000, 2000, 0},
        {"important above available", StorageVolumeCapacities{5000, 2000, 2600}, 5000, 3000, 2000, 600},
        {"available above total", StorageVolumeCapacities{5000, 7000, std::nullopt}, 5000, 0, 7000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = builder::breakdown(tree, selected, c.capacities);
        EXPECT_EQ(result.rootPath, "/r");
        EXPECT_EQ(result.totalBytes, c.total);
        EXPECT_EQ(result.usedBytes, c.used);
        EXPECT_EQ(result.freeBytes, c.free);
        EXPECT_EQ(result.purgeableBytes, c.purgeable);
        // 600 for /r/a plus 400 for /r/a/x; the selected path that is not in the tree adds
        // nothing.
        EXPECT_EQ(result.selectedBytes, 1000); // the folder and the file inside it both count
    }

    // With no capacities passed, the figures depend on the root path itself. A path that does not
    // exist falls back to the node's size of 77.
    const auto missing = builder::breakdown(folder("/x-storage-map-missing", 77), {});
    EXPECT_EQ(missing.totalBytes, 77);
    EXPECT_EQ(missing.usedBytes, 77);
    EXPECT_EQ(missing.freeBytes, 0);
    testing::TempDir temp;
    // The node's size is 0 here, so a positive total can only come from the volume. Its figures
    // vary by machine, which is why they are checked against each other and not against constants.
    const auto real = builder::breakdown(folder(temp.path().string(), 0), {});
    EXPECT_GT(real.totalBytes, 0);
    EXPECT_GT(real.freeBytes, 0);
    EXPECT_EQ(real.purgeableBytes, 0);
    EXPECT_EQ(real.usedBytes, real.totalBytes - real.freeBytes);
}

// A candidate enters the plan when its key is selected, it belongs to the storage map module and
// it is not blocked. Input order is kept.
TEST(StorageMapRemovalPlan, OnlySelectedStorageMapFindingsThatAreNotBlocked) {
    const StorageNode tree = folder("/home/ana", 900, {folder("/home/ana/Movies", 600), file("/home/ana/big.iso", 300)});
    auto candidates = StorageMapScanner::previewCandidates(tree, "/home/ana");
    ASSERT_EQ(candidates.size(), 3U);
    ScanCandidate blocked = candidates[2].replacing(SafetyClassification::blocked, RemovalBehavior::unsupported, std::nullopt);
    ScanCandidate otherModule = candidates[1];
    otherModule.module = CorvaneModule::files;
    candidates.push_back(blocked);
    candidates.push_back(otherModule);
    const ScanCandidate again = candidates[1];
    candidates.push_back(again); // the same finding twice: both stay

    // The other module's key is listed on purpose, so that its module and not a missing key is
    // what keeps it out. The root candidate's key is absent, which leaves the root out.
    const std::set<std::string, std::less<>> keys = {candidates[1].stableKey(), candidates[2].stableKey(),
                                                     otherModule.stableKey()};
    const auto plan = builder::removalReviewPlan(candidates, keys);
    ASSERT_EQ(plan.candidates.size(), 3U);
    EXPECT_EQ(plan.candidates[0].path, "~/Movies");
    EXPECT_EQ(plan.candidates[1].path, "~/big.iso");
    EXPECT_EQ(plan.candidates[2].id, candidates[1].id);
    // Movies counts twice because its duplicate stays in the plan, giving 1500.
    EXPECT_EQ(plan.totalBytes, 600 + 300 + 600);
    EXPECT_TRUE(plan.requiresFinalReview);
    EXPECT_EQ(plan.message, "Review selected Storage Map files and folders before removal.");
    // The id and detection time carry over from the scanned candidate, so the entry can be traced
    // back to it, while the reason and metadata mark it as a final selection.
    const ScanCandidate& movies = plan.candidates[0];
    EXPECT_EQ(movies.id, candidates[1].id);
    EXPECT_EQ(movies.safety, SafetyClassification::reviewRecommended);
    EXPECT_EQ(movies.behavior, RemovalBehavior::moveToTrash);
    EXPECT_EQ(movies.reason, "Storage Map final selection. Review selected files and folders before removal.");
    EXPECT_EQ(movies.metadata.at("directCleanupCandidate"), "true");
    EXPECT_EQ(movies.metadata.at("finalStorageMapSelection"), "true");
    EXPECT_EQ(movies.metadata.at("requiresFinalReview"), "true");
    EXPECT_EQ(movies.metadata.at("storageMapPreview"), "true");
    EXPECT_EQ(movies.detectedAt, candidates[1].detectedAt);

    // No candidates at all and no matching key must both give the same empty plan, which still
    // asks for the final review.
    for (const auto& empty : {builder::removalReviewPlan({}, keys), builder::removalReviewPlan(candidates, {"nothing"})}) {
        EXPECT_TRUE(empty.candidates.empty());
        EXPECT_EQ(empty.totalBytes, 0);
        EXPECT_TRUE(empty.requiresFinalReview);
        EXPECT_EQ(empty.message, "Review selected Storage Map files and folders before removal.");
    }
}

} // namespace
} // namespace corvane
