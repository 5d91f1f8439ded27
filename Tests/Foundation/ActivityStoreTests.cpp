/*
 * Checks the activity log kept as a JSON file: appending and sorting, the size limit, recovery
 * from a damaged file, and the events built from scans, actions and recommendations. Most tests
 * write through the store and then look twice, at what load returns and at the raw file, since the
 * two may differ in order and content. Events can also go to a journal file beside the log; load
 * merges both, while an append or settle folds the journal into the log and removes it. The tests
 * set the clock themselves and move it on when the order of events matters.
 */
#include "CorvaneCore/Foundation/ActivityStore.hpp"

#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/FileOperationError.hpp"
#include "Support/TempDir.hpp"
#include "StoreTestSupport.hpp"

namespace corvane {
namespace {

using testing::TempDir;
using testing::fileContents;
using testing::folderEntries;
using testing::movedAsideFiles;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

const Date kBase = dateFromUnixSeconds(1779264000);  // 2026-05-20T08:00:00Z

// The id is left to the default of ActivityEvent, so two events with the same date and message are
// still separate events to the store.
ActivityEvent eventAt(Date date, std::string message) {
    ActivityEvent event;
    event.date = date;
    event.type = ActivityEventType::settingsChanged;
    event.module = CorvaneModule::settings;
    event.message = std::move(message);
    return event;
}

// Reduces events to their messages, so a test can compare content and order in one step.
std::vector<std::string> messages(const std::vector<ActivityEvent>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.message);
    return out;
}

// Name and path are derived from the kind, for example ~/Library/Caches/userCache. Two candidates
// of one kind therefore share a path.
ScanCandidate candidate(CandidateKind kind, RemovalBehavior behavior, std::int64_t size) {
    ScanCandidate c;
    c.module = CorvaneModule::clean;
    c.kind = kind;
    c.displayName = "Item " + std::string(toString(kind));
    c.path = "~/Library/Caches/" + std::string(toString(kind));
    c.sizeBytes = size;
    c.behavior = behavior;
    c.safety = SafetyClassification::safeDefault;
    return c;
}

// The index runs through id and title, so a test can tell which cards were taken. High impact and
// medium effort appear in the metadata as 3 and 2.
CorvaneRecommendation recommendation(int index) {
    return {"card-" + std::to_string(index), CorvaneModule::clean, "Title " + std::to_string(index),
            "Detail.", "Act", RecommendationImpact::high, RecommendationEffort::medium, "scan", {}};
}

SystemSnapshot snapshot(std::int64_t available, std::int64_t free) {
    SystemSnapshot s;
    s.generatedAt = kBase;
    // The metric takes free before available, the reverse of this function's parameters.
    // snapshot(500, 400) therefore has 500 bytes available and 400 free.
    s.storage = StorageMetric{"/", 1000, free, available};
    // The uptime ends in a half second on purpose: the metadata must show 7200, so it is rounded
    // and not cut to 7199.
    s.memory = MemoryMetric{8589934592ull, 4, 7199.5, "fair"};
    s.battery = BatteryMetric{42, false, "Battery Power"};
    s.protection = ProtectionMetric{"1", true, RealtimeMonitorAvailability::missingEndpointSecurityEntitlement, false, 3,
                                    std::nullopt, std::nullopt};
    const auto interface = [](const char* name, bool active) {
        NetworkInterfaceMetric metric;
        metric.name = metric.displayName = name;
        metric.isActive = active;
        metric.connectionType = "other";
        return metric;
    };
    const auto device = [](ConnectedDeviceKind kind, const char* name, std::optional<int> battery) {
        ConnectedDeviceMetric metric;
        metric.kind = kind;
        metric.name = name;
        metric.batteryPercent = battery;
        return metric;
    };
    // Two interfaces with one active, and three devices of which two are external volumes. The
    // totals and the filtered counts differ, so mixing them up would fail the tests.
    s.networkInterfaces = {interface("en0", true), interface("lo0", false)};
    s.connectedDevices = {device(ConnectedDeviceKind::externalVolume, "Disk", std::nullopt),
                          device(ConnectedDeviceKind::externalVolume, "USB", std::nullopt),
                          device(ConnectedDeviceKind::bluetooth, "Mouse", 80)};
    return s;
}

// The order of the members matters. The paths need the temporary home, and the store needs the
// paths; on destruction the home goes last, after the store that writes in it. The store's clock
// reads the member now through this, so a test dates its next event by changing that member.
struct ActivityStoreTest : ::testing::Test {
    TempDir home;
    CorvanePaths paths{home.path()};
    Date now = kBase;
    ActivityStore store{paths.defaultActivityURL(), [this] { return now; }};

    // Writes the file behind the store's back, in exactly the given order and without a limit. The
    // path is spelled out and must stay the same as the one the store gets from
    // defaultActivityURL.
    void writeLog(const std::vector<ActivityEvent>& events) {
        home.write("Library/Application Support/Corvane/activity.json", encodePrettyJson(Json(events)));
    }
    // Shows the log file alone, without sorting and without the journal, which load would add.
    Json rawLog() const { return Json::parse(fileContents(store.url())); }
};

TEST_F(ActivityStoreTest, MissingLogIsEmptyAndTheFirstAppendCreatesIt) {
    EXPECT_TRUE(store.load().empty());
    // Reading must leave no trace: the folder appears with the first append, not with a load.
    EXPECT_FALSE(fs::exists(paths.applicationSupportDirectory()));
    store.append(eventAt(kBase, "first"));
    EXPECT_EQ(messages(store.load()), std::vector<std::string>{"first"});
}

TEST_F(ActivityStoreTest, LoadSortsNewestFirstKeepingFileOrderForEqualDates) {
    writeLog({eventAt(kBase, "oldest"), eventAt(kBase + 20s, "tie A"), eventAt(kBase + 10s, "middle"),
              eventAt(kBase + 20s, "tie B")});
    // The two events at 20 seconds keep their order from the file, so the sort has to be stable.
    EXPECT_EQ(messages(store.load()), (std::vector<std::string>{"tie A", "tie B", "middle", "oldest"}));
}

TEST_F(ActivityStoreTest, AppendPutsTheEventFirstWhateverItsDate) {
    store.append(eventAt(kBase + 60s, "newer"));
    store.append(eventAt(kBase, "older, appended last"));
    // The file keeps the order of appending and load sorts by date, so the first entry of one need
    // not be the first of the other.
    EXPECT_EQ(rawLog().at(0).at("message"), "older, appended last");            // first in the file
    EXPECT_EQ(messages(store.load()).front(), "newer");                          // the next load sorts it
}

TEST_F(ActivityStoreTest, DatesAreStoredToTheSecond) {
    store.append(eventAt(kBase + 1500ms, "fraction"));
    // 1.5 seconds becomes 1, so the fraction is cut off and not rounded up to 2.
    EXPECT_EQ(store.load().front().date, kBase + 1s);
    EXPECT_EQ(rawLog().at(0).at("date"), "2026-05-20T08:00:01Z");
}

TEST_F(ActivityStoreTest, KeepsTheNewestThousandEvents) {
    std::vector<ActivityEvent> full;
    // Event i is dated i seconds before kBase, so the list is already newest first and event 999
    // is the oldest.
    for (int i = 0; i < 1000; ++i) full.push_back(eventAt(kBase - std::chrono::seconds(i), "event " + std::to_string(i)));
    writeLog(full);
    // The log now holds 1001 events, one over the limit.
    store.append(eventAt(kBase + 1s, "event new"));
    const auto events = store.load();
    ASSERT_EQ(events.size(), 1000u);
    EXPECT_EQ(events.front().message, "event new");
    EXPECT_EQ(events[1].message, "event 0");
    EXPECT_EQ(events.back().message, "event 998");  // "event 999", the oldest, fell away
}

TEST_F(ActivityStoreTest, AnUnusableLogIsMovedAsideBeforeTheNextAppend) {
    // One event that cannot be read makes the whole log unusable. The sound event next to it is
    // not salvaged into the new log, but stays in the file moved aside.
    auto badType = Json(std::vector<ActivityEvent>{eventAt(kBase, "kept"), eventAt(kBase, "broken")});
    badType[1]["type"] = "somethingElse";
    const struct {
        const char* name;
        std::string document;
    } cases[] = {
        {"unknown type", badType.dump()},
        {"not json", "{{{"},
        {"object instead of array", "{}"},
        {"over 4 MiB", "[" + std::string(ActivityStore::maximumFileBytes, ' ') + "]"},
    };
    // The oversized document is a valid empty array padded with spaces, two bytes longer than the
    // limit because of its brackets. Its length is thus the only reason to reject it, and this
    // case would slip through if the size were not checked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A home for each case, so the count of files moved aside is not raised by the cases
        // before it.
        TempDir caseHome;
        const auto file = CorvanePaths(caseHome.path()).defaultActivityURL();
        const ActivityStore caseStore(file, [] { return kBase; });
        caseHome.write("Library/Application Support/Corvane/activity.json", c.document);
        EXPECT_TRUE(caseStore.load().empty());

        caseStore.append(eventAt(kBase, "new"));
        EXPECT_EQ(messages(caseStore.load()), std::vector<std::string>{"new"});
        const auto aside = movedAsideFiles(file);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(fileContents(aside.front()), c.document);  // nothing the user had is destroyed
    }
}

TEST_F(ActivityStoreTest, AppendFailureLeavesTheLogAsItWas) {
    // A plain file in place of a parent folder makes the write fail for any user, root included,
    // which a test based on permissions could not promise.
    home.write("Library/Application Support", "a file where the folder should be");
    EXPECT_THROW(store.append(eventAt(kBase, "lost?")), FileOperationError);
    EXPECT_EQ(fileContents(home / "Library/Application Support"), "a file where the folder should be");
}

TEST_F(ActivityStoreTest, RecordScanMessagesAndCounts) {
    // The status is compared exactly: Cancelled with a capital counts as completed. Missing counts
    // read as 0 of 0 in the message, but their metadata keys are left out, so a reader can tell
    // unknown from zero.
    const struct {
        const char* status;
        std::optional<std::int64_t> completed, total;
        const char* message;
    } cases[] = {
        {"cancelled", 3, 9, "VellScan cancelled after 3 of 9 module(s)."},
        {"cancelled", std::nullopt, std::nullopt, "VellScan cancelled after 0 of 0 module(s)."},
        {"Cancelled", 3, 9, "VellScan completed with health score 72."},
        {"completed", std::nullopt, std::nullopt, "VellScan completed with health score 72."},
    };
    const HealthSummary health(72, {"Caches are large.", "Second reason."}, kBase);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        store.recordScan(ScanReport{}, health, std::nullopt, std::nullopt, c.status, c.completed, c.total);
        const auto event = store.load().front();
        EXPECT_EQ(event.message, c.message);
        EXPECT_EQ(event.type, ActivityEventType::scanCompleted);
        EXPECT_EQ(event.module, CorvaneModule::vellScan);
        EXPECT_EQ(event.metadata.at("scanStatus"), c.status);
        EXPECT_EQ(event.metadata.count("completedModules"), c.completed ? 1u : 0u);
        EXPECT_EQ(event.metadata.count("totalModules"), c.total ? 1u : 0u);
        // Dates the next event later than this one, so the front of the sorted log is the record
        // of the case being tested.
        now += 1s;
    }
}

// Another program reads whose scan an event records and what it covered; earlier logs hold neither key.
TEST_F(ActivityStoreTest, RecordScanNamesWhoseScanItWas) {
    const HealthSummary health(80, {}, kBase);
    // The last argument holds the source, the modules covered and an optional single module. That
    // one is empty here, so this counts as a scan of the whole computer although two modules are
    // listed. The names are joined by commas in the given order.
    store.recordScan(ScanReport{}, health, std::nullopt, std::nullopt, "completed", 2, 2,
                     {std::string(ScanRecordSource::app), {CorvaneModule::clean, CorvaneModule::guardModule}, std::nullopt});
    const auto app = store.load().front();
    EXPECT_EQ(app.metadata.at("scannedBy"), "app");
    EXPECT_EQ(app.metadata.at("scannedModules"), "clean,guardModule");

    now += 1s;
    store.recordScan(ScanReport{}, health, std::nullopt, std::nullopt, "completed");
    const auto unnamed = store.load().front();
    // With no source given the keys are missing, not empty, which is also how earlier logs look.
    EXPECT_FALSE(unnamed.metadata.contains("scannedBy"));
    EXPECT_FALSE(unnamed.metadata.contains("scannedModules"));
}

// One module's own scan is that module's, and never scores the computer: the Activity history,
// the agent and the widget read no health score from it.
TEST_F(ActivityStoreTest, AModuleScanIsRecordedAsThatModulesScan) {
    // A score and a reason are passed in on purpose, to show that neither reaches the event of a
    // module's scan.
    const HealthSummary health(100, {"Nothing found."}, kBase);
    const struct {
        const char* status;
        const char* message;
    } cases[] = {{"completed", "Clean scan completed."}, {"cancelled", "Clean scan cancelled."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // The last field of the record makes this a module's own scan. It decides the event's
        // module and the wording, while the list before it fills scannedModules.
        store.recordScan(ScanReport{}, health, std::nullopt, std::nullopt, c.status, 1, 1,
                         {std::string(ScanRecordSource::app), {CorvaneModule::clean}, CorvaneModule::clean});
        const auto event = store.load().front();
        EXPECT_EQ(event.type, ActivityEventType::scanCompleted);
        EXPECT_EQ(event.module, CorvaneModule::clean);
        EXPECT_EQ(event.message, c.message);
        EXPECT_FALSE(event.metadata.contains("healthScore"));
        EXPECT_FALSE(event.metadata.contains("primaryHealthReason"));
        EXPECT_EQ(event.metadata.at("scanStatus"), c.status);
        EXPECT_EQ(event.metadata.at("scannedModules"), "clean");
        now += 1s;
    }
}

TEST_F(ActivityStoreTest, RecordScanMetadata) {
    ScanReport report;
    // Two threats, one update, one maintenance task and one cache item. The cache item has no
    // count of its own in the metadata, so it shows only in the total of 5.
    report.candidates = {candidate(CandidateKind::malwareThreat, RemovalBehavior::quarantine, 100),
                         candidate(CandidateKind::malwareThreat, RemovalBehavior::quarantine, 50),
                         candidate(CandidateKind::appBundle, RemovalBehavior::update, 7),
                         candidate(CandidateKind::maintenanceTask, RemovalBehavior::revealOnly, 0),
                         candidate(CandidateKind::userCache, RemovalBehavior::moveToTrash, 1000)};
    report.issues = {ScanIssue{}, ScanIssue{}};
    store.recordScan(report, HealthSummary(64, {}, kBase), snapshot(500, 400), snapshot(900, 800), "completed", 9, 9);
    const auto event = store.load().front();
    EXPECT_EQ(event.sizeBytes, report.totalReclaimableBytes());
    EXPECT_EQ(event.candidateCount, 5);
    // The health summary has no reasons, and its key is still written with an empty value. These
    // entries are 11 about the scan and 4 about storage before and after, which make up the 15
    // counted at the end.
    const std::map<std::string, std::string> expected{
        {"scanStatus", "completed"},
        {"healthScore", "64"},
        {"primaryHealthReason", ""},
        {"safeDefaultBytes", std::to_string(report.safeDefaultBytes())},
        {"totalReclaimableBytes", std::to_string(report.totalReclaimableBytes())},
        {"issueCount", "2"},
        {"threatCount", "2"},
        {"updateCount", "1"},
        {"maintenanceTaskCount", "1"},
        {"completedModules", "9"},
        {"totalModules", "9"},
        {"beforeAvailableBytes", "500"},
        {"beforeFreeBytes", "400"},
        {"afterAvailableBytes", "900"},
        {"afterFreeBytes", "800"},
    };
    // Looks the keys up one by one, because the event also holds the snapshot keys. The size check
    // at the end catches a key that nobody expected: 15 + 2 * 16 = 47.
    for (const auto& [key, value] : expected) {
        ASSERT_TRUE(event.metadata.count(key)) << key;
        EXPECT_EQ(event.metadata.at(key), value) << key;
    }
    EXPECT_EQ(event.metadata.at("beforeGeneratedAt"), "2026-05-20T08:00:00Z");
    EXPECT_EQ(event.metadata.at("afterExternalVolumeCount"), "2");
    // 15 scan keys + 16 snapshot keys for each of the two snapshots.
    EXPECT_EQ(event.metadata.size(), 15u + 2 * 16u);
}

TEST_F(ActivityStoreTest, SnapshotKeys) {
    auto s = snapshot(1, 1);
    const auto metadata = ActivityStore::resourceMetadata("before", s);
    // Compared as a whole, so an added key fails this test and also the count of 16 per snapshot
    // in the test before it. Storage bytes are not among these keys; recordScan adds them itself.
    const std::map<std::string, std::string> expected{
        {"beforeGeneratedAt", "2026-05-20T08:00:00Z"},
        {"beforeMemoryPhysicalBytes", "8589934592"},
        {"beforeActiveProcessorCount", "4"},
        {"beforeSystemUptimeSeconds", "7200"},
        {"beforeThermalState", "fair"},
        {"beforePowerSource", "Battery Power"},
        {"beforeRealtimeMonitorEnabled", "true"},
        {"beforeRealtimeAvailability", "missingEndpointSecurityEntitlement"},
        {"beforeBackgroundScanEnabled", "false"},
        {"beforeProtectionThreatCount", "3"},
        {"beforeNetworkInterfaceCount", "2"},
        {"beforeActiveNetworkInterfaceCount", "1"},
        {"beforeConnectedDeviceCount", "3"},
        {"beforeExternalVolumeCount", "2"},
        {"beforeBatteryPercent", "42"},
        {"beforeBatteryCharging", "false"},
    };
    EXPECT_EQ(metadata, expected);

    // A computer without a known battery drops the percentage and the charging key and so writes
    // 14 keys. The power source stays, with the word Unknown.
    s.battery = BatteryMetric::unknown();
    const auto withoutBattery = ActivityStore::resourceMetadata("after", s);
    EXPECT_EQ(withoutBattery.count("afterBatteryPercent"), 0u);
    EXPECT_EQ(withoutBattery.count("afterBatteryCharging"), 0u);
    EXPECT_EQ(withoutBattery.at("afterPowerSource"), "Unknown");
}

TEST_F(ActivityStoreTest, RecordActionBytesMessageAndMetadata) {
    // Each item is 4096 bytes in size. A completed removal counts that size unless the finding
    // records its own reclaimable amount, which then wins: 1000 gives 1000, and 0 gives 0. Ending
    // a process frees nothing on disk, and neither does an action that failed, was skipped or
    // found the item gone.
    const struct {
        RemovalBehavior behavior;
        ActionExecutionStatus status;
        bool alreadyAbsent;
        std::int64_t expectedBytes;
        const char* statusWord;     // in the message
        const char* recordedStatus; // in the metadata
        const char* reclaimable = nullptr;  // the finding's reclaimableBytes record, when it has one
    } cases[] = {
        {RemovalBehavior::moveToTrash, ActionExecutionStatus::completed, false, 4096, "completed", "completed"},
        // A name whose file keeps another name frees nothing.
        {RemovalBehavior::moveToTrash, ActionExecutionStatus::completed, false, 0, "completed", "completed", "0"},
        {RemovalBehavior::removePermanently, ActionExecutionStatus::completed, false, 1000, "completed", "completed", "1000"},
        {RemovalBehavior::terminateProcess, ActionExecutionStatus::completed, false, 0, "completed", "completed"},
        {RemovalBehavior::moveToTrash, ActionExecutionStatus::failed, false, 0, "failed", "failed"},
        {RemovalBehavior::quarantine, ActionExecutionStatus::skipped, false, 0, "skipped", "skipped"},
        // Gone before the action reached it: its own outcome, nothing reclaimed.
        {RemovalBehavior::moveToTrash, ActionExecutionStatus::completed, true, 0, "already absent", "alreadyAbsent"},
        {RemovalBehavior::removePermanently, ActionExecutionStatus::completed, true, 0, "already absent", "alreadyAbsent"},
    };
    for (const auto& c : cases) {
        auto item = candidate(CandidateKind::userCache, c.behavior, 4096);
        if (c.reclaimable) item.metadata["reclaimableBytes"] = c.reclaimable;
        // The result carries the id in lower case, while the metadata must show the candidate's
        // own upper-case form. Readers can then match ids as plain text.
        const std::string lowerID = asciiLowercased(item.id);
        ActionExecutionResult result{makeUUID(), lowerID, item.displayName, c.status, "It went as it went."};
        result.alreadyAbsent = c.alreadyAbsent;
        store.recordAction(item, result);
        const auto event = store.load().front();
        SCOPED_TRACE(event.message);
        EXPECT_EQ(event.type, ActivityEventType::actionCompleted);
        EXPECT_EQ(event.module, CorvaneModule::clean);
        EXPECT_EQ(event.sizeBytes, c.expectedBytes);
        EXPECT_EQ(event.candidateCount, 1);
        EXPECT_EQ(event.message, item.displayName + ": " + c.statusWord + ". It went as it went.");
        // The map is compared as a whole, so neither the reclaimable record nor anything else of
        // the item's metadata may leak into the event.
        const std::map<std::string, std::string> expected{
            {"candidateID", item.id},  // upper-case UUID text
            {"candidateStableKey", item.stableKey()},
            {"status", c.recordedStatus},
            {"kind", "userCache"},
            {"behavior", std::string(toString(c.behavior))},
            {"safety", "safeDefault"},
        };
        EXPECT_EQ(event.metadata, expected);
        now += 1s;
    }
}

TEST_F(ActivityStoreTest, RecordActionsOneBareEventPerResultInOrder) {
    const std::string a = makeUUID(), b = makeUUID();
    // Results alone know nothing of the items, so these events have no module, no size and a count
    // of 0. The overload that takes pairs of candidate and result can fill these in.
    store.recordActions({{makeUUID(), a, "A", ActionExecutionStatus::completed, "Done."},
                         {makeUUID(), b, "B", ActionExecutionStatus::failed, "Refused."}});
    const auto events = store.load();  // same date: file order, newest append first
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].message, "B: failed. Refused.");
    EXPECT_EQ(events[1].message, "A: completed. Done.");
    // Only the id and the status are recorded; kind, behaviour and safety would need the
    // candidate.
    EXPECT_EQ(events[1].metadata, (std::map<std::string, std::string>{{"candidateID", a}, {"status", "completed"}}));
    EXPECT_FALSE(events[1].module.has_value());
    EXPECT_EQ(events[1].sizeBytes, 0);
    EXPECT_EQ(events[1].candidateCount, 0);
    EXPECT_FALSE(rawLog().at(0).contains("module"));
}

// A batch's outcomes: each item acted on is its own event, the skipped ones one summary (the
// audit keeps each); a batch of one is not summed up.
TEST_F(ActivityStoreTest, RecordedOutcomesOfABatchSumUpWhatWasSkipped) {
    std::vector<std::pair<ScanCandidate, ActionExecutionResult>> outcomes;
    // Every call makes a new candidate, so the five outcomes have five ids even though kind and
    // path are the same.
    const auto outcome = [&](ActionExecutionStatus status, std::string message) {
        auto item = candidate(CandidateKind::userCache, RemovalBehavior::moveToTrash, 4096);
        outcomes.emplace_back(item, ActionExecutionResult{makeUUID(), item.id, item.displayName, status, std::move(message)});
    };
    outcome(ActionExecutionStatus::completed, "Moved to Trash.");
    outcome(ActionExecutionStatus::skipped, "Skipped because this item is in an excluded path: ~/.cache/a.");
    outcome(ActionExecutionStatus::failed, "Refused.");
    outcome(ActionExecutionStatus::skipped, "Skipped because this item is in an excluded path: ~/.cache/b.");
    outcome(ActionExecutionStatus::skipped, "Skipped because safety classification is blocked.");
    // Two items were acted on and three skipped, which gives two single events and one summary,
    // three in all.
    store.recordActions(outcomes);

    const auto events = store.load();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].metadata.at("status"), "skipped");
    // Skips are grouped by reason without the path behind the colon, so a and b count as one
    // reason with 2 items. The opening words of each message are dropped to let the reasons join
    // into one sentence.
    EXPECT_EQ(events[0].message,
              "3 of the 5 items of this batch were skipped: 2 because this item is in an excluded path; 1 because "
              "safety classification is blocked. The action audit keeps each skipped item.");
    // The count covers the three skipped items, not the batch of five. Being at the front shows
    // that the summary was written last, since all dates are equal.
    EXPECT_EQ(events[0].candidateCount, 3);
    EXPECT_EQ(events[0].module, CorvaneModule::clean);
    EXPECT_EQ(events[1].metadata.at("status"), "failed");
    EXPECT_EQ(events[2].metadata.at("status"), "completed");

    store.clear();
    // This outcome was skipped too, but as a batch of one it keeps its own event with the
    // candidate's id, which a summary would lose.
    store.recordActions({outcomes[1]});
    ASSERT_EQ(store.load().size(), 1u);
    EXPECT_EQ(store.load()[0].candidateCount, 1);
    EXPECT_EQ(store.load()[0].metadata.at("candidateID"), asciiUppercased(outcomes[1].first.id));
}

TEST_F(ActivityStoreTest, RecommendationsAreRecordedOnceAndDismissalsStick) {
    std::vector<CorvaneRecommendation> cards;
    for (int i = 0; i < 25; ++i) cards.push_back(recommendation(i));

    // The dismissal comes before the sync, so the sync has to read it from the log and must not
    // bring the card back.
    store.dismissRecommendation("card-3", std::nullopt, std::nullopt);
    store.syncActiveRecommendations(cards);
    auto events = store.load();
    // The limit of 20 applies before the dismissed card is left out. Cards 0 to 19 without card-3
    // make 19 events, and card-20 does not move up into the free place.
    EXPECT_EQ(events.size(), 1u + 19u);  // first 20, without the dismissed one
    store.syncActiveRecommendations(cards);
    EXPECT_EQ(store.load().size(), events.size());  // nothing new the second time

    // The states come from the log alone: one dismissed card and 19 active ones. Cards beyond the
    // limit were not recorded and have no state.
    const auto states = store.latestRecommendationStates();
    EXPECT_EQ(states.size(), 20u);
    EXPECT_EQ(states.at("card-3"), RecommendationLifecycleState::dismissed);
    EXPECT_EQ(states.at("card-0"), RecommendationLifecycleState::active);
    EXPECT_EQ(states.count("card-20"), 0u);

    // All dates are equal, so the event appended last stands first.
    const auto active = store.load().front();  // the last recorded: card-19
    EXPECT_EQ(active.type, ActivityEventType::recommendation);
    EXPECT_EQ(active.message, "Title 19");
    EXPECT_EQ(active.module, CorvaneModule::clean);
    const std::map<std::string, std::string> expected{
        {"recommendationID", "card-19"}, {"title", "Title 19"}, {"detail", "Detail."}, {"actionTitle", "Act"},
        {"impact", "3"}, {"effort", "2"}, {"source", "scan"}, {"state", "active"}};
    EXPECT_EQ(active.metadata, expected);
}

TEST_F(ActivityStoreTest, RecordRecommendationsTakesTheFirstTwenty) {
    std::vector<CorvaneRecommendation> cards;
    for (int i = 0; i < 25; ++i) cards.push_back(recommendation(i));
    store.recordRecommendations(cards);
    // Adds a 21st event for a card that is already recorded. Skipping known cards is the work of
    // syncActiveRecommendations.
    store.recordRecommendations({recommendation(0)});  // recorded again: no de-duplication here
    EXPECT_EQ(store.load().size(), 21u);
}

TEST_F(ActivityStoreTest, DismissalTextsAndTheLatestStateRule) {
    // Without a title the id takes its place in the metadata, and the message gets a few words in
    // front. With a title, as for XYZ below, the message is the title itself.
    store.dismissRecommendation("ABC", std::nullopt, CorvaneModule::settings);
    auto event = store.load().front();
    EXPECT_EQ(event.message, "Dismissed recommendation ABC");
    EXPECT_EQ(event.metadata.at("title"), "ABC");
    EXPECT_EQ(event.metadata.at("state"), "dismissed");
    EXPECT_EQ(event.module, CorvaneModule::settings);

    now += 1s;
    store.dismissRecommendation("XYZ", std::string("Allow notifications"), std::nullopt);
    event = store.load().front();
    EXPECT_EQ(event.message, "Allow notifications");
    EXPECT_EQ(event.metadata.at("title"), "Allow notifications");

    // A newer event with any state other than exactly "dismissed" makes it active again.
    now += 1s;
    // The capital letter in the state is the point: it is not the exact word, so this later event
    // cancels the dismissal of ABC. XYZ has no later event and stays dismissed.
    auto odd = eventAt(now, "odd");
    odd.type = ActivityEventType::recommendation;
    odd.metadata = {{"recommendationID", "ABC"}, {"state", "Dismissed"}};
    store.append(odd);
    EXPECT_EQ(store.latestRecommendationStates().at("ABC"), RecommendationLifecycleState::active);
    EXPECT_EQ(store.latestRecommendationStates().at("XYZ"), RecommendationLifecycleState::dismissed);
}

TEST_F(ActivityStoreTest, ExportAndClear) {
    // A log that does not exist yet exports as an empty array, so the result can be parsed in
    // every case.
    EXPECT_EQ(Json::parse(store.exportData()), Json::array());
    store.append(eventAt(kBase, "one"));
    const auto exported = Json::parse(store.exportData());
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_EQ(exported.at(0).at("message"), "one");
    store.clear();
    EXPECT_TRUE(store.load().empty());
    // Clearing leaves a valid empty log in place of the old one and does not delete the file.
    EXPECT_EQ(rawLog(), Json::array());
}

TEST_F(ActivityStoreTest, TwoProcessesAppendingAtOnceLoseNothing) {
    // The child appends to the log itself, or to its journal as a batch does, while the parent's
    // appends fold that journal in.
    for (const bool childJournals : {false, true}) {
        SCOPED_TRACE(childJournals ? "journal" : "log");
        // Empties the log so that the second round counts its own events only.
        store.clear();
        // Two times 200 is 400, well below the limit of 1000, so a missing event means a lost
        // write and not trimming.
        constexpr int perProcess = 200;
        const auto appendMany = [&](const std::string& who, bool journal) {
            for (int i = 0; i < perProcess; ++i) {
                const auto event = eventAt(kBase, who + " " + std::to_string(i));
                journal ? store.appendToJournal(event) : store.append(event);
            }
        };
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child must leave through _exit. A normal return would run the rest of the test twice
        // and let the child's copy of the fixture delete the home folder the parent still uses.
        // Failures are passed back as an exit status, because test assertions in the child would
        // not reach the parent.
        if (child == 0) {
            int status = 0;
            try {
                appendMany("child", childJournals);
            } catch (...) {
                status = 1;
            }
            ::_exit(status);
        }
        // The parent writes to the log itself in both rounds. In the second one each of its
        // appends may meet journal lines the child has just written.
        appendMany("parent", false);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);

        // Folds in what the child wrote to the journal after the parent's last append. Without it
        // the raw log could hold fewer than 400 events while load already shows them all.
        store.settle();
        const auto events = store.load();
        EXPECT_EQ(events.size(), 2u * perProcess);
        // Counting alone would not notice one event stored twice and another lost. Distinct ids
        // also show that the forked child does not repeat the parent's ids.
        std::set<std::string> ids, texts;
        for (const auto& e : events) {
            ids.insert(e.id);
            texts.insert(e.message);
        }
        EXPECT_EQ(ids.size(), 2u * perProcess);
        EXPECT_EQ(texts.size(), 2u * perProcess);
        EXPECT_EQ(rawLog().size(), 2u * perProcess);
        EXPECT_FALSE(fs::exists(fs::path(store.url().string() + ".journal")));
        // A file moved aside would mean that one process saw the other's half-written log and took
        // it for damaged.
        EXPECT_TRUE(movedAsideFiles(store.url()).empty());
    }
}

TEST_F(ActivityStoreTest, JournalledEventsAreReadAtOnceAndJoinTheLogOnce) {
    const fs::path journal = store.url().string() + ".journal";
    store.append(eventAt(kBase, "A"));
    store.appendToJournal(eventAt(kBase + 1s, "B"));
    store.appendToJournal(eventAt(kBase + 2s, "C"));
    // Readers see the journal at once; the log file itself is untouched until a fold.
    EXPECT_EQ(messages(store.load()), (std::vector<std::string>{"C", "B", "A"}));
    // Just A is in the file; B and C are still in the journal.
    EXPECT_EQ(rawLog().size(), 1u);

    // A fold cut short after the log was replaced but before the journal went: D is in both.
    const auto d = eventAt(kBase + 3s, "D");
    store.appendToJournal(d);
    // The loads are done before the file is written and give D, C, B, A, so indexes 1 to 3 are C,
    // B and A. The log then holds all four events while B, C and D are still in the journal, and
    // load must return each one once.
    writeLog({d, store.load()[1], store.load()[2], store.load()[3]});
    EXPECT_EQ(messages(store.load()), (std::vector<std::string>{"D", "C", "B", "A"}));

    // A line whose write never finished is no event.
    { std::ofstream(journal, std::ios::app) << R"({"id":"1B4E28BA-2FA1)"; }
    // The broken text has no line end and adds nothing, so the count stays at 4.
    EXPECT_EQ(store.load().size(), 4u);

    // An ordinary append folds the journal in first: the new event is the newest.
    store.append(eventAt(kBase + 4s, "E"));
    EXPECT_EQ(messages(store.load()), (std::vector<std::string>{"E", "D", "C", "B", "A"}));
    // E and the four earlier events. The three that were in both files have not been doubled by
    // the fold.
    ASSERT_EQ(rawLog().size(), 5u);
    EXPECT_EQ(rawLog()[0]["message"], "E");
    EXPECT_FALSE(fs::exists(journal));
    // An unfinished last line is dropped without keeping the journal. A complete line that cannot
    // be read is treated differently, as the next test shows.
    EXPECT_TRUE(movedAsideFiles(journal).empty());
}

TEST_F(ActivityStoreTest, AJournalWithAnUnreadableLineIsSetAsideWhenFolded) {
    const fs::path journal = store.url().string() + ".journal";
    store.appendToJournal(eventAt(kBase, "kept"));
    { std::ofstream(journal, std::ios::app) << "not an event\n"; }
    // The bad text ended with a line break, so this event starts on its own line and can still be
    // read.
    store.appendToJournal(eventAt(kBase + 1s, "kept too"));
    EXPECT_EQ(messages(store.load()), (std::vector<std::string>{"kept too", "kept"}));

    store.settle();
    EXPECT_EQ(rawLog().size(), 2u);
    EXPECT_FALSE(fs::exists(journal));
    // The two good events have joined the log, and the journal as a whole is kept under another
    // name, so the line that could not be read is not lost.
    const auto aside = movedAsideFiles(journal);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_NE(fileContents(aside.front()).find("not an event"), std::string::npos);
    // Nothing to fold: settle writes nothing.
    const auto before = fileContents(store.url());
    // Compares the bytes of the file, so even a rewrite with the same events in another layout
    // would be noticed.
    store.settle();
    EXPECT_EQ(fileContents(store.url()), before);
}

} // namespace
} // namespace corvane
