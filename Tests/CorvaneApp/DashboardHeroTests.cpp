// The dashboard's hero and metric mosaics: headline, eyebrow, timing line, spoken summary, buttons,
// the health orb and the four metric cards, over the scan states a user meets.

#include "CorvaneApp/DashboardScreen/DashboardPresenter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include "CorvaneCore/Actions/ActionExecutor.hpp"
#include "CorvaneCore/Scan/VellScanSelectionPlanner.hpp"

namespace corvane::app {
namespace {

using Action = DashboardButtonAction;
const std::string heroDash = "\u2013";

ScanCandidate heroCandidate(CorvaneModule module, CandidateKind kind, std::string name, std::int64_t bytes,
                            SafetyClassification safety = SafetyClassification::safeDefault,
                            RemovalBehavior behavior = RemovalBehavior::moveToTrash) {
    ScanCandidate candidate;
    candidate.module = module;
    candidate.kind = kind;
    candidate.displayName = name;
    candidate.path = "~/" + name;
    candidate.sizeBytes = bytes;
    candidate.safety = safety;
    candidate.behavior = behavior;
    return candidate;
}

ScanCandidate heroSwapCandidate(std::optional<std::string> swapUsed, std::string name) {
    ScanCandidate candidate = heroCandidate(CorvaneModule::siliconHealth, CandidateKind::ssdSwapWriteRisk, name, 0,
                                            SafetyClassification::reviewRecommended, RemovalBehavior::revealOnly);
    candidate.path.reset();
    if (swapUsed) candidate.metadata["swapUsedBytes"] = *swapUsed;
    return candidate;
}

// The view model's published values as the dashboard reads them, with ways to reach each state.
struct DashboardHeroState {
    DashboardInput input;
    // The progress the input points at while a scan runs or after one stopped.
    VellScanProgress progress;
    Date completed = dateFromUnixSeconds(1'800'000'000);

    DashboardHeroState() {
        input.settings.preferredLocaleIdentifier = "en_US";
        input.formatting = {"en_US", "UTC"};
        input.policy = CorvaneDistributionPolicy("direct");
    }

    std::string size(std::int64_t bytes) const { return formatFileSize(bytes, "en_US"); }
    std::string date(Date value) const { return LocaleFormatters("en_US", {"en_US", "UTC"}).date(value); }

    // Publishes a report as the view model does: planned from the same candidates.
    void publish(std::vector<ScanCandidate> candidates, std::size_t issues = 0) {
        ScanReport report;
        report.startedAt = completed;
        report.completedAt = completed;
        report.candidates = std::move(candidates);
        for (std::size_t i = 0; i < issues; ++i) report.issues.push_back(ScanIssue{});
        const VellScanSelectionPlanner planner(ActionExecutor("/nonexistent/Quarantine", "/nonexistent/home"));
        input.report = std::make_shared<const DashboardReportFigures>(
            DashboardReportFigures::build(report, planner.plan(report.candidates)));
    }

    void scanning(bool paused, bool stopping, std::int64_t completedModules = 2, std::int64_t totalModules = 5) {
        input.isScanning = true;
        input.scanWasCancelled = false;
        input.scanControlState = VellScanControlState(true, paused, stopping, false);
        progress = VellScanProgress{};
        progress.phase = VellScanProgress::Phase::scanning;
        progress.currentModule = CorvaneModule::tune;
        progress.completedModules = completedModules;
        progress.totalModules = totalModules;
        progress.foundCandidates = 12;
        progress.foundIssues = 3;
        input.scanProgress = &progress;
        input.captions = {0.45, "45%", "Scanning Tune", "2 of 5 modules", "1:30", "~1:50"};
    }

    void cancelledAfter(std::int64_t completedModules, std::int64_t totalModules) {
        input.isScanning = false;
        input.scanWasCancelled = true;
        input.scanControlState = VellScanControlState(false, false, false, false);
        progress = VellScanProgress{};
        progress.phase = VellScanProgress::Phase::cancelled;
        progress.completedModules = completedModules;
        progress.totalModules = totalModules;
        progress.foundCandidates = 3;
        progress.foundIssues = 1;
        input.scanProgress = &progress;
        input.captions = {0.4, "40%", "Scan cancelled", "2 of 5 modules", "0:40", "Cancelled"};
    }

    DashboardPresentation present() const { return DashboardPresenter::present(input); }
    const DashboardMetricCard& card(const DashboardPresentation& p, const std::string& title) const {
        for (const auto& card : p.metricCards) {
            if (card.title == title) return card;
        }
        ADD_FAILURE() << "no card " << title;
        return p.metricCards.front();
    }
};

struct DashboardHeroFixture : ::testing::Test, DashboardHeroState {};

std::vector<std::tuple<Action, std::string, bool>> heroButtonSummary(const DashboardPresentation& p) {
    std::vector<std::tuple<Action, std::string, bool>> summary;
    for (const auto& button : p.buttons) summary.emplace_back(button.action, button.title, button.enabled);
    return summary;
}

TEST_F(DashboardHeroFixture, ScoreBandsGiveHeadlineOrbWordAndFill) {
    const struct {
        int score;
        const char* headline;
        const char* word;
        double fill;
    } cases[] = {
        {100, "This Mac is in good shape.", "Healthy", 1.0}, {80, "This Mac is in good shape.", "Healthy", 0.8},
        {79, "This Mac needs a review.", "Watch", 0.79},     {50, "This Mac needs a review.", "Watch", 0.5},
        {49, "This Mac needs attention.", "Attention", 0.49}, {0, "This Mac needs attention.", "Attention", 0.0},
    };
    publish({});
    for (const auto& c : cases) {
        input.healthScore = c.score;
        const auto p = present();
        EXPECT_EQ(p.headline, c.headline) << c.score;
        EXPECT_EQ(p.orb.statusWord, c.word) << c.score;
        EXPECT_FALSE(p.orb.statusPaused);
        EXPECT_DOUBLE_EQ(p.orb.fill, c.fill) << c.score;
        EXPECT_TRUE(p.orb.numeralAnimated);
        EXPECT_EQ(p.orb.numeralText, std::to_string(c.score));
        EXPECT_EQ(p.orb.caption, "health score");
    }
}

// The computer is named in the layout's words: "This Mac" as named, "This computer" here.
TEST_F(DashboardHeroFixture, TheComputerIsNamedInTheLayoutsWords) {
    publish({});
    const struct {
        HomeLayoutKind layout;
        int score;
        const char* headline;
        const char* statusEyebrow;
    } cases[] = {
        {HomeLayoutKind::macOS, 90, "This Mac is in good shape.", "This Mac"},
        {HomeLayoutKind::freedesktop, 90, "This computer is in good shape.", "This computer"},
        {HomeLayoutKind::freedesktop, 60, "This computer needs a review.", "This computer"},
        {HomeLayoutKind::freedesktop, 10, "This computer needs attention.", "This computer"},
    };
    for (const auto& c : cases) {
        input.layout = c.layout;
        input.healthScore = c.score;
        const auto p = present();
        EXPECT_EQ(p.headline, c.headline);
        EXPECT_EQ(p.statusEyebrow, c.statusEyebrow);
    }
}

TEST_F(DashboardHeroFixture, ScanStatesGiveEyebrowHeadlineAndControls) {
    const struct {
        const char* name;
        std::function<void(DashboardHeroState&)> arrange;
        const char* eyebrow;
        bool pulse;
        const char* headline;
        std::vector<std::tuple<Action, std::string, bool>> buttons;
    } cases[] = {
        {"paused then stopping", [](auto& f) { f.scanning(true, true); }, "VELLSCAN IN PROGRESS", true,
         "VellScan is stopping.", {{Action::resume, "Resume", false}, {Action::stop, "Stop", false}}},
        {"paused", [](auto& f) { f.scanning(true, false); }, "VELLSCAN IN PROGRESS", true, "VellScan is paused.",
         {{Action::resume, "Resume", true}, {Action::stop, "Stop", true}}},
        {"running", [](auto& f) { f.scanning(false, false); }, "VELLSCAN IN PROGRESS", true, "VellScan is running.",
         {{Action::pause, "Pause", true}, {Action::stop, "Stop", true}}},
        {"cancelled with report",
         [](auto& f) {
             f.publish({});
             f.cancelledAfter(2, 5);
         },
         "INCOMPLETE SCAN", false, "VellScan was cancelled.",
         {{Action::reviewResults, "Review & clean", true}, {Action::scanAgain, "Scan again", true}}},
        {"cancelled without report", [](auto& f) { f.cancelledAfter(0, 5); }, "INCOMPLETE SCAN", false,
         "VellScan was cancelled.", {{Action::runScan, "Run Ridev Edoz", true}}},
        {"results", [](auto& f) { f.publish({}); }, "RIDEV EDOZ", false, "This Mac is in good shape.",
         {{Action::reviewResults, "Review & clean", true}, {Action::scanAgain, "Scan again", true}}},
        {"not scanned", [](auto&) {}, "RIDEV EDOZ", false, "Ready for a first scan.",
         {{Action::runScan, "Run Ridev Edoz", true}}},
    };
    for (const auto& c : cases) {
        DashboardHeroState fixture;
        c.arrange(fixture);
        const auto p = fixture.present();
        EXPECT_EQ(p.heroEyebrow, c.eyebrow) << c.name;
        EXPECT_EQ(p.heroPulse, c.pulse) << c.name;
        EXPECT_EQ(p.headline, c.headline) << c.name;
        EXPECT_EQ(heroButtonSummary(p), c.buttons) << c.name;
    }
}

TEST_F(DashboardHeroFixture, StopButtonSpeaksOfStoppingOnceRequested) {
    scanning(false, false);
    EXPECT_EQ(present().buttons[1].accessibilityLabel, "Stop Ridev Edoz scan");
    EXPECT_EQ(present().buttons[1].accessibilityHint,
              "Stops after the current safe checkpoint. Completed findings stay available.");
    EXPECT_FALSE(present().buttons[1].primary);
    scanning(false, true);
    EXPECT_EQ(present().buttons[1].accessibilityLabel, "Stopping scan");
    EXPECT_EQ(present().buttons[0].accessibilityLabel, "Pause Ridev Edoz scan");
}

TEST_F(DashboardHeroFixture, ExecutingActionsDisablesScanningButNotReview) {
    input.isExecutingActions = true;
    EXPECT_EQ(heroButtonSummary(present()),
              (std::vector<std::tuple<Action, std::string, bool>>{{Action::runScan, "Run Ridev Edoz", false}}));
    publish({});
    EXPECT_EQ(heroButtonSummary(present()), (std::vector<std::tuple<Action, std::string, bool>>{
                                                {Action::reviewResults, "Review & clean", true},
                                                {Action::scanAgain, "Scan again", false}}));
}

TEST_F(DashboardHeroFixture, CancelledScanWithReportShowsPartialProgress) {
    publish({heroCandidate(CorvaneModule::clean, CandidateKind::userCache, "a", 10)});
    cancelledAfter(2, 5);
    const auto p = present();
    EXPECT_EQ(p.timingLine, "Incomplete scan");
    EXPECT_EQ(p.heroAccessibilityValue,
              "VellScan cancelled after 2 of 5 modules. 3 partial findings and 1 issues are available.");
    EXPECT_DOUBLE_EQ(p.orb.fill, 0.4);
    EXPECT_EQ(p.orb.numeralText, "40%");
    EXPECT_FALSE(p.orb.numeralAnimated);
    EXPECT_FALSE(p.orb.fillFollows);
    EXPECT_EQ(p.orb.caption, "scan progress");
    EXPECT_EQ(p.orb.statusWord, "");
    // The Findings tile counts the last progress, not the partial report.
    EXPECT_EQ(p.statusTiles[4].value, "3");
    // The last scan is the partial report's completion.
    EXPECT_EQ(p.statusTiles[0].value, date(completed));
}

TEST_F(DashboardHeroFixture, TimingLineAndSpokenSummaryFollowTheState) {
    auto p = present();
    EXPECT_EQ(p.timingLine, "No scan yet");
    EXPECT_EQ(p.heroAccessibilityLabel, "Ridev Edoz health summary");
    EXPECT_EQ(p.heroAccessibilityValue, "Not scanned yet. One scan checks cleanup, protection, performance, apps, "
                                        "files, storage, cloud, local AI, and silicon health.");
    // The summary counts the care surfaces the grid below it lists ("11 modules"), not a fixed nine.
    EXPECT_EQ(p.summary, "One scan, 11 care surfaces \u2014 nothing changes until you review it.");
    EXPECT_EQ(p.careTrailing, "11 modules");
    EXPECT_EQ(p.orb.numeralText, heroDash);
    EXPECT_EQ(p.orb.caption, "not scanned");
    EXPECT_EQ(p.orb.statusWord, "");
    EXPECT_DOUBLE_EQ(p.orb.fill, 0);

    scanning(false, false);
    p = present();
    EXPECT_EQ(p.timingLine, "45% \u00B7 ~1:50 left");
    EXPECT_EQ(p.heroAccessibilityValue,
              "VellScan 45%. Scanning Tune. 12 findings and 3 issues found so far. Elapsed 1:30, remaining ~1:50.");
    EXPECT_EQ(p.orb.numeralText, "45%");
    EXPECT_EQ(p.orb.caption, "scan progress");
    EXPECT_TRUE(p.orb.fillFollows) << "the ring keeps in step with the percentage";

    scanning(true, false);
    EXPECT_EQ(present().orb.statusWord, "PAUSED");
    EXPECT_TRUE(present().orb.statusPaused);

    // A report without findings is still a result.
    input = DashboardHeroState().input;
    input.healthScore = 64;
    publish({heroCandidate(CorvaneModule::clean, CandidateKind::userCache, "a", 1500),
             heroCandidate(CorvaneModule::clean, CandidateKind::userCache, "b", 2500)});
    p = present();
    EXPECT_EQ(p.timingLine, "Last scan " + date(completed));
    EXPECT_EQ(p.heroAccessibilityValue, "Health 64 out of 100. This Mac needs a review. 2 finding(s) and " +
                                            size(4000) + " are ready for review.");
}

TEST_F(DashboardHeroFixture, NotANumberNeverReachesTheOrb) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        bool scanning;
        bool unscanned;
        double progress;
        int score;
        double fill;
    } cases[] = {
        {true, false, nan, 90, 0.0},  {true, true, nan, 90, 0.0},    {true, false, 1.7, 0, 1.0},
        {true, false, -0.3, 0, 0.0},  {true, false, 0.25, 0, 0.25},  {false, true, 0.9, 90, 0.0},
        {false, false, nan, 150, 1.0}, {false, false, nan, -20, 0.0}, {false, false, 0.1, 63, 0.63},
        {true, false, std::numeric_limits<double>::infinity(), 0, 1.0},
    };
    for (const auto& c : cases) {
        const double fill = dashboardOrbFill(c.scanning, c.unscanned, c.progress, c.score);
        EXPECT_FALSE(std::isnan(fill));
        EXPECT_DOUBLE_EQ(fill, c.fill) << c.progress << " " << c.score;
    }
    scanning(false, false);
    input.captions.fraction = nan;
    EXPECT_DOUBLE_EQ(present().orb.fill, 0);
}

TEST_F(DashboardHeroFixture, StandardMosaicThroughTheScanPhases) {
    // Before any scan: placeholders and details that ask for a scan; Setup shows live readiness.
    auto p = present();
    ASSERT_EQ(p.metricCards.size(), 4u);
    EXPECT_FALSE(p.storeMosaic);
    EXPECT_EQ(card(p, "Protection").value, heroDash);
    EXPECT_EQ(card(p, "Protection").detail, "Scan to check");
    EXPECT_EQ(card(p, "Cleanup").value, heroDash);
    EXPECT_EQ(card(p, "Cleanup").detail, "Scan to estimate");
    EXPECT_EQ(card(p, "Review").value, heroDash);
    EXPECT_EQ(card(p, "Setup").value, "100%");
    EXPECT_EQ(card(p, "Setup").accessibilityValue, "100%, 0 actions left");
    EXPECT_EQ(card(p, "Protection").accessibilityHint, "Opens the Guard care surface.");
    EXPECT_EQ(card(p, "Review").module, CorvaneModule::files);

    // A finished report: safe bytes, reviewable findings, threats.
    publish({
        heroCandidate(CorvaneModule::clean, CandidateKind::userCache, "cache", 5'000),
        heroCandidate(CorvaneModule::clean, CandidateKind::userLog, "old.log", 7'000,
                      SafetyClassification::reviewRecommended),
        heroCandidate(CorvaneModule::guardModule, CandidateKind::malwareThreat, "bad", 10,
                      SafetyClassification::highRisk, RemovalBehavior::quarantine),
    });
    p = present();
    EXPECT_EQ(card(p, "Protection").value, "1");
    EXPECT_EQ(card(p, "Protection").detail, "Threat review");
    EXPECT_EQ(card(p, "Cleanup").value, size(5'000));
    EXPECT_EQ(card(p, "Cleanup").detail, "Safe to clean");
    EXPECT_EQ(card(p, "Review").value, size(7'000));
    EXPECT_EQ(card(p, "Review").detail, "1 item");
    EXPECT_EQ(card(p, "Review").accessibilityValue, size(7'000) + ", 1 item");

    // Scanning with that report still held: its bytes stay, Protection counts the threats found
    // so far (one), not the scan's notices (three).
    scanning(false, false);
    p = present();
    EXPECT_EQ(card(p, "Protection").value, "0");
    progress.liveCandidates = {heroCandidate(CorvaneModule::guardModule, CandidateKind::malwareThreat, "live", 10,
                                             SafetyClassification::highRisk, RemovalBehavior::quarantine),
                               heroCandidate(CorvaneModule::clean, CandidateKind::userLog, "live.log", 7'000,
                                             SafetyClassification::reviewRecommended)};
    p = present();
    EXPECT_EQ(card(p, "Protection").value, "1");
    EXPECT_EQ(card(p, "Protection").detail, "Threats found live");
    EXPECT_EQ(card(p, "Cleanup").value, size(5'000));
    EXPECT_EQ(card(p, "Cleanup").detail, "Safe to clean");
    EXPECT_EQ(card(p, "Review").detail, "1 item");

    // Cancelled: no result, so no figures, but the details follow the report it left.
    cancelledAfter(2, 5);
    progress.liveCandidates = {heroCandidate(CorvaneModule::guardModule, CandidateKind::malwareThreat, "live", 10,
                                             SafetyClassification::highRisk, RemovalBehavior::quarantine)};
    p = present();
    EXPECT_EQ(card(p, "Protection").value, "1");
    EXPECT_EQ(card(p, "Protection").detail, "Partial results");
    EXPECT_EQ(card(p, "Cleanup").value, heroDash);
    EXPECT_EQ(card(p, "Cleanup").detail, "Safe to clean");
    EXPECT_EQ(card(p, "Review").value, heroDash);

    // Scanning without any report: zero bytes.
    input = DashboardHeroState().input;
    scanning(false, false);
    p = present();
    EXPECT_EQ(card(p, "Cleanup").value, size(0));
    EXPECT_EQ(card(p, "Cleanup").detail, "Scan to estimate");
}

// One module's scan covers that module only: its figures show, every other module stays not
// scanned, and no health score is shown until a VellScan has run.
TEST_F(DashboardHeroFixture, AModuleScanShowsItsModuleAndNoScore) {
    publish({heroCandidate(CorvaneModule::storageMap, CandidateKind::storageNode, "home", 5'000,
                           SafetyClassification::reviewRecommended)});
    input.healthScore = 100;
    input.reportModules = std::set<CorvaneModule>{CorvaneModule::storageMap};
    input.scorePublished = false;
    const auto p = present();
    EXPECT_EQ(p.headline, "Run VellScan for a health score.");
    EXPECT_EQ(p.orb.numeralText, heroDash);
    EXPECT_EQ(p.orb.caption, "no health score");
    EXPECT_TRUE(p.orb.statusWord.empty());
    EXPECT_EQ(p.heroAccessibilityValue.find("good shape"), std::string::npos) << p.heroAccessibilityValue;
    // Guard was not scanned: no threat count, and no cleanup figure without a full scan.
    EXPECT_EQ(card(p, "Protection").value, heroDash);
    EXPECT_EQ(card(p, "Protection").detail, "Scan to check");
    EXPECT_EQ(card(p, "Cleanup").value, heroDash);
    for (const auto& tile : p.careTiles) {
        SCOPED_TRACE(tile.title);
        if (tile.module == CorvaneModule::storageMap) {
            EXPECT_EQ(tile.countText, "1");
            EXPECT_EQ(tile.detail, "Disk map") << "a map of the disk has no module total";
        } else {
            EXPECT_EQ(tile.countText, heroDash);
            EXPECT_EQ(tile.detail, "Not scanned yet");
            EXPECT_EQ(tile.accessibilityValue.rfind("Not scanned.", 0), 0u) << tile.accessibilityValue;
        }
    }
    // A VellScan's report shows the score again.
    input.reportModules.reset();
    input.scorePublished = true;
    EXPECT_EQ(present().headline, "This Mac is in good shape.");
}

// After a restart the report is gone but the log keeps the scans: "Last scan" reads the log.
TEST_F(DashboardHeroFixture, WithoutAReportTheLastScanComesFromTheLog) {
    EXPECT_EQ(present().timingLine, "No scan yet");
    input.loggedScanAt = completed;
    const auto p = present();
    EXPECT_EQ(p.timingLine, "Last scan " + date(completed));
    EXPECT_EQ(p.headline, "Ready for a new scan.");
    EXPECT_EQ(p.heroAccessibilityValue.find("Not scanned yet"), std::string::npos) << p.heroAccessibilityValue;
    bool shown = false;
    for (const auto& tile : p.statusTiles) {
        if (tile.label != "Last scan") continue;
        shown = true;
        EXPECT_EQ(tile.value, date(completed));
    }
    EXPECT_TRUE(shown);
}

TEST_F(DashboardHeroFixture, ReviewCardCountsEveryFindingOfAReviewKey) {
    publish({heroCandidate(CorvaneModule::clean, CandidateKind::userCache, "cache", 5'000)});
    EXPECT_EQ(card(present(), "Review").detail, "0 items");
    EXPECT_EQ(card(present(), "Review").value, size(0));
    EXPECT_EQ(card(present(), "Protection").detail, "No threats found");
    // Two findings with one key: the plan lists the key once, both are reviewable; they name one
    // item, whose bytes count once.
    const auto twin = heroCandidate(CorvaneModule::clean, CandidateKind::userLog, "same.log", 300,
                                    SafetyClassification::reviewRecommended);
    publish({twin, twin, heroCandidate(CorvaneModule::files, CandidateKind::largeFile, "film", 9'000,
                                       SafetyClassification::reviewRecommended)});
    EXPECT_EQ(card(present(), "Review").detail, "2 items");
    EXPECT_EQ(card(present(), "Review").value, size(300));
}

// Cleanup is what "Clean safe items" acts on at once, as Clean's own "Safe" reads it: the Trash,
// safe but emptied through its own confirmation, is not in it.
TEST_F(DashboardHeroFixture, CleanupCountsWhatCleanSafeItemsActsOn) {
    publish({heroCandidate(CorvaneModule::clean, CandidateKind::userCache, "cache", 5'000),
             heroCandidate(CorvaneModule::clean, CandidateKind::trash, ".local/share/Trash", 300'000,
                           SafetyClassification::safeDefault, RemovalBehavior::removePermanently)});
    EXPECT_EQ(card(present(), "Cleanup").value, size(5'000));
}

TEST_F(DashboardHeroFixture, SetupCardCountsActionsLeft) {
    const struct {
        std::vector<PermissionReadinessStatus> statuses;
        const char* value;
        const char* detail;
    } cases[] = {
        {{}, "100%", "0 actions left"},
        {{PermissionReadinessStatus::ready, PermissionReadinessStatus::needsAction}, "50%", "1 action left"},
        {{PermissionReadinessStatus::needsAction, PermissionReadinessStatus::needsAction,
          PermissionReadinessStatus::notRequired},
         "33%", "2 actions left"},
    };
    for (const auto& c : cases) {
        input.permissionReport.items.clear();
        for (const auto status : c.statuses) {
            PermissionChecklistItem item;
            item.status = status;
            input.permissionReport.items.push_back(item);
        }
        const auto p = present();
        EXPECT_EQ(card(p, "Setup").value, c.value);
        EXPECT_EQ(card(p, "Setup").detail, c.detail);
        EXPECT_EQ(p.statusTiles[3].value, c.value);
        EXPECT_EQ(p.statusTiles[3].accessibilityHint, c.detail);
    }
}

TEST_F(DashboardHeroFixture, SwapFigureReadsOnlyAUsableFirstValue) {
    input.policy = CorvaneDistributionPolicy("mac-app-store-free");
    const struct {
        std::optional<std::string> raw;
        std::string shown;
    } cases[] = {
        {"+2048", formatFileSize(2048, "en_US")},
        {"2048", formatFileSize(2048, "en_US")},
        {"9223372036854775807", formatFileSize(std::numeric_limits<std::int64_t>::max(), "en_US")},
        {"0", heroDash},
        {"-5", heroDash},
        {"12ab", heroDash},
        {"", heroDash},
        {"+", heroDash},
        {"+-5", heroDash},
        {" 12", heroDash},
        {"9223372036854775808", heroDash},
        {std::nullopt, heroDash},
    };
    for (const auto& c : cases) {
        publish({heroSwapCandidate(c.raw, "swap")});
        EXPECT_EQ(card(present(), "Swap").value, c.shown) << c.raw.value_or("(absent)");
        EXPECT_EQ(card(present(), "Swap").detail, "Swap in use");
    }
    // Only the first swap finding counts, even when the second one's value is usable.
    publish({heroSwapCandidate("12ab", "first"), heroSwapCandidate("4096", "second")});
    EXPECT_EQ(card(present(), "Swap").value, heroDash);
    publish({heroSwapCandidate("4096", "first"), heroSwapCandidate("8192", "second")});
    EXPECT_EQ(card(present(), "Swap").value, size(4096));
}

TEST_F(DashboardHeroFixture, StoreEditionReadsReadOnly) {
    input.policy = CorvaneDistributionPolicy("mac-app-store-free");
    auto p = present();
    EXPECT_TRUE(p.storeMosaic);
    EXPECT_EQ(p.summary, "Read-only health scan \u2014 nothing changes without your review.");
    EXPECT_EQ(p.heroAccessibilityValue, "Not scanned yet. One read-only scan checks silicon health, memory pressure, "
                                        "and swap writes. Nothing changes without your review.");
    ASSERT_EQ(p.metricCards.size(), 4u);
    EXPECT_EQ(card(p, "Silicon Health").value, heroDash);
    EXPECT_EQ(card(p, "Silicon Health").detail, "Not scanned yet");
    EXPECT_EQ(card(p, "Findings").detail, "Scan to check");
    EXPECT_EQ(card(p, "Swap").value, heroDash);
    EXPECT_EQ(card(p, "Swap").detail, "Scan to measure");
    EXPECT_EQ(card(p, "Swap").accessibilityHint, "Opens the Silicon Health care surface.");
    EXPECT_EQ(p.metricCards[3].title, "Setup");

    input.healthScore = 72;
    publish({heroSwapCandidate("+2048", "swap"),
             heroCandidate(CorvaneModule::siliconHealth, CandidateKind::memoryPressure, "pressure", 0,
                           SafetyClassification::reviewRecommended, RemovalBehavior::revealOnly),
             heroCandidate(CorvaneModule::clean, CandidateKind::userCache, "other", 1)});
    p = present();
    EXPECT_EQ(card(p, "Silicon Health").value, "72");
    EXPECT_EQ(card(p, "Silicon Health").detail, "Read-only score");
    EXPECT_EQ(card(p, "Findings").value, "2");
    EXPECT_EQ(card(p, "Findings").detail, "Read-only review");
}

TEST(DashboardSignedInteger, ParsesOnlyPlainSignedDecimals) {
    const struct {
        const char* text;
        std::optional<std::int64_t> value;
    } cases[] = {
        {"0", 0}, {"+7", 7}, {"-7", -7}, {"007", 7}, {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"", std::nullopt}, {"-", std::nullopt}, {"++1", std::nullopt}, {"1.5", std::nullopt}, {"1e3", std::nullopt},
        {"1 ", std::nullopt}, {"0x10", std::nullopt}, {"-9223372036854775809", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseSignedDecimalInteger(c.text), c.value) << c.text;
}

} // namespace
} // namespace corvane::app
