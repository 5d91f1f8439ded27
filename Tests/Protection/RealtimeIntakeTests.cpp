// What the real-time controller takes up, how it batches and what one detection produces.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cctype>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Protection/GuardScanner.hpp"
#include "CorvaneCore/Protection/ProtectionStateStore.hpp"
#include "RealtimeProtectionFixture.hpp"

namespace corvane {
namespace {

using testing::RealtimeProtectionFixture;
using Event = RealtimeProtectionEvent;

// Drives a real-time protection controller from a reported path to the queue, the batch scan, and
// the detection, event and activity entry that follow. Most tests report paths through the
// fixture's watcher, call flushNow to run a batch at once, and then read what the fixture's
// scanner saw and which events came out. Two tests wait for debounced batches instead, and the
// last two use the real signature scanner. Order matters throughout: a controller must be started
// before paths are reported, and draining the events removes them, so each test drains just before
// the step it measures.
class RealtimeIntakeTest : public RealtimeProtectionFixture {
protected:
    // Events from the start itself are drained here, so a test that later counts events sees just
    // the ones it caused.
    std::shared_ptr<RealtimeProtectionController> started(RealtimeProtectionConfiguration configuration,
                                                          CorvaneSettings settings = realtimeOn()) {
        auto controller = RealtimeProtectionController::create(std::move(configuration));
        controller->start(settings);
        (void)controller->events().drain();
        return controller;
    }

    // The paths of one report that were queued, in ascending order (read through one flush).
    std::vector<std::string> queued(RealtimeProtectionController& controller, const std::vector<std::string>& report) {
        // The scanner's list is cleared first so that the result holds this report alone. It
        // relies on flushNow finishing the scan before it returns; a path that was queued but has
        // vanished would not show up here.
        scanner->scannedPaths.clear();
        watcher->report(report);
        controller.flushNow();
        (void)controller.events().drain();
        return scanner->scannedPaths;
    }

    // How many paths of one report were queued (then flushed away).
    std::int64_t queuedCount(RealtimeProtectionController& controller, const std::vector<std::string>& report) {
        watcher->report(report);
        // The count has to be taken before the flush, which empties the queue. Unlike queued, this
        // works for paths with no file behind them, since intake is measured and not reading.
        const std::int64_t count = controller.snapshot().pendingFileCount;
        controller.flushNow();
        (void)controller.events().drain();
        return count;
    }

    std::string file(const std::string& relative, const std::string& contents = "x") const {
        return temp.write("home/" + relative, contents).string();
    }
};

// The watched folder renamed and a link to somewhere else put under its old name: a change
// reported under the old path now names a file outside the watch, and is not read.
TEST_F(RealtimeIntakeTest, APathThatNowResolvesOutsideTheWatchedFolderIsNotRead) {
    auto controller = started(configuration());
    const std::string inside = file("Downloads/before.sh");
    // The same folder works before the swap, which shows that the later refusal comes from the
    // link and not from a watch that never took anything up.
    EXPECT_EQ(queued(*controller, {inside}), (std::vector<std::string>{inside}));

    const auto outside = temp.write("outside/secret.sh", "x").parent_path();
    std::filesystem::rename(downloads, temp / "home/Moved");
    std::filesystem::create_directory_symlink(outside, downloads);
    // The reported text still begins with the watched root, but it resolves to the outside folder.
    // Comparing path text alone would let this file through.
    EXPECT_TRUE(queued(*controller, {(downloads / "secret.sh").string()}).empty());
}

// Names do not decide at intake: a picture may be a program by its first bytes, so what is read
// is the scanner's rule.
TEST_F(RealtimeIntakeTest, EveryFileUnderTheRootsThatIsNoOwnWriteAndNotExcludedIsQueued) {
    auto configuration = this->configuration();
    // Downloads2 begins with the text of the watched Downloads root, so a plain prefix test
    // without a path separator would wrongly accept its files. The skipper row checks the same
    // thing for exclusions.
    const auto sibling = temp.mkdir("home/Downloads2");
    const auto tmp = temp.mkdir("tmp");
    const auto single = temp.write("home/Single/tool.sh", "x");
    // The roots cover a folder, a folder holding the program's own data, a temporary folder, a
    // system folder and a single file. Being below a root is needed but not enough: the /usr/bin
    // row is still refused.
    configuration.watchedRoots = std::vector<std::filesystem::path>{downloads, home / "Library", tmp, "/usr/bin", single};
    CorvaneSettings settings = realtimeOn();
    // An exclusion may be written with a tilde or in full, with or without a closing slash, and
    // each form has to cover the folder and what is below it.
    settings.excludedPaths = {"~/Downloads/skip", (downloads / "absolute-skip").string(), "~/Downloads/slash/",
                              (downloads / "full-slash").string() + "/"};
    const auto controller = started(configuration, settings);

    struct Row {
        std::string path;
        bool queued;
    };
    // The pairs matter more than single rows. CorvaneArchiveScans is skipped below the temporary
    // folder but queued below Downloads, so the place decides and not the folder name alone.
    const std::vector<Row> rows = {
        {file("Downloads/x.sh"), true},
        {file("Downloads/UPPER.SH"), true},
        {file("Downloads/tool"), true},
        {file("Downloads/deep/er/setup.py"), true},
        {single.string(), true}, // a root that is a file
        {file("Single/other.sh"), false},
        {file("Downloads/CorvaneArchiveScans/x.sh"), true},
        {file("Downloads/photo.JPG"), true},
        {file("Downloads/paper.pdf"), true},
        {(sibling / "x.sh").string(), false},
        {file("Library/Application Support/Corvane/settings.json"), false},
        {file("Library/Application Support/Corvane/Quarantine/AB12CD34-x.sh"), false},
        {temp.write("tmp/CorvaneArchiveScans/1/x.sh", "x").string(), false},
        {"/usr/bin/evil.sh", false},
        {file("Downloads/skip/x.sh"), false},
        {(downloads / "skip").string(), false},
        {file("Downloads/skipper/x.sh"), true},
        {file("Downloads/absolute-skip/x.sh"), false},
        {file("Downloads/slash/x.sh"), false},
        {file("Downloads/full-slash/x.sh"), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        // Rows are reported one at a time and flushed away, so the pending count is 1 or 0 for
        // that row alone and nothing carries over to the next.
        EXPECT_EQ(queuedCount(*controller, {row.path}), row.queued ? 1 : 0);
    }
}

// On a Linux desktop the folders where programs register themselves to start at login are
// watched by default, and their entries and units are read like scripts.
TEST_F(RealtimeIntakeTest, TheDesktopsStartupFoldersAreWatchedUnderTheFreedesktopLayout) {
    temp.mkdir("home/.config/autostart");
    temp.mkdir("home/.config/systemd/user");
    {
        auto configuration = this->configuration();
        // With no explicit roots the controller picks its defaults from the home layout, which is
        // what this test is about; leaving the fixture's roots in place would bypass it.
        configuration.watchedRoots.reset();
        configuration.homeLayout = HomeLayout::freedesktop(home, {});
        const auto controller = started(configuration);
        const auto roots = controller->snapshot().watchedRoots;
        EXPECT_NE(std::find(roots.begin(), roots.end(), (home / ".config/autostart").string()), roots.end());
        EXPECT_NE(std::find(roots.begin(), roots.end(), (home / ".config/systemd/user").string()), roots.end());

        const struct {
            std::string path;
            bool queued;
        } rows[] = {
            {file(".config/autostart/marker.sh", "#!/bin/sh\nCORVANE-MARKER\n"), true},
            {file(".config/autostart/evil.desktop", "[Desktop Entry]\nExec=/tmp/x\n"), true},
            {file(".config/systemd/user/evil.service", "[Service]\nExecStart=/tmp/x\n"), true},
            {file(".config/systemd/user/evil.timer", "[Timer]\n"), true},
            {file(".config/autostart/picture.png", "png"), true},
            {file(".config/other/evil.desktop", "[Desktop Entry]\n"), false}, // not a watched folder
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.path);
            EXPECT_EQ(queuedCount(*controller, {row.path}), row.queued ? 1 : 0);
        }
    }

}

// Reports that arrive before a batch collapse into one queue entry. The last report also spells
// the path with a trailing "/.", which must normalise to the same entry and not count as a second
// file.
TEST_F(RealtimeIntakeTest, APathReportedFiveTimesIsScannedOnce) {
    const auto controller = started(configuration());
    const std::string path = file("Downloads/x.sh");
    for (int i = 0; i < 4; ++i) watcher->report({path});
    EXPECT_EQ(queued(*controller, {path, path + "/."}), std::vector<std::string>{path});
}

// A file written once is one detection, however often it is reported after its batch (its
// permissions changed, a late close); written again, it is scanned again.
TEST_F(RealtimeIntakeTest, AFileChangedOnceIsOneDetection) {
    const auto controller = started(configuration());
    const std::string path = file("Downloads/one.com", "first");
    // The finding is what makes later reports of the unchanged file drop out; the clean file at
    // the end has none and is scanned both times.
    scanner->results[path] = {finding(path)};
    const auto reportedAgain = [&] { return queued(*controller, {path}).size(); };
    EXPECT_EQ(reportedAgain(), 1u);
    // A permission change touches the file's metadata but not its contents, so it must not count
    // as a new write.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(reportedAgain(), 0u);
    EXPECT_EQ(reportedAgain(), 0u);
    EXPECT_EQ(controller->detections().size(), 1u);

    // The new text is 12 bytes against 5 before, so the rewrite differs in size as well as in
    // content. It gives a second detection next to the first; it does not replace it.
    temp.write("home/Downloads/one.com", "second write");
    EXPECT_EQ(reportedAgain(), 1u);
    EXPECT_EQ(controller->detections().size(), 2u);
    // A clean file is read whenever it is reported: nothing about it was said.
    const std::string clean = file("Downloads/clean.txt");
    EXPECT_EQ(queued(*controller, {clean}).size(), 1u);
    EXPECT_EQ(queued(*controller, {clean}).size(), 1u);
}

TEST_F(RealtimeIntakeTest, A150FileBacklogDrainsInBatchesOf64InPathOrder) {
    auto configuration = this->configuration();
    // No flushNow is called in this test, so the batches have to follow each other by the debounce
    // timer; a short interval keeps the wait small.
    configuration.debounceInterval = 0.02;
    const auto controller = started(configuration);
    std::vector<std::string> report;
    for (int i = 0; i < 150; ++i) {
        char name[32];
        // Counting down from f149 to f000 makes the report order the reverse of the path order, so
        // an ascending scan cannot come from arrival order. The zero padding makes text order
        // equal number order.
        std::snprintf(name, sizeof name, "Downloads/f%03d.sh", 149 - i);
        report.push_back(file(name));
    }
    watcher->report(report);
    std::vector<std::int64_t> counts;
    for (int batch = 0; batch < 3; ++batch) {
        // Each batch ends with one batchScanned event, so three waits cover the backlog: 64 + 64 +
        // 22 = 150.
        const auto event = nextEvent(*controller, "batchScanned");
        ASSERT_TRUE(event.has_value());
        counts.push_back(event->as<Event::BatchScanned>()->fileCount);
    }
    EXPECT_EQ(counts, (std::vector<std::int64_t>{64, 64, 22}));
    std::vector<std::string> sorted = report;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(scanner->scannedPaths, sorted);
    EXPECT_EQ(controller->snapshot().pendingFileCount, 0);
}

// Whether a path is still a regular file is settled when the batch runs, not when it is reported.
// Both paths therefore count as pending, yet the batch reports 0 files, and the scanner is never
// called.
TEST_F(RealtimeIntakeTest, VanishedFilesAndFoldersAreNotCountedAndPersistNothing) {
    const auto controller = started(configuration());
    // Removing the state file after the start means that its absence at the end proves the empty
    // batch did not write it. The time of the batch is still kept in the snapshot.
    std::filesystem::remove(paths.defaultProtectionStateURL());
    const std::string gone = file("Downloads/gone.sh");
    const auto folder = temp.mkdir("home/Downloads/folder");
    watcher->report({gone, folder.string()});
    std::filesystem::remove(gone);
    EXPECT_EQ(controller->snapshot().pendingFileCount, 2);
    controller->flushNow();
    const auto events = controller->events().drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].as<Event::BatchScanned>()->fileCount, 0);
    EXPECT_TRUE(controller->snapshot().lastBatchScannedAt.has_value());
    EXPECT_TRUE(scanner->scannedPaths.empty());
    EXPECT_FALSE(std::filesystem::exists(paths.defaultProtectionStateURL()));
}

TEST_F(RealtimeIntakeTest, FlushNowScansOnlyWhileWatching) {
    const auto controller = started(configuration());
    for (int i = 0; i < 10; ++i) watcher->report({file("Downloads/f" + std::to_string(i) + ".sh")});
    // Pausing keeps the backlog: flushNow does nothing in this phase, and the ten paths are still
    // there to be scanned after the resume.
    controller->pause();
    controller->flushNow();
    EXPECT_TRUE(scanner->scannedPaths.empty());
    EXPECT_EQ(controller->snapshot().pendingFileCount, 10);
    controller->resume();
    controller->flushNow();
    EXPECT_EQ(scanner->scannedPaths.size(), 10u);
    EXPECT_EQ(controller->snapshot().pendingFileCount, 0);
    (void)controller->events().drain();
    // An empty queue gives no batch and so no event, unlike a batch whose files have all vanished,
    // which still reports a count of 0.
    controller->flushNow();
    EXPECT_TRUE(controller->events().drain().empty()) << "nothing pending: no event";
}

TEST_F(RealtimeIntakeTest, AFailedScanIsReportedAndTheBatchGoesOn) {
    const auto controller = started(configuration());
    const std::string bad = file("Downloads/a.sh");
    const std::string good = file("Downloads/b.sh");
    // The failing file sorts before the good one, so the detection can only appear if the batch
    // carries on past the failure.
    scanner->failing.insert(bad);
    scanner->results[good] = {finding(good)};
    watcher->report({bad, good});
    controller->flushNow();
    const auto events = controller->events().drain();
    std::vector<std::string> names;
    for (const auto& event : events) names.emplace_back(event.caseName());
    EXPECT_EQ(names, (std::vector<std::string>{"scanFailed", "detection", "batchScanned"}));
    EXPECT_EQ(*events[0].as<Event::ScanFailed>(), (Event::ScanFailed{bad, "The disk refused the read."}));
    // A file whose scan failed still counts as taken up, so the total is 2 and not 1.
    EXPECT_EQ(events[2].as<Event::BatchScanned>()->fileCount, 2);
}

// Follows one finding through every output: the stored record, the handler call, the event, the
// saved state and the activity entry. The handler and the event must carry the same record as
// detections(), so a change to one path has to keep the others in step.
TEST_F(RealtimeIntakeTest, ADetectionProposesQuarantineAndIsLogged) {
    const auto controller = started(configuration());
    const std::string path = file("Downloads/x.sh");
    scanner->results[path] = {finding(path)};
    std::vector<RealtimeDetectionRecord> handled;
    controller->setDetectionHandler([&](const RealtimeDetectionRecord& record, const ScanCandidate&) { handled.push_back(record); });
    // Cleared after the start so that the file found later must have been written by the batch.
    std::filesystem::remove(paths.defaultProtectionStateURL());
    watcher->report({path});
    controller->flushNow();

    const auto detections = controller->detections();
    ASSERT_EQ(detections.size(), 1u);
    const RealtimeDetectionRecord& record = detections[0];
    EXPECT_EQ(handled, detections);
    EXPECT_EQ(record.absolutePath, path);
    EXPECT_EQ(record.displayPath, "~/Downloads/x.sh");
    EXPECT_EQ(record.signatureID, "CORVANE.LOCAL.SUSPICIOUS-LAUNCHER");
    EXPECT_EQ(record.databaseVersion, "db-9");
    EXPECT_EQ(record.safety, SafetyClassification::safeDefault) << "the built-in rules make threats quarantine first";
    EXPECT_EQ(record.proposedBehavior, RemovalBehavior::quarantine);
    EXPECT_FALSE(record.autoActionTaken);
    EXPECT_EQ(record.engine, RealtimeProtectionEngine::fseventsSignatureWatch);
    ASSERT_TRUE(record.proposedQuarantinePath.has_value());
    const std::filesystem::path proposed = *record.proposedQuarantinePath;
    EXPECT_EQ(proposed.parent_path(), quarantine);
    const std::string name = proposed.filename().string();
    // Eight uppercase hex characters plus the five of "-x.sh" make 13. The prefix differs from run
    // to run, so its form is checked and not its value.
    ASSERT_EQ(name.size(), 13u) << name;
    EXPECT_TRUE(std::all_of(name.begin(), name.begin() + 8, [](char c) { return std::isdigit(c) || (c >= 'A' && c <= 'F'); }))
        << name;
    EXPECT_EQ(name.substr(8), "-x.sh");

    const auto events = controller->events().drain();
    ASSERT_EQ(events.size(), 2u);
    const auto* detection = events[0].as<Event::Detection>();
    ASSERT_NE(detection, nullptr);
    EXPECT_EQ(detection->record, record);
    EXPECT_EQ(*metadataValue(detection->candidate, "safetyRuleID"), "malware-quarantine-first");
    EXPECT_TRUE(std::filesystem::exists(paths.defaultProtectionStateURL())) << "a batch with detections persists";

    // A second store on the same file reads the entry back, so this checks what reached the disk
    // by the time flushNow returned.
    const auto activity = ActivityStore(paths.defaultActivityURL()).load();
    ASSERT_EQ(activity.size(), 1u);
    EXPECT_EQ(activity[0].type, ActivityEventType::malwareIncident);
    EXPECT_EQ(activity[0].module, CorvaneModule::guardModule);
    EXPECT_EQ(activity[0].candidateCount, 1);
    EXPECT_EQ(activity[0].message,
              "Realtime signature watch flagged ~/Downloads/x.sh (CORVANE.LOCAL.SUSPICIOUS-LAUNCHER). Quarantine requires "
              "confirmation.");
    // The whole map is compared, so an added or missing key fails the test as well as a changed
    // value.
    const Metadata expected = {{"source", "fseventsSignatureWatch"},
                               {"signatureID", "CORVANE.LOCAL.SUSPICIOUS-LAUNCHER"},
                               {"threatClass", "launcher"},
                               {"databaseVersion", "db-9"},
                               {"path", path},
                               {"autoActionTaken", "false"},
                               {"kernelLevelProtection", "false"}};
    EXPECT_EQ(activity[0].metadata, expected);
}

// The safety of a finding decides what is proposed: a blocked one gets no quarantine path, while
// one recommended for review still does.
TEST_F(RealtimeIntakeTest, TheProposalFollowsTheEvaluatedSafety) {
    auto configuration = this->configuration();
    SafetyRulePayload noRules = SafetyRulePayload::defaultLocalRules();
    // With the rules emptied, the evaluator leaves each finding's own safety standing. The
    // built-in rules would turn threats into safeDefault and hide the difference between blocked
    // and review.
    noRules.rules.clear();
    configuration.safetyEvaluator = SafetyRuleEvaluator(noRules, home);
    configuration.activityStore.reset();
    const auto controller = started(configuration);

    const std::string blocked = file("Downloads/blocked.sh");
    const std::string review = file("Downloads/review.sh");
    const std::string bare = file("Downloads/bare.sh");
    scanner->results[blocked] = {finding(blocked, "S1", SafetyClassification::blocked)};
    scanner->results[review] = {finding(review, "S2", SafetyClassification::reviewRecommended)};
    ScanCandidate unsigned_ = finding(bare, "");
    // Without its own version and path the finding must be completed from elsewhere: the record
    // takes the scanner's database version, fake-db-3, and the path of the file being scanned.
    unsigned_.metadata.erase("databaseVersion");
    unsigned_.path.reset();
    scanner->results[bare] = {unsigned_};
    watcher->report({blocked, review, bare});
    controller->flushNow();

    const auto detections = controller->detections(); // path order: bare, blocked, review
    ASSERT_EQ(detections.size(), 3u);
    EXPECT_EQ(detections[0].signatureID, std::nullopt);
    EXPECT_EQ(detections[0].databaseVersion, "fake-db-3");
    EXPECT_EQ(detections[0].displayPath, "~/Downloads/bare.sh");
    EXPECT_EQ(detections[1].safety, SafetyClassification::blocked);
    EXPECT_FALSE(detections[1].proposedQuarantinePath.has_value());
    EXPECT_EQ(detections[2].safety, SafetyClassification::reviewRecommended);
    ASSERT_TRUE(detections[2].proposedQuarantinePath.has_value());
    EXPECT_EQ(std::filesystem::path(*detections[2].proposedQuarantinePath).parent_path(), quarantine);
    EXPECT_FALSE(std::filesystem::exists(paths.defaultActivityURL())) << "no activity store: nothing logged";
}

TEST_F(RealtimeIntakeTest, AnUnknownSignatureIsNamedSoInTheLog) {
    const auto controller = started(configuration());
    const std::string path = file("Downloads/x.sh");
    scanner->results[path] = {finding(path, "")};
    watcher->report({path});
    controller->flushNow();
    const auto activity = ActivityStore(paths.defaultActivityURL()).load();
    ASSERT_EQ(activity.size(), 1u);
    EXPECT_EQ(activity[0].message,
              "Realtime signature watch flagged ~/Downloads/x.sh (unknown signature). Quarantine requires confirmation.");
    EXPECT_EQ(activity[0].metadata.at("signatureID"), "");
}

// The detection list holds 200 records and drops from the front. Findings run from S1000 to S1200,
// which is 201, so S1000 goes and S1001 becomes the first.
TEST_F(RealtimeIntakeTest, The201stDetectionDropsTheFirst) {
    auto configuration = this->configuration();
    configuration.activityStore.reset();
    configuration.maximumFilesPerBatch = 300;
    const auto controller = started(configuration);
    const std::string path = file("Downloads/x.sh");
    std::vector<ScanCandidate> findings;
    for (int i = 0; i < 201; ++i) findings.push_back(finding(path, "S" + std::to_string(1000 + i)));
    // All findings come from one file: the limit on detections counts records, not files, and it
    // applies within a single batch.
    scanner->results[path] = findings;
    watcher->report({path});
    controller->flushNow();
    const auto detections = controller->detections();
    ASSERT_EQ(detections.size(), 200u);
    EXPECT_EQ(detections.front().signatureID, "S1001");
    EXPECT_EQ(detections.back().signatureID, "S1200");
    EXPECT_EQ(controller->snapshot().detectionCount, 200);
}

TEST_F(RealtimeIntakeTest, AnUnwritableActivityLogIsReportedAfterTheDetection) {
    auto configuration = this->configuration();
    const auto blocker = temp.write("blocker", "not a folder");
    // The parent of the log path is a regular file, so the append cannot succeed whatever rights
    // the test runs with.
    configuration.activityStore = ActivityStore(blocker / "activity.json");
    const auto controller = started(configuration);
    const std::string path = file("Downloads/x.sh");
    scanner->results[path] = {finding(path)};
    watcher->report({path});
    controller->flushNow();
    const auto events = controller->events().drain();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].caseName(), "detection");
    ASSERT_EQ(events[1].caseName(), "statePersistenceFailed");
    // Just the prefix is compared, leaving the detail of the failure open. The event comes second
    // because a failed log entry must neither hold back the detection nor end the batch.
    EXPECT_TRUE(events[1].as<Event::StatePersistenceFailed>()->message.starts_with("Activity log append failed: "));
    EXPECT_EQ(events[2].caseName(), "batchScanned");
}

TEST_F(RealtimeIntakeTest, StopFromTheDetectionHandlerReturnsAndEndsTheBatch) {
    const auto controller = started(configuration());
    const std::string first = file("Downloads/a.sh");
    const std::string second = file("Downloads/b.sh");
    scanner->results[first] = {finding(first)};
    scanner->results[second] = {finding(second)};
    bool stoppedInside = false;
    // The handler runs in the middle of a batch, so stop must not wait for that batch to finish or
    // it would wait for itself. Capturing by reference also keeps the controller from owning
    // itself through its stored handler.
    controller->setDetectionHandler([&](const RealtimeDetectionRecord&, const ScanCandidate&) {
        controller->stop();
        stoppedInside = controller->currentPhase() == RealtimeProtectionPhase::stopped;
    });
    watcher->report({first, second});
    controller->flushNow();
    EXPECT_TRUE(stoppedInside);
    // The second file is never scanned once the phase has changed, and the event list has no
    // batchScanned because the batch was cut short.
    EXPECT_EQ(scanner->scannedPaths, std::vector<std::string>{first});
    EXPECT_EQ(controller->detections().size(), 1u);
    EXPECT_EQ(eventNames(*controller), (std::vector<std::string>{"detection", "phaseChanged"}));
}

TEST_F(RealtimeIntakeTest, TheBacklogIsCappedWithOneNoticePerWatch) {
    const auto controller = started(configuration());
    std::vector<std::string> report;
    // The files are never created, since queueing needs the path alone. Of 10,005 paths the queue
    // keeps 10,000, and the extra report afterwards is dropped without a second notice.
    for (int i = 0; i < 10'005; ++i) report.push_back((downloads / ("f" + std::to_string(i) + ".sh")).string());
    watcher->report(report);
    watcher->report({(downloads / "one-more.sh").string()});
    EXPECT_EQ(controller->snapshot().pendingFileCount, 10'000);
    const std::string behind =
        "Real-time watch is behind: more than 10,000 changed files are waiting; run a scan to check the watched folders.";
    EXPECT_EQ(controller->events().drain(), std::vector<Event>{Event{Event::WatchNotice{behind}}});
    EXPECT_EQ(controller->snapshot().watchNotice, behind);

    // Starting again begins a new watch, and the limit on notices belongs to the watch, so the
    // same overflow is announced once more.
    controller->start(realtimeOn());
    (void)controller->events().drain();
    watcher->report(report);
    EXPECT_EQ(controller->snapshot().pendingFileCount, 10'000);
    EXPECT_EQ(eventNames(*controller), std::vector<std::string>{"watchNotice"}) << "a new watch notices again";
}

// End to end over the real signature scanner and the built-in database.
TEST_F(RealtimeIntakeTest, AScriptWithTheLauncherMarkerIsFlagged) {
    auto configuration = this->configuration();
    const auto database = MalwareDatabasePayload::defaultLocalDatabase();
    configuration.scanner = std::make_shared<GuardSignatureFileScanner>(std::make_shared<const GuardScanner>(database));
    const auto controller = started(configuration);
    // The marker is taken from the database entry and not written out here, so the script keeps
    // matching if the marker text changes. The entry's position does matter: index 1 must stay the
    // launcher signature named in the message below.
    const std::string path = file("Downloads/x.sh", "#!/bin/sh\n# " + database.signatures[1].marker + "\n");
    watcher->report({path});
    controller->flushNow();
    const auto activity = ActivityStore(paths.defaultActivityURL()).load();
    ASSERT_EQ(activity.size(), 1u);
    EXPECT_EQ(activity[0].message,
              "Realtime signature watch flagged ~/Downloads/x.sh (CORVANE.LOCAL.SUSPICIOUS-LAUNCHER). Quarantine requires "
              "confirmation.");
    EXPECT_EQ(controller->protectionState().databaseVersion, "local-malware-db-1");
}

// The app's controller end to end: the inotify watch, the debounce and the shared scanner.
TEST_F(RealtimeIntakeTest, TheAppControllerFlagsAScriptWrittenIntoDownloads) {
    const auto database = MalwareDatabasePayload::defaultLocalDatabase();
    const auto controller = makeRealtimeProtectionController(
        paths, std::make_shared<const GuardScanner>(database, ArchiveMalwareScanner(archiveFolder)),
        ActivityStore(paths.defaultActivityURL()));
    const auto snapshot = controller->start(realtimeOn());
    ASSERT_TRUE(snapshot.isWatching());
    EXPECT_NE(std::find(snapshot.watchedRoots.begin(), snapshot.watchedRoots.end(), downloads.string()),
              snapshot.watchedRoots.end());
    // An inotify watch does not reach into subfolders by itself, so a folder made after the start
    // has to be picked up on the way. The file follows at once and must be found even if it was
    // written before that folder was being watched.
    temp.mkdir("home/Downloads/later");
    temp.write("home/Downloads/later/x.sh", "#!/bin/sh\n# " + database.signatures[1].marker + "\n");
    const auto event = nextEvent(*controller, "detection");
    // Stopping before the first fatal assertion ends the watch even when no detection arrived and
    // the test returns early.
    controller->stop();
    ASSERT_TRUE(event.has_value());
    const auto* detection = event->as<RealtimeProtectionEvent::Detection>();
    EXPECT_EQ(detection->record.displayPath, "~/Downloads/later/x.sh");
    EXPECT_EQ(detection->record.signatureID, "CORVANE.LOCAL.SUSPICIOUS-LAUNCHER");
    EXPECT_EQ(std::filesystem::path(*detection->record.proposedQuarantinePath).parent_path(), quarantine);
    // The saved status is read back from disk after the stop: it names the missing entitlement
    // although the file watch had just worked, so this field does not tell whether the watch ran.
    EXPECT_EQ(ProtectionStateStore{paths.defaultProtectionStateURL()}.load().realtimeStatus.availability,
              RealtimeMonitorAvailability::missingEndpointSecurityEntitlement);
}

} // namespace
} // namespace corvane
