// The main window's frame: alert texts, footer status, sidebar rows and badges, detail screens and
// the onboarding gate, as the presenter computes them from the view model's records.

#include <gtest/gtest.h>

#include "CorvaneApp/Shell/ShellPresenter.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Scan/VellScanProgress.hpp"

namespace corvane::app {
namespace {

// Sizes in the formatters' plain English form, whatever the machine's locale.
LocaleFormatters shellFormatters() { return LocaleFormatters("en", FormattingEnvironment{"en_US_POSIX", "UTC"}); }

// Candidate shared by the alert tests. The name, path and reason are fixed because expected
// messages spell them out, and the default 1'000 bytes formats as "1 KB" since sizes use decimal
// units. There is no metadata, so a test that passes it on unchanged sees the fallback texts.
ScanCandidate shellCandidate(RemovalBehavior behavior, CandidateKind kind = CandidateKind::userCache,
                             std::int64_t size = 1'000) {
    ScanCandidate candidate;
    candidate.module = CorvaneModule::clean;
    candidate.kind = kind;
    candidate.displayName = "Cache";
    candidate.path = "~/Library/Caches/com.example";
    candidate.sizeBytes = size;
    candidate.safety = SafetyClassification::safeDefault;
    candidate.behavior = behavior;
    candidate.reason = "Rebuilt on demand.";
    return candidate;
}

TEST(ShellPresenterRowAlert, TitleButtonAndTailFollowTheBehaviour) {
    struct Case {
        RemovalBehavior behavior;
        const char* title;
        const char* button;
        const char* tail;
    };
    // The first three tails start with a blank line because they are a closing sentence. The
    // command and process tails start with a single newline because they carry on the list of
    // fields after "Path:". With no metadata the presenter falls back to "Provider-managed
    // cleanup", process "unknown" and signal "TERM".
    const Case cases[] = {
        {RemovalBehavior::moveToTrash, "Move this item to Trash?", "Move to Trash",
         "\n\nCorvane will move the item to Trash so you can recover it before emptying Trash."},
        {RemovalBehavior::removePermanently, "Permanently delete this item?", "Delete Permanently",
         "\n\nThis permanently deletes the item instead of moving it to Trash."},
        {RemovalBehavior::quarantine, "Quarantine this threat?", "Quarantine",
         "\n\nCorvane will move the item into quarantine so it can be reviewed or restored later."},
        {RemovalBehavior::providerCommand, "Run provider cleanup command?", "Run Command",
         "\nCommand: Provider-managed cleanup"},
        {RemovalBehavior::terminateProcess, "Quit memory-heavy process?", "Quit Process",
         "\nProcess: unknown\nSignal: TERM"},
    };
    for (const auto& c : cases) {
        const auto alert = manualActionAlert(shellCandidate(c.behavior), shellFormatters());
        EXPECT_EQ(alert.title, c.title);
        EXPECT_EQ(alert.confirmTitle, c.button);
        // The text before the tail is the same for all behaviours. It opens with the candidate's
        // reason, since no managementAction or wipePrompt is present to replace it.
        EXPECT_EQ(alert.message, std::string("Rebuilt on demand.\n\nItem: Cache\nModule: Clean\nSize: 1 KB\n"
                                             "Path: ~/Library/Caches/com.example") + c.tail)
            << c.title;
    }
}

TEST(ShellPresenterRowAlert, MetadataFillsExplanationProcessAndCommand) {
    auto process = shellCandidate(RemovalBehavior::terminateProcess);
    // Without a path the "Path:" line stays and reads "No path available", so the field list keeps
    // its shape.
    process.path.reset();
    // managementAction replaces "Rebuilt on demand." as the opening sentence, while pid and
    // terminationSignal replace the "unknown" and "TERM" fallbacks.
    process.metadata = {{"pid", "4242"}, {"terminationSignal", "KILL"}, {"managementAction", "Quit it."}};
    EXPECT_EQ(manualActionAlert(process, shellFormatters()).message,
              "Quit it.\n\nItem: Cache\nModule: Clean\nSize: 1 KB\nPath: No path available\nProcess: 4242\nSignal: KILL");

    // The wipe prompt wins over the management action, and the command is shown as it is.
    auto command = shellCandidate(RemovalBehavior::providerCommand);
    command.metadata = {{"wipePrompt", "Wipe?"}, {"managementAction", "Manage."}, {"providerCommand", "brew cleanup"}};
    const auto message = manualActionAlert(command, shellFormatters()).message;
    // Only the two ends are checked: the opening shows which explanation won, and the ending shows
    // that the command is the last line with nothing after it.
    EXPECT_TRUE(message.starts_with("Wipe?\n\n")) << message;
    EXPECT_TRUE(message.ends_with("\nCommand: brew cleanup")) << message;
}

TEST(ShellPresenterBatchAlert, CountsWordsButtonsAndKinds) {
    const auto formatters = shellFormatters();
    // One candidate: singular title, and the quarantine count is named even when 0.
    const auto one = batchActionAlert("Caches", {shellCandidate(RemovalBehavior::moveToTrash)}, false, formatters);
    EXPECT_EQ(one.title, "Clean 1 batch-safe item?");
    EXPECT_EQ(one.confirmTitle, "Move Batch to Trash");
    EXPECT_EQ(one.message,
              "Corvane will clean only the batch-safe Caches items shown in this section. It will move 1 item to "
              "Trash and quarantine 0 items, then skip high-risk, blocked, permanent-delete, provider-command, "
              "process, and system-workflow items.\n\nItems: 1\nSize: 1 KB\n\nUser caches: 1");

    // Any quarantine candidate changes the button; a safe-with-app-closed one adds the caution.
    auto closed = shellCandidate(RemovalBehavior::moveToTrash, CandidateKind::userLog, 2'000);
    closed.safety = SafetyClassification::safeWithAppClosed;
    // The false flag selects the ordinary batch clean. One candidate goes to Trash and one to
    // quarantine, so the title counts 2 while each count in the sentence stays singular. Sizes are
    // summed over both: 2'000 + 3'000 bytes gives "5 KB".
    const auto mixed = batchActionAlert(
        "Mixed", {closed, shellCandidate(RemovalBehavior::quarantine, CandidateKind::malwareThreat, 3'000)}, false,
        formatters);
    EXPECT_EQ(mixed.title, "Clean 2 batch-safe items?");
    EXPECT_EQ(mixed.confirmTitle, "Clean and Quarantine Batch");
    EXPECT_NE(mixed.message.find("move 1 item to Trash and quarantine 1 item, then"), std::string::npos) << mixed.message;
    // The fragment begins at the end of the preceding sentence and runs into the totals, which
    // pins the caution's position between them as well as its wording.
    EXPECT_NE(mixed.message.find("items.\n\nSome items are app or CLI caches. Close the listed tools before continuing "
                                 "so Corvane does not remove files from an active session.\n\nItems: 2\nSize: 5 KB"),
              std::string::npos)
        << mixed.message;

    // Zero candidates read "items".
    EXPECT_EQ(batchActionAlert("Empty", {}, false, formatters).title, "Clean 0 batch-safe items?");
}

TEST(ShellPresenterBatchAlert, PermanentDeleteFromTheCompareSheet) {
    // The true flag selects permanent deletion for the whole batch whatever each candidate's own
    // behaviour is: the quarantine candidate is counted among the 2 deleted and the button does
    // not mention quarantine. The sizes add up to 1'500'000 × 2 = "3 MB".
    const auto alert = batchActionAlert(
        "Similar images",
        {shellCandidate(RemovalBehavior::removePermanently, CandidateKind::similarImage, 1'500'000),
         shellCandidate(RemovalBehavior::quarantine, CandidateKind::similarImage, 1'500'000)},
        true, shellFormatters());
    EXPECT_EQ(alert.title, "Permanently delete 2 discarded items?");
    EXPECT_EQ(alert.confirmTitle, "Delete Permanently");
    // The whole message is compared, so this also shows that the permanent form ends at the size,
    // without the per-kind summary that closes the ordinary batch message.
    EXPECT_EQ(alert.message,
              "Corvane will permanently delete the 2 discarded copies you confirmed in the compare sheet, keeping the "
              "copy you chose. This bypasses the Trash and cannot be undone inside Corvane.\n\nItems: 2\nSize: 3 MB");
}

TEST(ShellPresenterBatchAlert, KindSummaryKeepsTheFirstEightLinesByCodePoint) {
    std::vector<ScanCandidate> candidates;
    // Ten different kinds, two more than the summary keeps, so the cut-off is exercised.
    for (const CandidateKind kind : {CandidateKind::trash, CandidateKind::userCache, CandidateKind::userLog,
                                     CandidateKind::systemCache, CandidateKind::systemLog, CandidateKind::largeFile,
                                     CandidateKind::download, CandidateKind::aiCache, CandidateKind::xcodeJunk,
                                     CandidateKind::appLeftover}) {
        candidates.push_back(shellCandidate(RemovalBehavior::moveToTrash, kind));
    }
    // A second user cache makes eleven candidates but still ten kinds, so its line must read 2
    // instead of appearing twice.
    candidates.push_back(shellCandidate(RemovalBehavior::moveToTrash, CandidateKind::userCache));
    std::vector<std::string> expected;
    for (const auto& candidate : candidates) {
        const std::string line = std::string(title(candidate.kind)) + ": " +
                                 (candidate.kind == CandidateKind::userCache ? "2" : "1");
        // Both user cache candidates produce the same line ending in ": 2"; the search keeps just
        // the first of them, leaving one line per kind.
        if (std::find(expected.begin(), expected.end(), line) == expected.end()) expected.push_back(line);
    }
    // std::string compares byte by byte, which for UTF-8 gives the same order as code points and
    // does not depend on the locale. Sorting has to come before the cut, because the summary keeps
    // the first eight lines in sorted order, not the first eight kinds met.
    std::sort(expected.begin(), expected.end());
    // Shrinks ten lines to eight. With fewer than eight lines, resize would pad the list with
    // empty strings, so the kinds above must stay at eight or more.
    expected.resize(8);
    std::string joined;
    // The newline goes before each line except the first, so the expected text has no trailing
    // newline.
    for (const auto& line : expected) joined += (joined.empty() ? "" : "\n") + line;
    EXPECT_EQ(batchKindSummary(candidates), joined);
}

TEST(ShellPresenterAlerts, ActivityAndAccountTexts) {
    // Comparing the whole struct checks title, message and button together; the account alert
    // below is checked by title and button only.
    EXPECT_EQ(clearActivityAlert(),
              (ConfirmationAlert{"Clear local activity history?",
                                 "Corvane will remove local scan history, recommendation history, exported-event "
                                 "records, and action log entries from this computer. This does not clean files and "
                                 "cannot be undone inside Corvane.",
                                 "Clear Activity History"}));
    EXPECT_EQ(accountDeletionAlert().title, "Request account data deletion?");
    EXPECT_EQ(accountDeletionAlert().confirmTitle, "Request Deletion");
}

TEST(ShellPresenterFooter, StatusDecisionsInOrder) {
    struct Case {
        FooterStatusInput input;
        FooterStatus expected;
    };
    // Builds one row's input. The progress text is "42%" in each row, so an expected value of
    // "42%" shows that progress was displayed and not the score. The last argument says whether
    // the scan published a score and is true unless a row turns it off.
    const auto input = [](bool scanning, bool paused, bool stopping, bool cancelled, bool report, int score,
                          bool published = true) {
        return FooterStatusInput{scanning, paused, stopping, cancelled, report, score, "42%", published};
    };
    // The rows follow the order of decisions. A running scan comes first: stopping wins over
    // paused for the label, yet paused still sets the energy tone. A cancelled scan comes next,
    // ahead of the report's score of 90. Without a report the value is a dash, and so it is when
    // no score was published. Otherwise the score decides: 49 is "Attention", 50 to 79 "Watch",
    // and 80 "Healthy", with both sides of each boundary tested.
    const Case cases[] = {
        {input(true, false, true, false, true, 90), {FooterTone::brand, "Stopping", "42%"}},
        {input(true, true, true, false, true, 90), {FooterTone::energy, "Stopping", "42%"}},
        {input(true, true, false, false, true, 90), {FooterTone::energy, "Paused", "42%"}},
        {input(true, false, false, false, false, 90), {FooterTone::brand, "Scanning", "42%"}},
        {input(false, false, false, true, true, 90), {FooterTone::energy, "Cancelled", "42%"}},
        {input(false, false, false, false, false, 12), {FooterTone::quaternary, "Not scanned", "\u2013"}},
        {input(false, false, false, false, true, 49), {FooterTone::danger, "Attention", "49"}},
        {input(false, false, false, false, true, 50), {FooterTone::energy, "Watch", "50"}},
        {input(false, false, false, false, true, 79), {FooterTone::energy, "Watch", "79"}},
        {input(false, false, false, false, true, 80), {FooterTone::brand, "Healthy", "80"}},
        // One module's scan publishes no score.
        {input(false, false, false, false, true, 100, false), {FooterTone::quaternary, "No full scan", "\u2013"}},
        {input(true, false, false, false, true, 100, false), {FooterTone::brand, "Scanning", "42%"}},
    };
    for (const auto& c : cases) {
        // The label and score are added to the failure output because the rows are otherwise hard
        // to tell apart.
        EXPECT_EQ(footerStatus(c.input), c.expected) << c.expected.label << " " << c.input.score;
    }
    EXPECT_EQ(themeToken(FooterTone::quaternary), "ink.quaternary");
    EXPECT_EQ(themeToken(FooterTone::danger), "palette.danger");
}

TEST(ShellPresenterSidebar, DirectEditionRowsSymbolsAndBadges) {
    const CorvaneDistributionPolicy direct("direct");
    // The callback supplies a count per module, here 1 for files and 0 for the rest, while the
    // scan console's badge comes separately as ready text, "7".
    const auto entries = sidebarNavigation(
        direct, "en", [](CorvaneModule module) { return module == CorvaneModule::files ? 1 : 0; }, "7");
    std::vector<std::string> titles;
    for (const auto& entry : entries) titles.push_back(entry.title);
    // Section headings and rows sit in one flat list, so this checks the grouping and the order
    // together. Settings is absent because it is built on its own by sidebarSettingsRow.
    EXPECT_EQ(titles, (std::vector<std::string>{"Overview", "Ridev Edoz", "Care", "Clean", "Guard", "Tune", "Apps",
                                                "Files", "Storage Map", "Cloud", "Local AI", "Silicon Health",
                                                "Monitor", "Shredder", "Workspace", "Scan console", "Tools",
                                                "Activity"}));
    // Finds the entry for a module and returns a copy. The result of the search is dereferenced
    // without a check for the end, so it may only be called with modules that have a row in this
    // edition.
    const auto row = [&](CorvaneModule module) {
        return *std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.module == module; });
    };
    EXPECT_EQ(row(CorvaneModule::dashboard).symbol, "speedometer");
    EXPECT_EQ(row(CorvaneModule::clean).symbol, "sparkles");
    // Every row has a drawing of its own: monitor and shredder show their surface symbols.
    EXPECT_EQ(row(CorvaneModule::monitor).symbol, "waveform.path.ecg");
    EXPECT_EQ(row(CorvaneModule::shredder).symbol, "cross.case");
    EXPECT_EQ(row(CorvaneModule::vellScan).symbol, "bolt.circle.fill");
    EXPECT_EQ(row(CorvaneModule::files).badge, "1");
    // A count of 0 gives no badge at all, not a badge reading "0".
    EXPECT_EQ(row(CorvaneModule::clean).badge, std::nullopt);
    EXPECT_EQ(row(CorvaneModule::vellScan).badge, "7");
    // The list opens with a heading, not with a selectable row.
    EXPECT_EQ(entries.front().kind, SidebarEntry::Kind::section);
    EXPECT_EQ(sidebarSettingsRow("en"), (SidebarEntry{SidebarEntry::Kind::row, "Settings", CorvaneModule::settings,
                                                      "gearshape", std::nullopt}));
}

TEST(ShellPresenterSidebar, StoreEditionCareHoldsSiliconHealthAndMonitor) {
    const CorvaneDistributionPolicy store("mac-app-store-free");
    std::vector<CorvaneModule> rows;
    // An empty count callback and no scan badge are passed, so building the list must not depend
    // on either being supplied.
    for (const auto& entry : sidebarNavigation(store, "en", {}, std::nullopt)) {
        // Section headings carry no module, so skipping them leaves the rows in display order.
        if (entry.module) rows.push_back(*entry.module);
    }
    EXPECT_EQ(rows, (std::vector<CorvaneModule>{CorvaneModule::dashboard, CorvaneModule::siliconHealth,
                                                CorvaneModule::monitor, CorvaneModule::vellScan, CorvaneModule::tools,
                                                CorvaneModule::activity}));
}

TEST(ShellPresenterSidebar, ScanConsoleBadgeFollowsTheRunningScanThenTheReport) {
    VellScanProgress progress;
    // The progress starts at zero while the report already holds two candidates, so a fallback to
    // the report during a scan would show up as "2".
    progress.foundCandidates = 0;
    ScanReport report;
    report.candidates = {shellCandidate(RemovalBehavior::moveToTrash), shellCandidate(RemovalBehavior::moveToTrash)};
    // While scanning, the report is ignored: missing progress or a found count of zero gives no
    // badge, even with two candidates in the last report.
    EXPECT_EQ(vellScanBadge(true, std::nullopt, report), std::nullopt);
    EXPECT_EQ(vellScanBadge(true, progress, report), std::nullopt);
    progress.foundCandidates = 3;
    EXPECT_EQ(vellScanBadge(true, progress, report), "3");
    // Once the scan has stopped the roles swap: the progress still says 3, but the report's two
    // candidates give "2".
    EXPECT_EQ(vellScanBadge(false, progress, report), "2");
    // With no scan running and no report, leftover progress is not used as a substitute, so there
    // is no badge. An empty report gives none either.
    EXPECT_EQ(vellScanBadge(false, progress, std::nullopt), std::nullopt);
    EXPECT_EQ(vellScanBadge(false, std::nullopt, ScanReport{}), std::nullopt);
    // Negative counts are treated like zero and produce no badge.
    EXPECT_EQ(countBadge(-4), std::nullopt);
}

TEST(ShellPresenterDetail, EveryModuleHasItsScreen) {
    struct Case {
        CorvaneModule module;
        DetailScreen screen;
    };
    // Several modules share one screen: clean, monitor and shredder all open the generic module
    // screen, while safety and testing fall to the placeholder. The others listed here have a
    // screen of their own.
    const Case cases[] = {
        {CorvaneModule::dashboard, DetailScreen::dashboard}, {CorvaneModule::vellScan, DetailScreen::vellScan},
        {CorvaneModule::clean, DetailScreen::module},        {CorvaneModule::monitor, DetailScreen::module},
        {CorvaneModule::shredder, DetailScreen::module},     {CorvaneModule::tools, DetailScreen::tools},
        {CorvaneModule::activity, DetailScreen::activity},   {CorvaneModule::settings, DetailScreen::settings},
        {CorvaneModule::safety, DetailScreen::placeholder},  {CorvaneModule::testing, DetailScreen::placeholder},
    };
    for (const auto& c : cases) EXPECT_EQ(detailScreen(c.module), c.screen) << toString(c.module);
}

TEST(ShellPresenterGate, SnapshotVariablesThenTheStoredFlag) {
    struct Case {
        std::map<std::string, std::string> environment;
        bool completed;
        bool shows;
    };
    // The rows run from the strongest rule to the weakest. A value of "1" in the onboarding
    // variable shows the gate even when onboarding is completed, and even with the directory
    // variable set. Otherwise the presence of the directory variable hides the gate although the
    // stored flag is false; the third row also shows that "true" does not count as "1". With
    // neither rule in force the stored flag decides: not completed shows the gate, completed hides
    // it.
    const Case cases[] = {
        {{{"CORVANE_SNAPSHOT_ONBOARDING", "1"}}, true, true},
        {{{"CORVANE_SNAPSHOT_ONBOARDING", "1"}, {"CORVANE_SNAPSHOT_DIR", "/tmp/x"}}, true, true},
        {{{"CORVANE_SNAPSHOT_ONBOARDING", "true"}, {"CORVANE_SNAPSHOT_DIR", ""}}, false, false},
        {{{"CORVANE_SNAPSHOT_DIR", ""}}, false, false},
        {{{"CORVANE_SNAPSHOT_ONBOARDING", "yes"}}, false, true},
        {{}, false, true},
        {{}, true, false},
    };
    for (const auto& c : cases) EXPECT_EQ(showsOnboarding(c.environment, c.completed), c.shows);
}

} // namespace
} // namespace corvane::app
