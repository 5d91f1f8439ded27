#include "CorvaneApp/Model/ScanTexts.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace corvane::app {
namespace {

TEST(ScanTextsDuration, RoundsHalfAwayFromZeroAndClampsWhatCannotBeShown) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0:00"},        {59.4, "0:59"},         {59.5, "1:00"},         {61, "1:01"},
        {75, "1:15"},       {3599, "59:59"},        {3599.5, "1h 00m"},     {3600, "1h 00m"},
        {3725, "1h 02m"},   {7322, "2h 02m"},       {90000, "25h 00m"},     {-3, "0:00"},
        {-0.4, "0:00"},     {nan, "0:00"},          {-infinity, "0:00"},    {infinity, "1000000h 00m"},
        {1e300, "1000000h 00m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(durationText(c.seconds), c.text);
    }
}

TEST(ScanTextsPercent, TakesTheWholePartWithinZeroToHundred) {
    const struct {
        double fraction;
        const char* text;
    } cases[] = {
        {0, "0%"},     {0.01, "1%"},  {0.996, "99%"}, {0.9996, "99%"}, {1.0, "100%"},
        {-0.5, "0%"},  {7.0, "100%"}, {std::numeric_limits<double>::quiet_NaN(), "0%"},
        {std::numeric_limits<double>::infinity(), "100%"}, {-std::numeric_limits<double>::infinity(), "0%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        EXPECT_EQ(percentText(c.fraction), c.text);
    }
}

TEST(ScanTextsProgress, ModuleLineAndStatusLineFollowTheProgress) {
    VellScanProgress progress;
    progress.totalModules = 1;
    EXPECT_EQ(moduleProgressText(progress), "0 of 1 module \u00B7 0 finding(s) \u00B7 0 issue(s)");
    progress.completedModules = 3;
    progress.totalModules = 9;
    progress.foundCandidates = 120;
    progress.foundIssues = 2;
    EXPECT_EQ(moduleProgressText(progress), "3 of 9 modules \u00B7 120 finding(s) \u00B7 2 issue(s)");

    using Phase = VellScanProgress::Phase;
    const struct {
        Phase phase;
        std::optional<CorvaneModule> module;
        const char* text;
    } cases[] = {
        {Phase::preparing, std::nullopt, "Preparing VellScan."},
        {Phase::scanning, CorvaneModule::files, "Scanning Files."},
        {Phase::scanning, std::nullopt, "Quick Scan is running."},
        {Phase::filtering, std::nullopt, "Checking safety rules and exclusions."},
        {Phase::finished, std::nullopt, "VellScan completed."},
        {Phase::cancelled, std::nullopt, "VellScan cancelled."},
    };
    for (const auto& c : cases) {
        progress.phase = c.phase;
        progress.currentModule = c.module;
        EXPECT_EQ(scanStatusMessage(progress, "Quick Scan is running."), c.text);
    }
}

ActionExecutionResult uninstallResult(const std::string& candidateID, ActionExecutionStatus status) {
    ActionExecutionResult result;
    result.candidateID = candidateID;
    result.status = status;
    return result;
}

TEST(ScanTextsSummaries, ActionAndUninstallSentences) {
    EXPECT_EQ(actionExecutionSummary({}), "Actions complete: 0 completed, 0 skipped, 0 failed.");
    using S = ActionExecutionStatus;
    EXPECT_EQ(actionExecutionSummary({uninstallResult("a", S::completed), uninstallResult("b", S::failed),
                                      uninstallResult("c", S::completed), uninstallResult("d", S::skipped)}),
              "Actions complete: 2 completed, 1 skipped, 1 failed.");

    ScanCandidate bundle;
    bundle.id = "bundle";
    bundle.kind = CandidateKind::appBundle;
    ScanCandidate support1;
    support1.id = "support-1";
    support1.kind = CandidateKind::appLeftover;
    ScanCandidate support2 = support1;
    support2.id = "support-2";
    const std::vector<ScanCandidate> plan{bundle, support1, support2};
    const struct {
        const char* name;
        std::vector<ActionExecutionResult> results;
        const char* text;
    } cases[] = {
        {"bundle only", {uninstallResult("bundle", S::completed)}, "Moved Notes to the Trash."},
        {"bundle and two", {uninstallResult("bundle", S::completed), uninstallResult("support-1", S::completed),
                            uninstallResult("support-2", S::completed)},
         "Moved Notes and 2 related items to the Trash."},
        {"protected bundle", {uninstallResult("bundle", S::skipped), uninstallResult("support-1", S::completed)},
         "Moved 1 related item for Notes to the Trash. The app bundle itself was not removed."},
        {"one failure", {uninstallResult("bundle", S::completed), uninstallResult("support-1", S::completed),
                         uninstallResult("support-2", S::failed), uninstallResult("unknown", S::completed),
                         uninstallResult("unknown-2", S::completed)},
         "Notes: 4 item(s) moved to the Trash, 1 failed. Review Activity for details."},
        {"all skipped", {uninstallResult("bundle", S::skipped), uninstallResult("support-1", S::skipped)},
         "Moved 0 related items for Notes to the Trash. The app bundle itself was not removed."},
        {"unknown id is related", {uninstallResult("bundle", S::completed), uninstallResult("elsewhere", S::completed)},
         "Moved Notes and 1 related item to the Trash."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(appUninstallSummary("Notes", plan, c.results), c.text);
    }
}

} // namespace
} // namespace corvane::app
