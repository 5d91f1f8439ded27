// The activity screen's presenter on fixed records: which sections show and what they say for an
// empty history, a log without a report, a report without findings, the store edition, the event
// and recommendation limits, the health section's texts and accents, and the trend chart's
// geometry. Byte sums of a huge report saturate instead of wrapping.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "CorvaneApp/ActivityScreen/ActivityPresenter.hpp"

namespace corvane::app {
namespace {

ActivityInput activityInput(const char* channel = "direct") {
    ActivityInput in;
    in.preferredLocaleIdentifier = "en_US";
    in.formatting = {"en_US", "UTC"};
    in.policy = CorvaneDistributionPolicy(channel);
    return in;
}

ActivityEvent activityEvent(int index, ActivityEventType type = ActivityEventType::scanCompleted,
                            std::optional<CorvaneModule> module = std::nullopt) {
    ActivityEvent event;
    event.id = "event-" + std::to_string(index);
    event.date = Date{} + std::chrono::hours(24 * 20'000 + index);
    event.type = type;
    event.module = module;
    event.message = "Event " + std::to_string(index) + ".";
    return event;
}

ScanCandidate activityFinding(CorvaneModule module, std::int64_t bytes) {
    ScanCandidate candidate;
    candidate.id = "finding-" + std::to_string(bytes);
    candidate.module = module;
    candidate.sizeBytes = bytes;
    return candidate;
}

HealthHistoryPoint activityReading(int score, std::optional<std::string> reason = std::nullopt) {
    HealthHistoryPoint point;
    point.id = "reading-" + std::to_string(score);
    point.score = score;
    point.reason = std::move(reason);
    return point;
}

RecommendationActivityItem activityRecommendation(int index, RecommendationLifecycleState state,
                                                  std::optional<CorvaneModule> module = CorvaneModule::clean) {
    RecommendationActivityItem item;
    item.id = "rec-" + std::to_string(index);
    item.title = "Recommendation " + std::to_string(index);
    item.module = module;
    item.state = state;
    return item;
}

std::size_t activityDividers(const std::vector<ActivityEventRow>& rows) {
    return static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.dividerAfter; }));
}

TEST(ActivityPresenter, FirstLaunchShowsZeroMetricsAndTheEmptyStateOnly) {
    const auto p = ActivityPresenter::present(activityInput());
    ASSERT_EQ(p.metrics.size(), 4u);
    const std::vector<std::array<std::string, 4>> expected{
        {"Reviewable", "Zero KB", "0 scans", "internaldrive"},
        {"Reclaimed", "Zero KB", "0 actions", "sparkles"},
        {"Threats", "0", "Quarantined or removed", "shield.lefthalf.filled"},
        {"Updates", "0", "0 maintenance", "arrow.triangle.2.circlepath"},
    };
    const std::vector<std::string> accents{"sky", "brand", "amber", "violet"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(p.metrics[i].label, expected[i][0]);
        EXPECT_EQ(p.metrics[i].value, expected[i][1]);
        EXPECT_EQ(p.metrics[i].detail, expected[i][2]);
        EXPECT_EQ(p.metrics[i].symbol, expected[i][3]);
        EXPECT_EQ(p.metrics[i].accent, (ThemeColorToken{"palette", accents[i], 1.0}));
    }
    EXPECT_TRUE(p.emptyStateShown);
    EXPECT_EQ(p.emptyTitle, "No activity yet");
    EXPECT_EQ(p.emptyDetail, "Run VellScan to create local scan history, recommendations, and action records.");
    EXPECT_EQ(p.emptyActionTitle, "Run VellScan");
    EXPECT_EQ(p.emptySymbol, "clock");
    EXPECT_FALSE(p.latestScanShown || p.health.shown || p.recommendations.shown || p.announcementsShown ||
                 p.eventsShown || p.latestResultsShown);
    EXPECT_EQ(p.summary, "Local scan, action, recommendation, and health history for this Mac.");
    EXPECT_EQ(p.exportButton.accessibilityLabel, "Export activity history");
    EXPECT_EQ(p.clearButton.accessibilityHint, "Clears local Corvane activity records after confirmation.");

    auto desktop = activityInput();
    desktop.layout = HomeLayoutKind::freedesktop;
    EXPECT_EQ(ActivityPresenter::present(desktop).summary,
              "Local scan, action, recommendation, and health history for this computer.");
}

TEST(ActivityPresenter, TotalsWordTheirCountsAndTheThreatAccentFollowsTheCount) {
    struct Case {
        std::int64_t count;
        const char* scans;
        const char* threatAccent;
    };
    for (const auto& c : {Case{0, "0 scans", "amber"}, Case{1, "1 scan", "danger"}, Case{2, "2 scans", "danger"}}) {
        auto in = activityInput();
        in.summary.totals.scanCount = c.count;
        in.summary.totals.threatsHandled = c.count;
        in.summary.totals.filesRemovedOrMoved = c.count;
        in.summary.totals.actionCount = 99; // the Reclaimed detail counts files, not actions
        const auto p = ActivityPresenter::present(in);
        EXPECT_EQ(p.metrics[0].detail, c.scans);
        EXPECT_EQ(p.metrics[1].detail, std::to_string(c.count) + " actions");
        EXPECT_EQ(p.metrics[2].value, std::to_string(c.count));
        EXPECT_EQ(p.metrics[2].accent.name, c.threatAccent) << c.count;
    }
}

TEST(ActivityPresenter, EventsShowTheNewestTwentyWithDividersBetweenAndNoLatestScanWithoutAReport) {
    struct Case {
        int events;
        std::size_t rows;
        std::size_t dividers;
    };
    for (const auto& c : {Case{25, 20, 19}, Case{20, 20, 19}, Case{1, 1, 0}}) {
        auto in = activityInput();
        for (int i = 0; i < c.events; ++i) in.events.push_back(activityEvent(i));
        const auto p = ActivityPresenter::present(in);
        EXPECT_TRUE(p.eventsShown);
        ASSERT_EQ(p.events.size(), c.rows) << c.events;
        EXPECT_EQ(activityDividers(p.events), c.dividers) << c.events;
        EXPECT_FALSE(p.events.back().dividerAfter);
        EXPECT_EQ(p.events.front().id, "event-0"); // the log's order: newest first
        EXPECT_FALSE(p.emptyStateShown);
        EXPECT_FALSE(p.latestScanShown);
        EXPECT_FALSE(p.latestResultsShown);
    }
}

TEST(ActivityPresenter, EachEventTypeHasItsSymbolAndColourAndAModuleLine) {
    struct Case {
        ActivityEventType type;
        const char* symbol;
        ThemeColorToken color;
    };
    const Case cases[] = {
        {ActivityEventType::scanCompleted, "checkmark.circle", {"palette", "brand", 1.0}},
        {ActivityEventType::actionCompleted, "play.circle", {"palette", "brand", 1.0}},
        {ActivityEventType::recommendation, "lightbulb", {"palette", "energy", 1.0}},
        {ActivityEventType::malwareIncident, "shield", {"palette", "danger", 1.0}},
        {ActivityEventType::settingsChanged, "gearshape", {"ink", "secondary", 1.0}},
    };
    auto in = activityInput();
    for (const auto& c : cases) in.events.push_back(activityEvent(static_cast<int>(in.events.size()), c.type));
    in.events[0].module = CorvaneModule::guardModule;
    const auto p = ActivityPresenter::present(in);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(p.events[i].symbol, cases[i].symbol);
        EXPECT_EQ(p.events[i].symbolColor, cases[i].color) << cases[i].symbol;
    }
    EXPECT_EQ(p.events[0].moduleTitle, "Guard");
    EXPECT_EQ(p.events[1].moduleTitle, "");
    EXPECT_FALSE(p.events[0].dateText.empty());
}

TEST(ActivityPresenter, AReportShowsEveryCareModuleTileAndResultsOnlyWithFindings) {
    auto in = activityInput();
    ScanReport empty;
    in.report = &empty;
    auto p = ActivityPresenter::present(in);
    EXPECT_TRUE(p.latestScanShown);
    EXPECT_EQ(p.latestScanTitle, "Module breakdown");
    EXPECT_FALSE(p.latestScanDateText.empty());
    ASSERT_EQ(p.moduleTiles.size(), in.policy.exposedCareModules().size());
    for (const auto& tile : p.moduleTiles) {
        EXPECT_EQ(tile.countText + " " + tile.unitText, "0 items");
        EXPECT_EQ(tile.bytesText, "Zero KB");
    }
    EXPECT_FALSE(p.latestResultsShown);
    EXPECT_FALSE(p.emptyStateShown);
    EXPECT_FALSE(p.eventsShown);

    ScanReport one;
    one.candidates = {activityFinding(CorvaneModule::files, 2'000'000), activityFinding(CorvaneModule::clean, 5'000),
                      activityFinding(CorvaneModule::clean, 7'000)};
    in.report = &one;
    p = ActivityPresenter::present(in);
    const auto tile = [&](CorvaneModule module) {
        return *std::find_if(p.moduleTiles.begin(), p.moduleTiles.end(), [&](const auto& t) { return t.module == module; });
    };
    EXPECT_EQ(tile(CorvaneModule::files).countText + " " + tile(CorvaneModule::files).unitText, "1 item");
    EXPECT_EQ(tile(CorvaneModule::files).bytesText, "2 MB");
    EXPECT_EQ(tile(CorvaneModule::clean).countText + " " + tile(CorvaneModule::clean).unitText, "2 items");
    EXPECT_EQ(tile(CorvaneModule::clean).bytesText, "12 KB");
    EXPECT_TRUE(p.latestResultsShown);
    EXPECT_EQ(p.latestResultsTitle, "Latest results");
    EXPECT_EQ(p.latestResultsScopeName, "Latest scan");
    EXPECT_EQ(p.latestResultsMaxRows, 30);
}

TEST(ActivityPresenter, TileByteSumsOfAHugeReportSaturate) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    auto in = activityInput();
    ScanReport huge;
    huge.candidates = {activityFinding(CorvaneModule::files, max - 10), activityFinding(CorvaneModule::files, max - 20)};
    in.report = &huge;
    const auto p = ActivityPresenter::present(in);
    const auto files = std::find_if(p.moduleTiles.begin(), p.moduleTiles.end(),
                                    [](const auto& t) { return t.module == CorvaneModule::files; });
    ASSERT_NE(files, p.moduleTiles.end());
    EXPECT_EQ(files->bytes, max);
    EXPECT_EQ(files->count, 2);
}

// The storage map lists a folder beside its largest descendants: its tile holds the folder's bytes
// once, as the module's screen and the dashboard do, and the latest results' total likewise.
TEST(ActivityPresenter, TileBytesCountAFolderListedWithItsChildrenOnce) {
    auto in = activityInput();
    ScanReport report;
    for (const auto& [path, bytes] : {std::pair<const char*, std::int64_t>{"~", 629'500'000}, {"~/.cache", 400'000'000},
                                      {"~/.cache/pip", 300'000'000}, {"~/Pictures", 100'000'000}}) {
        auto node = activityFinding(CorvaneModule::storageMap, bytes);
        node.path = path;
        node.kind = CandidateKind::storageNode;
        node.behavior = RemovalBehavior::moveToTrash;
        node.safety = SafetyClassification::reviewRecommended;
        report.candidates.push_back(node);
    }
    in.report = &report;
    const auto p = ActivityPresenter::present(in);
    const auto map = std::find_if(p.moduleTiles.begin(), p.moduleTiles.end(),
                                  [](const auto& t) { return t.module == CorvaneModule::storageMap; });
    ASSERT_NE(map, p.moduleTiles.end());
    EXPECT_EQ(map->count, 4);
    EXPECT_EQ(map->bytes, 629'500'000);
    // The map is never reclaimable: the latest results' reclaimable total leaves it out.
    EXPECT_EQ(p.latestResultsTrailing, LocaleFormatters("en_US", in.formatting).fileSize(0));
}

TEST(ActivityPresenter, StoreEditionCountsPrivacyFindingsAndShowsItsOwnModules) {
    auto in = activityInput("mac-app-store-free");
    EXPECT_EQ(ActivityPresenter::present(in).metrics[2].value, "0"); // no report yet
    ScanReport report;
    report.candidates = {activityFinding(CorvaneModule::guardModule, 1), activityFinding(CorvaneModule::guardModule, 2),
                         activityFinding(CorvaneModule::clean, 3)};
    in.report = &report;
    in.summary.totals.threatsHandled = 5;
    const auto p = ActivityPresenter::present(in);
    EXPECT_EQ(p.metrics[2].label, "Privacy");
    EXPECT_EQ(p.metrics[2].value, "2");
    EXPECT_EQ(p.metrics[2].detail, "Review findings");
    EXPECT_EQ(p.metrics[2].symbol, "hand.raised");
    EXPECT_EQ(p.metrics[2].accent.name, "amber");
    std::vector<CorvaneModule> modules;
    for (const auto& tile : p.moduleTiles) modules.push_back(tile.module);
    EXPECT_EQ(modules, (std::vector<CorvaneModule>{CorvaneModule::siliconHealth, CorvaneModule::monitor}));
}

TEST(ActivityPresenter, HealthSectionReadsTheLastEightReadings) {
    struct Case {
        std::vector<int> scores;
        const char* accent;
        bool deltaShown;
        const char* deltaText;
        const char* deltaSymbol;
        const char* deltaColor;
        const char* description;
    };
    const Case cases[] = {
        {{70, 59}, "danger", true, "11 pts since first reading", "arrow.down.right", "danger",
         "2 readings from 70 to 59 out of 100, trending down."},
        {{64}, "amber", false, "", "", "", "1 readings from 64 to 64 out of 100, trending up."},
        {{80, 80}, "brand", true, "0 pts since first reading", "arrow.up.right", "brand",
         "2 readings from 80 to 80 out of 100, trending up."},
        {{10, 50, 51, 52, 53, 54, 55, 56, 79}, "amber", true, "29 pts since first reading", "arrow.up.right", "brand",
         "8 readings from 50 to 79 out of 100, trending up."},
        {{60}, "amber", false, "", "", "", "1 readings from 60 to 60 out of 100, trending up."},
        {{59}, "danger", false, "", "", "", "1 readings from 59 to 59 out of 100, trending up."},
        {{100}, "brand", false, "", "", "", "1 readings from 100 to 100 out of 100, trending up."},
    };
    for (const auto& c : cases) {
        auto in = activityInput();
        for (const int score : c.scores) in.summary.healthHistory.push_back(activityReading(score));
        const auto h = ActivityPresenter::present(in).health;
        const std::string name = std::to_string(c.scores.back());
        ASSERT_TRUE(h.shown);
        EXPECT_EQ(h.scoreText, name);
        EXPECT_EQ(h.accent.name, c.accent) << name;
        EXPECT_EQ(h.deltaShown, c.deltaShown) << name;
        EXPECT_EQ(h.deltaText, c.deltaText) << name;
        EXPECT_EQ(h.deltaSymbol, c.deltaSymbol) << name;
        EXPECT_EQ(h.deltaColor.name, c.deltaColor) << name;
        EXPECT_EQ(h.chartAccessibilityValue, c.description);
        EXPECT_EQ(h.scores.size(), std::min<std::size_t>(c.scores.size(), 8));
        EXPECT_EQ(h.scores.back(), c.scores.back());
        EXPECT_EQ(h.reason, "System health across recent scans.");
        EXPECT_EQ(h.caption, "CURRENT SCORE");
    }
    auto in = activityInput();
    in.summary.healthHistory = {activityReading(40, "Low free storage.")};
    EXPECT_EQ(ActivityPresenter::present(in).health.reason, "Low free storage.");
    EXPECT_EQ(ActivityPresenter::healthTrendDescription({}), "No health readings yet.");

    // An action since the scan moved the score the sidebar and the widget show: the card shows it
    // too, with its reason, while the history keeps the scan's readings.
    in.currentScore = 95;
    in.currentReason = "No urgent Corvane issues detected in the current scan scope.";
    const auto moved = ActivityPresenter::present(in).health;
    EXPECT_EQ(moved.scoreText, "95");
    EXPECT_EQ(moved.accent.name, "brand");
    EXPECT_EQ(moved.reason, "No urgent Corvane issues detected in the current scan scope.");
    EXPECT_EQ(moved.scores, std::vector<int>{40});
}

TEST(ActivityPresenter, TrendChartPlacesReadingsTenPointsInside) {
    // One reading: guides and a single large marker on the left inset; no area, no line.
    auto g = ActivityPresenter::healthTrendGeometry({50}, 220, 170);
    EXPECT_DOUBLE_EQ(g.plotWidth, 200);
    EXPECT_DOUBLE_EQ(g.plotHeight, 150);
    EXPECT_EQ(g.guideYs, (std::vector<double>{122.5, 85, 47.5}));
    EXPECT_DOUBLE_EQ(g.guideStartX, 10);
    EXPECT_DOUBLE_EQ(g.guideEndX, 210);
    ASSERT_EQ(g.markers.size(), 1u);
    EXPECT_EQ(g.markers[0], (HealthTrendMarker{{10, 85}, 10, true}));
    EXPECT_TRUE(g.area.empty());
    EXPECT_TRUE(g.line.empty());

    // 100 on the plot's top edge, 0 on its bottom edge, the last reading on the right inset.
    g = ActivityPresenter::healthTrendGeometry({100, 0, 50}, 220, 170);
    EXPECT_EQ(g.line, (std::vector<HealthTrendPoint>{{10, 10}, {110, 160}, {210, 85}}));
    EXPECT_EQ(g.area, (std::vector<HealthTrendPoint>{{10, 160}, {10, 10}, {110, 160}, {210, 85}, {210, 160}}));
    EXPECT_EQ(g.markers[0].diameter, 7);
    EXPECT_FALSE(g.markers[0].latest);
    EXPECT_EQ(g.markers[2].diameter, 10);

    // A size too small (or not laid out) keeps a plot of one point.
    for (const double side : {0.0, 5.0, std::numeric_limits<double>::quiet_NaN()}) {
        g = ActivityPresenter::healthTrendGeometry({0, 100}, side, side);
        EXPECT_DOUBLE_EQ(g.plotWidth, 1);
        EXPECT_DOUBLE_EQ(g.plotHeight, 1);
        EXPECT_EQ(g.line, (std::vector<HealthTrendPoint>{{10, 11}, {11, 10}}));
    }
}

TEST(ActivityPresenter, RecommendationsShowEightCardsAndSixDismissedRows) {
    struct Case {
        int active;
        int dismissed;
        std::size_t cards;
        std::size_t rows;
        std::size_t dividers;
        const char* trailing;
    };
    for (const auto& c : {Case{10, 0, 8, 0, 0, "10 active"}, Case{0, 7, 0, 6, 5, "0 active"},
                          Case{1, 1, 1, 1, 0, "1 active"}}) {
        auto in = activityInput();
        for (int i = 0; i < c.active; ++i)
            in.summary.activeRecommendations.push_back(activityRecommendation(i, RecommendationLifecycleState::active));
        for (int i = 0; i < c.dismissed; ++i)
            in.summary.dismissedRecommendations.push_back(
                activityRecommendation(100 + i, RecommendationLifecycleState::dismissed));
        const auto r = ActivityPresenter::present(in).recommendations;
        EXPECT_TRUE(r.shown);
        EXPECT_EQ(r.trailing, c.trailing);
        EXPECT_EQ(r.cards.size(), c.cards);
        ASSERT_EQ(r.dismissedRows.size(), c.rows);
        EXPECT_EQ(static_cast<std::size_t>(std::count_if(r.dismissedRows.begin(), r.dismissedRows.end(),
                                                         [](const auto& row) { return row.dividerAfter; })),
                  c.dividers);
        if (!r.cards.empty()) {
            EXPECT_EQ(r.cards.front().id, "rec-0");
        }
    }
}

// The log keeps a recommendation active until it is dismissed; the screen shows it only while it
// still holds, in its current words: one the user has acted on leaves the list.
TEST(ActivityPresenter, ActiveRecommendationsFollowTheCurrentOnes) {
    auto in = activityInput();
    auto threats = activityRecommendation(1, RecommendationLifecycleState::active, CorvaneModule::guardModule);
    threats.id = "quarantine-threats";
    threats.title = "Quarantine detected threats";
    threats.detail = "1 malware or suspicious item(s) need review.";
    auto cleanup = activityRecommendation(2, RecommendationLifecycleState::active);
    cleanup.id = "remove-safe-cleanup";
    cleanup.title = "Remove safe cleanup items";
    cleanup.detail = "85 MB is classified as safe default cleanup.";
    in.summary.activeRecommendations = {threats, cleanup};
    EXPECT_EQ(ActivityPresenter::present(in).recommendations.cards.size(), 2u);  // nothing current given

    CorvaneRecommendation stillThere;
    stillThere.id = "remove-safe-cleanup";
    stillThere.title = "Remove safe cleanup items";
    stillThere.detail = "12 MB is classified as safe default cleanup.";
    in.currentRecommendations = std::vector<CorvaneRecommendation>{stillThere};
    const auto r = ActivityPresenter::present(in).recommendations;
    ASSERT_EQ(r.cards.size(), 1u);
    EXPECT_EQ(r.cards[0].id, "remove-safe-cleanup");
    EXPECT_EQ(r.cards[0].detail, "12 MB is classified as safe default cleanup.");
    EXPECT_EQ(r.trailing, "1 active");

    in.currentRecommendations = std::vector<CorvaneRecommendation>{};
    EXPECT_FALSE(ActivityPresenter::present(in).recommendations.shown);
}

TEST(ActivityPresenter, ARecommendationWithoutAModuleUsesTheDashboard) {
    auto in = activityInput();
    auto item = activityRecommendation(1, RecommendationLifecycleState::active, std::nullopt);
    item.detail = "Free some space.";
    in.summary.activeRecommendations = {item, activityRecommendation(2, RecommendationLifecycleState::active)};
    const auto cards = ActivityPresenter::present(in).recommendations.cards;
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0].module, CorvaneModule::dashboard);
    EXPECT_EQ(cards[0].moduleTitle, "Ridev Edoz"); // the dashboard's title
    EXPECT_EQ(cards[0].detail, "Free some space.");
    EXPECT_EQ(cards[0].reviewAccessibilityLabel, "Review Recommendation 1");
    EXPECT_EQ(cards[0].reviewAccessibilityHint, "Opens the related Ridev Edoz care surface.");
    EXPECT_EQ(cards[0].dismissAccessibilityLabel, "Dismiss Recommendation 1");
    EXPECT_EQ(cards[0].dismissAccessibilityHint, "Hides this recommendation from the active Activity list.");
    EXPECT_EQ(cards[1].module, CorvaneModule::clean);
    EXPECT_EQ(cards[1].detail, "");
}

TEST(ActivityPresenter, AnnouncementsShowInOrderWithDividersBetween) {
    auto in = activityInput();
    for (const char* id : {"a", "b", "c"}) in.summary.visibleAnnouncements.push_back({id, "Title", "Detail", Date{}, {}});
    const auto p = ActivityPresenter::present(in);
    EXPECT_TRUE(p.announcementsShown);
    ASSERT_EQ(p.announcements.size(), 3u);
    EXPECT_EQ(p.announcements[0].id, "a");
    EXPECT_TRUE(p.announcements[1].dividerAfter);
    EXPECT_FALSE(p.announcements[2].dividerAfter);
    EXPECT_TRUE(p.emptyStateShown); // announcements do not come from the log
}

} // namespace
} // namespace corvane::app
