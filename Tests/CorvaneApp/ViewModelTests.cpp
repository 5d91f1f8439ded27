/*
 * Runs a CorvaneViewModel over a temporary home folder and checks what it publishes about scans,
 * links, settings and activity. The fixture builds an engine from five counting scanners, and
 * makeModel wraps it in a view model and waits until that is ready before a test touches it. Scans
 * run on a worker while the test thread turns the event loop that delivers their results. A test
 * that has to look at a scan midway parks the second scanner at a shared gate, inspects the model,
 * then releases the gate and waits for the end. The archive test leaves the engine unset, so it
 * follows the app's own scanners into the private folder.
 */
#include "CorvaneApp/Model/CorvaneViewModel.hpp"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "CorvaneApp/Model/NeutralViewModelServices.hpp"
#include "CorvaneApp/Model/RealtimeProtectionService.hpp"
#include "CorvaneApp/Shell/ShellModel.hpp"
#include "CorvaneApp/SiliconHealthExtras/SiliconHealthSwapRiskCandidate.hpp"
#include "CorvaneApp/VellScanScreen/ReviewScreensPublisher.hpp"
#include "CorvaneCore/Protection/ArchiveMalwareScanner.hpp"
#include "CorvaneCore/Protection/MalwareDatabase.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "Support/TempDir.hpp"
#include "ViewModelOperationsFixture.hpp"

namespace corvane::app {
namespace {

// A point a scripted scanner stops at until the test lets it go.
struct ViewModelGate {
    // Guards both flags. One condition variable serves both directions, so each wait needs its own
    // predicate and each change notifies all waiters.
    std::mutex mutex;
    std::condition_variable condition;
    // Neither flag is ever set back, so a gate works once: after release() a later arrival passes
    // straight through.
    bool reached = false;
    bool released = false;

    // Runs on the scan's thread. It announces the arrival before it sleeps, and the wait gives up
    // the mutex, so the test thread can see the flag and later release.
    void arriveAndWait() {
        std::unique_lock lock(mutex);
        reached = true;
        condition.notify_all();
        condition.wait(lock, [&] { return released; });
    }
    // Blocks the calling thread with no time limit and without turning the event loop. Use it only
    // when a gated scan has been started, or the test hangs here.
    void waitUntilReached() {
        std::unique_lock lock(mutex);
        condition.wait(lock, [&] { return reached; });
    }
    void release() {
        std::lock_guard lock(mutex);
        released = true;
        condition.notify_all();
    }
};

// Finds one cache entry of its module; counts its runs; may stop at a gate.
class ScriptedModuleScanner final : public VellScanModuleScanning {
public:
    // Without a gate the scanner runs straight through.
    ScriptedModuleScanner(CorvaneModule module, std::shared_ptr<ViewModelGate> gate = {})
        : module_(module), gate_(std::move(gate)) {}

    // The order matters to the gated tests: a scanner parked at the gate already counts as run,
    // but has reported no live progress and returned no finding.
    VellScanModuleResult scan(const ScanContext&, const CorvaneSettings&,
                              const VellScanLiveProgressHandler& liveProgress) const override {
        ++runs;
        if (gate_) gate_->arriveAndWait();
        if (liveProgress) liveProgress(VellScanLiveProgress{});
        ScanCandidate candidate;
        candidate.module = module_;
        candidate.kind = CandidateKind::userCache;
        // The name follows from the module: CorvaneModule::clean gives "clean cache", which the
        // progress test looks for.
        candidate.displayName = std::string(toString(module_)) + " cache";
        candidate.path = "~/Library/Caches/" + std::string(toString(module_));
        candidate.sizeBytes = 1000;
        candidate.safety = SafetyClassification::safeDefault;
        candidate.behavior = RemovalBehavior::moveToTrash;
        ScanIssue issue;
        issue.module = module_;
        issue.message = "Could not read one folder.";
        // One finding and one issue per module, so a full scan of five modules must total five of
        // each, and a scan stopped after two must hold two findings.
        return {{candidate}, {issue}};
    }

    // Mutable because scan() is const, and atomic because the scan's worker may raise it while the
    // test thread reads it.
    mutable std::atomic<int> runs{0};

private:
    CorvaneModule module_;
    std::shared_ptr<ViewModelGate> gate_;
};

struct ViewModelTest : ::testing::Test {
    corvane::testing::TempDir home;
    // Handed to the context inside makeModel, so entries have to be set before that call.
    std::map<std::string, std::string> environment;
    // Holds the scanners of the engine built last, in the order clean, guard, tune, apps, files.
    // Tests index it directly: scanners[1] is the guard and scanners[2] the first module after the
    // gate.
    std::vector<std::shared_ptr<ScriptedModuleScanner>> scanners;
    std::shared_ptr<ViewModelGate> gate = std::make_shared<ViewModelGate>();

    // An engine of five scripted modules; the second stops at the gate when asked.
    std::shared_ptr<const VellScanEngine> scriptedEngine(bool gated) {
        const CorvaneModule modules[] = {CorvaneModule::clean, CorvaneModule::guardModule, CorvaneModule::tune,
                                         CorvaneModule::apps, CorvaneModule::files};
        // Starting afresh keeps the indexes right when one test builds several engines. An earlier
        // engine still holds its own scanners through its shared pointers.
        scanners.clear();
        for (const auto module : modules) {
            scanners.push_back(std::make_shared<ScriptedModuleScanner>(
                module, gated && module == CorvaneModule::guardModule ? gate : nullptr));
        }
        auto engine = std::make_shared<VellScanEngine>();
        // These positions must match the order of the modules array above, or a scanner would
        // report under another module than the slot it fills.
        engine->cleanScanner = scanners[0];
        engine->guardScanner = scanners[1];
        engine->tuneScanner = scanners[2];
        engine->appScanner = scanners[3];
        engine->fileScanner = scanners[4];
        return engine;
    }

    // Uses the engine passed in, or builds an ungated one. Building one replaces the scanners
    // list, so the counts then belong to the newest model.
    std::unique_ptr<CorvaneViewModel> makeModel(std::shared_ptr<const VellScanEngine> engine = {}) {
        ViewModelContext context;
        context.paths = CorvanePaths(home.path());
        context.environment = environment;
        context.engine = engine ? std::move(engine) : scriptedEngine(false);
        auto model = std::make_unique<CorvaneViewModel>(std::move(context));
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so
        // cannot be used in a function that returns one.
        EXPECT_TRUE(vmtest::OperationsFixture::waitForReadiness(*model));
        return model;
    }

    // Runs the event loop until the scan's completion is published (a generous guard, no timing).
    static bool waitForScanEnd(CorvaneViewModel& model) {
        // A scan that is already over would not emit scanFinished again, and the loop would then
        // run until the guard timer fires.
        if (!model.isScanning()) return true;
        QEventLoop loop;
        QObject::connect(&model, &CorvaneViewModel::scanFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
        loop.exec();
        // Tells the two ways out of the loop apart: false means the timer ended the wait with the
        // scan still running.
        return !model.isScanning();
    }
};

// Besides the starting texts, this pins down that building a model and reading it creates no
// settings or activity file: the home folder is still empty at the end.
TEST_F(ViewModelTest, FreshHomeStartsWithThePlaceholderHealthAndWritesNothing) {
    auto model = makeModel();
    EXPECT_EQ(model->settings(), CorvaneSettings::defaults(HomeLayoutKind::freedesktop)) << "this desktop's defaults";
    EXPECT_TRUE(model->activityEvents().empty());
    EXPECT_EQ(model->health().score, 100);
    EXPECT_EQ(model->health().reasons, std::vector<std::string>{"Run VellScan to evaluate this computer."});
    EXPECT_FALSE(model->report());
    EXPECT_EQ(model->selectedModule(), CorvaneModule::dashboard);
    EXPECT_EQ(model->scanStageText(), "Idle");
    EXPECT_EQ(model->scanRemainingText(), "Not started");
    EXPECT_EQ(model->scanProgressDetailText(), "No scan started");
    EXPECT_EQ(model->scanProgressPercentText(), "0%");
    EXPECT_EQ(model->protectionStatusMessage(), "Real-time protection is not available in this build.");
    EXPECT_TRUE(std::filesystem::is_empty(home.path()));
}

// The match is case-sensitive, so "clean" opens Clean while "Clean" falls back to the dashboard. A
// correct name falls back too when the channel does not expose the module: on the store channel
// "clean" gives the dashboard, but "monitor" still opens.
TEST_F(ViewModelTest, InitialModuleComesFromTheEnvironmentOnlyWhenExactAndExposed) {
    const struct {
        std::optional<std::string> channel;
        const char* value;
        CorvaneModule selected;
    } cases[] = {
        {std::nullopt, "clean", CorvaneModule::clean},
        {std::nullopt, "Clean", CorvaneModule::dashboard},
        {std::nullopt, "settings", CorvaneModule::settings},
        {std::string(CorvaneDistributionPolicy::appStoreFreeChannel), "clean", CorvaneModule::dashboard},
        {std::string(CorvaneDistributionPolicy::appStoreFreeChannel), "monitor", CorvaneModule::monitor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Declared before the model is built, so the channel is in force during construction, and
        // it ends with each pass of the loop.
        ScopedDistributionChannel channel(c.channel);
        environment["CORVANE_INITIAL_MODULE"] = c.value;
        EXPECT_EQ(makeModel()->selectedModule(), c.selected);
    }
}

// The same link is sent before and after the startup task. The first must have no effect, even
// once the task has run, and after that the module name still has to match exactly.
TEST_F(ViewModelTest, LinksSelectOnlyAfterTheStartupTask) {
    auto model = makeModel();
    model->openLink("corvane://module/clean");
    EXPECT_EQ(model->selectedModule(), CorvaneModule::dashboard);  // dropped, not queued
    model->runStartupTask();
    // Shows that the startup task does not replay the link that came too early.
    EXPECT_EQ(model->selectedModule(), CorvaneModule::dashboard);
    model->openLink("corvane://module/Clean");
    EXPECT_EQ(model->selectedModule(), CorvaneModule::dashboard);
    model->openLink("corvane://module/clean");
    EXPECT_EQ(model->selectedModule(), CorvaneModule::clean);
    // The accepted link also started a scan, as Clean has no results yet. Waiting keeps the model
    // from being destroyed in the middle of it.
    ASSERT_TRUE(waitForScanEnd(*model));
}

// "Review Malware" in the agent opens the Guard of an app that has not scanned it: the app scans
// that module on arrival and the page shows its results; a module it has results for, or a page
// without a scanner, only opens.
TEST_F(ViewModelTest, AReviewLinkWithNoResultsScansThatModuleAndLandsOnThem) {
    auto model = makeModel();
    model->runStartupTask();
    model->openLink("corvane://module/guardModule");
    EXPECT_EQ(model->selectedModule(), CorvaneModule::guardModule);
    // Read before the event loop has turned, so openLink itself must have put the model into the
    // scanning state.
    EXPECT_TRUE(model->isScanning());
    EXPECT_EQ(model->activeScanModules(), std::vector<CorvaneModule>{CorvaneModule::guardModule});
    ASSERT_TRUE(waitForScanEnd(*model));
    EXPECT_EQ(model->scanStatusMessage(), "Guard scan completed.");
    EXPECT_TRUE(model->reportCovers(CorvaneModule::guardModule));
    ASSERT_TRUE(model->report());
    ASSERT_EQ(model->report()->candidates.size(), 1U);
    EXPECT_EQ(model->report()->candidates.front().module, CorvaneModule::guardModule);
    EXPECT_EQ(scanners[1]->runs, 1);

    // Leaves the Guard page first, so that the second link has a selection to change and its
    // effect can be seen.
    model->setSelectedModule(CorvaneModule::dashboard);
    model->openLink("corvane://module/guardModule");  // it has its results: no second scan
    EXPECT_EQ(model->selectedModule(), CorvaneModule::guardModule);
    EXPECT_FALSE(model->isScanning());
    EXPECT_EQ(scanners[1]->runs, 1);

    // The report so far covers the Guard only. Having some report is not enough to skip the scan:
    // what counts is whether it covers the linked module.
    model->openLink("corvane://module/clean");
    EXPECT_EQ(model->activeScanModules(), std::vector<CorvaneModule>{CorvaneModule::clean});
    ASSERT_TRUE(waitForScanEnd(*model));
    EXPECT_EQ(scanners[0]->runs, 1);

    // The dashboard stands for a page without a scanner, so the link selects it and starts
    // nothing.
    model->openLink("corvane://module/dashboard");
    EXPECT_EQ(model->selectedModule(), CorvaneModule::dashboard);
    EXPECT_FALSE(model->isScanning());
}

// Follows one full scan from its first texts to its last, then repeats it to show that the outcome
// is stable.
TEST_F(ViewModelTest, QuickScanCompletesOnceEvenWhenAskedTwice) {
    auto model = makeModel();
    model->runVellScan();
    model->runVellScan();  // ignored while the first runs
    EXPECT_TRUE(model->isScanning());
    // No event has been processed since the start, so these are the texts that runVellScan leaves
    // behind when it returns.
    EXPECT_EQ(model->scanStatusMessage(), "Quick Scan is running.");
    EXPECT_EQ(model->scanStageText(), "Preparing scan");
    EXPECT_EQ(model->scanProgressPercentText(), "1%");
    ASSERT_TRUE(waitForScanEnd(*model));

    // One run each shows that the second call was neither run beside the first nor kept for later.
    for (const auto& scanner : scanners) EXPECT_EQ(scanner->runs, 1);
    EXPECT_EQ(model->scanStatusMessage(), "Quick Scan completed.");
    ASSERT_TRUE(model->report());
    EXPECT_EQ(model->report()->candidates.size(), 5u);
    ASSERT_TRUE(model->scanProgress());
    EXPECT_EQ(model->scanProgress()->phase, VellScanProgress::Phase::finished);
    EXPECT_EQ(model->scanProgress()->completedModules, 5);
    EXPECT_EQ(model->scanProgress()->totalModules, 5);
    EXPECT_EQ(model->scanProgress()->foundCandidates, 5);
    EXPECT_EQ(model->scanProgress()->foundIssues, 5);
    EXPECT_EQ(model->scanProgressDetailText(), "5 of 5 modules \u00B7 5 finding(s) \u00B7 5 issue(s)");
    EXPECT_EQ(model->scanStageText(), "Scan complete");
    EXPECT_EQ(model->scanRemainingText(), "Complete");
    EXPECT_EQ(model->scanProgressPercentText(), "100%");
    EXPECT_EQ(model->activeScanModules().size(), 5u);
    // The plan sorts findings into four groups. The sum has to be five, so that none is lost or
    // counted twice, without fixing which group each one falls into.
    EXPECT_EQ(model->selectionPlan().selectedCount() + model->selectionPlan().reviewCount() +
                  model->selectionPlan().manualWorkflowCount() + model->selectionPlan().blockedCount(),
              5u);
    ASSERT_FALSE(model->activityEvents().empty());
    // The newest activity comes first in the list. The expected text takes the score from the
    // model, so the test does not depend on how the score is worked out.
    EXPECT_EQ(model->activityEvents().front().message,
              "VellScan completed with health score " + std::to_string(model->health().score) + ".");

    // A second full scan of the same machine publishes the same findings and score.
    const auto firstKeys = [&] {
        // The keys are copied before the second scan replaces the report. The vectors are compared
        // element by element, so the order of the findings has to repeat as well.
        std::vector<std::string> keys;
        for (const auto& candidate : model->report()->candidates) keys.push_back(candidate.stableKey());
        return keys;
    }();
    const int firstScore = model->health().score;
    model->runVellScan();
    ASSERT_TRUE(waitForScanEnd(*model));
    std::vector<std::string> secondKeys;
    for (const auto& candidate : model->report()->candidates) secondKeys.push_back(candidate.stableKey());
    EXPECT_EQ(secondKeys, firstKeys);
    EXPECT_EQ(model->health().score, firstScore);
}

// While the scan waits in its second module, the progress on screen is the newest one the scan
// reported (that module running, the first one's finding listed), not one published before it, and
// the texts follow it; the value it replaced is let go of elsewhere without changing what is shown.
TEST_F(ViewModelTest, TheProgressOnScreenIsTheNewestTheScanReported) {
    auto model = makeModel(scriptedEngine(true));
    // There may be no progress at all yet, so its presence is tested before the module is read.
    const auto showsSecondModule = [&] {
        const auto& progress = model->scanProgress();
        return progress && progress->currentModule == CorvaneModule::guardModule;
    };
    model->runVellScan();
    gate->waitUntilReached();
    // Reaching the gate proves only that the worker is inside the second module. The progress that
    // says so may still be waiting for the event loop, so turn it until that arrives, unless it is
    // already shown.
    if (!showsSecondModule()) {
        QEventLoop loop;
        // Each change is tested again, because an earlier one may still be about the first module.
        // The loop is the connection's context object, so the handler goes away with it and cannot
        // touch a dead loop.
        QObject::connect(model.get(), &CorvaneViewModel::scanStateChanged, &loop, [&] {
            if (showsSecondModule()) loop.quit();
        });
        QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    ASSERT_TRUE(showsSecondModule());
    // Later events (the one-second clock among them) leave it as it is.
    QCoreApplication::processEvents();
    ASSERT_TRUE(model->scanProgress());
    // A copy, so that the checks below all look at one state.
    const VellScanProgress shown = *model->scanProgress();
    EXPECT_EQ(shown.phase, VellScanProgress::Phase::scanning);
    // The first module is done with its one finding and one issue, and the second is parked before
    // reporting. That gives 1 of 5 modules, 1 finding and 1 issue.
    EXPECT_EQ(shown.completedModules, 1);
    EXPECT_EQ(shown.totalModules, 5);
    ASSERT_EQ(shown.liveCandidates.size(), 1u);
    EXPECT_EQ(shown.liveCandidates.front().displayName, "clean cache");
    EXPECT_EQ(model->scanProgressDetailText(), "1 of 5 modules \u00B7 1 finding(s) \u00B7 1 issue(s)");
    gate->release();
    ASSERT_TRUE(waitForScanEnd(*model));
    ASSERT_TRUE(model->scanProgress());
    EXPECT_EQ(model->scanProgress()->phase, VellScanProgress::Phase::finished);
    EXPECT_EQ(model->scanProgress()->liveCandidates.size(), 5u);
}

// Pause and cancel are both asked for while the second scanner is parked. That module still
// finishes once released, so two modules count as completed and the third never starts.
TEST_F(ViewModelTest, StopAfterTwoOfFiveKeepsTheScoreAndSaysWhy) {
    auto model = makeModel(scriptedEngine(true));
    model->runVellScan();
    gate->waitUntilReached();  // the second module is running
    model->pauseVellScan();
    EXPECT_EQ(model->scanStatusMessage(), "VellScan is paused.");
    // Cancelling has to work on a paused scan too: the run must end instead of holding on for a
    // resume.
    model->cancelVellScan();
    EXPECT_EQ(model->scanStatusMessage(), "VellScan cancellation requested.");
    gate->release();
    ASSERT_TRUE(waitForScanEnd(*model));

    EXPECT_EQ(scanners[2]->runs, 0);  // nothing after the stop
    // Still the starting score: two of five modules are not enough to rate the computer, so only
    // the reason changes.
    EXPECT_EQ(model->health().score, 100);
    EXPECT_EQ(model->health().reasons,
              std::vector<std::string>{
                  "VellScan was cancelled after 2 of 5 module(s). Run a full scan for a current health score."});
    EXPECT_EQ(model->scanStatusMessage(),
              "Quick Scan cancelled. Completed module results are still available for review.");
    ASSERT_TRUE(model->report());
    // One finding from each of the two completed modules. Cancelling keeps them.
    EXPECT_EQ(model->report()->candidates.size(), 2u);
    ASSERT_TRUE(model->scanProgress());
    EXPECT_EQ(model->scanProgress()->phase, VellScanProgress::Phase::cancelled);
    EXPECT_EQ(model->scanProgress()->completedModules, 2);
    EXPECT_TRUE(model->scanWasCancelled());
    EXPECT_EQ(model->scanRemainingText(), "Cancelled");
    EXPECT_FALSE(model->canCancel());
    ASSERT_FALSE(model->activityEvents().empty());
    EXPECT_EQ(model->activityEvents().front().message, "VellScan cancelled after 2 of 5 module(s).");
}

// QML draws between turns of the event loop and reads a value when its change is announced: the
// sidebar's footer and the scan screen's percentage, as last announced, agree after every turn of
// the scan (the sidebar once ran a turn ahead of the screen beside it).
TEST_F(ViewModelTest, TheSidebarAndTheScanScreenShowOneProgressAfterEveryTurn) {
    auto model = makeModel(scriptedEngine(true));
    // Both observers refer to the model, so they are declared after it and destroyed before it.
    ShellModel shell(*model, environment);
    ReviewScreensPublisher screen(*model);
    // These hold what was last announced, not what is true now. Only the signal handlers below
    // update them, so a change made without its signal leaves them stale, as it would on screen.
    QString shownFooter = shell.footerValue();
    QString shownPercent = screen.vellScan().value(QStringLiteral("percentText")).toString();
    QObject::connect(&shell, &ShellModel::sidebarChanged, [&] { shownFooter = shell.footerValue(); });
    QObject::connect(&screen, &ReviewScreensPublisher::vellScanChanged,
                     [&] { shownPercent = screen.vellScan().value(QStringLiteral("percentText")).toString(); });
    std::vector<QString> seen;
    // One turn of the event loop, then the comparison, which is left out once the scan is over.
    // Equal neighbours are stored once, so the size of seen counts how often the percentage
    // changed.
    const auto turn = [&] {
        QCoreApplication::processEvents();
        if (!model->isScanning()) return;
        EXPECT_EQ(shownFooter.toStdString(), shownPercent.toStdString());
        if (seen.empty() || seen.back() != shownPercent) seen.push_back(shownPercent);
    };

    model->runVellScan();
    turn();
    gate->waitUntilReached();
    // The worker is parked, so these turns deliver the progress queued up to the gate while the
    // scan is certain to be still running.
    for (int i = 0; i < 5; ++i) turn();
    gate->release();
    while (model->isScanning()) turn();
    // Without this, two texts that never moved would agree after every turn and the test would
    // prove nothing.
    EXPECT_GE(seen.size(), 2U) << "the percentage moved during the scan";
    QCoreApplication::processEvents();
    EXPECT_EQ(shownFooter.toStdString(), shell.footerValue().toStdString()) << "the end is announced too";
}

TEST_F(ViewModelTest, AViewModelGoneMidScanStopsItsWorkerAndDropsWhatWasStillQueued) {
    auto model = makeModel(scriptedEngine(true));
    model->runVellScan();
    gate->waitUntilReached();
    // Without the pause the third module could start between the release and the reset, and the
    // run count below would depend on timing.
    model->pauseVellScan();  // the engine then holds before the third module
    gate->release();
    model.reset();  // cancels the scan and waits for the worker; its queued results go with the object
    // Gives anything still queued for the destroyed model its chance to run, which would touch
    // freed memory if it had not gone with the object.
    QCoreApplication::processEvents();
    // The scanners can still be read here because the fixture shares their ownership with the
    // engine.
    EXPECT_EQ(scanners[2]->runs, 0);
    EXPECT_TRUE(std::filesystem::exists(CorvanePaths(home.path()).defaultActivityURL()));
}

TEST_F(ViewModelTest, ModuleScanNarrowsToItsModuleAndTheStoreEditionRefusesHiddenOnes) {
    auto model = makeModel();
    model->runModuleScan(CorvaneModule::tune);
    ASSERT_TRUE(waitForScanEnd(*model));
    EXPECT_EQ(model->activeScanModules(), std::vector<CorvaneModule>{CorvaneModule::tune});
    EXPECT_EQ(model->scanStatusMessage(), "Tune scan completed.");
    EXPECT_EQ(scanners[0]->runs, 0);

    // Set after the model was built and had already scanned, so the edition must be looked up when
    // a scan is asked for and not remembered from construction.
    ScopedDistributionChannel store(std::string(CorvaneDistributionPolicy::appStoreFreeChannel));
    model->runModuleScan(CorvaneModule::clean);
    // The refusal is immediate: no scan starts, and the status message is the answer.
    EXPECT_FALSE(model->isScanning());
    EXPECT_EQ(model->scanStatusMessage(), "Clean is not available in the App Store edition.");
}

// Reports one swap finding for the silicon health module.
class ScriptedSwapScanner final : public VellScanModuleScanning {
public:
    // Ignores the live progress handler, so a live finding seen during the scan must come from the
    // returned result.
    VellScanModuleResult scan(const ScanContext&, const CorvaneSettings&, const VellScanLiveProgressHandler&) const override {
        ScanCandidate swap;
        swap.module = CorvaneModule::siliconHealth;
        swap.kind = CandidateKind::ssdSwapWriteRisk;
        swap.displayName = "Swap write baseline";
        swap.safety = SafetyClassification::safeDefault;
        swap.metadata["writeCycleSignal"] = "normal";
        return {{swap}, {}};
    }
};

// The battery and disk cards appear as soon as the module screen lists the module's findings,
// which during the scan are the progress's live findings: a card built then from the previous
// report carried no swap finding and asked for a scan that had just run.
TEST_F(ViewModelTest, TheSwapFindingOfTheCardsIsTheOneTheScreenLists) {
    // The engine was created as a non-const object, so casting the const away is well defined. The
    // extra scanner has to be added before the model receives the engine.
    auto engine = std::const_pointer_cast<VellScanEngine>(scriptedEngine(false));
    engine->appleSiliconHealthScanner = std::make_shared<ScriptedSwapScanner>();
    auto model = makeModel(engine);
    std::vector<std::optional<ScanCandidate>> seenWhileListedLive;
    // Looks up the swap finding at each state change where the running scan lists live findings,
    // the same moments at which a screen would build its cards.
    QObject::connect(model.get(), &CorvaneViewModel::scanStateChanged, [&] {
        const auto& progress = model->scanProgress();
        if (model->isScanning() && progress && !progress->liveCandidates.empty()) {
            seenWhileListedLive.push_back(siliconHealthSwapRiskCandidate(*model));
        }
    });
    model->runModuleScan(CorvaneModule::siliconHealth);
    ASSERT_TRUE(waitForScanEnd(*model));
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(seenWhileListedLive.empty());
    for (const auto& seen : seenWhileListedLive) {
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->displayName, "Swap write baseline");
    }
    ASSERT_TRUE(siliconHealthSwapRiskCandidate(*model));
}

// Quick is already the depth in force, so choosing it writes no file. Choosing deep saves at once,
// which a separate SettingsStore confirms by reading the file back.
TEST_F(ViewModelTest, DepthChoiceIsSavedOnlyWhenItChangesAndNamesTheNextRun) {
    auto model = makeModel();
    model->setVellScanDepth(VellScanDepth::quick);
    EXPECT_FALSE(std::filesystem::exists(CorvanePaths(home.path()).defaultSettingsURL()));
    model->setVellScanDepth(VellScanDepth::deep);
    EXPECT_EQ(SettingsStore(CorvanePaths(home.path()).defaultSettingsURL()).load().vellScanDepth, VellScanDepth::deep);
    model->runVellScan();
    EXPECT_EQ(model->scanStatusMessage(), "Deep Scan is running.");
    ASSERT_TRUE(waitForScanEnd(*model));
    EXPECT_EQ(model->scanStatusMessage(), "Deep Scan completed.");
}

// A one-file ZIP archive written with libarchive.
void viewModelWriteZip(const std::filesystem::path& path, const std::string& member, const std::string& contents) {
    std::filesystem::create_directories(path.parent_path());
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    // ASSERT leaves only this helper, not the calling test, and it compiles here because the
    // helper returns void.
    ASSERT_EQ(archive_write_open_filename(writer, path.c_str()), ARCHIVE_OK);
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname_utf8(entry, member.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    // The size belongs to the entry's header, so it is set before the header is written. The
    // contents follow the header.
    archive_entry_set_size(entry, static_cast<la_int64_t>(contents.size()));
    archive_write_header(writer, entry);
    archive_write_data(writer, contents.data(), contents.size());
    archive_entry_free(entry);
    // Closing finishes the archive on disk. A ZIP ends with its directory of entries, so it could
    // not be read properly before this.
    archive_write_close(writer);
    archive_write_free(writer);
}

TEST_F(ViewModelTest, ArchivesOfTheScanAndTheRealTimeWatchGoOnlyToThePrivateFolder) {
    // The app's own engine and watch: the archive found by the protection scan is planned inside
    // the private folder, and the watch ignores that folder's writes, not the shared fixed name.
    const auto database = MalwareDatabasePayload::defaultLocalDatabase();
    // The script holds the marker of one of the database's own signatures, so the protection scan
    // has something to find inside the archive. Index 1 needs a database of at least two
    // signatures.
    viewModelWriteZip(home.path() / "Downloads/bundle.zip", "one.sh", "x " + database.signatures[1].marker);
    ViewModelContext context;
    context.paths = CorvanePaths(home.path());
    context.systemRoot = home.mkdir("root");
    std::optional<std::filesystem::path> watchFolder;
    std::shared_ptr<RealtimeProtectionService> watch;
    // Stands in for the service factory: it records the folder the model hands over and keeps the
    // concrete service, since the model gets only its interface. The captured variables are
    // declared before the model and so outlive it.
    context.services.makeRealtimeProtection = [&](const std::filesystem::path& folder) {
        watchFolder = folder;
        watch = RealtimeProtectionService::forPaths(CorvanePaths(home.path()), folder);
        return std::shared_ptr<RealtimeProtectionControlling>(watch);
    };
    auto first = std::make_unique<CorvaneViewModel>(std::move(context));
    // A second live model over the same home must still get a folder of its own.
    auto second = makeModel();
    ASSERT_TRUE(first->archiveScanFolder());
    ASSERT_TRUE(second->archiveScanFolder());
    const auto folder = *first->archiveScanFolder();
    EXPECT_NE(folder, *second->archiveScanFolder());
    struct stat info {};
    // lstat does not follow a symbolic link, so a link to a directory would fail the directory
    // check below.
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask 07777 drops the file type and keeps the permission, set-id and sticky bits.
    // Comparing with 0700 then demands access for the owner alone and no special bit.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(info.st_uid, ::getuid());

    first->runModuleScan(CorvaneModule::guardModule);
    ASSERT_TRUE(waitForScanEnd(*first));
    std::vector<std::string> isolatedFolders;
    for (const auto& candidate : first->report()->candidates) {
        // Only findings planned for an isolated folder carry this entry. The others give a null
        // pointer and are passed over.
        if (const auto* isolated = metadataValue(candidate, "isolatedTemporaryDirectory")) {
            isolatedFolders.push_back(*isolated);
        }
    }
    ASSERT_EQ(isolatedFolders.size(), 1u);
    // The archive gets a subfolder directly below the model's private folder.
    EXPECT_EQ(std::filesystem::path(isolatedFolders[0]).parent_path(), folder);

    ASSERT_EQ(watchFolder, folder);
    // The test creates no such file, so the answer rests on the path alone: below the private
    // folder it is the app's own write, below the shared default folder it is not.
    EXPECT_TRUE(watch->controller()->isOwnWrite((folder / "a/one.sh").string()));
    EXPECT_FALSE(watch->controller()->isOwnWrite(
        (ArchiveMalwareScanner::defaultTemporaryDirectory() / "a/one.sh").string()));

    // The test still holds the watch at this point, so the folder's removal has to come from the
    // model's end and cannot wait for the watch to go.
    first.reset();
    EXPECT_FALSE(std::filesystem::exists(folder));
}

} // namespace
} // namespace corvane::app
