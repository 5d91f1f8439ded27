// What the widget shows for an entry: the empty states, both layouts, the footer line, the ring,
// the free-space bar and the links.

#include <gtest/gtest.h>

#include "CorvaneWidget/Model/WidgetPresenter.hpp"
#include "WidgetFixtures.hpp"

namespace corvane::widget {
namespace {

using namespace testing;

const WidgetPresenter& presenter() {
    static const WidgetPresenter instance("en_US", "Europe/Berlin");
    return instance;
}

TEST(WidgetPresenterTest, EmptyStatesOpenTheDashboard) {
    struct Case {
        WidgetSnapshotReadState state;
        bool bolt;
        const char* symbol;
        const char* title;
        const char* message;
        const char* label;
    };
    const Case cases[] = {
        {WidgetSnapshotReadState::missing, true, "", "Open Corvane", "No status yet.\nOpen Corvane to run a scan.",
         "No status yet. Open Corvane to run a scan."},
        {WidgetSnapshotReadState::stale, false, "clock.arrow.circlepath", "Open Corvane to refresh",
         "Data is out of date.\nOpen Corvane to refresh.", "Data is out of date. Open Corvane to refresh."},
        {WidgetSnapshotReadState::unreadable, true, "", "Open Corvane", "Status unavailable.\nOpen Corvane to refresh.",
         "Status unavailable. Open Corvane to refresh."},
        {WidgetSnapshotReadState::fresh, true, "", "Open Corvane", "", ""},  // fresh without a snapshot
    };
    for (const auto& c : cases) {
        for (const auto family : CorvaneStatusWidget::supportedFamilies) {
            SCOPED_TRACE(std::string(toString(c.state)) + " " + std::string(toString(family)));
            const auto p = presenter().present(widgetEntryIn(c.state), family, ColorScheme::light);
            ASSERT_TRUE(p.empty);
            EXPECT_FALSE(p.data);  // a stale snapshot is never drawn as data
            EXPECT_EQ(p.empty->showsBolt, c.bolt);
            EXPECT_EQ(p.empty->symbol, c.symbol);
            EXPECT_EQ(p.empty->bolt.empty(), !c.bolt);
            EXPECT_EQ(p.empty->title, c.title);
            EXPECT_EQ(p.empty->message, c.message);
            EXPECT_EQ(p.empty->accessibilityLabel, c.label);
            EXPECT_EQ(p.empty->link, "corvane://module/dashboard");
        }
    }
    // The placeholder is drawn exactly as a missing file.
    const CorvaneWidgetProvider provider(std::filesystem::path("/nonexistent"),
                                         [] { return dateFromUnixSeconds(kWidgetEntrySeconds); });
    EXPECT_EQ(presenter().present(provider.placeholder(), WidgetFamily::small, ColorScheme::dark),
              presenter().present(widgetEntryIn(WidgetSnapshotReadState::missing), WidgetFamily::small, ColorScheme::dark));
}

TEST(WidgetPresenterTest, SmallLayoutIsOneDashboardLink) {
    const auto p = presenter().present(widgetFreshEntry(), WidgetFamily::small, ColorScheme::light);
    ASSERT_TRUE(p.data);
    EXPECT_EQ(p.size, (ui::Size{170, 170}));
    EXPECT_EQ(p.data->link, "corvane://module/dashboard");
    EXPECT_EQ(p.data->reclaimedText, "3.4 GB");
    EXPECT_EQ(p.data->reclaimedFontSize, 17);
    EXPECT_EQ(p.data->reclaimedLabel, "reclaimed");
    EXPECT_EQ(p.data->ring.frame, 61);
    EXPECT_DOUBLE_EQ(p.data->ring.fontSize, 17.92);
    EXPECT_EQ(p.data->bar.width, 138);
    EXPECT_EQ(p.data->bar.caption, "182 GB free");
    // Three days ahead at 07:00 in Berlin: the time of day alone.
    EXPECT_EQ(p.data->footerText, "Next run 7:00\u202fAM");
    EXPECT_TRUE(p.data->rows.empty());
    EXPECT_EQ(p.data->footerSymbol, "");
}

TEST(WidgetPresenterTest, MediumLayoutLinksOnlyItsModuleRows) {
    auto statuses = widgetFiveStatuses();
    const auto p = presenter().present(widgetFreshEntry(widgetFreshSnapshot(statuses)), WidgetFamily::medium,
                                       ColorScheme::light);
    ASSERT_TRUE(p.data);
    EXPECT_EQ(p.size, (ui::Size{364, 170}));
    EXPECT_FALSE(p.data->link);
    EXPECT_EQ(p.data->ring.frame, 80);
    EXPECT_EQ(p.data->reclaimedFontSize, 19);
    EXPECT_EQ(p.data->bar.width, 120);
    EXPECT_EQ(p.data->modulesHeader, "Top modules");
    EXPECT_FALSE(p.data->modulesEmptyText);
    EXPECT_EQ(p.data->footerSymbol, "calendar");
    const std::vector<WidgetModuleRow> rows{
        {"clean", "Clean", "1.2 GB of caches", "corvane://module/clean"},
        {"guardModule", "Guard", "", "corvane://module/guardModule"},
        {"apps", "Apps", "3 updates", "corvane://module/apps"},
    };
    EXPECT_EQ(p.data->rows, rows);

    // No statuses, no run, critical pressure.
    const auto empty = presenter().present(
        widgetFreshEntry(widgetFreshSnapshot({}, false, WidgetMemoryPressureLevel::critical)), WidgetFamily::medium,
        ColorScheme::light);
    ASSERT_TRUE(empty.data);
    EXPECT_EQ(empty.data->modulesEmptyText, "Run a scan to see module status.");
    EXPECT_TRUE(empty.data->rows.empty());
    EXPECT_EQ(empty.data->footerText, "Memory pressure critical");
    EXPECT_EQ(empty.data->footerSymbol, "calendar");
}

TEST(WidgetPresenterTest, OnlyModuleRawValuesBecomeLinks) {
    // The file is writable by any program of the user: an id is pasted into a link only when it is
    // a module's raw value, letter for letter.
    struct Case {
        const char* id;
        std::optional<std::string> link;
    };
    const Case cases[] = {
        {"clean", "corvane://module/clean"},
        {"dashboard", "corvane://module/dashboard"},
        {"Clean", std::nullopt},
        {"clean/../settings", std::nullopt},
        {"clean?x=1#y", std::nullopt},
        {"clean settings", std::nullopt},
        {"", std::nullopt},
        {"https://example.invalid/", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CorvaneWidgetLinks::module(c.id), c.link) << c.id;
        const auto p = presenter().present(widgetFreshEntry(widgetFreshSnapshot({{c.id, "Row", std::nullopt, std::nullopt}})),
                                           WidgetFamily::medium, ColorScheme::light);
        ASSERT_EQ(p.data->rows.size(), 1u);
        EXPECT_EQ(p.data->rows[0].link, c.link) << c.id;
        EXPECT_EQ(p.data->rows[0].title, "Row");  // the row is still drawn
    }
}

TEST(WidgetPresenterTest, FooterNamesTheRunElseThePressure) {
    struct Case {
        bool run;
        WidgetMemoryPressureLevel level;
        const char* locale;
        const char* footer;
    };
    const Case cases[] = {
        {false, WidgetMemoryPressureLevel::normal, "en_US", "Memory pressure normal"},
        {false, WidgetMemoryPressureLevel::elevated, "en_US", "Memory pressure elevated"},
        {false, WidgetMemoryPressureLevel::critical, "de_DE", "Memory pressure critical"},
        {true, WidgetMemoryPressureLevel::critical, "de_DE", "Next run 07:00"},
        {true, WidgetMemoryPressureLevel::normal, "en_GB", "Next run 07:00"},
    };
    for (const auto& c : cases) {
        const WidgetPresenter localised(c.locale, "Europe/Berlin");
        EXPECT_EQ(localised.footerText(widgetFreshSnapshot({}, c.run, c.level)), c.footer) << c.locale;
    }
}

TEST(WidgetPresenterTest, HealthRingArcAndText) {
    struct Case {
        std::int64_t score;
        double progress;
        bool arc;
        Rgba (*tone)(ColorScheme);
    };
    const Case cases[] = {
        {0, 0, false, WidgetTheme::danger},   {49, 0.49, true, WidgetTheme::danger}, {79, 0.79, true, WidgetTheme::energy},
        {80, 0.8, true, WidgetTheme::brand},  {100, 1, true, WidgetTheme::brand},    {130, 1, true, WidgetTheme::brand},
        {-3, 0, false, WidgetTheme::danger},
    };
    for (const auto& c : cases) {
        const auto ring = WidgetPresenter::healthRing(c.score, 56, 5, ColorScheme::dark);
        EXPECT_DOUBLE_EQ(ring.progress, c.progress) << c.score;
        EXPECT_EQ(ring.showsArc, c.arc) << c.score;
        EXPECT_EQ(ring.tone, c.tone(ColorScheme::dark)) << c.score;
        EXPECT_EQ(ring.scoreText, std::to_string(c.score));
        EXPECT_EQ(ring.accessibilityValue, std::to_string(c.score) + " out of 100");
    }
    const auto ring = WidgetPresenter::healthRing(72, 56, 5, ColorScheme::dark);
    EXPECT_EQ(ring.frame, 61);
    EXPECT_DOUBLE_EQ(ring.fontSize, 17.92);
    EXPECT_EQ(ring.accessibilityLabel, "Mac health");
    EXPECT_EQ(WidgetPresenter::healthRing(72, 56, 5, ColorScheme::dark, HomeLayoutKind::freedesktop).accessibilityLabel,
              "Computer health");
    EXPECT_EQ(ring.track, WidgetTheme::track(ColorScheme::dark));
}

TEST(WidgetPresenterTest, FreeSpaceBar) {
    constexpr std::int64_t terabyte = 1'000'000'000'000;
    struct Case {
        const char* name;
        std::optional<std::int64_t> free;
        std::optional<std::int64_t> total;
        bool fill;
        double width;
        const char* caption;
    };
    const Case cases[] = {
        {"nothing free", 0, terabyte, true, 0, "Zero KB free"},
        {"one byte of a terabyte", 1, terabyte, true, 3, "1 byte free"},
        {"a quarter", terabyte / 4, terabyte, true, 30, "250 GB free"},
        {"more free than total", 2 * terabyte, terabyte, true, 120, "2 TB free"},
        {"no total", 5'000'000, std::nullopt, false, 0, "5 MB free"},
        {"total 0", 5'000'000, 0, false, 0, "5 MB free"},
        {"no free count", std::nullopt, terabyte, false, 0, "Storage unavailable"},
        {"negative free", -5, terabyte, true, 0, "-5 bytes free"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bar = presenter().storageFreeBar(c.free, c.total, 120, ColorScheme::light);
        EXPECT_EQ(bar.showsFill, c.fill);
        EXPECT_DOUBLE_EQ(bar.fillWidth, c.width);
        EXPECT_EQ(bar.caption, c.caption);
        EXPECT_EQ(bar.accessibilityLabel, "Storage free");
        EXPECT_EQ(bar.fill, WidgetTheme::brand(ColorScheme::light));
    }
}

TEST(WidgetPresenterTest, TheSchemeSwitchesEveryColour) {
    for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        const auto p = presenter().present(widgetFreshEntry(), WidgetFamily::medium, scheme);
        const WidgetColors expected{WidgetTheme::canvas(scheme),       WidgetTheme::brand(scheme),
                                    WidgetTheme::inkPrimary(scheme),   WidgetTheme::inkSecondary(scheme),
                                    WidgetTheme::inkTertiary(scheme),  WidgetTheme::track(scheme)};
        EXPECT_EQ(p.colors, expected);
        EXPECT_EQ(p.data->ring.tone, WidgetTheme::brand(scheme));
        EXPECT_EQ(p.data->bar.captionColor, WidgetTheme::inkTertiary(scheme));
    }
}

} // namespace
} // namespace corvane::widget
