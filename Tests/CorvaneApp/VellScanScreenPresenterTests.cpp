// The VellScan screen's presentation: the hero in each scan state (ready, scanning, paused and
// stopping, complete, cancelled), the completed test, the edition's texts, the sections chosen
// below the hero, module rows and their messages, coverage tiles, the action bar and results.

#include <gtest/gtest.h>

#include <limits>

#include "CorvaneApp/VellScanScreen/VellScanScreenPresenter.hpp"
#include "CorvaneCore/Foundation/CorvaneModuleSummary.hpp"

namespace corvane::app::reviewtest {
namespace {

VellScanScreenInput vellInput() {
    VellScanScreenInput in;
    in.preferredLocaleIdentifier = "en_US";
    in.formatting = {"en_US", "UTC"};
    in.policy = CorvaneDistributionPolicy("direct");
    in.enabledModules = {CorvaneModule::clean, CorvaneModule::files};
    in.captions = {0.45, "45%", "0:12", "0:30", "Scanning files.", "", "Files · 0:04"};
    for (const auto module : {CorvaneModule::clean, CorvaneModule::files, CorvaneModule::apps}) {
        in.scanDisplayModules.push_back({module, 0, 0});
    }
    return in;
}

VellScanScreenInput vellScanning(bool paused, bool stopping) {
    auto in = vellInput();
    in.isScanning = true;
    in.scanControlState = {true, paused, stopping, false};
    in.progressPhase = VellScanProgress::Phase::scanning;
    in.currentModule = CorvaneModule::files;
    in.completedModules = 1;
    in.totalModules = 3;
    in.progressFindings = 4;
    in.progressIssues = 2;
    in.scanDisplayModules[0] = {CorvaneModule::clean, 0, 2};
    in.scanDisplayModules[1] = {CorvaneModule::files, 4, 0};
    return in;
}

TEST(VellScanScreenPresenter, ReadyHero) {
    const auto p = VellScanScreenPresenter::present(vellInput());
    EXPECT_EQ(p.statusText, "Ready");
    EXPECT_EQ(p.statusColor, (ThemeColorToken{"", "white", 0.62}));
    EXPECT_EQ(p.statusLine, "Quick Scan is ready.");
    EXPECT_EQ(p.supportingLine, "Fast first pass for common cleanup, protection, app, file, cloud, local AI, and "
                                "silicon health locations.");
    EXPECT_EQ(p.toggle.title, "Run Quick Scan");
    EXPECT_EQ(p.toggle.symbol, "bolt.fill");
    EXPECT_EQ(p.toggle.accessibilityLabel, "Run Quick VellScan");
    EXPECT_EQ(p.toggle.accessibilityValue, "Quick");
    EXPECT_EQ(p.toggleAction, "run");
    EXPECT_FALSE(p.stopShown);
    EXPECT_FALSE(p.progressShown);
    EXPECT_FALSE(p.completed);
    EXPECT_EQ(p.orb.caption, "ready to scan");
    EXPECT_FALSE(p.moduleProgressShown);
    EXPECT_EQ(p.below, "coverage");
    EXPECT_EQ(p.metrics[2].value, "0");
    EXPECT_EQ(p.heroDepth, "QUICK");
    EXPECT_EQ(p.summary, "One scan across cleanup, protection, performance, apps, files, storage, cloud, local AI, "
                         "and silicon health.");
    EXPECT_EQ(p.heroAccessibilityValue,
              "Quick Scan is ready., " + p.supportingLine + ", 45%, elapsed 0:12, remaining 0:30, 0 findings, 0 issues");
    // Two of the edition's modules are off: counted and announced.
    const auto exposed = CorvaneDistributionPolicy("direct").exposedCareModules();
    EXPECT_EQ(p.coverageTrailing, "2/" + std::to_string(exposed.size()) + " enabled");
    ASSERT_FALSE(p.coverageTiles.empty());
    for (const auto& tile : p.coverageTiles) {
        EXPECT_EQ(tile.accessibilityValue, tile.module == "clean" || tile.module == "files" ? "Enabled" : "Disabled");
    }
    EXPECT_EQ(p.coverageTiles.front().accessibilityHint,
              p.coverageTiles.front().summary + ". Opens the " + p.coverageTiles.front().title + " module.");

    auto balanced = vellInput();
    balanced.depth = VellScanDepth::balanced;
    balanced.isExecutingActions = true;
    const auto b = VellScanScreenPresenter::present(balanced);
    EXPECT_EQ(b.toggle.title, "Run Balanced Scan");
    EXPECT_EQ(b.toggle.accessibilityLabel, "Run Balanced VellScan");
    EXPECT_FALSE(b.toggle.enabled);
    EXPECT_FALSE(b.depthPickerEnabled);
}

TEST(VellScanScreenPresenter, StoreEditionTexts) {
    auto in = vellInput();
    in.policy = CorvaneDistributionPolicy("mac-app-store-free");
    for (const auto depth : allVellScanDepths()) {
        in.depth = depth;
        const auto p = VellScanScreenPresenter::present(in);
        EXPECT_EQ(p.supportingLine, "Read-only pass for silicon health, memory pressure, and swap write trends.");
        EXPECT_EQ(p.summary, "One scan across cleanup, privacy, performance, apps, files, storage, cloud, local AI, "
                             "and silicon health.");
    }
}

TEST(VellScanScreenPresenter, ScanningPausedAndStopping) {
    auto p = VellScanScreenPresenter::present(vellScanning(false, false));
    EXPECT_EQ(p.statusText, "Scanning");
    EXPECT_EQ(p.toggle.title, "Pause");
    EXPECT_EQ(p.toggleAction, "pause");
    EXPECT_EQ(p.toggle.accessibilityValue, "45%");
    EXPECT_TRUE(p.stopShown);
    EXPECT_EQ(p.stop.title, "Cancel");
    EXPECT_TRUE(p.stop.enabled);
    EXPECT_TRUE(p.progressShown);
    EXPECT_EQ(p.below, "none");
    EXPECT_TRUE(p.supportingElidesMiddle);
    EXPECT_EQ(p.workLine, "Files · 0:04");
    EXPECT_TRUE(p.metrics[3].warning);
    EXPECT_FALSE(p.metrics[2].warning);
    EXPECT_EQ(p.moduleTrailing, "1/3 complete");
    EXPECT_EQ(p.moduleRows[0].message, "Completed with 0 finding(s) and 2 issue(s).");
    EXPECT_EQ(p.moduleRows[1].message, "Scanning large files, duplicates, downloads. \u00B7 4 finding(s) so far.");
    EXPECT_EQ(p.moduleRows[2].message, "Waiting for earlier modules to finish.");
    EXPECT_TRUE(p.moduleRows[2].dimmed);
    EXPECT_FALSE(p.moduleRows[2].dividerAfter);

    auto paused = vellScanning(true, false);
    paused.captions.workDetailText = "Reading ~/Pictures";
    p = VellScanScreenPresenter::present(paused);
    EXPECT_EQ(p.statusText, "Paused");
    EXPECT_EQ(p.toggle.title, "Resume");
    EXPECT_EQ(p.toggle.symbol, "play.fill");
    EXPECT_EQ(p.moduleRows[1].message, "Paused in Files.");
    EXPECT_EQ(p.moduleRows[1].accessibilityValue, "Paused, Paused in Files.");
    EXPECT_EQ(p.moduleRows[1].pillText, "Paused");
    EXPECT_EQ(p.workLine, "Files · 0:04 \u00B7 Reading ~/Pictures");
    EXPECT_TRUE(p.orb.pausedBadge);

    p = VellScanScreenPresenter::present(vellScanning(true, true));
    EXPECT_EQ(p.statusText, "Stopping");
    EXPECT_EQ(p.statusColor, (ThemeColorToken{"palette", "amber", 1.0}));
    EXPECT_EQ(p.toggle.title, "Resume");
    EXPECT_EQ(p.stop.title, "Stopping");
    EXPECT_EQ(p.stop.accessibilityLabel, "Stopping VellScan");
    EXPECT_FALSE(p.stop.enabled);
    EXPECT_EQ(p.orb.caption, "stopping");
    EXPECT_FALSE(p.orb.pausedBadge) << "a scan stopping while paused says stopping alone";
    EXPECT_DOUBLE_EQ(p.orb.ringFraction, 0.45);

    auto nan = vellScanning(false, false);
    nan.captions.fraction = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(VellScanScreenPresenter::present(nan).progressFraction, 0);
    nan.captions.fraction = 3;
    EXPECT_EQ(VellScanScreenPresenter::present(nan).progressFraction, 1);
}

TEST(VellScanScreenPresenter, CompletedAndCancelled) {
    auto in = vellInput();
    in.hasReport = true;
    in.reportCandidateCount = 9;
    in.scanStatusMessage = "Quick Scan completed.";
    // A progress still filtering: not complete even with a report.
    in.progressPhase = VellScanProgress::Phase::filtering;
    EXPECT_FALSE(VellScanScreenPresenter::present(in).completed);
    in.progressPhase.reset();
    auto p = VellScanScreenPresenter::present(in);
    EXPECT_TRUE(p.completed);
    EXPECT_EQ(p.statusText, "Complete");
    EXPECT_EQ(p.statusLine, "Quick Scan completed.");
    EXPECT_EQ(p.metrics[2].count, 9);
    EXPECT_EQ(p.orb.caption, "findings");
    EXPECT_EQ(p.orb.headlineText, "9");
    EXPECT_EQ(p.below, "results");
    EXPECT_FALSE(p.moduleProgressShown);
    in.scanStatusMessage.clear();
    EXPECT_EQ(VellScanScreenPresenter::present(in).statusLine, "Scan complete. Review the items below.");

    in.progressPhase = VellScanProgress::Phase::finished;
    in.completedModules = 3;
    in.totalModules = 3;
    p = VellScanScreenPresenter::present(in);
    EXPECT_TRUE(p.completed);
    EXPECT_TRUE(p.moduleProgressShown);
    for (const auto& row : p.moduleRows) EXPECT_EQ(row.state, "done");

    auto cancelled = vellInput();
    cancelled.scanWasCancelled = true;
    cancelled.progressPhase = VellScanProgress::Phase::cancelled;
    cancelled.completedModules = 1;
    cancelled.totalModules = 3;
    p = VellScanScreenPresenter::present(cancelled);
    EXPECT_EQ(p.statusText, "Cancelled");
    EXPECT_FALSE(p.completed);
    EXPECT_EQ(p.below, "coverage");
    EXPECT_EQ(p.supportingLine, "Scanning files.");
    EXPECT_EQ(p.moduleRows[1].state, "queued");
    EXPECT_EQ(p.moduleRows[1].message, std::string(shortSummary(CorvaneModule::files, cancelled.policy)));
    cancelled.hasReport = true;
    p = VellScanScreenPresenter::present(cancelled);
    EXPECT_EQ(p.below, "results");
    EXPECT_FALSE(p.completed);
}

// After a module screen's scan the hero read "1 of 1 module" as if that were the whole VellScan.
TEST(VellScanScreenPresenter, AModuleScanIsNotReadAsAWholeVellScan) {
    auto in = vellInput();
    in.enabledModules = {};
    in.scanDisplayModules = {{CorvaneModule::siliconHealth, 1, 1}};
    in.progressPhase = VellScanProgress::Phase::finished;
    in.completedModules = 1;
    in.totalModules = 1;
    in.hasReport = true;
    in.captions.progressDetailText = "1 of 1 module \u00B7 1 finding(s) \u00B7 1 issue(s)";
    const auto p = VellScanScreenPresenter::present(in);
    EXPECT_EQ(p.supportingLine,
              "1 of 1 module \u00B7 1 finding(s) \u00B7 1 issue(s) \u00B7 Silicon Health only, not a full VellScan");
    EXPECT_NE(p.heroAccessibilityValue.find("Silicon Health only, not a full VellScan"), std::string::npos);

    // With one module enabled, a scan of it is the whole VellScan.
    in.enabledModules = {CorvaneModule::siliconHealth};
    EXPECT_EQ(VellScanScreenPresenter::present(in).supportingLine, in.captions.progressDetailText);
}

TEST(VellScanScreenPresenter, ResultsActionBarAndActionResults) {
    auto in = vellInput();
    in.hasReport = true;
    in.reportReclaimableBytes = 2'500'000;
    in.selectedCount = 1;
    in.selectedBytes = 1000;
    for (int i = 0; i < 9; ++i) {
        ActionExecutionResult result;
        result.displayName = "Item " + std::to_string(i);
        result.status = i == 0 ? ActionExecutionStatus::failed : ActionExecutionStatus::completed;
        result.message = "Done.";
        in.actionExecutionResults.push_back(result);
    }
    auto p = VellScanScreenPresenter::present(in);
    EXPECT_EQ(p.resultsTrailing, "2.5 MB");
    EXPECT_FALSE(p.hasCandidates);
    EXPECT_EQ(p.emptyTitle, "Nothing to clean");
    EXPECT_FALSE(p.issuesShown);
    EXPECT_EQ(p.actionCount, "1");
    EXPECT_EQ(p.actionUnitLine, "item \u00B7 1 KB");
    EXPECT_TRUE(p.actionRunEnabled);
    EXPECT_TRUE(p.actionResultsShown);
    ASSERT_EQ(p.actionRows.size(), 8U);
    EXPECT_FALSE(p.actionRows.back().dividerAfter);
    EXPECT_EQ(p.actionRows[0].word, "Failed");
    EXPECT_EQ(p.actionRows[0].symbol, "exclamationmark.triangle.fill");

    in.selectedCount = 0;
    in.selectedBytes = 0;
    in.actionExecutionResults.clear();
    in.reportIssues.resize(2);
    p = VellScanScreenPresenter::present(in);
    EXPECT_FALSE(p.actionRunEnabled);
    EXPECT_EQ(p.actionUnitLine, "items \u00B7 Zero KB");
    EXPECT_FALSE(p.actionResultsShown);
    EXPECT_TRUE(p.issuesShown);
    EXPECT_EQ(p.issues.title, "Scan notices");
    EXPECT_EQ(p.metrics[3].value, "2");

    in.isExecutingActions = true;
    in.scanControlState.actionExecutionPaused = true;
    p = VellScanScreenPresenter::present(in);
    EXPECT_TRUE(p.actionExecuting);
    EXPECT_EQ(p.actionPauseTitle, "Resume");
    EXPECT_EQ(p.actionPauseAction, "resume");
}

} // namespace
} // namespace corvane::app::reviewtest
