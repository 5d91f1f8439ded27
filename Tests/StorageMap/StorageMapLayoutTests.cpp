#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CorvaneCore/StorageMap/SquarifiedTreemapLayout.hpp"
#include "CorvaneCore/StorageMap/StorageMapChildAggregation.hpp"
#include "CorvaneCore/StorageMap/SunburstLayout.hpp"
#include "StorageMapTestSupport.hpp"

namespace corvane {
namespace {

using namespace storagemaptest;
namespace aggregation = StorageMapChildAggregation;

StorageNode folderOfSizes(const std::string& path, const std::vector<std::int64_t>& sizes) {
    std::vector<StorageNode> children;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "c%03zu", i);
        children.push_back(file(path + "/" + name, sizes[i]));
    }
    std::int64_t total = 0;
    for (const auto size : sizes) total += std::max<std::int64_t>(size, 0);
    return folder(path, total, std::move(children));
}

std::vector<std::string> layoutNames(const std::vector<StorageNode>& nodes) {
    std::vector<std::string> names;
    for (const auto& node : nodes) names.push_back(node.name);
    return names;
}

TEST(StorageMapAggregation, DeterministicIDsHashTheSeedAlone) {
    EXPECT_EQ(aggregation::deterministicID("abc"), "E71FA219-0541-574B-A188-828188B65B0E");
    // The "Other" node's id depends on the folder's path alone.
    const StorageNode one = folderOfSizes("/data/photos", {100, 1, 1});
    StorageNode other = folderOfSizes("/data/photos", {500, 2, 2, 2});
    other.id = "00000000-0000-0000-0000-000000000000";
    const auto first = aggregation::visibleChildren(one, 0.1, 48);
    const auto second = aggregation::visibleChildren(other, 0.1, 48);
    ASSERT_TRUE(first.other && second.other);
    EXPECT_EQ(first.other->id, second.other->id);
    EXPECT_EQ(first.other->id, aggregation::deterministicID("/data/photos#corvane-storage-other"));
    EXPECT_NE(first.other->id, aggregation::visibleChildren(folderOfSizes("/data/music", {100, 1, 1}), 0.1, 48).other->id);
}

TEST(StorageMapAggregation, VisibleChildrenAndTheirOtherNode) {
    struct Case {
        const char* name;
        std::vector<std::int64_t> sizes;
        double minimumFraction;
        int maximumTiles;
        std::vector<std::string> visible;
        std::int64_t hiddenCount;
        std::int64_t hiddenBytes;
        std::int64_t totalBytes;
    };
    const std::vector<Case> cases = {
        {"all empty", {0, 0, -5}, 0.01, 48, {}, 0, 0, 0},
        {"one child", {0, 70}, 0.01, 48, {"c001"}, 0, 0, 70},
        {"no tiles still shows the first", {10, 30, 20}, 0.01, 0, {"c001"}, 2, 30, 60},
        {"negative count", {10, 30, 20}, 0.01, -3, {"c001"}, 2, 30, 60},
        {"below the share stops the walk", {1000, 5, 200, 9}, 0.01, 48, {"c000", "c002"}, 2, 14, 1214},
        {"equal sizes by path", {5, 5, 5}, 0.01, 2, {"c000", "c001"}, 1, 5, 15},
        {"a share that is not a number fails", {10, 10}, std::numeric_limits<double>::quiet_NaN(), 48, {"c000"}, 1, 10, 20},
        {"a tie across the last place keeps path order", {1, 5, 9, 5, 5}, 0, 3, {"c002", "c001", "c003"}, 2, 6, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto v = aggregation::visibleChildren(folderOfSizes("/f", c.sizes), c.minimumFraction, c.maximumTiles);
        EXPECT_EQ(layoutNames(v.visible), c.visible);
        EXPECT_EQ(v.hiddenCount, c.hiddenCount);
        EXPECT_EQ(v.hiddenBytes, c.hiddenBytes);
        EXPECT_EQ(v.totalBytes, c.totalBytes);
        EXPECT_EQ(v.other.has_value(), c.hiddenCount > 0);
    }
}

TEST(StorageMapAggregation, ASaturatedTotalStillCountsTheHiddenBytes) {
    constexpr auto largest = std::numeric_limits<std::int64_t>::max();
    const StorageNode node = folder("/s", largest, {file("/s/a", largest), file("/s/b", 5), file("/s/c", 7)});
    const auto v = aggregation::visibleChildren(node, 0.5, 48);
    EXPECT_EQ(layoutNames(v.visible), std::vector<std::string>{"a"});
    EXPECT_EQ(v.totalBytes, largest);
    EXPECT_EQ(v.hiddenCount, 2);
    EXPECT_EQ(v.hiddenBytes, 12);
}

// A measured folder holds more than the children its tree keeps (100 of a folder's entries, its
// own blocks): "Other" is the folder less what is shown, shares are of the folder, and the shown
// children with "Other" add up to the folder.
TEST(StorageMapAggregation, OtherIsTheFolderLessWhatIsShown) {
    struct Case {
        const char* name;
        std::int64_t folderBytes;
        std::int64_t entries;
        std::vector<std::int64_t> sizes;
        std::vector<std::string> visible;
        std::int64_t hiddenCount;
        std::int64_t hiddenBytes;
        std::int64_t totalBytes;
    };
    const std::vector<Case> cases = {
        // 100 kept of 60,000 entries of 4 KB each, and the folder's own blocks.
        {"many equal files", 60'000 * 4096LL + 1'200'128, 60'000, std::vector<std::int64_t>(100, 4096), {"c000"}, 59'999,
         60'000 * 4096LL + 1'200'128 - 4096, 60'000 * 4096LL + 1'200'128},
        {"the folder's own blocks", 1300, 4, {1000, 200, 5, 9}, {"c000", "c001"}, 2, 100, 1300},
        {"every entry shown and no blocks of its own", 60, 2, {40, 20}, {"c000", "c001"}, 0, 0, 60},
        // Two names of one file in two kept children count in each, as du counts them.
        {"a folder below its children's sum", 50, 2, {40, 20}, {"c000", "c001"}, 0, 0, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StorageNode node = folderOfSizes("/f", c.sizes);
        node.sizeBytes = c.folderBytes;
        node.entryCount = c.entries;
        const auto v = aggregation::visibleChildren(node, 0.01, 48);
        EXPECT_EQ(layoutNames(v.visible), c.visible);
        EXPECT_EQ(v.hiddenCount, c.hiddenCount);
        EXPECT_EQ(v.hiddenBytes, c.hiddenBytes);
        EXPECT_EQ(v.totalBytes, c.totalBytes);
        ASSERT_EQ(v.other.has_value(), c.hiddenBytes > 0);

        // The tiles add up to the folder, and each share is of the folder's size.
        const auto tiles = SquarifiedTreemapLayout().unitTiles(node);
        std::int64_t tiled = 0;
        double shares = 0;
        for (const auto& tile : tiles) {
            tiled += tile.sizeBytes;
            shares += tile.fraction;
            EXPECT_DOUBLE_EQ(tile.fraction, static_cast<double>(tile.sizeBytes) / static_cast<double>(c.totalBytes)) << tile.displayName;
            if (tile.isAggregate) {
                EXPECT_EQ(tile.aggregatedChildCount, c.hiddenCount);
            }
        }
        EXPECT_EQ(tiled, c.totalBytes);
        EXPECT_NEAR(shares, 1.0, 1e-9);
        // The sunburst's ring divides the folder the same way.
        double sweep = 0;
        for (const auto& slice : SunburstLayout().slices(node)) {
            if (slice.depth == 1) sweep += slice.sweepAngle;
        }
        EXPECT_NEAR(sweep, SunburstLayout::fullTurn, 1e-9);
    }
}

TEST(StorageMapAggregation, PathTiesCompareCanonicallyComposedText) {
    // "e" + combining acute sorts as the composed "é" (U+00E9), after "f" in code-point order.
    const StorageNode node = folder("/m", 30, {file("/m/e\xCC\x81", 10), file("/m/f", 10), file("/m/d", 10)});
    EXPECT_EQ(layoutNames(aggregation::visibleChildren(node, 0, 48).visible),
              (std::vector<std::string>{"d", "f", "e\xCC\x81"}));
}

// Tiles lie inside the rectangle, never overlap, and fill it.
void expectTilesPartition(const std::vector<StorageMapTile>& tiles, const StorageMapRectangle& r) {
    constexpr double epsilon = 1e-9;
    double area = 0;
    double fractions = 0;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const auto& a = tiles[i].rectangle;
        area += a.width * a.height;
        fractions += tiles[i].fraction;
        EXPECT_GE(a.x, r.x - epsilon);
        EXPECT_GE(a.y, r.y - epsilon);
        EXPECT_LE(a.x + a.width, r.x + r.width + epsilon * r.width);
        EXPECT_LE(a.y + a.height, r.y + r.height + epsilon * r.height);
        for (std::size_t j = i + 1; j < tiles.size(); ++j) {
            const auto& b = tiles[j].rectangle;
            const double overlapX = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
            const double overlapY = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
            EXPECT_FALSE(overlapX > epsilon * r.width && overlapY > epsilon * r.height) << i << " and " << j;
        }
    }
    EXPECT_NEAR(area, r.width * r.height, 1e-9 * r.width * r.height);
    EXPECT_NEAR(fractions, 1.0, 1e-9);
}

TEST(SquarifiedTreemap, TilesNeverOverlapAndFillTheRectangle) {
    struct Case {
        const char* name;
        std::vector<std::int64_t> sizes;
        StorageMapRectangle rectangle;
    };
    std::vector<std::int64_t> sixty(60, 1000);
    std::vector<std::int64_t> skewed;
    for (int i = 0; i < 80; ++i) skewed.push_back(1 + (i * 7919) % 1000 * (i % 5 == 0 ? 1000 : 1));
    const std::vector<Case> cases = {
        {"one child", {42}, {0, 0, 1, 1}},
        {"sixty equal", sixty, {0, 0, 1, 1}},
        {"skewed in a wide rectangle", skewed, {10, 20, 1600, 900}},
        {"skewed in a tall rectangle", skewed, {0, 0, 3, 700}},
        {"a few with zeros", {0, 7, 3, 0, 1, 1}, {0, 0, 640, 480}},
    };
    const SquarifiedTreemapLayout layout;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto tiles = layout.tiles(folderOfSizes("/t", c.sizes), c.rectangle);
        ASSERT_FALSE(tiles.empty());
        expectTilesPartition(tiles, c.rectangle);
    }
}

TEST(SquarifiedTreemap, SixtyEqualChildrenGiveFortyEightTilesAndOther) {
    const StorageNode node = folderOfSizes("/Users/ana/Pictures", std::vector<std::int64_t>(60, 4096));
    const auto tiles = SquarifiedTreemapLayout(SquarifiedTreemapLayout::Options{0.01, 48}).unitTiles(node);
    ASSERT_EQ(tiles.size(), 49U);
    const auto other = std::find_if(tiles.begin(), tiles.end(), [](const StorageMapTile& t) { return t.isAggregate; });
    ASSERT_NE(other, tiles.end());
    EXPECT_EQ(other->displayName, "Other");
    EXPECT_EQ(other->aggregatedChildCount, 12);
    EXPECT_EQ(other->sizeBytes, 12 * 4096);
    EXPECT_FALSE(other->selectable);
    EXPECT_TRUE(other->isDirectory);
    EXPECT_EQ(other->path, "/Users/ana/Pictures/\u2026Other");
    EXPECT_EQ(other->path.size(), std::string("/Users/ana/Pictures").size() + 9);
    for (const auto& tile : tiles) {
        if (tile.isAggregate) continue;
        EXPECT_EQ(tile.aggregatedChildCount, 0);
        EXPECT_TRUE(tile.selectable);
    }
}

TEST(SquarifiedTreemap, OrientationOfTheFirstRowAndUnusableInput) {
    const StorageNode node = folderOfSizes("/o", {60, 30, 10});
    const SquarifiedTreemapLayout layout;
    // Square: a column along the left edge; taller than wide: a strip along the top.
    const auto square = layout.tiles(node, {0, 0, 1, 1});
    ASSERT_FALSE(square.empty());
    EXPECT_EQ(square[0].rectangle.x, 0);
    EXPECT_EQ(square[0].rectangle.y, 0);
    EXPECT_NEAR(square[0].rectangle.height, 1.0, 1e-12);
    EXPECT_NEAR(square[0].rectangle.width, 0.6, 1e-12);
    const auto tall = layout.tiles(node, {0, 0, 1, 2});
    EXPECT_NEAR(tall[0].rectangle.width, 1.0, 1e-12);
    EXPECT_NEAR(tall[0].rectangle.height, 1.2, 1e-12);

    const auto one = layout.unitTiles(folderOfSizes("/o", {0, 5}));
    ASSERT_EQ(one.size(), 1U);
    EXPECT_EQ(one[0].rectangle, (StorageMapRectangle{0, 0, 1, 1}));
    EXPECT_EQ(one[0].fraction, 1.0);

    EXPECT_TRUE(layout.tiles(node, {0, 0, 0, 1}).empty());
    EXPECT_TRUE(layout.tiles(node, {0, 0, 1, -1}).empty());
    EXPECT_TRUE(layout.tiles(node, {0, 0, std::numeric_limits<double>::quiet_NaN(), 1}).empty());
    EXPECT_TRUE(layout.unitTiles(folderOfSizes("/o", {0, 0})).empty());
    // Equal inputs, equal tiles.
    EXPECT_EQ(layout.unitTiles(node), layout.unitTiles(node));
}

TEST(SquarifiedTreemap, NestedVisualLayoutDescendsIntoFoldersWithTheSelectionMarks) {
    const StorageNode tree = folder("/r", 100,
                                    {folder("/r/a", 60, {file("/r/a/x", 40), file("/r/a/y", 20)}), file("/r/b", 40)});
    const SquarifiedTreemapLayout layout;
    const auto selection = StorageMapSelectionState{"/r/a/x", "/r/b"};
    EXPECT_EQ(layout.visualLayout(tree, selection, 300, 200, 0).nodes.size(), 1U);
    EXPECT_EQ(layout.visualLayout(tree, selection, 300, 200, 1).nodes.size(), 3U);
    const auto full = layout.visualLayout(tree, selection, 300, 200, 5);
    EXPECT_EQ(full.layoutKind, "corvane-squarified-treemap");
    EXPECT_EQ(full.rootPath, "/r");
    std::vector<std::string> order;
    for (const auto& node : full.nodes) order.push_back(node.path + "@" + std::to_string(node.depth));
    EXPECT_EQ(order, (std::vector<std::string>{"/r@0", "/r/a@1", "/r/a/x@2", "/r/a/y@2", "/r/b@1"}));
    EXPECT_EQ(full.nodes[0].rectangle, (StorageMapRectangle{0, 0, 300, 200}));
    const auto& a = full.nodes[1].rectangle;
    for (const std::size_t i : {2U, 3U}) {
        const auto& inner = full.nodes[i].rectangle;
        EXPECT_GE(inner.x, a.x - 1e-9);
        EXPECT_LE(inner.x + inner.width, a.x + a.width + 1e-9);
        EXPECT_GE(inner.y, a.y - 1e-9);
        EXPECT_LE(inner.y + inner.height, a.y + a.height + 1e-9);
    }
    EXPECT_TRUE(full.nodes[2].selected && full.nodes[2].highlighted);
    EXPECT_TRUE(!full.nodes[4].selected && full.nodes[4].highlighted);
    EXPECT_TRUE(!full.nodes[1].selected && !full.nodes[1].highlighted); // the selected node's parent
    for (const auto& node : layout.visualLayout(tree, {}, 300, 200, 5).nodes) EXPECT_FALSE(node.selected || node.highlighted);
    EXPECT_EQ(layout.visualLayout(tree, {}, 0, 200, 5).nodes.size(), 1U);
}

TEST(Sunburst, OptionsAreClamped) {
    struct Case {
        int rings;
        double centre;
        int expectedRings;
        double expectedCentre;
    };
    const std::vector<Case> cases = {
        {0, 0.9, 1, 0.8},
        {-4, 0.01, 1, 0.05},
        {3, std::numeric_limits<double>::quiet_NaN(), 3, 0.05},
        {2, 0.24, 2, 0.24},
    };
    for (const auto& c : cases) {
        const SunburstLayout::Options options(c.rings, c.centre, 0.5, -1);
        EXPECT_EQ(options.maximumRings, c.expectedRings);
        EXPECT_EQ(options.centerRadiusFraction, c.expectedCentre);
        EXPECT_EQ(options.minimumSliceFraction, 0.5);
        EXPECT_EQ(options.maximumSlicesPerRing, -1);
    }
}

TEST(Sunburst, RingsAnglesAndCoverage) {
    const StorageNode tree = folder(
        "/r", 1000,
        {folder("/r/a", 600, {folder("/r/a/p", 300, {file("/r/a/p/deep", 300)}), file("/r/a/q", 200), file("/r/a/z", 100)}),
         folder("/r/b", 399, {file("/r/b/x", 399)}), file("/r/c", 1)});
    const auto slices = SunburstLayout(SunburstLayout::Options(2, 0.24, 0.012, 48)).slices(tree);
    ASSERT_FALSE(slices.empty());
    const auto& centre = slices[0];
    EXPECT_EQ(centre.depth, 0);
    EXPECT_EQ(centre.startAngle, -std::numbers::pi / 2);
    EXPECT_EQ(centre.sweepAngle, 2 * std::numbers::pi);
    EXPECT_EQ(centre.outerRadiusFraction, 0.24);
    EXPECT_EQ(centre.fractionOfParent, 1);

    std::vector<std::string> order;
    for (const auto& slice : slices) {
        order.push_back(slice.displayName);
        EXPECT_LE(slice.depth, 2);
        if (slice.depth == 1) {
            EXPECT_NEAR(slice.innerRadiusFraction, 0.24, 1e-12);
            EXPECT_NEAR(slice.outerRadiusFraction, 0.62, 1e-12);
        } else if (slice.depth == 2) {
            EXPECT_NEAR(slice.innerRadiusFraction, 0.62, 1e-12);
            EXPECT_NEAR(slice.outerRadiusFraction, 1.0, 1e-12);
        }
    }
    // Depth first, "Other" last in its folder ("c" holds 0.1%, below the 1.2% share).
    EXPECT_EQ(order, (std::vector<std::string>{"r", "a", "p", "q", "z", "b", "x", "Other"}));
    const auto& other = slices.back();
    EXPECT_TRUE(other.isAggregate && other.isDirectory && !other.selectable);

    // Each folder's slices follow on from each other and end where the folder's sweep ends.
    const auto expectCovers = [&](std::size_t parent, const std::vector<std::size_t>& children) {
        double cursor = slices[parent].startAngle;
        for (const std::size_t i : children) {
            EXPECT_EQ(slices[i].startAngle, cursor) << slices[i].path;
            cursor += slices[i].sweepAngle;
        }
        EXPECT_DOUBLE_EQ(cursor, slices[parent].startAngle + slices[parent].sweepAngle);
    };
    expectCovers(0, {1, 5, 7});
    expectCovers(1, {2, 3, 4});
    expectCovers(5, {6});
    EXPECT_DOUBLE_EQ(slices[6].sweepAngle, slices[5].sweepAngle); // one child of positive size takes it all
}

TEST(Sunburst, WhatGivesTheCentreAloneOrNothing) {
    const SunburstLayout layout;
    StorageNode fileWithChildren = file("/r/f", 10);
    fileWithChildren.children = {file("/r/f/x", 10)};
    EXPECT_EQ(layout.slices(fileWithChildren).size(), 1U);
    EXPECT_EQ(layout.slices(folderOfSizes("/r", {0, 0})).size(), 1U);
    EXPECT_TRUE(layout.slices(folderOfSizes("/r", {5}), 0, 0).empty());
    EXPECT_TRUE(layout.slices(folderOfSizes("/r", {5}), 0, -1).empty());
    const auto one = SunburstLayout(SunburstLayout::Options(0, 0.5, 0.01, 48)).slices(folderOfSizes("/r", {5, 5}));
    EXPECT_EQ(one.size(), 3U); // one ring only
    EXPECT_EQ(one[1].outerRadiusFraction, 1.0);
}

} // namespace
} // namespace corvane
