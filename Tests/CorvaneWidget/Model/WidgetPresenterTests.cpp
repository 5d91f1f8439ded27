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
    // Three days ahead at 07:00 in Berlin: the day is named, not only the time of day.
    EXPECT_EQ(p.data->footerText, "Next run Dec 19, 7:00\u202fAM");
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
    // The symbol matches its line: the memory chip beside the pressure, not a calendar.
    EXPECT_EQ(empty.data->footerSymbol, "memorychip");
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

TEST(WidgetPresenterTest, FooterNamesTheRunWithItsDayElseThePressure) {
    // Read at 2026-12-16 07:01 in Berlin.
    const Date now = dateFromUnixSeconds(kWidgetEntrySeconds + 60);
    struct Case {
        std::optional<long long> runSeconds;  // after the entry's snapshot date, 06:00Z
        WidgetMemoryPressureLevel level;
        const char* locale;
        const char* footer;
    };
    const Case cases[] = {
        {std::nullopt, WidgetMemoryPressureLevel::normal, "en_US", "Memory pressure normal"},
        {std::nullopt, WidgetMemoryPressureLevel::elevated, "en_US", "Memory pressure elevated"},
        {std::nullopt, WidgetMemoryPressureLevel::critical, "de_DE", "Memory pressure critical"},
        // Later today: the time alone.
        {6 * 3600 + 360, WidgetMemoryPressureLevel::normal, "en_US", "Next run 1:06\u202fPM"},
        {16 * 3600 + 3540, WidgetMemoryPressureLevel::normal, "en_GB", "Next run 23:59"},
        // Tomorrow just after midnight in Berlin, three days on, a week on: the day too.
        {17 * 3600 + 60, WidgetMemoryPressureLevel::normal, "en_US", "Next run Dec 17, 12:01\u202fAM"},
        {3 * 86400, WidgetMemoryPressureLevel::critical, "de_DE", "Next run 19. Dez., 07:00"},
        {7 * 86400 + 6 * 3600 + 360, WidgetMemoryPressureLevel::normal, "en_US", "Next run Dec 23, 1:06\u202fPM"},
        {3 * 86400, WidgetMemoryPressureLevel::normal, "en_GB", "Next run 19 Dec, 07:00"},
        // Another year: the year too.
        {20 * 86400, WidgetMemoryPressureLevel::normal, "en_US", "Next run Jan 5, 2027, 7:00\u202fAM"},
    };
    for (const auto& c : cases) {
        const WidgetPresenter localised(c.locale, "Europe/Berlin");
        auto snapshot = widgetFreshSnapshot({}, false, c.level);
        if (c.runSeconds) snapshot.nextScheduledRunAt = dateFromUnixSeconds(kWidgetEntrySeconds + *c.runSeconds);
        EXPECT_EQ(localised.footerText(snapshot, now), c.footer) << c.locale;
        EXPECT_EQ(WidgetPresenter::footerSymbol(snapshot), c.runSeconds ? "calendar" : "memorychip") << c.footer;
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

    // No score yet (nothing scanned): no number, no arc, not a 100.
    const auto unscored = WidgetPresenter::healthRing(std::nullopt, 56, 5, ColorScheme::dark);
    EXPECT_EQ(unscored.scoreText, "\u2013");
    EXPECT_FALSE(unscored.showsArc);
    EXPECT_EQ(unscored.progress, 0);
    EXPECT_EQ(unscored.accessibilityValue, "Not scanned");
    EXPECT_EQ(unscored.frame, 61);
    auto snapshot = widgetFreshSnapshot();
    snapshot.healthScore.reset();
    for (const auto family : {WidgetFamily::small, WidgetFamily::medium}) {
        const auto p = presenter().present(widgetFreshEntry(snapshot), family, ColorScheme::light);
        ASSERT_TRUE(p.data);
        EXPECT_EQ(p.data->ring.scoreText, "\u2013");
        EXPECT_FALSE(p.data->ring.showsArc);
    }
}

TEST(WidgetPresenterTest, FreeSpaceBarFillsTheUsedShareAsTheAppsDiskBarDoes) {
    constexpr std::int64_t terabyte = 1'000'000'000'000;
    using Tone = Rgba (*)(ColorScheme);
    struct Case {
        const char* name;
        std::optional<std::int64_t> free;
        std::optional<std::int64_t> total;
        bool fill;
        double width;
        Tone tone;
        const char* caption;
        const char* value;
    };
    const Case cases[] = {
        {"nothing free", 0, terabyte, true, 120, WidgetTheme::danger, "Zero KB free", "100 percent used, Zero KB available"},
        {"one byte of a terabyte", 1, terabyte, true, 120, WidgetTheme::danger, "1 byte free",
         "100 percent used, 1 byte available"},
        {"a quarter free", terabyte / 4, terabyte, true, 90, WidgetTheme::energy, "250 GB free",
         "75 percent used, 250 GB available"},
        {"most free", 995'000'000'000, terabyte, true, 3, WidgetTheme::brand, "995 GB free",
         "1 percent used, 995 GB available"},
        {"more free than total", 2 * terabyte, terabyte, true, 0, WidgetTheme::brand, "2 TB free",
         "0 percent used, 1 TB available"},
        {"no total", 5'000'000, std::nullopt, false, 0, WidgetTheme::brand, "5 MB free", ""},
        {"total 0", 5'000'000, 0, false, 0, WidgetTheme::brand, "5 MB free", ""},
        {"no free count", std::nullopt, terabyte, false, 0, WidgetTheme::brand, "Storage unavailable", ""},
        {"negative free", -5, terabyte, true, 120, WidgetTheme::danger, "-5 bytes free",
         "100 percent used, Zero KB available"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bar = presenter().storageFreeBar(c.free, c.total, 120, ColorScheme::light);
        EXPECT_EQ(bar.showsFill, c.fill);
        EXPECT_DOUBLE_EQ(bar.fillWidth, c.width);
        EXPECT_EQ(bar.fill, c.tone(ColorScheme::light));
        EXPECT_EQ(bar.caption, c.caption);
        EXPECT_EQ(bar.accessibilityLabel, "Storage free");
        EXPECT_EQ(bar.accessibilityValue, c.value);
    }
}

// A root volume with blocks reserved for the administrator (df: 53.2 GB used, 49.5 GB available,
// 52 %): the bar fills the used share of what the user can reach, not the total less available.
TEST(WidgetPresenterTest, TheStorageBarLeavesTheReservedBlocksOut) {
    const std::int64_t total = 270'553'174'016;
    const std::int64_t available = 49'515'847'680;
    const std::int64_t used = 53'229'432'832;
    const auto bar = presenter().storageFreeBar(available, total, 100, ColorScheme::light, used);
    EXPECT_DOUBLE_EQ(bar.fillWidth, 52);
    EXPECT_EQ(bar.fill, WidgetTheme::brand(ColorScheme::light));
    EXPECT_EQ(bar.accessibilityValue, "52 percent used, 49.52 GB available");
    // A snapshot written before it carried the used bytes fills as it did.
    EXPECT_DOUBLE_EQ(presenter().storageFreeBar(available, total, 100, ColorScheme::light).fillWidth, 82);
}

// The free space is the home volume's as read now (the Monitor's figure: available to the user),
// not the snapshot's; only when no live reading exists does the snapshot's figure stand, with the
// time it was taken.
TEST(WidgetPresenterTest, FreeSpaceIsTheLiveReadingElseTheSnapshotsWithItsTime) {
    // The snapshot said 52.72 GB; the volume now has 49.52 GB available (53.23 GB used, 52 %).
    auto snapshot = widgetFreshSnapshot();
    snapshot.storageFreeBytes = 52'720'000'000;
    snapshot.storageTotalBytes = 270'553'174'016;
    snapshot.storageUsedBytes = 50'000'000'000;
    // A home on a volume of its own (a mount point that has no label here, so its path names it).
    const StorageMetric now{"/media/corvane-test-home", 270'553'174'016, 270'553'174'016 - 53'229'432'832, 49'515'847'680};
    StorageMetric onRoot = now;
    onRoot.mountPath = "/";
    const struct {
        const char* name;
        WidgetSnapshot snapshot;
        std::optional<StorageMetric> live;
        Date entryDate;
        const char* caption;
        const char* spoken;
    } cases[] = {
        {"live, the home's own volume", snapshot, now, {}, "49.52 GB free on /media/corvane-test-home",
         "52 percent used, 49.52 GB available on /media/corvane-test-home"},
        {"live, the home on /", snapshot, onRoot, {}, "49.52 GB free", "52 percent used, 49.52 GB available"},
        {"no live reading, same day", snapshot, std::nullopt, {}, "52.72 GB free as of 7:00\u202fAM",
         "49 percent used, 52.72 GB available as of 7:00\u202fAM"},
        {"no live reading, days later", snapshot, std::nullopt, dateFromUnixSeconds(kWidgetEntrySeconds + 2 * 86400),
         "52.72 GB free as of Dec 16, 7:00\u202fAM", "49 percent used, 52.72 GB available as of Dec 16, 7:00\u202fAM"},
        {"neither", widgetFreshSnapshot(), std::nullopt, {}, "182 GB free as of 7:00\u202fAM",
         "63 percent used, 182 GB available as of 7:00\u202fAM"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        auto entry = widgetFreshEntry(row.snapshot, row.live);
        if (row.entryDate != Date{}) entry.date = row.entryDate;
        for (const auto family : CorvaneStatusWidget::supportedFamilies) {
            const auto p = presenter().present(entry, family, ColorScheme::light);
            ASSERT_TRUE(p.data);
            EXPECT_EQ(p.data->bar.caption, row.caption);
            EXPECT_EQ(p.data->bar.accessibilityValue, row.spoken);
        }
    }
    // A snapshot without storage figures and no live reading says so, with no time to give.
    auto bare = widgetFreshSnapshot();
    bare.storageFreeBytes.reset();
    const auto p = presenter().present(widgetFreshEntry(bare, std::nullopt), WidgetFamily::small, ColorScheme::light);
    ASSERT_TRUE(p.data);
    EXPECT_EQ(p.data->bar.caption, "Storage unavailable");
    EXPECT_FALSE(p.data->bar.showsFill);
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
