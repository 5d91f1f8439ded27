/*
 * Pins the numbers behind the drawn shapes: logo points, metrics that scale with a size, progress
 * fill, blur settings and rounded outlines. Most tests feed a few sizes to a pure function and
 * compare with hand-worked results, within 1e-9 where the arithmetic can round. Degenerate input
 * such as NaN, infinity, negative or zero sizes is mixed in, because a layout can hand it over and
 * the result must still be drawable. The path tests share the extent helper, which reduces an
 * outline to its bounding rectangle.
 */
#include "CorvaneUI/Geometry/BrandMark.hpp"
#include "CorvaneUI/Geometry/Metrics.hpp"
#include "CorvaneUI/Geometry/RoundedRect.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvane::ui {
namespace {

constexpr double kGeometryNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(BrandMark, BoltCornersInA70By100Rectangle) {
    // The size makes the proportions readable: y is the height fraction in percent, and x is 70
    // times a fraction, so 45.003 is 70 * 0.6429 and 30.002 is 70 * 0.4286.
    const Point expected[] = {{45.003, 0}, {0, 60}, {30.002, 60}, {24.997, 100}, {70, 40}, {39.998, 40}};
    const auto points = brandMarkPoints({0, 0, 70, 100});
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(points[i].x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(points[i].y, expected[i].y, 1e-9) << i;
    }
    const Path path = brandMarkPath({0, 0, 70, 100});
    // Six corners, the first of them as the moveTo, and the closing element make seven.
    ASSERT_EQ(path.size(), 7u);
    EXPECT_EQ(path.front().kind, PathElement::Kind::moveTo);
    EXPECT_EQ(path.back().kind, PathElement::Kind::close);
}

TEST(BrandMark, AxesScaleIndependentlyFromTheOrigin) {
    // Width and height differ in scale here, so mixing up the axes or dropping the origin shows:
    // the lowest point is 20 + 40 = 60 and the rightmost 10 + 14 = 24.
    const auto points = brandMarkPoints({10, 20, 14, 40});
    EXPECT_NEAR(points[0].x, 10 + 14 * 0.6429, 1e-9);
    EXPECT_NEAR(points[3].y, 60, 1e-9);
    EXPECT_NEAR(points[4].x, 24, 1e-9);
}

TEST(BrandMark, StatusImageAndTileMetrics) {
    const auto status = brandStatusImageMetrics(18);
    // The width is 0.7 of the height and the stroke 0.07 of it: 18 gives 12.6 and 1.26.
    EXPECT_NEAR(status.size.width, 12.6, 1e-9);
    EXPECT_EQ(status.size.height, 18);
    EXPECT_NEAR(status.strokeWidth, 1.26, 1e-9);
    const auto menu = brandStatusImageMetrics(15);
    EXPECT_NEAR(menu.size.width, 10.5, 1e-9);

    const auto tile = brandTileMetrics(40);
    // All three follow the side of 40: radius 0.28, bolt width 0.42 and bolt height 0.6 of it,
    // which keeps the bolt at the same 0.7 proportion as the status image.
    EXPECT_NEAR(tile.cornerRadius, 11.2, 1e-9);
    EXPECT_NEAR(tile.bolt.width, 16.8, 1e-9);
    EXPECT_NEAR(tile.bolt.height, 24, 1e-9);
    // NaN compares unequal to everything, itself included, so this passes only if the function
    // turns it into a real 0.
    EXPECT_EQ(brandStatusImageMetrics(kGeometryNaN).size.height, 0);
}

TEST(ProgressBar, FillWidthForValuesInPercent) {
    struct Case {
        double value;
        double width;
        double fill;
    };
    // The value is a percentage held to 0 to 100, and any fill above zero is at least 4 wide so
    // that it stays visible: 2 in 96 would be 1.92 and becomes 4, while 10 gives 9.6. Zero,
    // negative and NaN values draw nothing. A NaN width with a positive value still gives the
    // minimum of 4.
    const Case cases[] = {
        {0, 96, 0},    {0.5, 96, 4},  {50, 96, 48}, {150, 96, 96}, {100, 96, 96}, {-5, 96, 0},
        {kGeometryNaN, 96, 0}, {2, 96, 4},    {10, 96, 9.6}, {kInf, 96, 96}, {50, 200, 100}, {50, kGeometryNaN, 4},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(progressFillWidth(c.value, c.width), c.fill, 1e-9) << c.value << " in " << c.width;
    }
    EXPECT_EQ(progressFraction(-kInf), 0);
    EXPECT_EQ(progressFraction(250), 1);
}

TEST(GlyphMetrics, GradientGlyphRadiusFloorAndShadow) {
    struct Case {
        double size;
        GlyphMetrics expected;
    };
    // Radius is 0.3 of the size but at least 8, symbol 0.42, shadow radius 0.14 and shadow offset
    // 0.05. Size 20 would give a radius of 6 and gets 8; 28 is just past the floor with 8.4.
    const Case cases[] = {
        {10, {8, 4.2, 1.4, 0.5}},
        {20, {8, 8.4, 2.8, 1}},
        {28, {8.4, 11.76, 3.92, 1.4}},
        {38, {11.4, 15.96, 5.32, 1.9}},
    };
    for (const auto& c : cases) {
        const auto m = gradientGlyphMetrics(c.size);
        EXPECT_NEAR(m.cornerRadius, c.expected.cornerRadius, 1e-9) << c.size;
        EXPECT_NEAR(m.symbolPointSize, c.expected.symbolPointSize, 1e-9) << c.size;
        EXPECT_NEAR(m.shadowRadius, c.expected.shadowRadius, 1e-9) << c.size;
        EXPECT_NEAR(m.shadowOffsetY, c.expected.shadowOffsetY, 1e-9) << c.size;
    }
}

TEST(GlyphMetrics, ModuleIconTileRadiusFloorSymbolAndShadow) {
    const auto small = moduleIconTileMetrics(20);
    EXPECT_NEAR(small.cornerRadius, 7, 1e-9); // 5.6 is below the floor
    EXPECT_NEAR(small.symbolPointSize, 8.8, 1e-9);
    const auto large = moduleIconTileMetrics(50);
    // Above the floor of 7 the radius is 0.28 of the size, so the two rules meet at size 25; the
    // symbol is 0.44 of the size on both sides of it.
    EXPECT_NEAR(large.cornerRadius, 14, 1e-9);
    EXPECT_NEAR(large.symbolPointSize, 22, 1e-9);
    EXPECT_NEAR(large.shadowRadius, 8, 1e-9);
    EXPECT_NEAR(large.shadowOffsetY, 3, 1e-9);
}

TEST(Shadows, RendererBlurAimsAtHalfTheRadiusAsDeviation) {
    EXPECT_EQ(rendererBlur(0), (RendererBlur{0, 0}));
    EXPECT_EQ(rendererBlur(-3), (RendererBlur{0, 0}));
    EXPECT_EQ(rendererBlur(kGeometryNaN), (RendererBlur{0, 0}));
    for (double r : {2.0, 5.32, 14.0, 24.0}) {
        const auto blur = rendererBlur(r);
        // Solves the renderer's radius back to a deviation: for r = 2 the radius must be about
        // 2.3333, since (2.3333 + 1) / 3.3333 is 1, half of r.
        EXPECT_NEAR((blur.radius + 1) / 3.3333, r / 2, 1e-9) << r;
        EXPECT_GE(blur.samples, 3);
        EXPECT_LE(blur.samples, 32);
        EXPECT_TRUE(blur.samples == 32 || blur.samples % 2 == 1) << blur.samples; // 2 r + 1 up to the cap
    }
}

TEST(Symbols, FrameStrokeAndTypeSizes) {
    EXPECT_NEAR(symbolFrameForPointSize(15), 18, 1e-9);
    EXPECT_EQ(symbolFrameForPointSize(-1), 0);
    // Stroke grows by 0.25 for each 100 of weight around 2 at 400, and weights beyond 900 are held
    // at the 900 value.
    EXPECT_EQ(symbolStrokeWidth(400), 2);
    EXPECT_EQ(symbolStrokeWidth(500), 2.25);
    EXPECT_EQ(symbolStrokeWidth(300), 1.75);
    EXPECT_EQ(symbolStrokeWidth(5000), symbolStrokeWidth(900));
    EXPECT_EQ(rendererPointSize(13, 72), 13);
    // Points are scaled by 72 over the resolution: 13 * 72 / 96 = 9.75.
    EXPECT_EQ(rendererPointSize(13, 96), 9.75);
    EXPECT_EQ(rendererPointSize(13, 0), 9.75); // unknown resolution: the usual 96
}

// The outline's extent: every point and control point of the path.
Rect extent(const Path& path) {
    // Starting from opposite infinities lets the first point set all four bounds; a path without
    // points would come back with infinite values.
    double minX = kInf, minY = kInf, maxX = -kInf, maxY = -kInf;
    const auto add = [&](Point p) {
        minX = std::min(minX, p.x), minY = std::min(minY, p.y), maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
    };
    for (const auto& e : path) {
        if (e.kind == PathElement::Kind::close) continue;
        add(e.end);
        // A cubic curve lies within the hull of its end and control points, so including the
        // controls gives a bound the curve can't exceed. When this bound equals the box, the
        // outline is proven to stay inside.
        if (e.kind == PathElement::Kind::cubicTo) add(e.control1), add(e.control2);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

TEST(RoundedRect, ContinuousCornersStayInsideAndStartPastTheCorner) {
    const Rect box{10, 20, 200, 100};
    const Path path = roundedRectPath(box, 16, true);
    EXPECT_EQ(extent(path), box);
    EXPECT_EQ(path.front().kind, PathElement::Kind::moveTo);
    // The outline begins on the top edge, right of the top left corner. A continuous corner takes
    // up more of the edge than its radius, hence the factor on 16.
    EXPECT_NEAR(path.front().end.x, 10 + kContinuousCornerExtent * 16, 1e-9);
    EXPECT_EQ(path.front().end.y, 20);
    EXPECT_EQ(path.back().kind, PathElement::Kind::close);
    // The last curve ends where the outline started, so the outline closes without a seam.
    EXPECT_NEAR(path[path.size() - 2].end.x, path.front().end.x, 1e-9);
    EXPECT_NEAR(path[path.size() - 2].end.y, path.front().end.y, 1e-9);
    // Four corners of a line and three curves each.
    EXPECT_EQ(path.size(), 1u + 4 * 4 + 1);
}

TEST(RoundedRect, LargeRadiiBecomeCapsulesAndZeroRadiusIsSquare) {
    const Path capsule = roundedRectPath({0, 0, 96, 5}, 999, true);
    EXPECT_EQ(extent(capsule), (Rect{0, 0, 96, 5}));
    EXPECT_NEAR(capsule.front().end.x, 2.5, 1e-9); // a quarter circle of half the height
    // With the radius cut from 999 to 2.5 there is no room for the longer continuous corner, so
    // each corner is one line and one curve instead of three curves.
    EXPECT_EQ(capsule.size(), 1u + 4 * 2 + 1);

    const Path square = roundedRectPath({0, 0, 10, 10}, 0, true);
    EXPECT_EQ(square.size(), 5u);
    // A NaN width counts as 0, leaving an outline with no width but its full height.
    EXPECT_EQ(extent(roundedRectPath({0, 0, kGeometryNaN, 10}, 4, true)), (Rect{0, 0, 0, 10}));
    EXPECT_EQ(extent(ellipsePath({0, 0, 40, 20})), (Rect{0, 0, 40, 20}));
    EXPECT_EQ(insetRect({0, 0, 10, 10}, 0.5), (Rect{0.5, 0.5, 9, 9}));
    // Insetting by 2 would leave a size of 1 - 4 = -3, which is held at 0, while the origin still
    // moves by the full inset.
    EXPECT_EQ(insetRect({0, 0, 1, 1}, 2), (Rect{2, 2, 0, 0}));
}

} // namespace
} // namespace corvane::ui
