/*
 * Checks the numbers, colours and spoken texts behind the decorative and statistical components,
 * without drawing anything. Most tests run a table of inputs through one or two free functions and
 * compare against worked results, with a small tolerance where the arithmetic is fractional.
 * Unusable input such as NaN, negative weights or an empty list must still give a finite, drawable
 * answer. The last test walks a gauge's path element by element to see that its outline keeps to
 * the ring.
 */
#include "CorvaneUI/Geometry/Motion.hpp"
#include "CorvaneUI/Geometry/TreemapBar.hpp"
#include "CorvaneUI/Tokens/ComponentStyles.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvane::ui {
namespace {

// Used as input only: NaN compares unequal to itself, so it could not serve as an expected value.
constexpr double kComponentNaN = std::numeric_limits<double>::quiet_NaN();

TEST(TreemapBar, WidthsFollowWeightsWithAMinimum) {
    struct Case {
        std::vector<double> weights;
        double width;
        std::vector<double> expected;
    };
    // A width is the segment's share of the total weight times the bar width, raised to 24 where
    // smaller. The raise is not taken back from the others, so weights 1 and 99 in 300 give 24 +
    // 297 = 321, wider than the bar.
    const Case cases[] = {
        {{3, 1}, 200, {150, 50}},
        {{0, 0, 0}, 200, {24, 24, 24}},       // all empty: each at the minimum
        {{1, 99}, 300, {24, 297}},            // 1 % of 300 is 3, drawn 24
        {{-5, 10}, 100, {24, 100}},           // negative counts 0 and is drawn at the minimum
        {{kComponentNaN, 4}, 100, {24, 100}},
        {{}, 200, {}},
    };
    for (const auto& c : cases) {
        std::vector<TreemapSegment> segments;
        for (double w : c.weights) segments.push_back({"s", w});
        const auto widths = treemapSegmentWidths(segments, c.width);
        // Must hold before the loop, which indexes both lists by the same position.
        ASSERT_EQ(widths.size(), c.expected.size());
        for (std::size_t i = 0; i < widths.size(); ++i) {
            EXPECT_NEAR(widths[i], c.expected[i], 1e-9) << "segment " << i;
        }
    }
    // The total has a small positive floor, so dividing a weight by it is defined even when the
    // list is empty or no weight is above zero.
    EXPECT_EQ(treemapTotal({}), 0.0001);
    EXPECT_EQ(treemapTotal({{"a", 0}, {"b", -3}}), 0.0001);
}

TEST(TreemapBar, SpokenSummary) {
    struct Case {
        std::vector<TreemapSegment> segments;
        std::string expected;
    };
    // Each percentage is rounded by itself, so a summary need not add up to 100: 12.5 and 87.5
    // read as 13 and 88. The last row has seven equal segments but speaks six, and each still
    // counts against all seven: 1/7 is 14 percent, where 1/6 would be 17.
    const Case cases[] = {
        {{{"a", 3}, {"b", 1}}, "a 75 percent, b 25 percent"},
        {{}, "No segments"},
        {{{"half", 1}, {"eighth", 0.125}, {"rest", 0.875}}, "half 50 percent, eighth 6 percent, rest 44 percent"},
        {{{"x", 12.5}, {"y", 87.5}}, "x 13 percent, y 88 percent"},   // halves round away from zero
        {{{"tiny", 0.4}, {"big", 99.6}}, "tiny 0 percent, big 100 percent"},
        {{{"neg", -5}, {"pos", 5}}, "neg 0 percent, pos 100 percent"},
        {{{"z", 0}, {"w", 0}}, "z 0 percent, w 0 percent"},
        {{{"1", 1}, {"2", 1}, {"3", 1}, {"4", 1}, {"5", 1}, {"6", 1}, {"7", 1}},
         "1 14 percent, 2 14 percent, 3 14 percent, 4 14 percent, 5 14 percent, 6 14 percent"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(treemapAccessibilityValue(c.segments), c.expected);
    }
    // The plain summary of an empty list is empty, unlike the spoken value, which says "No
    // segments".
    EXPECT_EQ(treemapSummary({}), "");
}

TEST(GlideBars, HeightsPeriodsAndDelays) {
    struct Case {
        int index;
        double animating;
        double resting;
        double duration;
        double delay;
    };
    // Heights and durations repeat, so index 6 matches index 0 and index 7 matches index 1. The
    // delay does not repeat: it grows by 0.09 per bar, giving 6 * 0.09 = 0.54.
    const Case cases[] = {
        {0, 14.96, 7.68, 0.55, 0},   {1, 10.28, 12.36, 0.61, 0.09}, {2, 16, 6.64, 0.67, 0.18},
        {6, 14.96, 7.68, 0.55, 0.54}, {7, 10.28, 12.36, 0.61, 0.63},
    };
    for (const auto& c : cases) {
        const auto h = glideBarHeights(c.index, 16);
        EXPECT_NEAR(h.animating, c.animating, 1e-9) << c.index;
        EXPECT_NEAR(h.resting, c.resting, 1e-9) << c.index;
        EXPECT_NEAR(glideBarDuration(c.index), c.duration, 1e-9) << c.index;
        EXPECT_NEAR(glideBarDelay(c.index), c.delay, 1e-9) << c.index;
    }
    EXPECT_NEAR(glideBarSpacing(3), 2.7, 1e-9);
    EXPECT_EQ(glideBarHeights(0, kComponentNaN).animating, 0);
}

TEST(AmbientAura, GlowSizesAndPositions) {
    // At 800 the diameters are 1.15 and 1.35 times the side, for even and odd indices. At 200 they
    // match a side of 320 instead: 320 * 1.15 = 368 and 320 * 1.35 = 432.
    EXPECT_NEAR(auraGlowDiameter(0, 200), 368, 1e-9);
    EXPECT_NEAR(auraGlowDiameter(1, 200), 432, 1e-9);
    EXPECT_NEAR(auraGlowDiameter(0, 800), 920, 1e-9);
    EXPECT_NEAR(auraGlowDiameter(1, 800), 1080, 1e-9);
    EXPECT_NEAR(auraGlowDiameter(2, 800), 920, 1e-9); // same parity, same size
    const Size area{800, 400};
    // Centres scale with the area and may lie outside it: 408 is below the 400 high area and -8 is
    // above its top. The flag moves the glow to its second position.
    EXPECT_EQ(auraGlowCenter(0, area, false), (Point{48, 408}));
    EXPECT_EQ(auraGlowCenter(0, area, true), (Point{128, 360}));
    EXPECT_EQ(auraGlowCenter(1, area, false), (Point{752, -8}));
    EXPECT_EQ(auraGlowCenter(3, area, true), (Point{688, 32}));
}

TEST(RingGauge, TrimEndAndHoverShadow) {
    struct Case {
        double progress;
        double end;
    };
    // The trim end is held between 0.02 and 1, so zero, negative or NaN progress still leaves a
    // short visible arc.
    const Case cases[] = {{0, 0.02}, {-1, 0.02}, {kComponentNaN, 0.02}, {0.5, 0.5}, {1.7, 1}, {0.01, 0.02}};
    for (const auto& c : cases) {
        EXPECT_EQ(ringTrimEnd(c.progress), c.end) << c.progress;
    }
    EXPECT_NEAR(hoverLiftShadowRadius(5), 12, 1e-9);
}

TEST(ComponentStyles, ToneColours) {
    EXPECT_EQ(statToneColor(parseStatTone("neutral")), (ColorRef{ColorGroup::ink, "primary"}));
    EXPECT_EQ(statToneColor(parseStatTone("energy")), (ColorRef{ColorGroup::palette, "energy"}));
    // An unknown tone name falls back to neutral's colour instead of failing.
    EXPECT_EQ(statToneColor(parseStatTone("bogus")), (ColorRef{ColorGroup::ink, "primary"}));
    struct PillCase {
        const char* tone;
        const char* text;
        const char* fill;
    };
    // The same tone name can lead to different colours by component: "energy" text is "warning" on
    // a pill, while the stat tone above uses the palette's "energy".
    const PillCase pills[] = {{"neutral", "secondary", "control"}, {"soft", "secondary", "control"},
                              {"brand", "brand", "brandSoft"},      {"energy", "warning", "energySoft"},
                              {"danger", "danger", "dangerSoft"}};
    for (const auto& p : pills) {
        const auto colors = pillColors(parsePillTone(p.tone));
        EXPECT_EQ(colors.text.name, p.text) << p.tone;
        EXPECT_EQ(colors.fill.name, p.fill) << p.tone;
    }
    EXPECT_EQ(resolve(pillColors(PillTone::soft).fill), resolve(pillColors(PillTone::neutral).fill));
    EXPECT_EQ(primaryToneColor(parsePrimaryTone("energy")).name, "warning");
}

TEST(ComponentStyles, ButtonLooks) {
    const auto primary = buttonLook(ButtonStyle::primary, PrimaryTone::danger);
    EXPECT_EQ(primary.label.name, "onBrand");
    EXPECT_EQ(primary.released.color->name, "danger");
    EXPECT_EQ(primary.pressed.opacity, 0.78);
    EXPECT_EQ(primary.fixedOutline, (Rgba{1, 1, 1, 0.12}));
    EXPECT_EQ(primary.horizontalPadding, 14);
    const auto ghost = buttonLook(parseButtonStyle("ghost"));
    EXPECT_EQ(ghost.released.color->name, "control");
    EXPECT_EQ(ghost.pressed.color->name, "controlHover");
    EXPECT_EQ(ghost.outline->name, "hairlineStrong");
    EXPECT_EQ(ghost.cornerRadius, 8);
    const auto quiet = buttonLook(parseButtonStyle("quiet"));
    EXPECT_FALSE(quiet.released.color); // nothing but the label until pressed
    EXPECT_EQ(quiet.pressed.color->name, "controlHover");
    // Both kinds of outline must be absent, the token colour as well as the fixed one.
    EXPECT_FALSE(quiet.outline || quiet.fixedOutline);
    EXPECT_EQ(quiet.cornerRadius, 6);
    EXPECT_EQ(quiet.verticalPadding, 4);
}

TEST(ComponentStyles, AccessibilityTexts) {
    EXPECT_EQ(sidebarAccessibilityValue(true, "12"), "Selected, 12 results");
    EXPECT_EQ(sidebarAccessibilityValue(false, std::nullopt), "Not selected");
    EXPECT_EQ(sidebarAccessibilityValue(false, "3"), "Not selected, 3 results");
    EXPECT_EQ(sidebarAccessibilityHint("Clean"), "Opens the Clean section.");
    EXPECT_EQ(statAccessibleValue("4.2 GB", std::nullopt), "4.2 GB");
    // An empty detail counts as no detail, so no separator is added. The mosaic value below keeps
    // its separator even when its second part is empty.
    EXPECT_EQ(statAccessibleValue("4.2 GB", ""), "4.2 GB");
    EXPECT_EQ(statAccessibleValue("4.2 GB", "in caches"), "4.2 GB, in caches");
    EXPECT_EQ(metricMosaicAccessibilityValue("82", ""), "82, ");
    EXPECT_EQ(metricTileAccessibilityLabel("Memory", "61%"), "Memory: 61%");
}

TEST(ComponentStyles, GridColumns) {
    struct Case {
        double available;
        double minimum;
        int columns;
        double width;
    };
    // Gaps count towards the fit: two columns of 250 need 512 with a gap of 12, so 511 gives one
    // column. At 1000 three columns need 774 and four would need 1036, so three share 1000 - 24. A
    // space below the minimum still gets one column, as wide as the space, and NaN gives one
    // column of width 0.
    const Case cases[] = {
        {1000, 250, 3, (1000 - 24) / 3.0}, {250, 250, 1, 250}, {100, 250, 1, 100},
        {512, 250, 2, 250},                {511, 250, 1, 511}, {1000, 320, 3, (1000 - 24) / 3.0},
        {kComponentNaN, 250, 1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gridColumnCount(c.available, c.minimum, kGridSpacing), c.columns) << c.available;
        EXPECT_NEAR(gridColumnWidth(c.available, c.minimum, kGridSpacing), c.width, 1e-9) << c.available;
    }
}

} // namespace
} // namespace corvane::ui

#include "CorvaneUI/Geometry/Arc.hpp"

namespace corvane::ui {
namespace {

// A radius of 40 and a line width of 10 put the edges at 45 and 35 from the centre, so the top of
// the outer edge is at y = 50 - 45 = 5. The end point of each element is measured; control points
// are not.
TEST(RingGauge, ArcOutlineStaysOnTheRingAndClosesAtTheTop) {
    const Point c{50, 50};
    EXPECT_TRUE(ringArcPath(c, 40, 10, 0).empty());
    for (double fraction : {0.02, 0.25, 0.5, 0.75, 1.0}) {
        const Path path = ringArcPath(c, 40, 10, fraction);
        // Also guards the indexing from the end further down.
        ASSERT_GE(path.size(), 6u) << fraction;
        EXPECT_EQ(path.front().kind, PathElement::Kind::moveTo);
        EXPECT_NEAR(path.front().end.x, 50, 1e-9); // starts at the top, on the outer edge
        EXPECT_NEAR(path.front().end.y, 5, 1e-9);
        for (const auto& e : path) {
            // A close element has no end point of its own to measure.
            if (e.kind == PathElement::Kind::close) continue;
            const double d = std::hypot(e.end.x - c.x, e.end.y - c.y);
            EXPECT_LE(d, 45 + 1e-9) << fraction; // never beyond the outer edge
            EXPECT_GE(d, 35 - 1e-9) << fraction; // never inside the inner edge
        }
        // The last element closes the path, so the one before it holds the last drawn point.
        EXPECT_NEAR(path[path.size() - 2].end.x, 50, 1e-9) << fraction; // the outline closes where it began
        EXPECT_NEAR(path[path.size() - 2].end.y, 5, 1e-9) << fraction;
    }
    // A quarter turn ends at three o'clock: the outer edge's last point before the end cap.
    const Path quarter = ringArcPath(c, 40, 10, 0.25);
    // Element 1 follows the opening move. A quarter turn is reached in one element, at x = 50 + 45
    // = 95 on the centre's height.
    EXPECT_NEAR(quarter[1].end.x, 95, 1e-9);
    EXPECT_NEAR(quarter[1].end.y, 50, 1e-9);
}

} // namespace
} // namespace corvane::ui
