#include "CorvaneCore/Maintenance/MaintenanceSchedule.hpp"
#include "CorvaneCore/Maintenance/MaintenanceScheduleStore.hpp"

#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "CorvaneCore/Foundation/StoreFile.hpp"
#include "Support/ScopedEnvironment.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

const Date kScheduleNow = dateFromUnixSeconds(1'740'816'000);  // 2025-03-01T08:00:00Z

MaintenanceScheduler scheduleTestScheduler(bool toolsPresent = true) {
    return MaintenanceScheduler([toolsPresent](const std::string&) { return toolsPresent; }, HomeLayoutKind::macOS);
}

MaintenanceSchedule scheduleTestEntry(MaintenanceTaskKey key, long long nextOffsetSeconds, bool enabled = true,
                                      MaintenanceScheduleFrequency frequency = MaintenanceScheduleFrequency::daily) {
    return {key, frequency, enabled, kScheduleNow, kScheduleNow + std::chrono::seconds(nextOffsetSeconds)};
}

std::vector<MaintenanceTaskKey> scheduleTestKeys(const std::vector<MaintenanceSchedule>& schedules) {
    std::vector<MaintenanceTaskKey> keys;
    for (const auto& schedule : schedules) keys.push_back(schedule.taskKey);
    return keys;
}

TEST(MaintenanceScheduler, SchedulesOnlyLowRiskTasks) {
    const auto scheduler = scheduleTestScheduler();
    const auto dns = scheduler.schedule(MaintenanceTaskKey::flushDNS, MaintenanceScheduleFrequency::weekly, kScheduleNow);
    ASSERT_EQ(dns.status, MaintenanceScheduleDecisionStatus::scheduled);
    ASSERT_TRUE(dns.schedule);
    EXPECT_EQ(*dns.schedule, (MaintenanceSchedule{MaintenanceTaskKey::flushDNS, MaintenanceScheduleFrequency::weekly, true,
                                                   kScheduleNow, kScheduleNow + std::chrono::seconds(604'800)}));
    EXPECT_EQ(dns.message, "Flush DNS cache scheduled weekly.");

    for (auto key : {MaintenanceTaskKey::spotlightReindex, MaintenanceTaskKey::permissionRepairWorkflow,
                     MaintenanceTaskKey::mailOptimization, MaintenanceTaskKey::freePurgeableSpace,
                     MaintenanceTaskKey::timeMachineSnapshotThinning}) {
        const auto rejected = scheduler.schedule(key, MaintenanceScheduleFrequency::daily, kScheduleNow);
        EXPECT_EQ(rejected.status, MaintenanceScheduleDecisionStatus::rejected) << toString(key);
        EXPECT_FALSE(rejected.schedule);
        EXPECT_EQ(rejected.message, "Only low-risk maintenance tasks without admin privileges or extra confirmation can be scheduled.");
    }
    // Without its tool, dns cannot be scheduled; the guided memory review needs none.
    const auto noTools = scheduleTestScheduler(false);
    EXPECT_EQ(noTools.schedule(MaintenanceTaskKey::flushDNS, MaintenanceScheduleFrequency::daily, kScheduleNow).status,
              MaintenanceScheduleDecisionStatus::rejected);
    EXPECT_EQ(noTools.schedule(MaintenanceTaskKey::memoryPressureReview, MaintenanceScheduleFrequency::daily, kScheduleNow).status,
              MaintenanceScheduleDecisionStatus::scheduled);
    std::vector<MaintenanceTaskKey> schedulable;
    for (const auto& plan : scheduler.schedulablePlans()) schedulable.push_back(plan.key);
    EXPECT_EQ(schedulable, (std::vector<MaintenanceTaskKey>{MaintenanceTaskKey::flushDNS, MaintenanceTaskKey::memoryPressureReview,
                                                            MaintenanceTaskKey::periodicScripts}));
}

TEST(MaintenanceScheduler, DueSchedulesKeepOrderAndSkipDisabledFutureAndRiskyOnes) {
    const auto scheduler = scheduleTestScheduler();
    const std::vector<MaintenanceSchedule> schedules{
        scheduleTestEntry(MaintenanceTaskKey::periodicScripts, -10),
        scheduleTestEntry(MaintenanceTaskKey::flushDNS, 0),                  // exactly now: due
        scheduleTestEntry(MaintenanceTaskKey::memoryPressureReview, 1),      // one second ahead
        scheduleTestEntry(MaintenanceTaskKey::memoryPressureReview, -5, false),
        scheduleTestEntry(MaintenanceTaskKey::spotlightReindex, -5),         // edited in by hand
    };
    EXPECT_EQ(scheduleTestKeys(scheduler.dueSchedules(schedules, kScheduleNow)),
              (std::vector<MaintenanceTaskKey>{MaintenanceTaskKey::periodicScripts, MaintenanceTaskKey::flushDNS}));
    // A removed tool stops its schedule from being due.
    EXPECT_EQ(scheduleTestKeys(scheduleTestScheduler(false).dueSchedules(schedules, kScheduleNow)),
              std::vector<MaintenanceTaskKey>{});
}

TEST(MaintenanceScheduler, NextScheduleMovesExactlyOneInterval) {
    const struct {
        MaintenanceScheduleFrequency frequency;
        long long seconds;
    } cases[] = {{MaintenanceScheduleFrequency::daily, 86'400},
                 {MaintenanceScheduleFrequency::weekly, 604'800}};
    for (const auto& row : cases) {
        const auto schedule = scheduleTestEntry(MaintenanceTaskKey::flushDNS, -10 * row.seconds, true, row.frequency);
        auto expected = schedule;
        expected.nextRunAt += std::chrono::seconds(row.seconds);
        EXPECT_EQ(MaintenanceScheduler::nextSchedule(schedule), expected) << toString(row.frequency);
        EXPECT_EQ(timeIntervalSeconds(row.frequency), row.seconds);
    }
    EXPECT_EQ(timeIntervalSeconds(MaintenanceScheduleFrequency::monthly), 2'592'000);
}

// The local time zone pinned for one test (and put back), as the calendar reads it.
struct ScheduleTimeZone {
    testing::ScopedEnvironment environment;
    explicit ScheduleTimeZone(const char* zone) {
        environment.set("TZ", zone);
        ::tzset();
    }
};

Date scheduleUTC(int year, unsigned month, unsigned day, int hour = 9) {
    const std::chrono::sys_days days{std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day)};
    return Date{} + days.time_since_epoch() + std::chrono::hours(hour);
}

TEST(MaintenanceScheduler, AMonthIsTheSameDayOfTheNextMonthCutToItsLastDay) {
    const ScheduleTimeZone zone("UTC0");
    const struct {
        const char* label;
        Date from;
        long long count;
        Date expected;
    } cases[] = {
        {"set on Dec 27", scheduleUTC(2026, 12, 27), 1, scheduleUTC(2027, 1, 27)},
        {"the 31st into February", scheduleUTC(2027, 1, 31), 1, scheduleUTC(2027, 2, 28)},
        {"a leap year's February", scheduleUTC(2028, 1, 31), 1, scheduleUTC(2028, 2, 29)},
        {"into a month of 30 days", scheduleUTC(2027, 3, 31), 1, scheduleUTC(2027, 4, 30)},
        {"several months over a year's end", scheduleUTC(2026, 11, 30), 3, scheduleUTC(2027, 2, 28)},
        {"a year", scheduleUTC(2026, 12, 27), 12, scheduleUTC(2027, 12, 27)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(addingIntervals(c.from, MaintenanceScheduleFrequency::monthly, c.count), c.expected) << c.label;
    }
    // Seconds below the whole second stay as they were.
    EXPECT_EQ(addingIntervals(scheduleUTC(2026, 12, 27) + std::chrono::milliseconds(250), MaintenanceScheduleFrequency::monthly),
              scheduleUTC(2027, 1, 27) + std::chrono::milliseconds(250));
}

TEST(MaintenanceScheduler, AMonthlyScheduleKeepsItsDayAndItsLocalTime) {
    {
        const ScheduleTimeZone zone("UTC0");
        const struct {
            const char* label;
            Date created;
            Date next;
            Date expected;
        } cases[] = {
            {"created on the 31st, cut to Feb 28, back on Mar 31", scheduleUTC(2027, 1, 31), scheduleUTC(2027, 2, 28),
             scheduleUTC(2027, 3, 31)},
            {"created on the 30th", scheduleUTC(2027, 1, 30), scheduleUTC(2027, 2, 28), scheduleUTC(2027, 3, 30)},
            {"restarted on the 28th: the 28th holds", scheduleUTC(2027, 1, 15), scheduleUTC(2027, 2, 28),
             scheduleUTC(2027, 3, 28)},
        };
        for (const auto& c : cases) {
            const MaintenanceSchedule schedule{MaintenanceTaskKey::flushDNS, MaintenanceScheduleFrequency::monthly, true,
                                               c.created, c.next};
            EXPECT_EQ(MaintenanceScheduler::nextSchedule(schedule).nextRunAt, c.expected) << c.label;
        }
        const auto made = scheduleTestScheduler().schedule(MaintenanceTaskKey::flushDNS, MaintenanceScheduleFrequency::monthly,
                                                           scheduleUTC(2026, 12, 27));
        ASSERT_TRUE(made.schedule);
        EXPECT_EQ(made.schedule->nextRunAt, scheduleUTC(2027, 1, 27));
    }
    // Across the change to summer time the run stays at 09:00 on the clock: 08:00 UTC, then 07:00.
    const ScheduleTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(addingIntervals(scheduleUTC(2027, 3, 15, 8), MaintenanceScheduleFrequency::monthly),
              scheduleUTC(2027, 4, 15, 7));
    // The local date counts: 23:30 UTC on Jan 31 is already Feb 1 there, so the next run is Mar 1.
    EXPECT_EQ(addingIntervals(scheduleUTC(2027, 1, 31, 23) + std::chrono::minutes(30), MaintenanceScheduleFrequency::monthly),
              scheduleUTC(2027, 2, 28, 23) + std::chrono::minutes(30));
}

class MaintenanceScheduleStoreTest : public ::testing::Test {
protected:
    testing::TempDir folder;
    MaintenanceScheduleStore store{folder.path() / "support/nested/maintenance-schedules.json"};

    void writeFile(const std::string& text) const {
        std::filesystem::create_directories(store.url().parent_path());
        std::ofstream(store.url()) << text;
    }
    std::string entry(const char* key, const char* next = "2025-03-02T08:00:00Z") const {
        return std::string(R"({"createdAt":"2025-03-01T08:00:00Z","enabled":true,"frequency":"daily","nextRunAt":")") +
               next + R"(","taskKey":")" + key + R"("})";
    }
    std::vector<std::filesystem::path> asideFiles() const {
        std::vector<std::filesystem::path> found;
        for (const auto& item : std::filesystem::directory_iterator(store.url().parent_path())) {
            if (item.path().filename().string().find(".unreadable-") != std::string::npos) found.push_back(item.path());
        }
        return found;
    }
};

TEST_F(MaintenanceScheduleStoreTest, LoadSortsByRawKeyKeepsFirstOfDuplicatesAndTruncatesFractions) {
    writeFile("[" + entry("periodic") + "," + entry("dns") + "," + entry("ram-pressure") + "," +
              entry("dns", "2025-04-01T08:00:00Z") + "]");
    const auto loaded = store.load();
    EXPECT_EQ(scheduleTestKeys(loaded), (std::vector<MaintenanceTaskKey>{MaintenanceTaskKey::flushDNS, MaintenanceTaskKey::periodicScripts,
                                                                          MaintenanceTaskKey::memoryPressureReview}));
    // The hand-edited second dns entry (due a month later) never counts.
    EXPECT_EQ(formatISO8601(loaded.front().nextRunAt), "2025-03-02T08:00:00Z");

    // A date with fractions of a second is written, and so read back, at the whole second.
    auto fractional = scheduleTestEntry(MaintenanceTaskKey::periodicScripts, 60);
    fractional.nextRunAt += std::chrono::milliseconds(750);
    store.upsert(fractional);
    fractional.nextRunAt -= std::chrono::milliseconds(750);
    EXPECT_EQ(store.load()[1], fractional);
}

TEST_F(MaintenanceScheduleStoreTest, BrokenFilesLoadEmptyAndAreMovedAsideBeforeReplacement) {
    const std::string oversized = "[" + std::string(524'288, ' ') + "]";
    const std::string cases[] = {oversized, R"({"taskKey":"dns"})", "[" + entry("defrag") + "]", "not json",
                                 R"([{"taskKey":"dns","frequency":"daily","enabled":true,"createdAt":"2025-03-01T08:00:00Z"}])"};
    for (const auto& text : cases) {
        writeFile(text);
        EXPECT_TRUE(store.load().empty()) << text.substr(0, 60);
    }
    store.upsert(scheduleTestEntry(MaintenanceTaskKey::flushDNS, 60));
    EXPECT_EQ(store.load(), std::vector<MaintenanceSchedule>{scheduleTestEntry(MaintenanceTaskKey::flushDNS, 60)});
    ASSERT_EQ(asideFiles().size(), 1u);
    std::ifstream aside(asideFiles().front());
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>()), cases[4]);
}

TEST_F(MaintenanceScheduleStoreTest, UpsertCreatesTheFolderDropsEveryEntryOfTheTaskAndAppends) {
    EXPECT_FALSE(std::filesystem::exists(store.url().parent_path()));
    writeFile("[" + entry("dns") + "," + entry("periodic") + "," + entry("dns") + "]");
    const auto fresh = scheduleTestEntry(MaintenanceTaskKey::flushDNS, 3600, false, MaintenanceScheduleFrequency::monthly);
    store.upsert(fresh);
    std::ifstream in(store.url());
    const auto written = nlohmann::json::parse(in);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0]["taskKey"], "periodic");
    EXPECT_EQ(written[1], nlohmann::json::parse(R"({"createdAt":"2025-03-01T08:00:00Z","enabled":false,"frequency":"monthly",
                                                    "nextRunAt":"2025-03-01T09:00:00Z","taskKey":"dns"})"));
    EXPECT_TRUE(asideFiles().empty());

    testing::TempDir other;
    MaintenanceScheduleStore missingFolder{other.path() / "a/b/maintenance-schedules.json"};
    missingFolder.upsert(fresh);
    EXPECT_EQ(missingFolder.load(), std::vector<MaintenanceSchedule>{fresh});
}

TEST_F(MaintenanceScheduleStoreTest, UpsertIfUnchangedLeavesAChangeSavedMeanwhile) {
    const auto began = scheduleTestEntry(MaintenanceTaskKey::flushDNS, -60);
    store.save({began});
    const auto edited = scheduleTestEntry(MaintenanceTaskKey::flushDNS, 600, false, MaintenanceScheduleFrequency::weekly);
    store.upsert(edited);
    EXPECT_FALSE(store.upsertIfUnchanged(MaintenanceScheduler::nextSchedule(began), began));
    EXPECT_EQ(store.load(), std::vector<MaintenanceSchedule>{edited});

    EXPECT_TRUE(store.upsertIfUnchanged(MaintenanceScheduler::nextSchedule(edited), edited));
    EXPECT_EQ(store.load(), std::vector<MaintenanceSchedule>{MaintenanceScheduler::nextSchedule(edited)});
}

TEST_F(MaintenanceScheduleStoreTest, SaveKeepsTheGivenOrderAndWritesSortedKeys) {
    store.save({scheduleTestEntry(MaintenanceTaskKey::periodicScripts, 0), scheduleTestEntry(MaintenanceTaskKey::flushDNS, 0)});
    std::ifstream in(store.url());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_LT(text.find("\"periodic\""), text.find("\"dns\""));
    EXPECT_LT(text.find("\"createdAt\""), text.find("\"enabled\""));
    EXPECT_LT(text.find("\"nextRunAt\""), text.find("\"taskKey\""));
    EXPECT_NE(text.find("\n"), std::string::npos);
}

} // namespace
} // namespace corvane
