/*
 * Checks how a log of activity events is folded into one summary: running totals, health score
 * history, recommendations and announcements. Each test makes events with activityEventAt, passes
 * them through activityBuild and compares parts of the returned summary with values worked out by
 * hand. The score reading and the collapsing of repeats are also called directly, without a full
 * build. The tests share no state. Time order is carried by each event's date and not by its place
 * in the list, so several tests pass their events newest first or reversed.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "CorvaneCore/Insights/ActivitySummaryBuilder.hpp"

namespace corvane {
namespace {

// The trailing arguments are easy to swap: size fills sizeBytes, which feeds the byte totals,
// while count fills candidateCount, which feeds the item counters. Fields without a parameter,
// such as id and module, stay as ActivityEvent sets them.
ActivityEvent activityEventAt(long long seconds, ActivityEventType type, std::map<std::string, std::string> metadata = {},
                              std::int64_t size = 0, std::int64_t count = 0, std::string message = {}) {
    ActivityEvent event;
    event.date = dateFromUnixSeconds(seconds);
    event.type = type;
    event.metadata = std::move(metadata);
    event.sizeBytes = size;
    event.candidateCount = count;
    event.message = std::move(message);
    return event;
}

// The build time is pinned at second 5000, later than every event date used here, so two builds of
// the same events can be compared whole. A fresh builder for each call means nothing carries over
// from one build to the next.
ActivitySummary activityBuild(const std::vector<ActivityEvent>& events, bool optIn = false) {
    CorvaneSettings settings;
    settings.communicationsOptIn = optIn;
    return ActivitySummaryBuilder().build(events, settings, ProductAnnouncementCatalog::defaultAnnouncements(),
                                          dateFromUnixSeconds(5000));
}

TEST(ActivitySummaryBuilder, EmptyLogShowsAnnouncementsOnlyWhenOptedIn) {
    const auto plain = activityBuild({});
    EXPECT_EQ(plain.totals, ActivityTotals{});
    EXPECT_FALSE(plain.latestScan);
    EXPECT_TRUE(plain.visibleAnnouncements.empty());
    const auto optedIn = activityBuild({}, true);
    // Stops the test on a wrong size, because the next line indexes the vector and would read past
    // its end if it were empty.
    ASSERT_EQ(optedIn.visibleAnnouncements.size(), 2U);
    EXPECT_EQ(optedIn.visibleAnnouncements[0].id, "release-readiness-audit");
    EXPECT_TRUE(optedIn.communicationsOptIn);
}

TEST(ActivitySummaryBuilder, ActionTotalsCountOnlyCompletedActions) {
    using T = ActivityEventType;
    const std::vector<ActivityEvent> events = {
        activityEventAt(1, T::actionCompleted, {{"status", "completed"}}, 100),
        activityEventAt(2, T::actionCompleted, {{"status", "skipped"}}, 1000),
        activityEventAt(3, T::actionCompleted, {}, 10),  // no status counts as completed
        activityEventAt(4, T::actionCompleted, {{"kind", "malwareThreat"}, {"behavior", "moveToTrash"}}, 0, 0),
        activityEventAt(5, T::actionCompleted, {{"kind", "malwareThreat"}, {"behavior", "removePermanently"}}, 0, 4),
        activityEventAt(6, T::actionCompleted, {{"behavior", "quarantine"}}),
        activityEventAt(7, T::actionCompleted, {{"behavior", "Update"}}),
        activityEventAt(8, T::actionCompleted, {{"behavior", "update"}, {"status", "failed"}}),
        activityEventAt(9, T::actionCompleted, {{"behavior", "update"}, {"kind", "maintenanceTask"}}),
        activityEventAt(10, T::scanCompleted, {}, 7),
        activityEventAt(11, T::scanCompleted, {}, 8),
    };
    const auto totals = activityBuild(events).totals;
    // The skipped and the failed action are included here: this counter takes all nine action
    // events, while the totals below leave those two out.
    EXPECT_EQ(totals.actionCount, 9);
    // 100 from the first event plus 10 from the one without a status; the skipped 1000 is left
    // out.
    EXPECT_EQ(totals.reclaimedSpaceBytes, 110);
    EXPECT_EQ(totals.threatsHandled, 5);       // a threat moved to the Trash counts in both counters
    // The threat moved to the Trash has a count of 0 yet adds 1, and the permanent removal adds
    // its 4. The quarantine adds nothing here.
    EXPECT_EQ(totals.filesRemovedOrMoved, 5);
    // Three events name an update, in either letter case, but the total must be one: the failed
    // one and the maintenance task must not add up with the plain one.
    EXPECT_EQ(totals.appsUpdated, 1);
    EXPECT_EQ(totals.maintenanceTasksRun, 1);
    EXPECT_EQ(totals.scanCount, 2);
    EXPECT_EQ(totals.reviewableSpaceBytes, 15);
}

// Moved bytes count at the move, so an emptying adds only the part of its size above what was
// moved since the last emptying. In the third case that gives 100, then 0, then 40, then 50 - 40 =
// 10, so 150 in all. With the failed emptying it gives 60, then 0, then 90 - 60 = 30, so 90.
TEST(ActivitySummaryBuilder, EmptyingTheTrashAddsOnlyWhatNoEarlierMoveCounted) {
    using T = ActivityEventType;
    const std::map<std::string, std::string> moved{{"status", "completed"}, {"behavior", "moveToTrash"}};
    const std::map<std::string, std::string> emptied{
        {"status", "completed"}, {"kind", "trash"}, {"behavior", "removePermanently"}};
    // Differs from an emptying only by the missing trash kind, which is what keeps its bytes from
    // being set against earlier moves.
    const std::map<std::string, std::string> deleted{{"status", "completed"}, {"behavior", "removePermanently"}};
    const std::map<std::string, std::string> quarantined{{"status", "completed"}, {"behavior", "quarantine"}};
    // The status here is "restored", not "completed", and the size is subtracted. The sum stops at
    // zero: a restore of 4096 before a quarantine of 10 leaves 10, not a negative total.
    const std::map<std::string, std::string> restored{{"status", "restored"}, {"behavior", "quarantineRestore"}};
    const struct {
        const char* name;
        std::vector<ActivityEvent> events;
        std::int64_t reclaimed;
    } cases[] = {
        // 10.1 MB cleaned and a 500 MB copy moved, then a bin of 824 MB (those two and 313.9 MB
        // that was there before) emptied: 824 MB freed.
        {"moves then emptying",
         {activityEventAt(1, T::actionCompleted, moved, 10'100'000), activityEventAt(2, T::actionCompleted, moved, 500'000'000),
          activityEventAt(3, T::actionCompleted, emptied, 824'000'000)},
         824'000'000},
        {"an emptying of only what was moved adds nothing",
         {activityEventAt(1, T::actionCompleted, moved, 4'300'000), activityEventAt(2, T::actionCompleted, moved, 14'400'000),
          activityEventAt(3, T::actionCompleted, emptied, 18'700'000)},
         18'700'000},
        {"a move after the emptying is counted again at the next one",
         {activityEventAt(1, T::actionCompleted, moved, 100), activityEventAt(2, T::actionCompleted, emptied, 100),
          activityEventAt(3, T::actionCompleted, moved, 40), activityEventAt(4, T::actionCompleted, emptied, 50)},
         150},
        {"an emptying before any move counts whole",
         {activityEventAt(1, T::actionCompleted, emptied, 300), activityEventAt(2, T::actionCompleted, moved, 20)}, 320},
        {"a permanent removal is freed at once and never in the Trash",
         {activityEventAt(1, T::actionCompleted, deleted, 70), activityEventAt(2, T::actionCompleted, emptied, 30)}, 100},
        {"a failed emptying frees nothing and leaves the moved bytes in the bin",
         {activityEventAt(1, T::actionCompleted, moved, 60),
          activityEventAt(2, T::actionCompleted, {{"status", "failed"}, {"kind", "trash"}, {"behavior", "removePermanently"}}, 90),
          activityEventAt(3, T::actionCompleted, emptied, 90)},
         90},
        {"a restore from the quarantine takes back what its quarantine counted",
         {activityEventAt(1, T::actionCompleted, quarantined, 4096), activityEventAt(2, T::actionCompleted, restored, 4096),
          activityEventAt(3, T::actionCompleted, moved, 100)},
         100},
        {"a restore never takes back more than was counted",
         {activityEventAt(1, T::actionCompleted, restored, 4096), activityEventAt(2, T::actionCompleted, quarantined, 10)}, 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(activityBuild(c.events).totals.reclaimedSpaceBytes, c.reclaimed) << c.name;
        // The dates within a case are all different, so the reversed list still describes the same
        // history and must give the same sum.
        auto reversed = c.events;
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_EQ(activityBuild(reversed).totals.reclaimedSpaceBytes, c.reclaimed) << c.name << ", log in any order";
    }
}

TEST(ActivitySummaryBuilder, SumsSaturateAtTheEndOfTheRange) {
    using T = ActivityEventType;
    // A second addition of this value would overflow a signed 64-bit integer, which is undefined
    // behaviour in C++, so the totals must stay at the maximum instead.
    const auto big = std::numeric_limits<std::int64_t>::max();
    const auto totals = activityBuild({activityEventAt(1, T::scanCompleted, {}, big), activityEventAt(2, T::scanCompleted, {}, big),
                                       activityEventAt(3, T::actionCompleted, {{"kind", "malwareThreat"}}, big, big),
                                       activityEventAt(4, T::actionCompleted, {{"kind", "malwareThreat"}}, big, big)})
                            .totals;
    EXPECT_EQ(totals.reviewableSpaceBytes, big);
    EXPECT_EQ(totals.reclaimedSpaceBytes, big);
    EXPECT_EQ(totals.threatsHandled, big);
}

// The stored text must be a whole number from end to end: "87.5", "abc" and an empty string fall
// back to the message. The message phrase is matched by case, so "Health score 40" gives nothing.
// Twenty nines do not fit in 64 bits and give no score either.
TEST(ActivitySummaryBuilder, HealthScoresReadFromMetadataOrMessage) {
    struct Case {
        std::optional<std::string> stored;
        std::string message;
        std::optional<std::int64_t> score;
    };
    const Case cases[] = {
        {"87", "", 87},
        {"+7", "", 7},
        {"150", "", 150},
        {"-5", "", -5},
        {"87.5", "VellScan completed with health score 55.", 55},
        {"abc", "VellScan completed with health score 55.", 55},
        {"", "health score 42", 42},
        {std::nullopt, "Scan finished.", std::nullopt},
        {std::nullopt, "Health score 40", std::nullopt},
        {"99999999999999999999", "", std::nullopt},
    };
    for (const auto& testCase : cases) {
        std::map<std::string, std::string> metadata;
        // An empty optional leaves the key out altogether, which is a different input from a key
        // holding an empty string.
        if (testCase.stored) metadata["healthScore"] = *testCase.stored;
        const auto event = activityEventAt(1, ActivityEventType::scanCompleted, metadata, 0, 0, testCase.message);
        EXPECT_EQ(ActivitySummaryBuilder::healthScore(event), testCase.score) << testCase.stored.value_or("-");
    }

    std::vector<ActivityEvent> scans;
    const char* stored[] = {"87", "+7", "150", "-5"};
    for (int index = 0; index < 4; ++index) {
        scans.push_back(activityEventAt(100 + index, ActivityEventType::scanCompleted, {{"healthScore", stored[index]}}));
    }
    std::vector<int> scores;
    for (const auto& point : activityBuild(scans).healthHistory) scores.push_back(point.score);
    // Scores are limited to 0 to 100 only on their way into the history: healthScore returns 150
    // and -5 unchanged above, and here they become 100 and 0.
    EXPECT_EQ(scores, (std::vector<int>{87, 7, 100, 0}));
}

TEST(ActivitySummaryBuilder, HistoryIsOldestFirstWithoutConsecutiveRepeats) {
    using T = ActivityEventType;
    // Passed newest first on purpose.
    const std::vector<ActivityEvent> events = {
        activityEventAt(4, T::scanCompleted, {{"healthScore", "80"}, {"primaryHealthReason", "r"}}),
        activityEventAt(3, T::scanCompleted, {{"healthScore", "70"}, {"primaryHealthReason", "r"}}),
        activityEventAt(2, T::scanCompleted, {{"healthScore", "80"}, {"primaryHealthReason", "r"}}),
        activityEventAt(1, T::scanCompleted, {{"healthScore", "80"}, {"primaryHealthReason", "r"}}),
    };
    const auto summary = activityBuild(events);
    ASSERT_EQ(summary.healthHistory.size(), 3U);
    // In date order the scores are 80, 80, 70, 80. The first of a run is the one kept, so the
    // oldest event stands for the first two, and the last 80 survives because 70 separates it from
    // them. Repeats are judged by score and reason, as the dates differ.
    EXPECT_EQ(summary.healthHistory[0].id, events[3].id);
    EXPECT_EQ(summary.healthHistory[1].score, 70);
    EXPECT_EQ(summary.healthHistory[2].id, events[0].id);
    ASSERT_TRUE(summary.latestScan);
    EXPECT_EQ(summary.latestScan->id, events[0].id);

    HealthHistoryPoint absent;
    absent.score = 80;
    HealthHistoryPoint empty = absent;
    empty.reason = "";
    // A missing reason and an empty one are different values, so these two points do not collapse
    // even though their scores match.
    EXPECT_EQ(ActivitySummaryBuilder::collapsingConsecutiveDuplicates({absent, empty}).size(), 2U);
    EXPECT_EQ(ActivitySummaryBuilder::collapsingConsecutiveDuplicates({absent, absent}).size(), 1U);
}

TEST(ActivitySummaryBuilder, NewestRecommendationEventDecidesTheItem) {
    using T = ActivityEventType;
    auto older = activityEventAt(10, T::recommendation,
                                 {{"recommendationID", "a"}, {"title", "Old"}, {"detail", "d"}, {"state", "active"}});
    older.module = CorvaneModule::clean;
    auto dismissal = activityEventAt(20, T::recommendation, {{"recommendationID", "a"}, {"title", "New"}, {"state", "dismissed"}});
    // The state is matched by case, so this item stays active. It has no title, so its message
    // "Beta" is shown instead.
    const auto shouted = activityEventAt(20, T::recommendation, {{"recommendationID", "b"}, {"state", "DISMISSED"}}, 0, 0, "Beta");
    // Has the latest date of all, yet appears in neither list, because without a recommendationID
    // there is no item to attach it to.
    const auto anonymous = activityEventAt(30, T::recommendation, {{"title", "No id"}});
    const auto sameDate = activityEventAt(20, T::recommendation, {{"recommendationID", "c"}, {"title", "Alpha"}});
    const auto newer = activityEventAt(25, T::recommendation, {{"recommendationID", "d"}, {"title", "Zulu"}});

    const auto summary = activityBuild({older, dismissal, shouted, anonymous, sameDate, newer});
    ASSERT_EQ(summary.dismissedRecommendations.size(), 1U);
    const auto& dismissed = summary.dismissedRecommendations[0];
    EXPECT_EQ(dismissed.title, "New");
    // The newest event replaces the older one completely: the detail "d" is not carried over to a
    // dismissal that has none.
    EXPECT_FALSE(dismissed.detail);
    EXPECT_EQ(dismissed.lastUpdatedAt, dismissal.date);

    std::vector<std::string> active;
    for (const auto& item : summary.activeRecommendations) active.push_back(item.title);
    // Newest first; equal dates by title; a missing title takes the message.
    EXPECT_EQ(active, (std::vector<std::string>{"Zulu", "Alpha", "Beta"}));
}

TEST(ActivitySummaryBuilder, InputOrderDoesNotChangeTheSummary) {
    using T = ActivityEventType;
    std::vector<ActivityEvent> events = {
        activityEventAt(1, T::scanCompleted, {{"healthScore", "60"}}, 5),
        activityEventAt(2, T::actionCompleted, {{"behavior", "moveToTrash"}}, 3),
        activityEventAt(3, T::recommendation, {{"recommendationID", "x"}, {"title", "X"}}),
        activityEventAt(4, T::scanCompleted, {{"healthScore", "65"}}, 5),
    };
    const auto forward = activityBuild(events);
    // Reversing the same events, instead of making them again, keeps their ids and dates
    // identical, so the whole summaries can be compared for equality.
    std::reverse(events.begin(), events.end());
    EXPECT_EQ(activityBuild(events), forward);
}

} // namespace
} // namespace corvane
