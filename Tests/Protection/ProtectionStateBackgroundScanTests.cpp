// When a background malware scan is due, and what the protection service records.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Protection/GuardScanner.hpp"
#include "CorvaneCore/Protection/MalwareProtectionService.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using corvane::testing::TempDir;

// The tests pass this fixed instant as the current time, so interval sums come out exact. It falls
// on a whole second, which lets it survive the second-precision dates of the state file and still
// compare equal after a reload.
const Date kBackgroundNow = dateFromUnixSeconds(1'798'761'600); // 2027-01-01T00:00:00Z

// Starts from the default state so that the last scan time is the only thing a caller varies.
// Passing std::nullopt stands for a machine with no recorded background scan.
MalwareProtectionState backgroundStateLastScanned(std::optional<Date> last) {
    MalwareProtectionState state = MalwareProtectionState::defaultState(kBackgroundNow);
    state.lastBackgroundScanAt = last;
    return state;
}

// The hours go in unclamped, because the scheduler's own handling of zero, negative and huge
// values is what several rows and tests check. The remaining settings keep their defaults.
CorvaneSettings backgroundSettings(std::int64_t hours, bool enabled = true) {
    CorvaneSettings settings;
    settings.malwareBackgroundScanEnabled = enabled;
    settings.malwareBackgroundScanIntervalHours = hours;
    return settings;
}

// The rule behind the rows: a scan is due once the current time reaches the last scan plus the
// interval, and intervals below one hour count as one hour. With -5 hours and a scan 59 minutes
// ago, the interval becomes 60 minutes, so the scan is refused and the next one falls a minute
// from now.
TEST(MalwareBackgroundScanScheduler, DecisionsByIntervalAndLastScan) {
    using std::chrono::hours;
    const std::string elapsed = "The scheduled malware scan interval has elapsed.";
    const std::string notDue = "The next malware scan is not due yet.";
    struct Row {
        const char* name;
        CorvaneSettings settings;
        std::optional<Date> last;
        BackgroundScanDecision expected;
    };
    // The "off" row uses a scan 100 hours old with a 24 hour interval, so it would be overdue if
    // the switch were not looked at first. The rows on either side of the boundary fix it to the
    // second: a scan exactly one interval old is due, while one that is 23:59:59 old still has a
    // second to wait.
    const std::vector<Row> rows = {
        {"off", backgroundSettings(24, false), kBackgroundNow - hours(100),
         {false, std::nullopt, "Background malware scans are disabled in settings."}},
        {"never scanned", backgroundSettings(24), std::nullopt,
         {true, kBackgroundNow, "No previous background malware scan is recorded."}},
        {"0 means an hour, due exactly now", backgroundSettings(0), kBackgroundNow - hours(1),
         {true, kBackgroundNow, elapsed}},
        {"1 means an hour", backgroundSettings(1), kBackgroundNow - hours(1), {true, kBackgroundNow, elapsed}},
        {"negative means an hour", backgroundSettings(-5), kBackgroundNow - std::chrono::minutes(59),
         {false, kBackgroundNow + std::chrono::minutes(1), notDue}},
        {"2 means two hours", backgroundSettings(2), kBackgroundNow - hours(1), {false, kBackgroundNow + hours(1), notDue}},
        {"a second short", backgroundSettings(24), kBackgroundNow - hours(24) + std::chrono::seconds(1),
         {false, kBackgroundNow + std::chrono::seconds(1), notDue}},
        {"hours times 3600 saturates", backgroundSettings(std::numeric_limits<std::int64_t>::max()), kBackgroundNow,
         {false, latestStoredDate(), notDue}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(MalwareBackgroundScanScheduler().decision(row.settings, backgroundStateLastScanned(row.last), kBackgroundNow),
                  row.expected)
            << row.name;
    }
    // The largest hour count times 3600 would overflow a signed 64-bit integer, which is undefined
    // behaviour in C++. The conversion stops at the maximum instead, and the last row above shows
    // the resulting date being capped in turn at latestStoredDate().
    EXPECT_EQ(MalwareBackgroundScanScheduler::intervalSeconds(std::numeric_limits<std::int64_t>::max()),
              std::numeric_limits<std::int64_t>::max());
}

// An absent date has to be left out of the JSON rather than written as null, and decoding has to
// turn the missing key back into an empty optional. Both directions are checked, with and without
// a date.
TEST(MalwareBackgroundScanScheduler, DecisionJsonLeavesAnAbsentDateOut) {
    const nlohmann::json off = BackgroundScanDecision{false, std::nullopt, "r"};
    EXPECT_FALSE(off.contains("nextScanAt"));
    const BackgroundScanDecision due{true, kBackgroundNow, "r"};
    const nlohmann::json json = due;
    EXPECT_EQ(json.at("nextScanAt"), "2027-01-01T00:00:00Z");
    EXPECT_EQ(json.get<BackgroundScanDecision>(), due);
    // The extra parentheses around the expected value are needed: the preprocessor does not treat
    // braces as grouping, so the commas inside them would otherwise split the macro's arguments.
    EXPECT_EQ(off.get<BackgroundScanDecision>(), (BackgroundScanDecision{false, std::nullopt, "r"}));
}

// Each test gets a new instance with its own temporary folder. The members are initialised in
// declaration order and build on one another: home needs temp, paths needs home, the scanner needs
// database and temp, and both stores need paths. Reordering them would read members before they
// are constructed.
class MalwareProtectionServiceTest : public ::testing::Test {
protected:
    TempDir temp;
    std::filesystem::path home = temp.mkdir("home");
    CorvanePaths paths{home};
    // Kept as a member, not just handed to the scanner, so that a test can plant the marker of a
    // signature the scanner is known to hold.
    MalwareDatabasePayload database = MalwareDatabasePayload::defaultLocalDatabase();
    std::shared_ptr<const GuardScanner> scanner =
        std::make_shared<const GuardScanner>(database, ArchiveMalwareScanner(temp / "archive-scans"));
    // The tests read results back through these two objects after the service has run. Declaring
    // them must not create the activity file, because several tests take its absence as proof that
    // nothing was logged.
    ProtectionStateStore store{paths.defaultProtectionStateURL()};
    ActivityStore activity{paths.defaultActivityURL()};

    // The system root is an empty folder in the temporary directory instead of the real one, so
    // the expected counts do not depend on the machine. One test calls this twice, so mkdir has to
    // accept a folder that already exists.
    ScanContext context() const {
        ScanContext context;
        context.homeDirectory = home;
        context.systemRoot = temp.mkdir("root");
        context.maximumTraversalDepth = 12;
        context.now = kBackgroundNow;
        return context;
    }
};

TEST_F(MalwareProtectionServiceTest, AScanDueExactlyNowRunsAndLogsItsCounts) {
    MalwareProtectionState previous = backgroundStateLastScanned(kBackgroundNow - std::chrono::hours(1));
    // runBackgroundScanIfDue takes no state argument, so the earlier scan time can reach the
    // service only through the saved file. The save therefore has to come before the call.
    store.save(previous);
    const MalwareProtectionService service(scanner, store, activity);
    const auto outcome = service.runBackgroundScanIfDue(context(), backgroundSettings(1), kBackgroundNow);
    EXPECT_EQ(outcome.decision.reason, "The scheduled malware scan interval has elapsed.");
    ASSERT_TRUE(outcome.report.has_value());
    EXPECT_EQ(outcome.report->startedAt, kBackgroundNow);

    const auto events = activity.load();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].message, "Background malware scan completed with 0 threat(s) and 0 issue(s).");
    EXPECT_EQ(events[0].type, ActivityEventType::scanCompleted);
    EXPECT_EQ(events[0].module, CorvaneModule::guardModule);
    // The counts are stored as text, not as numbers, so the comparison is with "0". The metadata
    // must hold exactly these three entries, as the whole map is compared.
    EXPECT_EQ(events[0].metadata,
              (Metadata{{"threatCount", "0"}, {"issueCount", "0"}, {"databaseVersion", "local-malware-db-1"}}));

    const MalwareProtectionState state = store.load();
    EXPECT_EQ(state.lastBackgroundScanAt, kBackgroundNow);
    // The next due time is the time of this scan plus the interval: midnight plus one hour gives
    // 01:00.
    EXPECT_EQ(state.nextBackgroundScanAt, kBackgroundNow + std::chrono::hours(1));
    EXPECT_EQ(state.updatedAt, kBackgroundNow);
    EXPECT_EQ(state.databaseVersion, "local-malware-db-1");
}

// No state is saved beforehand, so no earlier scan is on record and the 24 hour interval cannot
// hold this one back. Each file holds the marker of a different signature, which gives the two
// threats expected in the message and in the state.
TEST_F(MalwareProtectionServiceTest, ThreatsMakeAnIncidentAndCountEveryFinding) {
    temp.write("home/Downloads/x.sh", database.signatures[1].marker);
    temp.write("home/Downloads/y.sh", database.signatures[0].marker);
    CorvaneSettings settings = backgroundSettings(24);
    settings.malwareScanDepth = MalwareScanDepth::standard;
    const auto outcome = MalwareProtectionService(scanner, store, activity).runBackgroundScanIfDue(context(), settings, kBackgroundNow);
    ASSERT_TRUE(outcome.report.has_value());
    const auto events = activity.load();
    ASSERT_EQ(events.size(), 1u);
    // One or more threats change the event type as well as the message: the run without threats in
    // the test above is logged as scanCompleted.
    EXPECT_EQ(events[0].type, ActivityEventType::malwareIncident);
    EXPECT_EQ(events[0].message, "Background malware scan completed with 2 threat(s) and 0 issue(s).");
    // The expected count comes from the report itself, so the test ties the event to the report
    // without fixing how many candidates two threats produce.
    EXPECT_EQ(events[0].candidateCount, static_cast<std::int64_t>(outcome.report->candidates.size()));
    const auto state = store.load();
    EXPECT_EQ(state.lastBackgroundThreatCount, 2);
    EXPECT_EQ(state.lastBackgroundScanDepth, MalwareScanDepth::standard);
    EXPECT_EQ(state.nextBackgroundScanAt, kBackgroundNow + std::chrono::hours(24));
}

TEST_F(MalwareProtectionServiceTest, NoScanUpdatesTheDueTimeAndLogsNothing) {
    MalwareProtectionState previous = backgroundStateLastScanned(kBackgroundNow - std::chrono::hours(2));
    // A count other than zero makes a reset visible: if a skipped scan overwrote the results of
    // the last real one, the 4 checked at the end would be gone.
    previous.lastBackgroundThreatCount = 4;
    store.save(previous);
    const MalwareProtectionService service(scanner, store, activity);

    auto outcome = service.runBackgroundScanIfDue(context(), backgroundSettings(24), kBackgroundNow);
    EXPECT_FALSE(outcome.report.has_value());
    // The last scan was two hours ago and the interval is 24 hours, so 22 remain. The date is
    // saved even though nothing was scanned.
    EXPECT_EQ(store.load().nextBackgroundScanAt, kBackgroundNow + std::chrono::hours(22));

    // This call has to follow the one above, which left a due date in the file. Only then does the
    // empty date below show that switching scans off clears it, while the time and count of the
    // last scan stay.
    outcome = service.runBackgroundScanIfDue(context(), backgroundSettings(24, false), kBackgroundNow);
    EXPECT_FALSE(outcome.report.has_value());
    const auto state = store.load();
    EXPECT_FALSE(state.nextBackgroundScanAt.has_value());
    EXPECT_EQ(state.lastBackgroundScanAt, previous.lastBackgroundScanAt);
    EXPECT_EQ(state.lastBackgroundThreatCount, 4);
    EXPECT_FALSE(std::filesystem::exists(activity.url()));
}

// With no earlier scan recorded, the scan runs whatever the interval, and the next date is then
// computed from the largest hour count. A state file that failed to decode would load as the
// default state, which has no next date, so the equality below also shows that the file could be
// read back.
TEST_F(MalwareProtectionServiceTest, ASaturatedIntervalStillWritesAReadableState) {
    const MalwareProtectionService service(scanner, store);
    const auto outcome =
        service.runBackgroundScanIfDue(context(), backgroundSettings(std::numeric_limits<std::int64_t>::max()), kBackgroundNow);
    ASSERT_TRUE(outcome.report.has_value());
    EXPECT_EQ(store.load().nextBackgroundScanAt, latestStoredDate());
    EXPECT_FALSE(std::filesystem::exists(activity.url())) << "no activity store: nothing logged";
}

TEST_F(MalwareProtectionServiceTest, RefreshWritesTheDefaultStateWithTheNewStatus) {
    CorvaneSettings settings;
    settings.malwareRealtimeMonitorEnabled = true;
    const auto written = MalwareProtectionService(scanner, store).refreshRealtimeStatus(settings, true, kBackgroundNow);
    MalwareProtectionState expected = MalwareProtectionState::defaultState(kBackgroundNow);
    // The expected status is taken from the policy, whose own results are checked in a separate
    // table. What matters here is that refreshing changes the status and leaves the other fields
    // at their defaults for the given time, both in the returned value and in the file.
    expected.realtimeStatus = RealtimeMonitorPolicy().status(true, true);
    EXPECT_EQ(written, expected);
    EXPECT_EQ(store.load(), expected);
}

TEST_F(MalwareProtectionServiceTest, AFailedStateWriteLosesTheReportAndLogsNothing) {
    const auto blocker = temp.write("blocker", "file");
    // The state path runs through a regular file, so its folder cannot be created and the save has
    // to fail.
    const MalwareProtectionService service(scanner, ProtectionStateStore{blocker / "state.json"}, activity);
    EXPECT_THROW(service.runBackgroundScanIfDue(context(), backgroundSettings(1), kBackgroundNow), CorvaneError);
    // An event logged before the state was saved would have left this file behind. Its absence
    // fixes the order: the state has to be stored before anything is recorded as activity.
    EXPECT_FALSE(std::filesystem::exists(activity.url()));
}

} // namespace
} // namespace corvane
