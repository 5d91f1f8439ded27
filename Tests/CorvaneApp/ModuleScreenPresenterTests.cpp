// The module screen's presenter on plain inputs: which page a module gets in each edition, the scan
// button, the tool scope, the hero before, during and after a scan, the live card and the progress
// block, the order of the care surface's sections, the workflow and protection data tiles, the
// results section and the update sheet without an installer. Also the scan-state rules and the
// module texts the screen reads.

#include <gtest/gtest.h>

#include <algorithm>

#include "CorvaneApp/ModuleScreen/ModuleScreenPresenter.hpp"
#include "CorvaneApp/ModuleScreen/ModuleScreenPublisher.hpp"
#include "CorvaneApp/ModuleScreen/ModuleToolSymbols.hpp"
#include "CorvaneApp/Model/ScanTexts.hpp"
#include "CorvaneApp/ReviewViews/ResultsActionPanelPresenter.hpp"
#include "CorvaneCore/Scan/VellScanSelectionPlanner.hpp"
#include "CorvaneCore/Foundation/CorvaneModuleSummary.hpp"
#include "CorvaneUI/Tokens/ModuleStyle.hpp"
#include "CorvaneUI/Tokens/SymbolTable.hpp"

namespace corvane::app {
namespace {

// Tables further down hold these two policies by reference, so both live at namespace scope and
// outlast every test. moduleDirect is also the default argument of moduleInput, which makes a test
// that names no policy run in the direct edition.
const CorvaneDistributionPolicy moduleDirect("direct");
const CorvaneDistributionPolicy moduleStore("mac-app-store-free");
// An en dash, expected wherever a hero tile has no figure to show. It keeps "not known yet" apart
// from a real zero.
const std::string moduleDash = "\u2013";

// Builds an idle module that has never been scanned. Tests then switch on a scan, a report or a
// tool scope, so whatever a test does not set stays in that resting state.
ModuleScreenInput moduleInput(CorvaneModule module, const CorvaneDistributionPolicy& policy = moduleDirect) {
    ModuleScreenInput in;
    in.module = module;
    in.policy = policy;
    in.tools = ToolCatalog::defaultTools();
    in.preferredLocaleIdentifier = "en_US";
    // A fixed locale and UTC keep size and date texts the same on any machine that runs the tests.
    in.formatting = {"en_US", "UTC"};
    // Finished caption texts in field order: title, percentage, modules done, current work,
    // elapsed, time in this module, remaining, and the fraction. The presenter is expected to pass
    // them through or join them, so "4 of 7 modules" may stand beside a scan whose helper lists
    // four modules.
    in.captions = {"Scanning Files", "45%", "4 of 7 modules", "Indexing Pictures", "0:42", "0:09", "~0:51", 0.45};
    return in;
}

// A scan of clean, guard, tune and files in which `current` runs and `completed` modules are done.
void moduleScanning(ModuleScreenInput& in, CorvaneModule current, std::int64_t completed) {
    // A module's index here becomes its displayPosition: clean 0, guard 1, tune 2, files 3.
    // Reordering the array changes which modules count as done or waiting in the tests below.
    const CorvaneModule order[] = {CorvaneModule::clean, CorvaneModule::guardModule, CorvaneModule::tune,
                                   CorvaneModule::files};
    // The scanning flag exists on the input and again inside the scan facts. Both are set together
    // so that the button and the scan-state rules see the same scan.
    in.isScanning = true;
    // The second flag is pause and the third is cancellation, as the live card test shows. Setting
    // the whole state here also clears a pause left by an earlier step when a test reuses its
    // input.
    in.scanControlState = {true, false, false, false};
    in.scan.isScanning = true;
    in.scan.hasProgress = true;
    in.scan.currentModule = current;
    in.scan.completedModules = completed;
    // A module missing from the array is marked as outside the scan, and its displayPosition is
    // left as it was. Tests use this with cloud and Local AI.
    const auto found = std::find(std::begin(order), std::end(order), in.module);
    in.scan.inActiveScanScope = found != std::end(order);
    if (found != std::end(order)) in.scan.displayPosition = static_cast<std::size_t>(found - std::begin(order));
}

// Gives the module a finished report. Passing {} means "scanned, nothing found", which differs
// from never having called this. The call overwrites findings and displayCandidateCount, so a test
// that wants its own value in either must set it afterwards.
void moduleResult(ModuleScreenInput& in, ModuleFindingFigures figures) {
    in.scan.hasReport = true;
    // A constant moment, so the "Updated" text can be compared with a formatted date.
    in.reportCompletedAt = Date{std::chrono::seconds(1'765'000'000)};
    in.displayCandidateCount = figures.count;
    in.findings = figures;
}

// Puts a tool in guided scope with its own match count and size, independent of the module's
// findings. The lookup result is dereferenced directly, so the id must be one the shared catalogue
// holds.
ToolLaunch moduleLaunch(CorvaneToolID id, std::int64_t matches = 3, std::int64_t bytes = 1'500'000) {
    ToolLaunch launch;
    launch.tool = *ToolCatalog::shared().tool(id);
    launch.matchingCandidateCount = matches;
    launch.matchingBytes = bytes;
    return launch;
}

bool moduleHas(const ModuleScreenPresentation& p, ModuleSection section) {
    return std::find(p.sections.begin(), p.sections.end(), section) != p.sections.end();
}

// Expected sizes come from the formatter with the same locale and zone as moduleInput. The tests
// therefore pin which byte count is shown, not how a size is spelled.
std::string moduleSize(std::int64_t bytes) { return LocaleFormatters("en_US", {"en_US", "UTC"}).fileSize(bytes); }

// ---- Pages

TEST(ModuleScreenPages, EachEditionGivesEachModuleItsPage) {
    // The same module can lead to different pages: guard is an edition notice titled "Privacy" in
    // the store and a care surface titled "Guard" in the direct edition. Monitor keeps its own
    // page in both, and Silicon Health still has its care surface in the store.
    const struct {
        CorvaneModule module;
        const CorvaneDistributionPolicy& policy;
        ModulePage page;
        const char* title;
    } cases[] = {
        {CorvaneModule::shredder, moduleStore, ModulePage::edition, "Shredder"},
        {CorvaneModule::guardModule, moduleStore, ModulePage::edition, "Privacy"},
        {CorvaneModule::clean, moduleStore, ModulePage::edition, "Clean"},
        {CorvaneModule::siliconHealth, moduleStore, ModulePage::surface, "Silicon Health"},
        {CorvaneModule::monitor, moduleStore, ModulePage::monitor, "Monitor"},
        {CorvaneModule::shredder, moduleDirect, ModulePage::shredder, "Shredder"},
        {CorvaneModule::monitor, moduleDirect, ModulePage::monitor, "Monitor"},
        {CorvaneModule::guardModule, moduleDirect, ModulePage::surface, "Guard"},
    };
    for (const auto& c : cases) {
        const auto p = ModuleScreenPresenter::present(moduleInput(c.module, c.policy));
        EXPECT_EQ(p.page, c.page) << toString(c.module) << " " << c.policy.channel();
        // Holds for all rows: the screen takes its title from the shared title() function for that
        // edition. The literal in the table is compared for edition pages.
        EXPECT_EQ(p.title, std::string(title(c.module, c.policy))) << toString(c.module);
        if (c.page == ModulePage::edition) {
            EXPECT_EQ(p.title, c.title);
            EXPECT_EQ(p.eyebrow, "Edition");
            EXPECT_EQ(p.editionHeadline, "Not available in the App Store edition");
            // An edition page carries its notice and no care-surface sections, so nothing below
            // the headline is offered for a module the edition lacks.
            EXPECT_TRUE(p.sections.empty());
        }
        if (c.page == ModulePage::surface) {
            EXPECT_EQ(p.eyebrow, "Care surface");
        }
    }
}

// ---- Scan button

TEST(ModuleScreenHeader, ScanButtonFollowsAnyScanAndActionRun) {
    auto idle = moduleInput(CorvaneModule::tune);
    auto p = ModuleScreenPresenter::present(idle);
    EXPECT_EQ(p.scanButton.title, "Scan Tune");
    EXPECT_TRUE(p.scanButton.enabled);
    EXPECT_EQ(p.scanButton.accessibilityLabel, "Scan Tune");
    EXPECT_EQ(p.scanButton.accessibilityHint, "Runs a scan for the Tune care surface.");
    EXPECT_EQ(p.scanButton.symbol, "arrow.triangle.2.circlepath");

    // A scan of another module still reads "Scanning…" here.
    auto scanning = moduleInput(CorvaneModule::tune);
    moduleScanning(scanning, CorvaneModule::clean, 0);
    // The helper placed tune in the scan at index 2. This takes it out again, leaving a scan that
    // does not concern tune at all.
    scanning.scan.inActiveScanScope = false;
    p = ModuleScreenPresenter::present(scanning);
    EXPECT_EQ(p.scanButton.title, "Scanning\u2026");
    EXPECT_FALSE(p.scanButton.enabled);
    EXPECT_EQ(p.scanButton.accessibilityLabel, "Scanning Tune");

    // Running actions disable the button but leave its title alone. The wording follows the scan,
    // while the enabled state follows both the scan and the action run.
    auto executing = moduleInput(CorvaneModule::tune);
    executing.isExecutingActions = true;
    p = ModuleScreenPresenter::present(executing);
    EXPECT_EQ(p.scanButton.title, "Scan Tune");
    EXPECT_FALSE(p.scanButton.enabled);
}

// ---- Tool scope

TEST(ModuleScreenToolScope, NarrowsSafeReviewBlockedButNotFindings) {
    auto in = moduleInput(CorvaneModule::files);
    // Read by position: 2 findings of 5,000,000 bytes, with 1 safe, 1 review and 0 blocked in
    // slots four to six. These are the figures for the tool's scope. The next line must follow
    // this call, since the call sets the display count to 2.
    moduleResult(in, {2, 5'000'000, 0, 1, 1, 0, 3'000'000, 2'000'000, 0});
    in.displayCandidateCount = 40; // the module's whole count, as the view model gives it
    in.activeToolLaunch = moduleLaunch(CorvaneToolID::largeAndOldFiles);
    const auto p = ModuleScreenPresenter::present(in);
    ASSERT_FALSE(p.sections.empty());
    // The banner comes before the hero, so the scope is announced above the figures it narrows.
    EXPECT_EQ(p.sections.front(), ModuleSection::toolBanner);
    EXPECT_EQ(p.banner.toolID, "large-and-old-files");
    EXPECT_EQ(p.banner.pill, "Tool scope");
    // Matches and size come from the launch (3 and 1,500,000 bytes), not from the findings (2 and
    // 5,000,000 bytes). The differing numbers show which source the line reads.
    EXPECT_EQ(p.banner.matchLine, "3 matches \u00B7 " + moduleSize(1'500'000));
    // Zero takes the plural and one takes the singular. The size changes to 4096 as well, which
    // shows that the whole line is rebuilt from the new launch.
    for (const auto& [count, words] : {std::pair<std::int64_t, const char*>{0, "0 matches"}, {1, "1 match"}}) {
        in.activeToolLaunch = moduleLaunch(CorvaneToolID::largeAndOldFiles, count, 4096);
        EXPECT_EQ(ModuleScreenPresenter::present(in).banner.matchLine, std::string(words) + " \u00B7 " + moduleSize(4096));
    }
    // p was built before the loop and has not changed, but the loop left another launch in the
    // input. This restores the one p was built from before its tool name is read.
    in.activeToolLaunch = moduleLaunch(CorvaneToolID::largeAndOldFiles);
    EXPECT_EQ(p.banner.exitAccessibilityLabel, "Exit " + in.activeToolLaunch->tool.displayName + " tool scope");
    // The Findings value is the display count of 40, while its size detail and the three other
    // tiles use the scoped figures. Taking all four from one source would turn this into 2.
    EXPECT_EQ(p.hero.stats[0].valueText, "40");
    EXPECT_EQ(p.hero.stats[1].count, 1);
    EXPECT_EQ(p.hero.stats[2].count, 1);
    EXPECT_EQ(p.hero.stats[3].count, 0);
    EXPECT_EQ(p.hero.stats[0].detail, moduleSize(5'000'000));
    EXPECT_EQ(p.results.eyebrow, "Tool-scoped findings");
    EXPECT_EQ(p.results.title, "Scoped results");
    EXPECT_EQ(toolScopeExitMessage(),
              "Exited the guided tool scope \u2014 all findings for this surface are shown again.");
}

TEST(ModuleScreenToolScope, AnotherModulesLaunchLeavesThisScreenAlone) {
    auto in = moduleInput(CorvaneModule::clean);
    // The tool's parent is files and the screen shows clean, so the launch must have no effect
    // here: no banner, an empty tool id, and clean's ordinary heading and empty-state text.
    in.activeToolLaunch = moduleLaunch(CorvaneToolID::largeAndOldFiles);
    const auto p = ModuleScreenPresenter::present(in);
    EXPECT_FALSE(moduleHas(p, ModuleSection::toolBanner));
    EXPECT_TRUE(p.banner.toolID.empty());
    EXPECT_EQ(p.results.eyebrow, "Findings");
    EXPECT_EQ(p.results.empty.detail, emptyStateDetail(CorvaneModule::clean, false, std::nullopt, moduleDirect));
}

TEST(ModuleScreenToolScope, EmptyScopeSpeaksOfTheTool) {
    auto in = moduleInput(CorvaneModule::files);
    // A report with no findings, so the title reads "No findings" rather than "Not scanned yet".
    // The detail still speaks of the tool, because an active scope outranks the module's own text.
    moduleResult(in, {});
    in.activeToolLaunch = moduleLaunch(CorvaneToolID::duplicateFinder, 0, 0);
    const auto p = ModuleScreenPresenter::present(in);
    EXPECT_EQ(p.results.body, ModuleResultsBody::empty);
    EXPECT_EQ(p.results.empty.title, "No findings");
    EXPECT_EQ(p.results.empty.detail, "The active " + in.activeToolLaunch->tool.displayName +
                                          " scope has no matching items in the current report. Scan this module "
                                          "again or open another workflow.");
    EXPECT_EQ(p.results.eyebrow, "Tool-scoped findings");
    EXPECT_EQ(p.results.title, "Scoped results");
}

// ---- Hero

TEST(ModuleScreenHero, NeverScanned) {
    const auto p = ModuleScreenPresenter::present(moduleInput(CorvaneModule::clean));
    // An ASSERT, because the loop below indexes four tiles and must not run on a shorter list.
    ASSERT_EQ(p.hero.stats.size(), 4u);
    EXPECT_EQ(p.hero.eyebrow, "CLEAN");
    EXPECT_EQ(p.hero.headline, "Safe cleanup across system junk and app clutter.");
    // This order is relied on throughout: tile 0 is Findings, 1 Safe, 2 Review and 3 Blocked.
    // Other tests address the tiles by index alone.
    const char* titles[] = {"Findings", "Safe", "Review", "Blocked"};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& stat = p.hero.stats[i];
        EXPECT_EQ(stat.title, titles[i]);
        // Without a report the value is a dash and counted is false, so the tile does not claim
        // that zero findings were found.
        EXPECT_EQ(stat.valueText, moduleDash);
        EXPECT_FALSE(stat.counted);
        EXPECT_EQ(stat.tone, "neutral");
        EXPECT_EQ(stat.detail, i == 0 ? "Scan this module" : "Not scanned");
    }
    // A tile's spoken value is its shown value and its detail, joined by a comma.
    EXPECT_EQ(p.hero.stats[0].accessibilityValue, moduleDash + ", Scan this module");
    EXPECT_EQ(p.hero.accessibilityLabel, "Clean summary");
    // Before the first scan the spoken summary goes from headline to surface summary to state. The
    // sentence with the counts is left out, since there are none to read.
    EXPECT_EQ(p.hero.accessibilityValue, std::string(heroHeadline(CorvaneModule::clean, moduleDirect)) + " " +
                                             std::string(surfaceSummary(CorvaneModule::clean, moduleDirect)) +
                                             " Not scanned.");
}

TEST(ModuleScreenHero, BeingScannedAndQueued) {
    auto active = moduleInput(CorvaneModule::files);
    moduleScanning(active, CorvaneModule::files, 3);
    // The current work text takes the place of the Findings detail while this module runs. Once it
    // is reset further down, the detail falls back to "Scanning".
    active.currentWorkDescription = "Indexing Pictures";
    auto p = ModuleScreenPresenter::present(active);
    EXPECT_EQ(p.hero.stats[0].detail, "Indexing Pictures");
    for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(p.hero.stats[i].detail, "Classifying");
    // During the scan the spoken findings count is a number, here 0, while the three buckets stay
    // dashes because they are still being classified. The closing sentence joins the title and
    // percentage captions.
    EXPECT_EQ(p.hero.accessibilityValue, std::string(heroHeadline(CorvaneModule::files)) + " " +
                                             std::string(surfaceSummary(CorvaneModule::files)) + " 0 findings, " +
                                             moduleDash + " safe, " + moduleDash + " review, " + moduleDash +
                                             " blocked. Scanning Files, 45%.");
    active.currentWorkDescription.reset();
    EXPECT_EQ(ModuleScreenPresenter::present(active).hero.stats[0].detail, "Scanning");

    auto queued = moduleInput(CorvaneModule::tune);
    // Tune stands at index 2, clean at index 0 is running and nothing is completed, so tune is
    // still waiting its turn.
    moduleScanning(queued, CorvaneModule::clean, 0);
    p = ModuleScreenPresenter::present(queued);
    EXPECT_EQ(p.hero.stats[0].detail, "Queued");
    EXPECT_EQ(p.hero.stats[1].detail, "Classifying");
    EXPECT_TRUE(p.hero.accessibilityValue.ends_with(" Queued in the current VellScan."));
}

TEST(ModuleScreenHero, ResultTonesAndBlockedDetail) {
    // The Blocked tile has two looks. At 0 it stays neutral with "No blocks", and at 2 it turns to
    // the danger tone with "Permission gate".
    const struct {
        std::int64_t blocked;
        const char* detail;
        const char* tone;
    } cases[] = {{0, "No blocks", "neutral"}, {2, "Permission gate", "danger"}};
    for (const auto& c : cases) {
        auto in = moduleInput(CorvaneModule::clean);
        moduleResult(in, {5, 9'000'000, 0, 0, 3, c.blocked, 0, 9'000'000, 0});
        const auto p = ModuleScreenPresenter::present(in);
        // With a report in place zero is written as "0", not as the dash used before a scan.
        EXPECT_EQ(p.hero.stats[3].valueText, std::to_string(c.blocked));
        EXPECT_EQ(p.hero.stats[3].detail, c.detail);
        EXPECT_EQ(p.hero.stats[3].tone, c.tone);
        // Nothing safe: 0 in the brand tone over the size of no bytes.
        EXPECT_EQ(p.hero.stats[1].valueText, "0");
        EXPECT_TRUE(p.hero.stats[1].counted);
        EXPECT_EQ(p.hero.stats[1].tone, "brand");
        EXPECT_EQ(p.hero.stats[1].detail, moduleSize(0));
        EXPECT_EQ(p.hero.stats[2].tone, "energy");
        EXPECT_TRUE(p.hero.accessibilityValue.ends_with(" Last scan results are available."));
    }
}

// ---- Live card and progress block

TEST(ModuleScreenLive, CardFollowsPauseAndCancel) {
    auto in = moduleInput(CorvaneModule::tune);
    moduleScanning(in, CorvaneModule::tune, 2);
    // Zero findings together with one issue checks that the card names both counts even when one
    // is zero. The wording keeps "(s)" for any number, and the module name is in lower case.
    in.progressModuleFindings = 0;
    in.progressModuleIssues = 1;
    auto p = ModuleScreenPresenter::present(in);
    ASSERT_TRUE(moduleHas(p, ModuleSection::liveStatus));
    EXPECT_EQ(p.live.stateLabel, "Scanning");
    EXPECT_EQ(p.live.detail, "4 of 7 modules \u00B7 0 tune finding(s), 1 issue(s).");
    EXPECT_EQ(p.live.cancelTitle, "Cancel");
    EXPECT_TRUE(p.live.cancelEnabled);
    // The shown caption is in capitals, while the spoken text below says "This module". The two
    // are separate texts for the same metric.
    EXPECT_EQ(p.live.metrics[1].caption, "THIS MODULE");
    // The spoken order is state, title, percentage, detail, the three times and finally the
    // current work. The work text comes last so that it can drop out without disturbing the rest.
    EXPECT_EQ(p.live.accessibilityValue, "Scanning, Scanning Files, 45%, " + p.live.detail +
                                             ", Elapsed 0:42, This module 0:09, Remaining ~0:51, Indexing Pictures");

    // Pause and cancellation are both set, to show which one the label follows. paused stays true
    // underneath even though the state reads "Stopping".
    in.scanControlState = {true, true, true, false};
    // With no work text its part must vanish together with its comma. That is why the value below
    // has to end exactly in "Remaining ~0:51".
    in.captions.workDetailText.clear();
    p = ModuleScreenPresenter::present(in);
    EXPECT_EQ(p.live.stateLabel, "Stopping"); // cancellation wins over pause
    EXPECT_EQ(p.live.cancelTitle, "Stopping");
    EXPECT_EQ(p.live.cancelAccessibilityLabel, "Stopping scan");
    EXPECT_FALSE(p.live.cancelEnabled);
    EXPECT_TRUE(p.live.paused);
    EXPECT_TRUE(p.live.accessibilityValue.ends_with("Remaining ~0:51"));

    in.scanControlState = {true, true, false, false};
    EXPECT_EQ(ModuleScreenPresenter::present(in).live.stateLabel, "Paused");

    // Another module running: no card here.
    moduleScanning(in, CorvaneModule::clean, 0);
    // The helper made clean the running module, so tune is now queued. The card belongs to the
    // module being scanned, not to all modules in the scan.
    EXPECT_FALSE(moduleHas(ModuleScreenPresenter::present(in), ModuleSection::liveStatus));
}

TEST(ModuleScreenLive, ProgressBlockDetail) {
    // An estimate of 0 counts as no estimate: 1200 with 0 gives "1200 files checked", never "1200
    // of 0". The work text replaces "Scanning files" when there is one. With nothing checked yet
    // the general sentence appears even with an estimate of 5000. Clean gets that sentence at 50
    // of 100 too, since its detail has no item count.
    const struct {
        CorvaneModule module;
        std::int64_t scanned;
        std::optional<std::int64_t> estimate;
        std::optional<std::string> work;
        const char* detail;
    } cases[] = {
        {CorvaneModule::files, 1200, 5000, std::nullopt, "Scanning files \u00B7 1200 of 5000 files checked."},
        {CorvaneModule::files, 1200, 0, std::nullopt, "Scanning files \u00B7 1200 files checked."},
        {CorvaneModule::files, 1200, std::nullopt, "Hashing", "Hashing \u00B7 1200 files checked."},
        {CorvaneModule::localAI, 7, 9, std::nullopt, "Mapping Local AI artifacts \u00B7 7 of 9 locations checked."},
        {CorvaneModule::files, 0, 5000, std::nullopt,
         "Files is being scanned now. Results appear here as soon as this module completes."},
        {CorvaneModule::clean, 50, 100, std::nullopt,
         "Clean is being scanned now. Results appear here as soon as this module completes."},
    };
    for (const auto& c : cases) {
        auto in = moduleInput(c.module);
        // Local AI is not in the helper's module list, so its row has inActiveScanScope false. It
        // still shows progress, because being the current module is enough to count as active.
        moduleScanning(in, c.module, 0);
        in.scannedItemCount = c.scanned;
        in.estimatedItemCount = c.estimate;
        in.currentWorkDescription = c.work;
        const auto p = ModuleScreenPresenter::present(in);
        EXPECT_EQ(p.results.body, ModuleResultsBody::progress) << c.detail;
        EXPECT_EQ(p.results.progress.detail, c.detail);
        // The pill, the spoken value and the section's trailing text all repeat the percentage
        // caption, so the three cannot disagree on screen.
        EXPECT_EQ(p.results.progress.pillText, "45%");
        EXPECT_EQ(p.results.progress.pillTone, "brand");
        EXPECT_EQ(p.results.progress.accessibilityValue, std::string("45%, ") + c.detail);
        EXPECT_EQ(p.results.trailing, "45%");
    }
}

// Queued and running share the progress body, so the wording and the tone must tell them apart. A
// queued module gets "Queued" in the soft tone where a running one shows its percentage in the
// brand tone.
TEST(ModuleScreenLive, QueuedModuleWaits) {
    auto in = moduleInput(CorvaneModule::tune);
    moduleScanning(in, CorvaneModule::clean, 0);
    const auto p = ModuleScreenPresenter::present(in);
    EXPECT_EQ(p.results.body, ModuleResultsBody::progress);
    EXPECT_EQ(p.results.progress.title, "Waiting for Tune");
    EXPECT_EQ(p.results.progress.detail, "Tune is queued behind earlier VellScan modules.");
    EXPECT_EQ(p.results.progress.pillText, "Queued");
    EXPECT_EQ(p.results.progress.pillTone, "soft");
    // The work caption is still "Indexing Pictures" in the input, but it describes the module now
    // running. Showing it here would credit tune with clean's work.
    EXPECT_TRUE(p.results.progress.workText.empty());
    EXPECT_EQ(p.results.progress.accessibilityLabel, "Tune queued");
    EXPECT_EQ(p.results.trailing, "Queued");
}

// ---- Scan state

TEST(ModuleScreenScanState, TableOfScanPositions) {
    // All rows ask about files. In "waiting" its position 3 is not below 0 completed modules, so
    // it is queued. In "done earlier" position 1 is below 3, so it has a result even without a
    // report. In "no progress yet" it is in the scan but neither active nor queued, and its old
    // report does not count as a result. Outside the scan the report alone decides.
    const struct {
        const char* name;
        bool scanning, inScope, progress;
        std::optional<CorvaneModule> current;
        std::int64_t completed;
        bool finished;
        std::optional<std::size_t> position;
        bool report;
        ModuleScanState expected; // inScan, active, queued, result
    } cases[] = {
        {"idle with report", false, false, false, std::nullopt, 0, false, std::nullopt, true, {false, false, false, true}},
        {"idle without report", false, false, false, std::nullopt, 0, false, std::nullopt, false, {false, false, false, false}},
        {"running here", true, true, true, CorvaneModule::files, 3, false, 3, true, {true, true, false, false}},
        {"waiting", true, true, true, CorvaneModule::clean, 0, false, 3, true, {true, false, true, false}},
        {"done earlier", true, true, true, CorvaneModule::tune, 3, false, 1, false, {true, false, false, true}},
        {"all finished", true, true, true, std::nullopt, 4, true, 3, false, {true, false, false, true}},
        {"no progress yet", true, true, false, std::nullopt, 0, false, 3, true, {true, false, false, false}},
        {"outside the scan", true, false, true, CorvaneModule::clean, 0, false, std::nullopt, true, {false, false, false, true}},
    };
    for (const auto& c : cases) {
        // Filled by position, in the same order as the row's fields between name and expected. Two
        // of the booleans swapped would still compile, so keep both orders in step.
        const ModuleScanFacts facts{c.scanning, c.inScope, c.progress, c.current, c.completed, c.finished, c.position, c.report};
        EXPECT_EQ(moduleScanState(CorvaneModule::files, facts), c.expected) << c.name;
    }
    // The report flag is true here, so an earlier result exists. The running module must list
    // nothing all the same.
    const ModuleScanFacts running{true, true, true, CorvaneModule::files, 3, false, 3, true};
    EXPECT_TRUE(moduleScanState(CorvaneModule::files, running).listsNothing());
}

// ---- Sections

std::vector<CorvaneTool> moduleTools(CorvaneModule module, int count) {
    std::vector<CorvaneTool> tools;
    for (int i = 0; i < count; ++i) {
        // Copies a real catalogue entry, so its id has a known symbol, and then changes the parent
        // and the name. count must not exceed the size of the default catalogue, since the index
        // is not checked.
        CorvaneTool tool = ToolCatalog::defaultTools()[static_cast<std::size_t>(i)];
        tool.parentModule = module;
        tool.displayName = "Tool " + std::to_string(i + 1);
        tools.push_back(tool);
    }
    return tools;
}

TEST(ModuleScreenSections, WorkflowGridCountsEveryToolAndShowsSix) {
    // The grid stops at six tiles while the trailing text counts all tools. Seven tools give six
    // tiles and "7 tools", six give six of both, and a single one takes the singular "1 tool".
    const struct {
        int tools;
        std::size_t tiles;
        const char* trailing;
    } cases[] = {{7, 6, "7 tools"}, {6, 6, "6 tools"}, {1, 1, "1 tool"}};
    for (const auto& c : cases) {
        auto in = moduleInput(CorvaneModule::clean);
        in.tools = moduleTools(CorvaneModule::clean, c.tools);
        const auto p = ModuleScreenPresenter::present(in);
        EXPECT_TRUE(moduleHas(p, ModuleSection::workflowGrid));
        EXPECT_EQ(p.workflowTiles.size(), c.tiles);
        EXPECT_EQ(p.workflowTrailing, c.trailing);
        EXPECT_EQ(p.workflowTitle, "Focused clean workflows");
        EXPECT_EQ(p.workflowEyebrow, "Tools");
        // front() is valid because each row supplies at least one tool. It also shows that the
        // tiles keep the order of the input, as the first tile is "Tool 1".
        const auto& tile = p.workflowTiles.front();
        EXPECT_EQ(tile.title, "Tool 1");
        EXPECT_EQ(tile.icon, toolSymbolName(in.tools.front().id));
        EXPECT_EQ(tile.accessibilityLabel, "Open Tool 1");
        EXPECT_EQ(tile.accessibilityValue, "Clean");
        EXPECT_EQ(tile.kindPill, "Tool");
    }
    auto none = moduleInput(CorvaneModule::clean);
    none.tools.clear();
    // With no tools the whole section goes, heading included, instead of standing there as an
    // empty grid.
    EXPECT_FALSE(moduleHas(ModuleScreenPresenter::present(none), ModuleSection::workflowGrid));
    // The store edition never lists the malware finder.
    auto store = moduleInput(CorvaneModule::guardModule, moduleStore);
    // This is the presenter's own filter, not the test helper of the same name above. The policy
    // decides what it drops.
    for (const auto& tool : ModuleScreenPresenter::moduleTools(CorvaneModule::guardModule, store.tools, moduleStore)) {
        EXPECT_NE(tool.id, CorvaneToolID::malwareFinder);
    }
}

TEST(ModuleScreenSections, OrderByModule) {
    using S = ModuleSection;
    // These inputs are named variables because the table below holds references to them.
    // Temporaries would be gone before the loop reads them.
    auto silicon = moduleInput(CorvaneModule::siliconHealth);
    moduleResult(silicon, {1, 0, 0, 0, 1, 0, 0, 0, 0});
    auto siliconEmpty = moduleInput(CorvaneModule::siliconHealth);
    // Scanned with nothing found. The Silicon Health block and extras are missing from its
    // expected list, so findings bring them in, not the mere presence of a report.
    moduleResult(siliconEmpty, {});
    auto localAI = moduleInput(CorvaneModule::localAI);
    moduleResult(localAI, {2, 10, 0, 0, 2, 0, 0, 10});
    auto localAIEmpty = moduleInput(CorvaneModule::localAI);
    // The inventory stands on the apps page even before a scan, while the results section waits
    // for a report. The two apps inputs differ in nothing but that report.
    auto apps = moduleInput(CorvaneModule::apps);
    auto appsScanned = moduleInput(CorvaneModule::apps);
    moduleResult(appsScanned, {});
    auto storage = moduleInput(CorvaneModule::storageMap);
    auto guardDirect = moduleInput(CorvaneModule::guardModule);
    const struct {
        const char* name;
        const ModuleScreenInput& input;
        std::vector<S> sections;
    } cases[] = {
        {"silicon with findings", silicon, {S::hero, S::siliconHealthBlock, S::siliconHealthExtras, S::workflowGrid, S::results}},
        {"silicon without", siliconEmpty, {S::hero, S::workflowGrid, S::results}},
        {"local AI with findings", localAI, {S::hero, S::localAIBlock, S::workflowGrid, S::results}},
        {"local AI without", localAIEmpty, {S::hero, S::workflowGrid, S::results}},
        {"apps unscanned", apps, {S::hero, S::appInventory}},
        {"apps scanned", appsScanned, {S::hero, S::appInventory, S::results}},
        {"storage map", storage, {S::hero, S::storageMapView, S::storageMapBlock, S::results}},
        {"guard", guardDirect, {S::hero, S::workflowGrid, S::databases, S::quarantine, S::results}},
    };
    // Whole vectors are compared, so a section that is added, dropped or moved fails here, not
    // just a missing one.
    for (const auto& c : cases) EXPECT_EQ(ModuleScreenPresenter::present(c.input).sections, c.sections) << c.name;

    // Without the malware scanner the guard module has no protection data and no quarantine.
    const auto store = ModuleScreenPresenter::present(moduleInput(CorvaneModule::guardModule, moduleStore));
    // In the store this module gets the edition page, whose section list is empty. Both sections
    // are therefore absent along with all the others.
    EXPECT_FALSE(moduleHas(store, S::databases));
    EXPECT_FALSE(moduleHas(store, S::quarantine));
}

TEST(ModuleScreenSections, DatabaseTiles) {
    auto in = moduleInput(CorvaneModule::guardModule);
    DatabaseStatusCard rules;
    rules.id = DatabaseStatusKind::safetyRules;
    rules.title = "Safety rules";
    rules.version = "2026.12.1";
    rules.itemCount = 0;
    rules.freshness = {DatabaseFreshnessStatus::missing, "", "No rules file was found."};
    // Starts as a copy of the rules card, so the version carries over. The kind, title, item count
    // and freshness are then replaced.
    DatabaseStatusCard signatures = rules;
    signatures.id = DatabaseStatusKind::malwareSignatures;
    signatures.title = "Malware signatures";
    signatures.itemCount = 1234;
    signatures.freshness = {DatabaseFreshnessStatus::stale, "", "Older than a week."};
    in.databaseStatusCards = {rules, signatures};
    const auto p = ModuleScreenPresenter::present(in);
    ASSERT_EQ(p.databaseTiles.size(), 2u);
    EXPECT_EQ(p.databaseTitle, "Signatures & rules");
    EXPECT_EQ(p.databaseRefreshAccessibilityLabel, "Refresh protection data");
    // The symbol follows the kind of database and the tone follows its freshness: missing gives
    // danger, stale gives energy. The tiles keep the order of the cards.
    const auto& missing = p.databaseTiles[0];
    EXPECT_EQ(missing.symbol, "checkmark.shield");
    EXPECT_EQ(missing.freshnessLabel, "Missing");
    EXPECT_EQ(missing.freshnessTone, "danger");
    EXPECT_EQ(missing.itemsText, "0 items");
    // The spoken value joins the freshness, the version and the item count. The longer sentence
    // from the freshness record is not part of it.
    EXPECT_EQ(missing.accessibilityValue, "Missing, version 2026.12.1, 0 items");
    EXPECT_EQ(p.databaseTiles[1].symbol, "shield.lefthalf.filled");
    EXPECT_EQ(p.databaseTiles[1].freshnessTone, "energy");
    // The count is written without a thousands separator, even with the en_US locale.
    EXPECT_EQ(p.databaseTiles[1].itemsText, "1234 items");
}

// ---- Results

TEST(ModuleScreenResults, HeaderEmptyStateAndNotices) {
    auto never = moduleInput(CorvaneModule::clean);
    auto p = ModuleScreenPresenter::present(never);
    EXPECT_EQ(p.results.body, ModuleResultsBody::empty);
    EXPECT_EQ(p.results.empty.title, "Not scanned yet");
    EXPECT_EQ(p.results.empty.icon, "sparkles");
    EXPECT_EQ(p.results.empty.actionTitle, "Scan Clean");
    // There is no completion date before the first scan, so the header has nothing to put after
    // "Updated" and stays blank.
    EXPECT_TRUE(p.results.trailing.empty());

    auto scanned = moduleInput(CorvaneModule::clean);
    moduleResult(scanned, {});
    // Must come after moduleResult, which replaces the whole findings record and would set this
    // back to zero.
    scanned.findings.issueCount = 2;
    p = ModuleScreenPresenter::present(scanned);
    EXPECT_EQ(p.results.empty.title, "No findings");
    EXPECT_EQ(p.results.empty.detail, "No cleanup candidates were found for the current scan settings.");
    // Notices do not depend on findings: the body is the empty state, and the two issues are shown
    // as well.
    EXPECT_TRUE(p.results.showsIssues);
    EXPECT_EQ(p.results.issuesTitle, "Scan notices");
    EXPECT_EQ(p.results.trailing,
              "Updated " + LocaleFormatters("en_US", {"en_US", "UTC"}).date(*scanned.reportCompletedAt));

    auto listed = scanned;
    // The display count stays 0 here. That the body turns into a list shows it follows the count
    // in findings, the scoped figure, and not the display count.
    listed.findings.count = 3;
    EXPECT_EQ(ModuleScreenPresenter::present(listed).results.body, ModuleResultsBody::list);
    EXPECT_EQ(ModuleScreenPresenter::present(listed).results.scopeName, "Clean");

    // Another module being scanned: no button, header "Scanning" or "Scanned in current VellScan".
    auto other = moduleInput(CorvaneModule::cloud);
    moduleScanning(other, CorvaneModule::clean, 0);
    p = ModuleScreenPresenter::present(other);
    EXPECT_EQ(p.results.body, ModuleResultsBody::empty);
    // A scan is running elsewhere, so the empty state offers no scan button. An empty action title
    // is how the presenter says so.
    EXPECT_TRUE(p.results.empty.actionTitle.empty());
    // Cloud is not part of this scan, yet the header reads "Scanning", because the wording
    // reflects that a scan is running at all.
    EXPECT_EQ(p.results.trailing, "Scanning");
    auto doneEarlier = moduleInput(CorvaneModule::clean);
    // Clean is at index 0 and two modules are completed, so clean is already done although the
    // scan goes on. No report is set, and the header still says it was scanned.
    moduleScanning(doneEarlier, CorvaneModule::tune, 2);
    EXPECT_EQ(ModuleScreenPresenter::present(doneEarlier).results.trailing, "Scanned in current VellScan");
}

TEST(ModuleScreenSheets, UpdateRequestWithoutInstallerOffersClose) {
    auto in = moduleInput(CorvaneModule::apps);
    // Both requests are pending at once, and the two sheets are reported independently of each
    // other.
    in.updateRequestPending = true;
    in.uninstallPending = true;
    auto p = ModuleScreenPresenter::present(in);
    EXPECT_TRUE(p.updateSheet.presented);
    // A missing installer does not suppress the sheet. It opens with an explanation and a Close
    // button, so the request gets an answer.
    EXPECT_FALSE(p.updateSheet.hasInstaller);
    EXPECT_EQ(p.updateSheet.missingInstallerText, "Update installer is not configured.");
    EXPECT_EQ(p.updateSheet.closeTitle, "Close");
    EXPECT_TRUE(p.uninstallSheetPresented);
    // Both sheets belong to every module's care surface.
    in.module = CorvaneModule::files;
    in.hasUpdateInstaller = true;
    p = ModuleScreenPresenter::present(in);
    EXPECT_TRUE(p.updateSheet.presented);
    EXPECT_TRUE(p.updateSheet.hasInstaller);
}

TEST(ModuleScreenSheets, AppsPageReadsTheInventoryOnlyWhenNoneIsReadOrRunning) {
    // The first row meets all three conditions: the apps page, no apps read yet and no read under
    // way. Each later row breaks exactly one of them, so a condition that was dropped would show
    // up in its own row.
    const struct {
        CorvaneModule module;
        std::int64_t apps;
        bool reading;
        bool loads;
    } cases[] = {
        {CorvaneModule::apps, 0, false, true},
        {CorvaneModule::apps, 0, true, false},
        {CorvaneModule::apps, 4, false, false},
        {CorvaneModule::files, 0, false, false},
    };
    for (const auto& c : cases) {
        auto in = moduleInput(c.module);
        in.installedAppCount = c.apps;
        in.isScanningAppInventory = c.reading;
        EXPECT_EQ(ModuleScreenPresenter::present(in).loadsAppInventoryOnAppear, c.loads)
            << toString(c.module) << " " << c.apps << " " << c.reading;
    }
}

// ---- Figures of a list

TEST(ModuleScreenFigures, IndexFiguresAreThePlannersPlan) {
    using S = SafetyClassification;
    using B = RemovalBehavior;
    // Sizes run from 1000 to 8000 and add up to 36,000. The first two rows are selected, the two
    // log rows are for review, and the blocked and high-risk rows count as blocked. The remaining
    // two are named further down. That puts two findings in each of four buckets.
    const struct {
        CandidateKind kind;
        S safety;
        B behavior;
        bool batch;
        std::int64_t bytes;
    } rows[] = {
        {CandidateKind::userCache, S::safeDefault, B::moveToTrash, false, 1000},
        {CandidateKind::userCache, S::safeDefault, B::quarantine, false, 2000},
        {CandidateKind::userCache, S::safeDefault, B::revealOnly, false, 3000},
        {CandidateKind::userLog, S::reviewRecommended, B::moveToTrash, true, 4000},
        {CandidateKind::userLog, S::reviewRecommended, B::moveToTrash, false, 5000},
        {CandidateKind::largeFile, S::reviewRecommended, B::moveToTrash, false, 6000},
        {CandidateKind::systemCache, S::blocked, B::moveToTrash, false, 7000},
        {CandidateKind::malwareThreat, S::highRisk, B::quarantine, false, 8000},
    };
    std::vector<ScanCandidate> list;
    for (const auto& row : rows) {
        ScanCandidate candidate;
        // The id and the path take the list's size before the push, so both carry the same number
        // and are unique. The paths are siblings, which keeps a nested folder from affecting the
        // byte totals.
        candidate.id = "id-" + std::to_string(list.size());
        candidate.kind = row.kind;
        candidate.safety = row.safety;
        candidate.behavior = row.behavior;
        candidate.sizeBytes = row.bytes;
        candidate.path = "~/item-" + std::to_string(list.size());
        // The mark for batch cleanup is a metadata entry with the text "true". Rows without it
        // carry no entry at all, rather than one saying false.
        if (row.batch) candidate.metadata["batchCleanupEligible"] = "true";
        list.push_back(candidate);
    }
    const auto figures = moduleFindingFigures(*ResultsIndex::build(list));
    // The executor gets made-up folders because the test asks for a plan and runs no action, so no
    // real home or quarantine folder comes into it.
    const auto plan = VellScanSelectionPlanner(ActionExecutor("/nonexistent/quarantine", "/nonexistent/home")).plan(list);
    EXPECT_EQ(figures.count, 8);
    EXPECT_EQ(figures.totalBytes, 36000);
    EXPECT_EQ(figures.selectedCount, static_cast<std::int64_t>(plan.selectedCount()));
    EXPECT_EQ(figures.selectedBytes, plan.selectedBytes);
    EXPECT_EQ(figures.reviewCount, static_cast<std::int64_t>(plan.reviewCount()));
    EXPECT_EQ(figures.reviewBytes, plan.reviewBytes);
    EXPECT_EQ(figures.blockedCount, static_cast<std::int64_t>(plan.blockedCount()));
    // Fixed numbers stand beside the comparison with the plan. If the index and the planner
    // drifted together, the comparison alone would still pass.
    EXPECT_EQ(figures.selectedCount, 2);
    EXPECT_EQ(figures.blockedCount, 2);
    // The reveal-only safe finding and the large file go through guided workflows.
    EXPECT_EQ(figures.workflowCount, static_cast<std::int64_t>(plan.manualWorkflowCount()));
    EXPECT_EQ(figures.workflowCount, 2);
    // The four buckets must divide the findings without gap or overlap: 2 + 2 + 2 + 2 = 8. A
    // finding counted twice or nowhere breaks this sum.
    EXPECT_EQ(figures.selectedCount + figures.reviewCount + figures.blockedCount + figures.workflowCount,
              figures.count);
}

// Clean's header read "Review 1" over Next actions' "Review 0" for one broken autostart entry the
// batch flow takes: the panel's cell counted only the row-by-row findings. Both Review figures are
// the findings to review (batch and row-by-row, each listed finding once) with the bytes acting
// frees, a folder's own listed children counted through it.
TEST(ModuleScreenFigures, HeaderAndNextActionsShowOneReviewFigure) {
    using S = SafetyClassification;
    // The id and the display name copy the path before it is moved into the candidate. Moving it
    // first would leave both of them with a moved-from string.
    const auto finding = [](std::string path, S safety, bool batch, std::int64_t bytes) {
        ScanCandidate candidate;
        candidate.id = path;
        candidate.module = CorvaneModule::clean;
        candidate.kind = CandidateKind::userCache;
        candidate.displayName = path;
        candidate.path = std::move(path);
        candidate.safety = safety;
        candidate.behavior = RemovalBehavior::moveToTrash;
        candidate.sizeBytes = bytes;
        if (batch) candidate.metadata["batchCleanupEligible"] = "true";
        return candidate;
    };
    auto brokenEntry = finding("~/.config/autostart/gone.desktop", S::reviewRecommended, true, 4096);
    brokenEntry.kind = CandidateKind::brokenLoginItem;
    // A large safe finding that sits beside the review entries. Its 41,943,040 bytes must not leak
    // into either Review figure.
    const auto cache = finding("~/.cache/google-chrome", S::safeDefault, false, 41'943'040);
    // The mixed row adds up its sizes, 4096 + 5000 = 9096. In the folder row the logs lie inside
    // the tool folder, so two findings are counted but their bytes are not added: the figure is
    // 5000, not 7000.
    const struct {
        const char* name;
        std::vector<ScanCandidate> list;
        const char* count;
        std::int64_t bytes;
    } cases[] = {
        {"batch only", {cache, brokenEntry}, "1", 4096},
        {"row by row only", {cache, finding("~/.cache/tool", S::reviewRecommended, false, 5000)}, "1", 5000},
        {"batch and row by row", {brokenEntry, finding("~/.cache/tool", S::reviewRecommended, false, 5000)}, "2", 9096},
        {"a folder and its own logs", {finding("~/.cache/tool", S::reviewRecommended, false, 5000),
                                        finding("~/.cache/tool/logs", S::reviewRecommended, true, 2000)}, "2", 5000},
        {"nothing to review", {cache}, "0", 0},
    };
    for (const auto& c : cases) {
        // The header and the panel are both fed from this one index, so any difference between
        // their figures comes from the presenters.
        const auto index = ResultsIndex::build(c.list);
        auto in = moduleInput(CorvaneModule::clean);
        moduleResult(in, moduleFindingFigures(*index));
        const auto header = ModuleScreenPresenter::present(in).hero.stats[2];
        const auto panel = ResultsActionPanelPresenter::present(
                               {*index, "Clean", false, false, "", "en_US", {"en_US", "UTC"}})
                               .stats[2];
        // Stops the test if index 2 is no longer Review on either side, before two unrelated
        // figures are compared.
        ASSERT_EQ(header.title, "Review") << c.name;
        ASSERT_EQ(panel.label, "Review") << c.name;
        EXPECT_EQ(header.valueText, c.count) << c.name;
        EXPECT_EQ(panel.value, c.count) << c.name;
        EXPECT_EQ(header.detail, moduleSize(c.bytes)) << c.name;
        EXPECT_EQ(panel.detail, moduleSize(c.bytes)) << c.name;
    }
}

// A finding that none of Safe, Review and Blocked counts (here the swap baseline card, reveal only)
// showed as "Findings 1" over 0, 0 and 0: the Findings detail says how many go a guided way.
TEST(ModuleScreenHero, FindingsSayHowManyTheThreeBucketsLeaveToGuidedWorkflows) {
    // Rated safe, but its behavior is reveal-only, so the plan does not select it and the Safe
    // tile stays at 0. No size is set, which is why the detail below starts with the size of zero
    // bytes.
    ScanCandidate baseline;
    baseline.module = CorvaneModule::siliconHealth;
    baseline.kind = CandidateKind::ssdSwapWriteRisk;
    baseline.displayName = "Swap write baseline";
    baseline.safety = SafetyClassification::safeDefault;
    baseline.behavior = RemovalBehavior::revealOnly;
    auto in = moduleInput(CorvaneModule::siliconHealth);
    moduleResult(in, moduleFindingFigures(*ResultsIndex::build(std::vector<ScanCandidate>{baseline})));
    const auto p = ModuleScreenPresenter::present(in);
    EXPECT_EQ(p.hero.stats[0].valueText, "1");
    EXPECT_EQ(p.hero.stats[0].detail, moduleSize(0) + " \u00B7 1 guided");
    EXPECT_EQ(p.hero.stats[1].valueText, "0");
    EXPECT_EQ(p.hero.stats[2].valueText, "0");
    EXPECT_EQ(p.hero.stats[3].valueText, "0");
    // The spoken counts add a guided part after the blocked one. The trailing space belongs to the
    // match and shows that the state sentence follows.
    EXPECT_NE(p.hero.accessibilityValue.find("1 findings, 0 safe, 0 review, 0 blocked, 1 guided. "), std::string::npos);

    // With every finding in a bucket the detail is the size alone.
    auto cache = baseline;
    // With an ordinary cache kind and a move to the trash, the same safe finding becomes
    // selectable. It leaves the guided group, and the "guided" suffix goes with it.
    cache.kind = CandidateKind::userCache;
    cache.behavior = RemovalBehavior::moveToTrash;
    cache.sizeBytes = 4000;
    in.findings = moduleFindingFigures(*ResultsIndex::build(std::vector<ScanCandidate>{cache}));
    EXPECT_EQ(ModuleScreenPresenter::present(in).hero.stats[0].detail, moduleSize(4000));
}

// The storage map lists the home folder and its largest descendants; the banner added them all up
// (12.8 MB of findings for a 2.6 MB map). A map of the disk is no module total at all: its banner
// says how many nodes it guides through, and the results' total leaves them out.
TEST(ModuleScreenHero, StorageMapFindingsAreNoModuleTotal) {
    // Same order as in the helper above: the display name is copied from the path before the path
    // is moved.
    const auto node = [](std::string path, std::int64_t size) {
        ScanCandidate candidate;
        candidate.module = CorvaneModule::storageMap;
        candidate.kind = CandidateKind::storageNode;
        candidate.displayName = path;
        candidate.path = std::move(path);
        candidate.sizeBytes = size;
        return candidate;
    };
    // The first entry contains the other three, and .cache contains fontconfig, so adding them up
    // (7,088,000 bytes) would count the same data more than once.
    const std::vector<ScanCandidate> preview = {node("~", 2'600'000), node("~/.cache", 2'584'000),
                                                node("~/.cache/fontconfig", 1'900'000), node("~/.bashrc", 4'000)};
    const auto figures = moduleFindingFigures(*ResultsIndex::build(preview));
    EXPECT_EQ(figures.totalBytes, 0);
    auto in = moduleInput(CorvaneModule::storageMap);
    moduleResult(in, figures);
    // Here the size is left out altogether, unlike the swap baseline, which shows the size of zero
    // bytes before its guided count.
    EXPECT_EQ(ModuleScreenPresenter::present(in).hero.stats[0].detail, "4 guided");
}

// ---- Module texts and tool symbols

TEST(ModuleSurfaceTexts, CatalogueByModuleAndEdition) {
    EXPECT_EQ(ui::moduleStyle("vellScan").surfaceIcon, "bolt.circle");
    // vellScan and clean have no accent of their own: both must match the dashboard's, so a change
    // of that color has to reach all three.
    EXPECT_EQ(ui::moduleStyle("vellScan").accent, ui::moduleStyle("dashboard").accent);
    EXPECT_EQ(ui::moduleStyle("clean").accent, ui::moduleStyle("dashboard").accent);
    EXPECT_EQ(emptyStateIcon(CorvaneModule::vellScan), "tray");
    // vellScan has no headline or summary text, so both functions fall back to the module's name.
    EXPECT_EQ(heroHeadline(CorvaneModule::vellScan, moduleDirect), "VellScan");
    EXPECT_EQ(surfaceSummary(CorvaneModule::vellScan, moduleDirect), "VellScan");
    // These modules have no empty-state sentence of their own, so with a report they get the
    // general one.
    for (const auto module : {CorvaneModule::monitor, CorvaneModule::shredder, CorvaneModule::vellScan}) {
        EXPECT_EQ(emptyStateDetail(module, true, std::nullopt, moduleDirect), "No findings were produced for this module.");
    }
    EXPECT_EQ(emptyStateDetail(CorvaneModule::clean, false, std::nullopt, moduleDirect),
              "Run this module scan to populate findings, grouped tools, action eligibility, and safety classifications.");
    // The tool's text wins, report or not.
    EXPECT_EQ(emptyStateDetail(CorvaneModule::clean, false, std::string("Downloads"), moduleDirect),
              "The active Downloads scope has no matching items in the current report. Scan this module again or open "
              "another workflow.");

    // Row 0 is the direct edition and row 1 the store. The checks at the end of the test pick the
    // rows by index, so this order must stay. The store texts leave out protection and malware.
    const struct {
        const CorvaneDistributionPolicy& policy;
        const char* headline;
        const char* empty;
    } guardCases[] = {
        {moduleDirect, "Protection, privacy, and permission checks in one place.",
         "No malware, privacy, or permission review candidates were found."},
        {moduleStore, "Privacy traces and sensitive permission checks in one place.",
         "No privacy or permission review candidates were found."},
    };
    for (const auto& c : guardCases) {
        EXPECT_EQ(heroHeadline(CorvaneModule::guardModule, c.policy), c.headline);
        EXPECT_EQ(emptyStateDetail(CorvaneModule::guardModule, true, std::nullopt, c.policy), c.empty);
    }
    EXPECT_NE(surfaceSummary(CorvaneModule::guardModule, moduleDirect), surfaceSummary(CorvaneModule::guardModule, moduleStore));
    EXPECT_EQ(emptyStateIcon(CorvaneModule::guardModule), "shield.checkered");

    // The forms without an edition ask the running program's on every call.
    {
        // Switches the program's channel for this block alone. The destructor restores the earlier
        // one at the closing brace, so it must stay a named local in its own scope.
        const ScopedDistributionChannel store(std::string("mac-app-store-free"));
        EXPECT_EQ(heroHeadline(CorvaneModule::guardModule), guardCases[1].headline);
        EXPECT_EQ(emptyStateDetail(CorvaneModule::guardModule, true, std::nullopt), guardCases[1].empty);
    }
    // Back outside the block the direct text must return. This also requires the test program
    // itself to run in the direct edition.
    EXPECT_EQ(heroHeadline(CorvaneModule::guardModule), guardCases[0].headline);
}

TEST(ModuleSurfaceTexts, EveryToolSymbolAndModuleSymbolIsDrawable) {
    EXPECT_EQ(toolSymbolName(CorvaneToolID::mailAttachments), "paperclip");
    EXPECT_EQ(toolSymbolName(CorvaneToolID::localAIModels), "brain");
    // Runs through all tool ids, so a newly added tool without a drawable symbol fails here, and
    // the message names it. The next line does the same for modules.
    for (const auto id : allCorvaneToolIDs()) EXPECT_TRUE(ui::hasSymbol(toolSymbolName(id))) << toString(id);
    for (const auto module : allCorvaneModules()) EXPECT_TRUE(ui::hasSymbol(emptyStateIcon(module))) << toString(module);
    EXPECT_TRUE(ui::hasSymbol("scope"));
}

} // namespace
} // namespace corvane::app
