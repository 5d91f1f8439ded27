#include "CorvaneApp/Model/ScanConsoleTexts.hpp"

#include <gtest/gtest.h>

#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"

namespace corvane::app {
namespace {

using namespace std::chrono_literals;
using Phase = VellScanProgress::Phase;

// The view model's scan state, held here so the texts can be read over it.
struct ScanConsoleFixture : ::testing::Test {
    bool isScanning = false;
    VellScanControlState control{false, false, false, false};
    std::optional<VellScanProgress> progress;
    Date start = dateFromUnixSeconds(1'800'000'000);
    Date now = start;
    std::optional<ScanReport> report;
    std::vector<CorvaneModule> activeModules;
    std::set<CorvaneModule> enabled = CorvaneSettings{}.enabledModules;

    double pausedSeconds = 0;

    ScanConsoleState state() const {
        return {isScanning, control, progress, now, report, activeModules, enabled, pausedSeconds};
    }

    // A running scan of five modules, at `fraction` overall after `elapsed`.
    void runningAt(std::optional<double> moduleFraction, std::chrono::seconds elapsed) {
        isScanning = true;
        control = VellScanControlState(true, false, false, false);
        VellScanProgress value;
        value.phase = Phase::scanning;
        value.currentModule = CorvaneModule::files;
        value.totalModules = 5;
        value.completedModules = 2;
        value.moduleFractionComplete = moduleFraction;
        value.startedAt = start;
        value.activeModuleStartedAt = start;
        value.updatedAt = start + elapsed;
        progress = value;
        now = start + elapsed;
        activeModules = {CorvaneModule::clean, CorvaneModule::guardModule, CorvaneModule::tune, CorvaneModule::apps,
                         CorvaneModule::files};
    }
};

TEST_F(ScanConsoleFixture, BeforeAnyScan) {
    const ScanConsoleState s = state();
    const ScanConsoleTexts texts(s);
    EXPECT_EQ(texts.scanProgressFraction(), 0.0);
    EXPECT_EQ(texts.scanProgressPercentText(), "0%");
    EXPECT_EQ(texts.scanStageText(), "Idle");
    EXPECT_EQ(texts.scanRemainingText(), "Not started");
    EXPECT_EQ(texts.scanElapsedText(), "0:00");
    EXPECT_EQ(texts.scanLastUpdateText(), "Not started");
    EXPECT_EQ(texts.scanProgressDetailText(), "No scan started");
    EXPECT_EQ(texts.scanWorkDetailText(), "");
    EXPECT_EQ(texts.scanDisplayModules(), CorvaneDistributionPolicy::current().scanModules(enabled));
    EXPECT_FALSE(texts.isModuleInActiveScanScope(CorvaneModule::clean));
}

TEST_F(ScanConsoleFixture, RemainingTimeEstimatesOnlyInTheMiddleOfAScan) {
    // 25 of 46 modules done and none running is exactly half of the scanning share: f = 0.5.
    runningAt(std::nullopt, 60s);
    progress->currentModule.reset();
    progress->totalModules = 46;
    progress->completedModules = 25;
    {
        const ScanConsoleState s = state();
        EXPECT_EQ(ScanConsoleTexts(s).scanRemainingText(), "~1:00");
    }
    progress->completedModules = 2;  // f = 0.04
    {
        const ScanConsoleState s = state();
        EXPECT_EQ(ScanConsoleTexts(s).scanRemainingText(), "Estimating");
    }

    // A module running for 91 s that reports no fraction of its own gets no estimate.
    runningAt(std::nullopt, 91s);
    {
        const ScanConsoleState s = state();
        EXPECT_EQ(ScanConsoleTexts(s).scanRemainingText(), "Working");
    }
    runningAt(0.3, 91s);
    {
        const ScanConsoleState s = state();
        EXPECT_TRUE(ScanConsoleTexts(s).scanRemainingText().starts_with("~"));
    }
    // Paused, the scan advances no further: no estimate that grows with the wall clock.
    for (const auto elapsed : {91s, 600s}) {
        runningAt(0.3, elapsed);
        control.pauseScanning();
        const ScanConsoleState s = state();
        EXPECT_EQ(ScanConsoleTexts(s).scanRemainingText(), "Paused");
    }
    control.resumeScanning();
    control.requestCancel();
    {
        const ScanConsoleState s = state();
        EXPECT_EQ(ScanConsoleTexts(s).scanRemainingText(), "Stopping");
        EXPECT_EQ(ScanConsoleTexts(s).scanStageText(), "Cancelling Files");
    }
}

TEST_F(ScanConsoleFixture, TimeSpentPausedIsNoPartOfTheEstimate) {
    // Half done (25 of 46 modules, none running): what remains is as long again as the scan ran.
    const struct {
        std::chrono::seconds wallClock;
        double paused;
        const char* remaining;
    } cases[] = {
        {60s, 0, "~1:00"},
        {660s, 600, "~1:00"},   // resumed after ten minutes: where it was before the pause
        {90s, 31, "~0:59"},
        {60s, 600, "~0:01"},    // more pause than clock (clocks disagree): never below a second's run
        {60s, -5, "~1:00"},     // a negative pause counts as none
    };
    for (const auto& c : cases) {
        runningAt(std::nullopt, c.wallClock);
        progress->currentModule.reset();
        progress->activeModuleStartedAt.reset();
        progress->totalModules = 46;
        progress->completedModules = 25;
        pausedSeconds = c.paused;
        const ScanConsoleState s = state();
        EXPECT_EQ(ScanConsoleTexts(s).scanRemainingText(), c.remaining) << c.wallClock.count() << "s, paused " << c.paused;
    }
}

TEST_F(ScanConsoleFixture, StagesWhilePausedStoppedAndAfterTheEnd) {
    runningAt(0.5, 10s);
    control.pauseScanning();
    control.requestCancel();  // a stop requested while paused still shows the paused caption
    {
        const ScanConsoleState s = state();
        EXPECT_EQ(ScanConsoleTexts(s).scanStageText(), "Paused in Files");
    }

    // Ended by a stop after two of five.
    isScanning = false;
    control = VellScanControlState(false, false, false, false);
    progress->phase = Phase::cancelled;
    progress->currentModule.reset();
    report = ScanReport{};
    {
        const ScanConsoleState s = state();
        const ScanConsoleTexts texts(s);
        EXPECT_TRUE(texts.scanWasCancelled());
        EXPECT_EQ(texts.scanRemainingText(), "Cancelled");
        EXPECT_EQ(texts.scanStageText(), "Scan cancelled");
        EXPECT_DOUBLE_EQ(texts.scanProgressFraction(), 0.4);
        EXPECT_EQ(texts.scanProgressPercentText(), "40%");
    }

    // Completed: the clock stopped at the completion, so the last update stays "Now".
    progress->phase = Phase::finished;
    progress->completedModules = 5;
    progress->updatedAt = now - 1s;
    {
        const ScanConsoleState s = state();
        const ScanConsoleTexts texts(s);
        EXPECT_EQ(texts.scanStageText(), "Scan complete");
        EXPECT_EQ(texts.scanRemainingText(), "Complete");
        EXPECT_EQ(texts.scanProgressPercentText(), "100%");
        EXPECT_EQ(texts.scanLastUpdateText(), "Now");
        EXPECT_EQ(texts.scanElapsedText(), "0:10");
        EXPECT_EQ(texts.scanProgressDetailText(), "5 of 5 modules \u00B7 0 finding(s) \u00B7 0 issue(s)");
    }
}

TEST_F(ScanConsoleFixture, WorkLineAndModuleClock) {
    runningAt(0.5, 30s);
    progress->currentWorkDescription = "Mapping models";
    progress->currentModule = CorvaneModule::localAI;
    progress->scannedItemCount = 12;
    progress->estimatedItemCount = 40;
    {
        const ScanConsoleState s = state();
        EXPECT_EQ(ScanConsoleTexts(s).scanWorkDetailText(), "Mapping models \u00B7 12 of 40 locations");
    }
    progress->currentModule = CorvaneModule::files;
    progress->currentWorkDescription = "Indexing files";
    progress->scannedItemCount = 250;
    progress->estimatedItemCount.reset();
    progress->currentItemPath = "~/Documents/a.pdf";
    {
        const ScanConsoleState s = state();
        const ScanConsoleTexts texts(s);
        EXPECT_EQ(texts.scanWorkDetailText(), "Indexing files \u00B7 250 files scanned \u00B7 ~/Documents/a.pdf");
        EXPECT_EQ(texts.scanProgressDetailText(),
                  "2 of 5 modules \u00B7 0 finding(s) \u00B7 0 issue(s) \u00B7 Indexing files");
        EXPECT_EQ(texts.scanCurrentModuleElapsedText(), "Files 0:30");
    }
    // A module that started after the last clock tick reads 0:00, not a negative time.
    progress->activeModuleStartedAt = now + 3s;
    progress->updatedAt = now + 3s;
    {
        const ScanConsoleState s = state();
        EXPECT_EQ(ScanConsoleTexts(s).scanCurrentModuleElapsedText(), "Files 0:00");
        EXPECT_EQ(ScanConsoleTexts(s).scanLastUpdateText(), "Now");
    }
}

TEST_F(ScanConsoleFixture, CountsAreLiveInsideTheRunningScanAndFromTheReportOutsideIt) {
    runningAt(0.5, 5s);
    activeModules = {CorvaneModule::files};
    progress->moduleCandidateCounts[CorvaneModule::files] = 7;
    ScanReport last;
    ScanCandidate inClean;
    inClean.module = CorvaneModule::clean;
    last.candidates = {inClean, inClean};
    ScanIssue issue;
    issue.module = CorvaneModule::clean;
    last.issues = {issue};
    report = last;
    const ScanConsoleState s = state();
    const ScanConsoleTexts texts(s);
    EXPECT_EQ(texts.displayCandidateCount(CorvaneModule::files), 7);
    EXPECT_EQ(texts.displayIssueCount(CorvaneModule::files), 0);
    EXPECT_EQ(texts.displayCandidateCount(CorvaneModule::clean), 2);  // outside the running scan
    EXPECT_EQ(texts.displayIssueCount(CorvaneModule::clean), 1);
    EXPECT_EQ(texts.scanDisplayModules(), std::vector<CorvaneModule>{CorvaneModule::files});
}

} // namespace
} // namespace corvane::app
