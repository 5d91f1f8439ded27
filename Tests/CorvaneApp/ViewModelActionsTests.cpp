#include <gtest/gtest.h>

#include "CorvaneApp/Model/ScanTexts.hpp"
#include "CorvaneApp/Model/InsightsServices.hpp"
#include "ViewModelOperationsFixture.hpp"
#include "CorvaneCore/Actions/ActionBatchRecord.hpp"
#include "CorvaneCore/Foundation/SettingsStore.hpp"
#include "CorvaneCore/Insights/ActivitySummaryBuilder.hpp"
#include "CorvaneCore/Foundation/VellScanSelectionDisposition.hpp"

namespace corvane::app {
namespace {

using ActionRoadTest = vmtest::OperationsFixture;
namespace fs = std::filesystem;

std::vector<std::string> actionRoadStatuses(const std::vector<ActionExecutionResult>& results) {
    std::vector<std::string> statuses;
    for (const auto& result : results) statuses.emplace_back(toString(result.status));
    return statuses;
}

TEST_F(ActionRoadTest, RunSelectedNeedsAReportAndThenMovesTheSelectionOnceAndDropsIt) {
    auto model = makeModel();
    model->executeAutoSelectedActions();
    EXPECT_EQ(model->actionExecutionMessage(), "Run VellScan before executing actions.");

    scanner->set({});
    ASSERT_TRUE(scan(*model));
    model->executeAutoSelectedActions();
    EXPECT_EQ(model->actionExecutionMessage(), "No auto-selected actions are ready to run.");

    scanner->set({cacheFinding("one.cache")});
    ASSERT_TRUE(scan(*model));
    ASSERT_EQ(model->selectionPlan().selectedCount(), 1u);
    model->executeAutoSelectedActions();
    EXPECT_EQ(model->actionExecutionMessage(), "Executing 1 selected action.");
    EXPECT_TRUE(model->isExecutingActions());
    ASSERT_TRUE(waitForActions(*model));
    EXPECT_EQ(model->actionExecutionMessage(), "Actions complete: 1 completed, 0 skipped, 0 failed.");
    EXPECT_FALSE(std::filesystem::exists(home / "Library/Caches/one.cache"));
    EXPECT_TRUE(std::filesystem::exists(home / ".local/share/Trash/files/one.cache"));
    EXPECT_EQ(actionEventCount(*model), 1u);

    // The moved finding no longer counts: a second press has nothing left to re-issue tokens for.
    ASSERT_TRUE(model->report());
    EXPECT_TRUE(model->report()->candidates.empty());
    EXPECT_EQ(model->selectionPlan().selectedCount(), 0u);
    model->executeAutoSelectedActions();
    EXPECT_EQ(model->actionExecutionMessage(), "No auto-selected actions are ready to run.");
    EXPECT_EQ(actionEventCount(*model), 1u);
}

TEST_F(ActionRoadTest, CancellingDuringTheSecondOfFiveSkipsTheRestAndIgnoresOtherStarts) {
    std::vector<ScanCandidate> findings;
    for (const char* name : {"a.cache", "b.cache", "c.cache", "d.cache", "e.cache"}) findings.push_back(cacheFinding(name));
    scanner->set(findings);
    auto model = makeModel();
    ASSERT_TRUE(scan(*model));
    trash->holdMove(2);
    model->executeAutoSelectedActions();
    EXPECT_EQ(model->actionExecutionMessage(), "Executing 5 selected actions.");
    trash->waitUntilHeld();

    // A running batch ignores every other start, status line included.
    model->pauseActionExecution();
    EXPECT_EQ(model->actionExecutionMessage(), "Action execution is paused.");
    EXPECT_TRUE(model->scanControlState().actionExecutionPaused);
    model->resumeActionExecution();
    EXPECT_EQ(model->actionExecutionMessage(), "Action execution resumed.");
    model->executeAutoSelectedActions();
    model->executeCandidates({cacheFinding("other.cache")}, "clean cleanup action(s)", false, false);
    model->confirmManualTrash(findings[0]);
    EXPECT_EQ(model->actionExecutionMessage(), "Action execution resumed.");

    model->cancelActionExecution();
    EXPECT_EQ(model->actionExecutionMessage(), "Action execution cancellation requested.");
    EXPECT_TRUE(model->scanControlState().cancellationRequested);
    trash->release();
    ASSERT_TRUE(waitForActions(*model));

    const auto& results = model->actionExecutionResults();
    ASSERT_EQ(results.size(), 5u);
    EXPECT_EQ(actionRoadStatuses(results),
              (std::vector<std::string>{"completed", "completed", "skipped", "skipped", "skipped"}));
    for (std::size_t index = 2; index < 5; ++index) {
        EXPECT_EQ(results[index].message, ActionExecutor::cancelledMessage);
    }
    EXPECT_EQ(model->actionExecutionMessage(), "Actions complete: 2 completed, 3 skipped, 0 failed.");
    EXPECT_EQ(actionEventCount(*model), 3u) << "the two moves and one summary of the three skipped";
    EXPECT_EQ(model->scanControlState(), VellScanControlState(false, false, false, false));
    EXPECT_TRUE(std::filesystem::exists(home / "Library/Caches/e.cache"));
}

// Each item reaches the activity and audit logs as it completes, not when the batch ends: while
// the third move is held, another reader of the logs (the next start after a kill) finds two.
TEST_F(ActionRoadTest, EachItemIsRecordedAsItCompletesWhileTheBatchStillRuns) {
    std::vector<ScanCandidate> findings;
    for (const char* name : {"a.cache", "b.cache", "c.cache", "d.cache"}) findings.push_back(cacheFinding(name));
    scanner->set(findings);
    auto model = makeModel();
    ASSERT_TRUE(scan(*model));
    trash->holdMove(3);
    model->executeAutoSelectedActions();
    trash->waitUntilHeld();

    const CorvanePaths paths(home.path());
    std::size_t logged = 0;
    for (const auto& event : ActivityStore(paths.defaultActivityURL()).load()) {
        logged += event.type == ActivityEventType::actionCompleted;
    }
    EXPECT_EQ(logged, 2u);
    EXPECT_EQ(ActionAuditStore(paths.defaultActionAuditURL()).load().size(), 2u);

    trash->release();
    ASSERT_TRUE(waitForActions(*model));
    EXPECT_EQ(actionEventCount(*model), 4u);
    EXPECT_EQ(ActionAuditStore(paths.defaultActionAuditURL()).load().size(), 4u);
    EXPECT_FALSE(fs::exists(paths.defaultActivityURL().string() + ".journal")) << "joined into the log at the end";
}

// Items a batch skips (here: an exclusion saved after the scan) are one summary event in the
// activity log, the audit keeping each, so they never push the records of completed work out of
// the 1,000-event log, and "Reclaimed … · N actions" keeps counting every completed move.
TEST_F(ActionRoadTest, ItemsSkippedInABatchAreOneSummaryAndPushNoCompletedWorkOutOfTheLog) {
    const CorvanePaths paths(home.path());
    std::vector<std::pair<ScanCandidate, ActionExecutionResult>> earlier;
    for (int i = 0; i < 995; ++i) {
        ScanCandidate moved;
        moved.module = CorvaneModule::clean;
        moved.kind = CandidateKind::userCache;
        moved.behavior = RemovalBehavior::moveToTrash;
        moved.displayName = "earlier-" + std::to_string(i);
        moved.path = "~/Library/Caches/" + moved.displayName;
        moved.sizeBytes = 1000;
        ActionExecutionResult result;
        result.candidateID = moved.id;
        result.displayName = moved.displayName;
        result.status = ActionExecutionStatus::completed;
        result.message = "Moved to Trash.";
        earlier.emplace_back(std::move(moved), std::move(result));
    }
    ActivityStore(paths.defaultActivityURL()).recordActions(earlier);

    std::vector<ScanCandidate> findings{cacheFinding("kept-a.cache"), cacheFinding("kept-b.cache")};
    for (int i = 0; i < 8; ++i) findings.push_back(cacheFinding("excluded/" + std::to_string(i) + ".cache"));
    scanner->set(findings);
    auto model = makeModel();
    ASSERT_TRUE(scan(*model));
    CorvaneSettings settings;
    settings.excludedPaths = {"~/Library/Caches/excluded"};
    SettingsStore(CorvanePaths(home.path(), HomeLayout::fromProcessEnvironment(home.path())).defaultSettingsURL()).save(settings);

    model->executeCandidates(model->report()->candidates, "clean cleanup action(s)", false, false);
    ASSERT_TRUE(waitForActions(*model));
    EXPECT_EQ(model->actionExecutionMessage(), "Actions complete: 2 completed, 8 skipped, 0 failed.");

    std::size_t completed = 0;
    std::vector<ActivityEvent> summaries;
    for (const auto& event : ActivityStore(paths.defaultActivityURL()).load()) {
        const auto status = event.metadata.find("status");
        if (status == event.metadata.end()) continue;
        completed += status->second == "completed";
        if (status->second == "skipped") summaries.push_back(event);
    }
    EXPECT_EQ(completed, 997u) << "no completed move left the log";
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0].candidateCount, 8);
    EXPECT_EQ(summaries[0].message,
              "8 of the 10 clean cleanup action(s) were skipped: 8 because this item is in an excluded path. The action "
              "audit keeps each skipped item.");
    const auto totals = ActivitySummaryBuilder().build(model->activityEvents(), CorvaneSettings{}, {}, std::chrono::system_clock::now()).totals;
    EXPECT_EQ(totals.filesRemovedOrMoved, 997) << "Reclaimed … · 997 actions";
    EXPECT_EQ(ActionAuditStore(paths.defaultActionAuditURL()).load().size(), 10u);
}

// A batch the app's end cut short (its process gone, the item it reached on record) is told once,
// in Activity, at the next start: which batch and how many of its items were not done.
TEST_F(ActionRoadTest, ABatchCutShortIsToldOnceInActivityAtTheNextStart) {
    const CorvanePaths paths(home.path());
    const auto progress = ActionBatchProgressStore::besideActivityLog(paths.defaultActivityURL());
    auto batch = ActionBatchProgressStore::forThisProcess("clean cleanup action(s)", 601, std::chrono::system_clock::now());
    batch.processStartTicks += 1;  // the pid now names another process: the batch's own is gone
    progress.begin(batch);
    const auto done = cacheFinding("done.cache");
    ActionExecutionResult result;
    result.candidateID = done.id;
    result.displayName = done.displayName;
    result.status = ActionExecutionStatus::completed;
    result.message = "Moved to Trash.";
    for (int i = 0; i < 151; ++i) progress.itemDecided(batch.id, done, result);

    for (int start = 0; start < 2; ++start) {
        auto model = makeModel();
        std::vector<ActivityEvent> stopped;
        for (const auto& event : model->activityEvents()) {
            if (event.metadata.count("status") && event.metadata.at("status") == "interrupted") stopped.push_back(event);
        }
        ASSERT_EQ(stopped.size(), 1u) << "start " << start;
        EXPECT_EQ(stopped[0].message,
                  "A batch of 601 clean cleanup action(s) stopped before it finished: 450 of its 601 items were not "
                  "done. The 151 it reached are recorded.");
    }
    EXPECT_TRUE(progress.load().empty());
}

TEST_F(ActionRoadTest, TwoOfFiveCompletedLeaveTheReportWithTheirKeysAndTheScoreIsRecomputed) {
    std::vector<ScanCandidate> findings;
    for (const char* name : {"a.cache", "b.cache", "c.cache", "d.cache", "e.cache"}) {
        findings.push_back(cacheFinding(name, 3'000'000'000));
    }
    scanner->set(findings);
    auto model = makeModel();
    ASSERT_TRUE(scan(*model));
    const ScanReport before = *model->report();
    const int scoreBefore = model->health().score;
    for (const char* name : {"c.cache", "d.cache", "e.cache"}) trash->failFor(home / "Library/Caches" / name);

    model->executeCandidates(before.candidates, "clean cleanup action(s)", false, false);
    EXPECT_EQ(model->actionExecutionMessage(), "Executing 5 clean cleanup action(s).");
    ASSERT_TRUE(waitForActions(*model));
    EXPECT_EQ(model->actionExecutionMessage(), "Actions complete: 2 completed, 0 skipped, 3 failed.");

    ASSERT_TRUE(model->report());
    std::vector<std::string> left;
    for (const auto& candidate : model->report()->candidates) left.push_back(candidate.displayName);
    EXPECT_EQ(left, (std::vector<std::string>{"c.cache", "d.cache", "e.cache"}));
    EXPECT_EQ(model->report()->startedAt, before.startedAt);
    EXPECT_EQ(model->report()->completedAt, before.completedAt) << "the last scan is when the scan completed";
    EXPECT_EQ(model->report()->issues, before.issues);
    EXPECT_EQ(model->selectionPlan().selectedCount(), 3u);
    EXPECT_GT(model->health().score, scoreBefore);
    EXPECT_EQ(actionEventCount(*model), 5u);

    // Nothing completed: report, plan and score stay as they were.
    const ScanReport kept = *model->report();
    const auto health = model->health();
    model->executeCandidates(kept.candidates, "clean cleanup action(s)", false, false);
    ASSERT_TRUE(waitForActions(*model));
    EXPECT_EQ(model->actionExecutionMessage(), "Actions complete: 0 completed, 0 skipped, 3 failed.");
    EXPECT_EQ(*model->report(), kept);
    EXPECT_EQ(model->health(), health);
}

TEST_F(ActionRoadTest, SectionCleanupKeepsOnlySafeTrashAndQuarantineAndARepeatedIDRunsOnce) {
    auto model = makeModel();
    auto review = cacheFinding("review.cache");
    review.safety = SafetyClassification::reviewRecommended;
    model->executeCandidates({review}, "clean cleanup action(s)", false, false);
    EXPECT_EQ(model->actionExecutionMessage(),
              "No safe actions are ready to run in this section. Use the row actions to review confirmation-required items.");

    auto permanent = cacheFinding("permanent.cache");
    permanent.behavior = RemovalBehavior::removePermanently;
    auto highRisk = cacheFinding("risky.cache");
    highRisk.safety = SafetyClassification::highRisk;
    auto reveal = cacheFinding("reveal.cache");
    reveal.behavior = RemovalBehavior::revealOnly;
    const auto safe = cacheFinding("safe.cache");
    model->executeCandidates({review, permanent, highRisk, reveal, safe, safe}, "clean cleanup action(s)", false, false);
    EXPECT_EQ(model->actionExecutionMessage(), "Executing 1 clean cleanup action(s).");
    ASSERT_TRUE(waitForActions(*model));
    ASSERT_EQ(model->actionExecutionResults().size(), 1u);
    EXPECT_EQ(model->actionExecutionResults()[0].candidateID, safe.id);
    EXPECT_TRUE(std::filesystem::exists(home / "Library/Caches/permanent.cache"));

    // Review items and permanent removal pass when the caller allows them.
    model->executeCandidates({review, permanent}, "similar images review cleanup items", true, true);
    EXPECT_EQ(model->actionExecutionMessage(), "Executing 2 similar images review cleanup items.");
    ASSERT_TRUE(waitForActions(*model));
    EXPECT_EQ(model->actionExecutionMessage(), "Actions complete: 2 completed, 0 skipped, 0 failed.");
    EXPECT_FALSE(std::filesystem::exists(home / "Library/Caches/permanent.cache"));
}

TEST_F(ActionRoadTest, ReviewBatchIsProposedForTheAlertAndConfirmedWithItsLabel) {
    auto model = makeModel();
    model->requestBatchCleanup({cacheFinding("safe.cache")}, "Caches");
    EXPECT_FALSE(model->pendingBatchActionRequest());
    EXPECT_EQ(model->actionExecutionMessage(),
              "No batch-safe review cleanup items are available in Caches. Review this section with the row actions or a guided tool.");

    auto review = cacheFinding("review.cache");
    review.safety = SafetyClassification::reviewRecommended;
    review.metadata["batchCleanupEligible"] = "true";
    ASSERT_TRUE(isReviewBatchCleanupEligible(review));
    model->requestBatchCleanup({review, cacheFinding("safe.cache")}, "Caches");
    ASSERT_TRUE(model->pendingBatchActionRequest());
    EXPECT_EQ(model->pendingBatchActionRequest()->candidates.size(), 1u);
    EXPECT_FALSE(model->pendingBatchActionRequest()->allowsPermanentDelete);
    const auto request = *model->pendingBatchActionRequest();
    model->confirmBatchCleanup(request);
    EXPECT_FALSE(model->pendingBatchActionRequest());
    EXPECT_EQ(model->actionExecutionMessage(), "Executing 1 caches review cleanup item.");
    ASSERT_TRUE(waitForActions(*model));
    EXPECT_EQ(model->actionExecutionMessage(), "Actions complete: 1 completed, 0 skipped, 0 failed.");
}

TEST_F(ActionRoadTest, RowActionsConfirmOnlyWhatTheyMayAndKeepEveryResultNewestFirst) {
    auto model = makeModel();
    auto highRisk = cacheFinding("risky.cache");
    highRisk.safety = SafetyClassification::highRisk;
    model->requestManualTrash(highRisk);
    EXPECT_FALSE(model->pendingManualActionCandidate());
    EXPECT_EQ(model->actionExecutionMessage(), "High-risk items use a guided review before Corvane changes anything.");

    auto blocked = cacheFinding("blocked.cache");
    blocked.safety = SafetyClassification::blocked;
    model->requestManualTrash(blocked);
    EXPECT_FALSE(model->pendingManualActionCandidate());
    EXPECT_EQ(model->actionExecutionMessage(), "This item is blocked until permissions or safety policy allow an action.");
    model->confirmManualTrash(blocked);
    EXPECT_EQ(model->actionExecutionMessage(), "Blocked items require permissions or policy changes before Corvane can act.");
    model->confirmManualTrash(highRisk);
    EXPECT_EQ(model->actionExecutionMessage(),
              "High-risk items require a guided workflow and cannot be cleaned from the row action.");
    EXPECT_TRUE(std::filesystem::exists(home / "Library/Caches/risky.cache"));

    const auto first = cacheFinding("first.cache");
    model->requestManualTrash(first);
    ASSERT_TRUE(model->pendingManualActionCandidate());
    model->confirmManualTrash(first);
    EXPECT_FALSE(model->pendingManualActionCandidate());
    EXPECT_EQ(model->actionExecutionMessage(), "Moving first.cache to Trash.");
    ASSERT_TRUE(waitForActions(*model));
    auto second = cacheFinding("second.cache");
    second.behavior = RemovalBehavior::removePermanently;
    model->confirmManualTrash(second);
    EXPECT_EQ(model->actionExecutionMessage(), "Permanently deleting second.cache.");
    ASSERT_TRUE(waitForActions(*model));
    ASSERT_EQ(model->actionExecutionResults().size(), 2u);
    EXPECT_EQ(model->actionExecutionResults()[0].candidateID, second.id);
    EXPECT_EQ(model->actionExecutionResults()[1].candidateID, first.id);
    EXPECT_EQ(model->actionExecutionMessage(), model->actionExecutionResults()[0].message);
    EXPECT_FALSE(std::filesystem::exists(home / "Library/Caches/second.cache"));
    EXPECT_EQ(actionEventCount(*model), 2u);
}

TEST_F(ActionRoadTest, AnItemGoneBeforeTheConfirmationReclaimsNothing) {
    // The folder is removed while its confirmation is open: the step is done, nothing moved.
    services.activitySummary = std::make_shared<InsightsActivitySummary>();
    auto model = makeModel();
    const auto gone = cacheFinding("gone.cache", 5'000'000);
    const auto present = cacheFinding("present.cache", 700);
    std::filesystem::remove(home / "Library/Caches/gone.cache");
    for (const auto* item : {&gone, &present}) {
        model->confirmManualTrash(*item);
        ASSERT_TRUE(waitForActions(*model));
    }
    EXPECT_EQ(model->actionExecutionResults().back().message, "Already cleaned \u2014 gone.cache is no longer present.");
    const auto& events = model->activityEvents();
    const auto goneEvent = std::find_if(events.begin(), events.end(), [](const ActivityEvent& event) {
        return event.message.starts_with("gone.cache");
    });
    ASSERT_NE(goneEvent, events.end());
    EXPECT_EQ(goneEvent->sizeBytes, 0);
    EXPECT_EQ(goneEvent->metadata.at("status"), "alreadyAbsent");
    EXPECT_EQ(model->activitySummary().totals.reclaimedSpaceBytes, 700);
    EXPECT_EQ(model->activitySummary().totals.filesRemovedOrMoved, 1);
    EXPECT_EQ(model->activitySummary().totals.actionCount, 2);
}

// A module's own scan covers that module only: the others keep their not-scanned state and the
// score stays unpublished until a VellScan has run.
TEST_F(ActionRoadTest, AModuleScanCoversItsModuleAndPublishesNoScore) {
    auto model = makeModel();
    scanner->set({cacheFinding("a.cache")});
    EXPECT_FALSE(model->healthScorePublished());
    model->runModuleScan(CorvaneModule::clean);
    ASSERT_TRUE(waitFor(*model, &CorvaneViewModel::scanFinished, [&] { return !model->isScanning(); }));
    ASSERT_TRUE(model->report());
    EXPECT_TRUE(model->reportCovers(CorvaneModule::clean));
    EXPECT_FALSE(model->reportCovers(CorvaneModule::files));
    EXPECT_FALSE(model->reportCovers(CorvaneModule::guardModule));
    EXPECT_FALSE(model->healthScorePublished());
    EXPECT_FALSE(moduleScanState(CorvaneModule::files, model->moduleScanFacts(CorvaneModule::files)).hasModuleScanResult);
    EXPECT_TRUE(moduleScanState(CorvaneModule::clean, model->moduleScanFacts(CorvaneModule::clean)).hasModuleScanResult);

    ASSERT_TRUE(scan(*model));
    EXPECT_TRUE(model->healthScorePublished());
    EXPECT_TRUE(model->reportCovers(CorvaneModule::clean));
}

// A status line belongs to the screen whose findings produced it; the scan console shows every
// line. After the action, the finished scan's counts follow the report, as the sidebar does.
TEST_F(ActionRoadTest, AStatusLineStaysOnItsModuleAndCountsFollowTheCleanup) {
    auto model = makeModel();
    const auto first = cacheFinding("first.cache");
    const auto second = cacheFinding("second.cache");
    scanner->set({first, second});
    ASSERT_TRUE(scan(*model));
    ASSERT_TRUE(model->scanProgress());
    EXPECT_EQ(model->scanProgress()->foundCandidates, 2);

    model->confirmManualTrash(model->report()->candidates.front());
    ASSERT_TRUE(waitForActions(*model));
    const std::string line = model->actionExecutionMessage();
    EXPECT_EQ(line, "Moved to Trash.");
    EXPECT_EQ(model->actionExecutionMessageFor(CorvaneModule::clean), line);
    for (const auto other : {CorvaneModule::files, CorvaneModule::guardModule, CorvaneModule::apps}) {
        EXPECT_EQ(model->actionExecutionMessageFor(other), "") << toString(other);
    }
    EXPECT_EQ(model->displayCandidateCount(CorvaneModule::clean), 1);
    EXPECT_EQ(model->scanProgress()->foundCandidates, 1);
    EXPECT_EQ(model->scanProgress()->moduleCandidateCounts.at(CorvaneModule::clean), 1);

    // The scan console's run over every module is no module's own line.
    model->executeAutoSelectedActions();
    ASSERT_TRUE(waitForActions(*model));
    EXPECT_EQ(model->actionExecutionMessageFor(CorvaneModule::clean), "");
    EXPECT_FALSE(model->actionExecutionMessage().empty());
}

// After a folder goes, every finding at or below it leaves every module's list, and the Trash
// row shows the Trash as it is now, by the row action and by a batch alike.
TEST_F(ActionRoadTest, FindingsBelowWhatWentLeaveAndTheTrashRowIsMeasuredAgain) {
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "batch" : "row action");
        home.write("Library/Caches/vendor-tool/logs/run.log", std::string(10'000, 'l'));
        home.write("Library/Caches/vendor-tool-2/data", "kept");
        const auto finding = [](const std::string& name, const std::string& path, CorvaneModule module,
                                CandidateKind kind, SafetyClassification safety) {
            ScanCandidate candidate;
            candidate.module = module;
            candidate.kind = kind;
            candidate.displayName = name;
            candidate.path = path;
            candidate.sizeBytes = 10'000;
            candidate.safety = safety;
            candidate.behavior = RemovalBehavior::moveToTrash;
            return candidate;
        };
        using K = CandidateKind;
        using S = SafetyClassification;
        auto trashRow = finding("Trash", "~/.local/share/Trash", CorvaneModule::clean, K::trash, S::reviewRecommended);
        trashRow.behavior = RemovalBehavior::removePermanently;
        trashRow.sizeBytes = 1;
        // Another module lists a file inside the folder.
        auto localAI = std::make_shared<vmtest::OperationsScriptedScanner>();
        localAI->set({finding("run.log", "~/Library/Caches/vendor-tool/logs/run.log", CorvaneModule::localAI, K::userCache,
                              S::reviewRecommended)});
        moreScanners = [localAI](VellScanEngine& engine) { engine.localAIScanner = localAI; };
        scanner->set({finding("vendor-tool", "~/Library/Caches/vendor-tool", CorvaneModule::clean, K::userCache, S::safeDefault),
                      finding("logs", "~/Library/Caches/vendor-tool/logs", CorvaneModule::clean, K::userLog, S::safeDefault),
                      finding("vendor-tool-2", "~/Library/Caches/vendor-tool-2", CorvaneModule::clean, K::userCache,
                              S::safeDefault),
                      cacheFinding("sibling.cache"), trashRow});
        auto vm = makeModel();
        ASSERT_TRUE(scan(*vm));
        ASSERT_EQ(vm->report()->candidates.size(), 6u);

        const auto listed = vm->report()->candidates;
        const auto moved = *std::find_if(listed.begin(), listed.end(),
                                         [](const ScanCandidate& c) { return c.displayName == "vendor-tool"; });
        if (batch) {
            vm->executeCandidates({moved}, "clean cleanup action(s)", false, false);
        } else {
            vm->confirmManualTrash(moved);
        }
        ASSERT_TRUE(waitForActions(*vm));
        ASSERT_EQ(vm->actionExecutionResults().front().status, ActionExecutionStatus::completed);

        std::vector<std::string> left;
        std::vector<std::int64_t> trashBytes;
        for (const auto& candidate : vm->report()->candidates) {
            if (candidate.kind == CandidateKind::trash) {
                trashBytes.push_back(candidate.sizeBytes);
            } else {
                left.push_back(candidate.displayName);
            }
        }
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"sibling.cache", "vendor-tool-2"}));
        EXPECT_TRUE(vm->candidates(CorvaneModule::localAI).empty()) << "another module's finding inside it goes too";
        ASSERT_EQ(trashBytes.size(), 1u);
        EXPECT_GE(trashBytes[0], 10'000) << "the Trash row holds what was just moved there";
        fs::remove_all(home.path() / ".local/share/Trash");
        fs::remove_all(home.path() / "Library/Caches");
    }
}

TEST_F(ActionRoadTest, RowProgressTextFollowsTheBehaviour) {
    const struct {
        RemovalBehavior behavior;
        std::optional<std::string> command;
        const char* message;
    } cases[] = {
        {RemovalBehavior::quarantine, std::nullopt, "Quarantining x.cache."},
        {RemovalBehavior::providerCommand, std::string("ollama rm llama3"), "Running ollama rm llama3."},
        {RemovalBehavior::providerCommand, std::nullopt, "Running provider cleanup command."},
        {RemovalBehavior::terminateProcess, std::nullopt, "Quitting x.cache to reduce swap pressure."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto model = makeModel();
        auto candidate = cacheFinding("x.cache");
        candidate.behavior = c.behavior;
        if (c.command) candidate.metadata["providerCommand"] = *c.command;
        model->confirmManualTrash(candidate);
        EXPECT_EQ(model->actionExecutionMessage(), c.message);
        ASSERT_TRUE(waitForActions(*model));
    }
}

} // namespace
} // namespace corvane::app
