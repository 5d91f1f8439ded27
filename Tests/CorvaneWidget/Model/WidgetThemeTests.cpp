// The widget's own tokens: the colour table per scheme, the health tone's bounds and the bolt.

#include <gtest/gtest.h>

#include "CorvaneWidget/Model/WidgetBrandBolt.hpp"
#include "CorvaneWidget/Model/WidgetTheme.hpp"

namespace corvane::widget {
namespace {

using ui::PathElement;

TEST(WidgetThemeTest, ColoursPerScheme) {
    struct Case {
        const char* name;
        Rgba (*token)(ColorScheme);
        Rgba light;
        Rgba dark;
    };
    const Case cases[] = {
        {"brand", WidgetTheme::brand, {0.173, 0.412, 0.353}, {0.435, 0.839, 0.706}},
        {"energy", WidgetTheme::energy, {0.541, 0.361, 0.031}, {0.91, 0.718, 0.353}},
        {"danger", WidgetTheme::danger, {0.639, 0.216, 0.192}, {0.941, 0.541, 0.502}},
        {"inkPrimary", WidgetTheme::inkPrimary, {0.071, 0.094, 0.082}, {0.929, 0.925, 0.914}},
        {"inkSecondary", WidgetTheme::inkSecondary, {0.071, 0.094, 0.082, 0.72}, {0.929, 0.925, 0.914, 0.74}},
        {"inkTertiary", WidgetTheme::inkTertiary, {0.071, 0.094, 0.082, 0.66}, {0.929, 0.925, 0.914, 0.60}},
        // The dark track is the dark brand at 9 %, not white.
        {"track", WidgetTheme::track, {0.173, 0.412, 0.353, 0.09}, {0.435, 0.839, 0.706, 0.09}},
        {"canvas", WidgetTheme::canvas, {0.933, 0.91, 0.859}, {0.043, 0.047, 0.075}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.token(ColorScheme::light), c.light);
        EXPECT_EQ(c.token(ColorScheme::dark), c.dark);
    }
}

TEST(WidgetThemeTest, HealthToneBoundsWithoutClamp) {
    struct Case {
        std::int64_t score;
        Rgba (*tone)(ColorScheme);
    };
    const Case cases[] = {
        {-5, WidgetTheme::danger}, {49, WidgetTheme::danger},  {50, WidgetTheme::energy},
        {79, WidgetTheme::energy}, {80, WidgetTheme::brand},   {140, WidgetTheme::brand},
    };
    for (const auto& c : cases) {
        for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
            EXPECT_EQ(WidgetTheme::healthTone(c.score, scheme), c.tone(scheme)) << c.score;
        }
    }
    EXPECT_EQ(WidgetTheme::Space::xs + WidgetTheme::Space::s + WidgetTheme::Space::m + WidgetTheme::Space::l, 40);
}

TEST(WidgetThemeTest, BoltInItsFrameAndStretched) {
    const auto path = WidgetBrandBolt::path({0, 0, 15, 22});
    ASSERT_EQ(path.size(), 7u);
    EXPECT_EQ(path.front().kind, PathElement::Kind::moveTo);
    EXPECT_NEAR(path.front().end.x, 9.6435, 1e-9);
    EXPECT_EQ(path.front().end.y, 0);
    EXPECT_EQ(path.back().kind, PathElement::Kind::close);
    // Only the fourth corner touches the bottom edge.
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const bool bottom = path[i].end.y == 22;
        EXPECT_EQ(bottom, i == 3) << i;
    }
    EXPECT_NEAR(path[3].end.x, 5.3565, 1e-9);
    // Not kept in proportion; offset by the rectangle's origin.
    const auto stretched = WidgetBrandBolt::path({10, 20, 100, 10});
    EXPECT_NEAR(stretched[3].end.x, 10 + 35.71, 1e-9);
    EXPECT_NEAR(stretched[3].end.y, 30, 1e-9);
}

} // namespace
} // namespace corvane::widget
