/*
 * Turns one DashboardInput into the finished texts, flags, colours and numbers of the dashboard.
 * DashboardPresenter::present wraps the input in a DashboardFacts, which holds the null checks,
 * the choice between live and report figures, and the formatting, and then hands it to one free
 * function per block: hero, metric cards, status tiles, recommendation rows and care tiles. Those
 * functions share no state beyond that read-only facts object, so the blocks can be built in any
 * order, except that the spoken hero summary takes the headline already made. Most of them test a
 * running scan first, then a cancelled one, then a report, and this order decides which text wins
 * when several hold.
 */
#include "CorvaneApp/DashboardScreen/DashboardPresenter.hpp"

#include <algorithm>
#include <cmath>

#include "CorvaneCore/Foundation/CorvaneModuleSummary.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"
#include "CorvaneCore/Foundation/FindingFigures.hpp"
#include "CorvaneCore/Foundation/ScanDepths.hpp"
#include "CorvaneCore/Scan/HealthBand.hpp"

namespace corvane::app {

namespace {

constexpr const char* dashboardPlaceholder = "\u2013"; // an en dash: no figure yet

std::string dashboardCount(std::int64_t count) { return std::to_string(count); }

// The caller supplies the leading space within both words. With " action left" and " actions
// left", 1 gives "1 action left", while 0 and 5 give "0 actions left" and "5 actions left".
std::string dashboardPlural(std::int64_t count, const char* singular, const char* plural) {
    return dashboardCount(count) + (count == 1 ? singular : plural);
}

// The figures every block reads, worked out once per presentation.
class DashboardFacts {
public:
    // Keeps a reference to the input, not a copy, so a DashboardFacts must not outlive the input
    // it was built from. present() holds it as a local, which meets this.
    explicit DashboardFacts(const DashboardInput& input)
        : in(input), formatters(input.settings.preferredLocaleIdentifier, input.formatting) {}

    const DashboardInput& in;
    LocaleFormatters formatters;

    // A borrowed pointer: the input's shared_ptr keeps the figures alive. Null means no report,
    // and callers test for it before they read a figure.
    const DashboardReportFigures* report() const { return in.report.get(); }
    // A scored result: a VellScan's report, not one module's and not a stopped scan's.
    bool hasScanResult() const { return report() && !in.scanWasCancelled && in.scorePublished; }
    // The report holds this module's results (a module scan covers only its own module).
    bool covers(CorvaneModule module) const {
        // False without a report, so a true answer also proves that report() is not null. The
        // protection card relies on this when it reads the threat count without a check of its
        // own.
        return report() && (!in.reportModules || in.reportModules->contains(module));
    }
    bool store() const { return in.policy.isAppStoreFreeEdition(); }
    std::string size(std::int64_t bytes) const { return formatters.fileSize(bytes); }
    std::string moduleTitle(CorvaneModule module) const { return std::string(title(module, in.policy)); }
    std::string opensHint(CorvaneModule module) const { return "Opens the " + moduleTitle(module) + " care surface."; }

    // A report in memory wins over the logged date, which stands in where there is none. "Never"
    // needs both to be missing.
    std::string lastScanText() const {
        if (report()) return formatters.date(report()->completedAt);
        return in.loggedScanAt ? formatters.date(*in.loggedScanAt) : "Never";
    }

    // True while the counts must come from the scan's progress and not from the report. A
    // cancelled scan belongs here too, so its partial findings are shown and not those of an
    // earlier report.
    bool liveCounts() const { return in.isScanning || in.scanWasCancelled; }
    std::int64_t currentFindingCount() const {
        // Null progress reads as 0 here and does not fall back to the report, so a scan that has
        // just begun doesn't show the previous scan's count.
        if (liveCounts()) return in.scanProgress ? in.scanProgress->foundCandidates : 0;
        return report() ? report()->candidateCount : 0;
    }
    std::int64_t currentIssueCount() const {
        if (liveCounts()) return in.scanProgress ? in.scanProgress->foundIssues : 0;
        return report() ? report()->issueCount : 0;
    }

    // A module without an entry in the map counts as 0, the same as having no report. Callers that
    // must tell "nothing found" from "not scanned" ask covers() first.
    std::int64_t reportCount(CorvaneModule module) const {
        if (!report()) return 0;
        const auto found = report()->moduleCandidateCounts.find(module);
        return found == report()->moduleCandidateCounts.end() ? 0 : found->second;
    }
    std::int64_t reportBytes(CorvaneModule module) const {
        if (!report()) return 0;
        const auto found = report()->moduleBytes.find(module);
        return found == report()->moduleBytes.end() ? 0 : found->second;
    }
    std::int64_t progressCount(CorvaneModule module) const {
        if (!in.scanProgress) return 0;
        const auto found = in.scanProgress->moduleCandidateCounts.find(module);
        return found == in.scanProgress->moduleCandidateCounts.end() ? 0 : found->second;
    }

    // Looks the module up in the display list, which is also filled when no scan has run: it then
    // names the modules of the next full scan. The first check keeps those from being taken for an
    // active scope.
    bool inActiveScanScope(CorvaneModule module) const {
        if (!in.isScanning && !in.scanProgress) return false;
        return std::find(in.scanDisplayModules.begin(), in.scanDisplayModules.end(), module) !=
               in.scanDisplayModules.end();
    }
    // During a scan, a module in its scope shows the live count and one outside it keeps its
    // report count. If the report has 7 for a module and the scan has found 2 so far, the result
    // is 2 when the module is being scanned and 7 when it is not.
    std::int64_t displayCandidateCount(CorvaneModule module) const {
        if (in.isScanning && inActiveScanScope(module)) return progressCount(module);
        return reportCount(module);
    }
};

// ---- Hero

std::string dashboardHeadline(const DashboardFacts& facts) {
    // The first match wins, so the order carries meaning. A stop request comes before the pause,
    // since both flags may be set and the stop is what the user asked for last in effect; the
    // cancelled case comes before the report cases, because an earlier report may still be in
    // memory.
    const auto& in = facts.in;
    if (in.isScanning && in.scanControlState.cancellationRequested) return "VellScan is stopping.";
    if (in.isScanning && in.scanControlState.isPaused) return "VellScan is paused.";
    if (in.isScanning) return "VellScan is running.";
    if (in.scanWasCancelled) return "VellScan was cancelled.";
    if (!facts.report() && in.loggedScanAt) return "Ready for a new scan.";
    // Reached with a report whose score is not published, as after a scan of one module: there are
    // figures, but no score to word.
    if (!facts.hasScanResult() && facts.report()) return "Run VellScan for a health score.";
    if (!facts.hasScanResult()) return "Ready for a first scan.";
    const std::string computer{PlatformTerms(in.layout)[PlatformTerm::thisMacAtSentenceStart]};
    // From here on a score exists. 80 and above is good shape, 50 to 79 needs a review, 49 and
    // below needs attention. The orb's word comes from healthBand() and not from these limits, so
    // a change here does not carry over to it.
    if (in.healthScore >= 80) return computer + " is in good shape.";
    if (in.healthScore >= 50) return computer + " needs a review.";
    return computer + " needs attention.";
}

// Makes the sentence under the headline, which the spoken summary reuses. The report is
// dereferenced in the last return, so both cases without a report must be left before it.
std::string dashboardSubtitle(const DashboardFacts& facts) {
    const auto& in = facts.in;
    if (in.isScanning) return in.captions.stageText + ". " + in.captions.detailText + ".";
    if (in.scanWasCancelled) return "Completed module results are available. Run VellScan again for a full score.";
    if (!facts.report() && in.loggedScanAt) {
        return "The last scan ran " + facts.lastScanText() + ". A new scan shows its results here.";
    }
    if (!facts.report()) {
        return facts.store() ? "One read-only scan checks silicon health, memory pressure, and swap writes. Nothing "
                               "changes without your review."
                             : "One scan checks cleanup, protection, performance, apps, files, storage, cloud, local "
                               "AI, and silicon health.";
    }
    // Covers a module scan's report as well as a full one: the findings and bytes are shown
    // whether or not a score was published.
    return dashboardCount(facts.report()->candidateCount) + " finding(s) and " +
           facts.size(facts.report()->totalReclaimableBytes) + " are ready for review.";
}

// Uses the ready-made captions while scanning. A cancelled scan gets no date, since the one at
// hand would belong to an earlier, completed scan or to the log.
std::string dashboardTimingLine(const DashboardFacts& facts) {
    const auto& in = facts.in;
    if (in.isScanning) return in.captions.percentText + " \u00B7 " + in.captions.remainingText + " left";
    if (in.scanWasCancelled) return "Incomplete scan";
    if (!facts.report() && !in.loggedScanAt) return "No scan yet";
    return "Last scan " + facts.lastScanText();
}

// The hero as one spoken text. It takes the headline as a parameter so that the words read aloud
// match those on screen; while scanning or after a cancel it builds sentences of its own from the
// counts and leaves the headline out.
std::string dashboardHeroSummary(const DashboardFacts& facts, const std::string& headline) {
    const auto& in = facts.in;
    if (in.isScanning) {
        return "VellScan " + in.captions.percentText + ". " + in.captions.stageText + ". " +
               dashboardCount(facts.currentFindingCount()) + " findings and " +
               dashboardCount(facts.currentIssueCount()) + " issues found so far. Elapsed " + in.captions.elapsedText +
               ", remaining " + in.captions.remainingText + ".";
    }
    if (in.scanWasCancelled) {
        // Progress may be null even after a cancel; the sentence then says "0 of 0 modules".
        const std::int64_t completed = in.scanProgress ? in.scanProgress->completedModules : 0;
        const std::int64_t total = in.scanProgress ? in.scanProgress->totalModules : 0;
        return "VellScan cancelled after " + dashboardCount(completed) + " of " + dashboardCount(total) +
               " modules. " + dashboardCount(facts.currentFindingCount()) + " partial findings and " +
               dashboardCount(facts.currentIssueCount()) + " issues are available.";
    }
    if (facts.hasScanResult()) {
        return "Health " + dashboardCount(in.healthScore) + " out of 100. " + headline + " " + dashboardSubtitle(facts);
    }
    // Without a score the number is left out and the headline opens the text. The last return,
    // with neither a report nor a logged scan, puts "Not scanned yet." in the headline's place.
    if (facts.report() || in.loggedScanAt) return headline + " " + dashboardSubtitle(facts);
    return "Not scanned yet. " + dashboardSubtitle(facts);
}

std::string dashboardBandWord(int score) { return std::string(title(healthBand(score))); }

// Chooses among three faces: scan progress, no score, or the score. After a cancel both flags
// below are true, since a cancelled scan has no scored result, so the scanning case must be tested
// first to keep the reached percentage on the orb.
DashboardOrb dashboardOrb(const DashboardFacts& facts) {
    const auto& in = facts.in;
    const bool scanning = in.isScanning || in.scanWasCancelled;
    const bool unscanned = !facts.hasScanResult() && !in.isScanning;
    DashboardOrb orb;
    // The numeral needs a score within 0 to 100, so 104 is shown as "100". The fill is given the
    // raw score because dashboardOrbFill() applies its own limits.
    orb.score = std::clamp(in.healthScore, 0, 100);
    orb.fill = dashboardOrbFill(scanning, unscanned, in.captions.fraction, in.healthScore);
    // True for a running scan and not for a cancelled one, although both show the scan's fraction.
    orb.fillFollows = in.isScanning;
    if (scanning) {
        orb.numeralText = in.captions.percentText;
        orb.caption = "scan progress";
    } else if (unscanned) {
        orb.numeralText = dashboardPlaceholder;
        orb.caption = facts.report() ? "no health score" : "not scanned";
    } else {
        orb.numeralAnimated = true;
        orb.numeralText = dashboardCount(orb.score);
        orb.caption = "health score";
    }
    // A pause takes the place of the band word. Otherwise the word appears beside a score alone:
    // next to scan progress or a dash there is nothing to rate.
    if (in.scanControlState.isPaused) {
        orb.statusWord = "PAUSED";
        orb.statusPaused = true;
    } else if (!scanning && !unscanned) {
        orb.statusWord = dashboardBandWord(in.healthScore);
    }
    return orb;
}

// Returns the buttons for one of three situations: a running scan, a report at hand, or neither. A
// cancelled scan has no case of its own: it offers the review if an earlier report is still held,
// else the first run.
std::vector<DashboardButton> dashboardButtons(const DashboardFacts& facts) {
    const auto& in = facts.in;
    std::vector<DashboardButton> buttons;
    if (in.isScanning) {
        // Once a stop is requested the scan's buttons stay in place but are disabled, so it can't
        // be requested twice or paused while it winds down.
        const bool stopping = in.scanControlState.cancellationRequested;
        if (in.scanControlState.isPaused) {
            buttons.push_back({DashboardButtonAction::resume, true, "play.fill", "Resume", !stopping,
                               "Resume Ridev Edoz scan", ""});
        } else {
            buttons.push_back({DashboardButtonAction::pause, true, "pause.fill", "Pause", !stopping,
                               "Pause Ridev Edoz scan", ""});
        }
        buttons.push_back({DashboardButtonAction::stop, false, "stop.fill", "Stop", !stopping,
                           stopping ? "Stopping scan" : "Stop Ridev Edoz scan",
                           "Stops after the current safe checkpoint. Completed findings stay available."});
    } else if (facts.report()) {
        buttons.push_back({DashboardButtonAction::reviewResults, true, "checklist", "Review & clean", true,
                           "Review scan results",
                           "Opens the findings, where safe items and anything needing judgment are separated before "
                           "cleanup."});
        // A new scan can't be started while actions are being carried out; reviewing the results
        // stays possible during that time.
        buttons.push_back({DashboardButtonAction::scanAgain, false, "arrow.clockwise", "Scan again",
                           !in.isExecutingActions, "Scan again", "Runs a fresh full scan without leaving Ridev Edoz."});
    } else {
        buttons.push_back({DashboardButtonAction::runScan, true, "bolt.fill", "Run Ridev Edoz", !in.isExecutingActions,
                           "Run Ridev Edoz",
                           "Runs a full scan without leaving Ridev Edoz. Nothing is removed until you review it."});
    }
    return buttons;
}

// ---- Metric mosaics

DashboardMetricCard dashboardMetricCard(const DashboardFacts& facts, CorvaneModule module, std::string title,
                                        std::string icon, std::string value, std::string detail) {
    // The parameters are moved into the card first, so the spoken value below has to be put
    // together from the card's own fields. Read after the move, the parameters would hold
    // unspecified text.
    DashboardMetricCard card;
    card.module = module;
    card.title = std::move(title);
    card.icon = std::move(icon);
    card.value = std::move(value);
    card.detail = std::move(detail);
    card.accessibilityValue = card.value + ", " + card.detail;
    card.accessibilityHint = facts.opensHint(module);
    return card;
}

// Shared by both mosaics, which end with it. It reads the permission report alone, so it has a
// figure even before the first scan.
DashboardMetricCard dashboardSetupCard(const DashboardFacts& facts) {
    const auto& permissions = facts.in.permissionReport;
    return dashboardMetricCard(facts, CorvaneModule::settings, "Setup", "checklist",
                               dashboardCount(permissions.completionPercent()) + "%",
                               dashboardPlural(permissions.actionRequiredCount(), " action left", " actions left"));
}

std::vector<DashboardMetricCard> dashboardStandardMosaic(const DashboardFacts& facts) {
    const auto& in = facts.in;
    const auto* report = facts.report();
    // True from the start of a scan, even with no report yet; the two size cards then show the
    // size of 0 bytes where they would show a dash when idle without a scored result.
    const bool showFigures = facts.hasScanResult() || in.isScanning;

    std::string protectionValue;
    // The value and the detail below are chosen by matching tests: a change to one chain needs the
    // same change in the other, or the card pairs a number with the wrong words.
    if (in.isScanning || in.scanWasCancelled) {
        // The threats found so far, the figure the finished scan shows; a scan's notices are not threats.
        std::int64_t threats = 0;
        // Without progress the count stays 0, so the card shows "0" and not a dash while the scan
        // starts.
        if (in.scanProgress) {
            threats = std::count_if(in.scanProgress->liveCandidates.begin(), in.scanProgress->liveCandidates.end(),
                                    [](const ScanCandidate& candidate) { return candidate.kind == CandidateKind::malwareThreat; });
        }
        protectionValue = dashboardCount(threats);
    } else if (!facts.covers(CorvaneModule::guardModule)) {
        protectionValue = dashboardPlaceholder;
    } else {
        // Safe without a null check, since covers() has just returned true and that requires a
        // report.
        protectionValue = dashboardCount(report->malwareThreatCount);
    }
    std::string protectionDetail;
    if (in.isScanning) protectionDetail = "Threats found live";
    else if (in.scanWasCancelled) protectionDetail = "Partial results";
    else if (!facts.covers(CorvaneModule::guardModule)) protectionDetail = "Scan to check";
    else protectionDetail = report->malwareThreatCount > 0 ? "Threat review" : "No threats found";

    std::vector<DashboardMetricCard> cards;
    cards.push_back(dashboardMetricCard(facts, CorvaneModule::guardModule, "Protection", "shield.lefthalf.filled",
                                        std::move(protectionValue), std::move(protectionDetail)));
    cards.push_back(dashboardMetricCard(facts, CorvaneModule::clean, "Cleanup", "sparkles",
                                        showFigures ? facts.size(report ? report->safeDefaultBytes : 0)
                                                    : std::string(dashboardPlaceholder),
                                        report ? "Safe to clean" : "Scan to estimate"));
    // The value and the detail test different things: the size needs a scored result or a running
    // scan, the item count just a report.
    cards.push_back(dashboardMetricCard(facts, CorvaneModule::files, "Review", "doc.on.doc",
                                        showFigures ? facts.size(report ? report->reviewableBytes : 0)
                                                    : std::string(dashboardPlaceholder),
                                        report ? dashboardPlural(report->reviewableCount, " item", " items")
                                               : "Scan to estimate"));
    cards.push_back(dashboardSetupCard(facts));
    return cards;
}

// The mosaic for the store edition. The score and the findings need a scored result, while the
// swap figure needs a report that measured it, so it can appear when the other two show a dash.
std::vector<DashboardMetricCard> dashboardStoreMosaic(const DashboardFacts& facts) {
    const auto* report = facts.report();
    const bool result = facts.hasScanResult();
    std::vector<DashboardMetricCard> cards;
    cards.push_back(dashboardMetricCard(facts, CorvaneModule::siliconHealth, "Silicon Health", "memorychip",
                                        result ? dashboardCount(facts.in.healthScore) : dashboardPlaceholder,
                                        report ? "Read-only score" : "Not scanned yet"));
    cards.push_back(dashboardMetricCard(facts, CorvaneModule::siliconHealth, "Findings", "waveform.path.ecg",
                                        result ? dashboardCount(report->siliconCandidateCount) : dashboardPlaceholder,
                                        report ? "Read-only review" : "Scan to check"));
    cards.push_back(dashboardMetricCard(facts, CorvaneModule::siliconHealth, "Swap", "arrow.triangle.2.circlepath",
                                        report && report->swapUsedBytes ? facts.size(*report->swapUsedBytes)
                                                                        : std::string(dashboardPlaceholder),
                                        report ? "Swap in use" : "Scan to measure"));
    cards.push_back(dashboardSetupCard(facts));
    return cards;
}

// ---- Status panel

std::string dashboardProtectionStatus(const DashboardFacts& facts) {
    const auto& cards = facts.in.databaseStatusCards;
    // Must come before the check of the cards, because all_of is true for an empty list and would
    // report "Current" with no database to speak of.
    if (cards.empty()) return "Ready";
    const bool allCurrent = std::all_of(cards.begin(), cards.end(), [](const DatabaseStatusCard& card) {
        return card.freshness.status == DatabaseFreshnessStatus::current;
    });
    return allCurrent ? "Current" : "Review";
}

// What a database that is not current is, after its plural title ("Malware Signatures are out of
// date").
std::string_view dashboardFreshnessPredicate(DatabaseFreshnessStatus status) {
    switch (status) {
    case DatabaseFreshnessStatus::current: return "are current";
    case DatabaseFreshnessStatus::stale: return "are out of date";
    case DatabaseFreshnessStatus::expired: return "have expired";
    case DatabaseFreshnessStatus::missing: return "are missing";
    }
    // Reached if the status holds a value outside the listed ones; it is then worded like a
    // missing database.
    return "are missing";
}

// What "Review" on the protection tile asks for, as one sentence naming the databases that are not
// current by their own titles ("Malware Signatures are out of date."), so the word is not read as
// a verdict on threats beside the threat count of the mosaic.
std::string dashboardProtectionReviewDetail(const DashboardFacts& facts) {
    // Collects the cards by the same test dashboardProtectionStatus() uses, so the sentence is
    // empty exactly when the tile does not say "Review". The pointers refer to the input's own
    // list and stay valid because that list isn't changed here.
    const auto& cards = facts.in.databaseStatusCards;
    std::vector<const DatabaseStatusCard*> due;
    for (const auto& card : cards) {
        if (card.freshness.status != DatabaseFreshnessStatus::current) due.push_back(&card);
    }
    if (due.empty()) return {};
    // Compares with the first entry, which exists because the empty case has returned above.
    const bool sameStatus = std::all_of(due.begin(), due.end(), [&](const DatabaseStatusCard* card) {
        return card->freshness.status == due.front()->freshness.status;
    });
    // Every database in the same state reads as one short line under the tile's label.
    if (due.size() > 1 && due.size() == cards.size() && sameStatus) {
        return "All databases " + std::string(dashboardFreshnessPredicate(due.front()->freshness.status)) + ".";
    }
    std::string detail;
    for (std::size_t index = 0; index < due.size(); ++index) {
        // Puts a comma between entries and "and" before the last. Three entries give "A are
        // missing, B have expired and C are out of date."; two give just the "and".
        if (index > 0) detail += index + 1 == due.size() ? " and " : ", ";
        detail += due[index]->title + " " + std::string(dashboardFreshnessPredicate(due[index]->freshness.status));
    }
    return detail + ".";
}

std::vector<DashboardStatusTile> dashboardStatusTiles(const DashboardFacts& facts) {
    const auto& in = facts.in;
    const bool malware = in.policy.enablesMalwareScanner();
    // Left empty where the edition has no malware scanner, since the third tile then reads
    // "Edition" and has nothing to review.
    const std::string protectionDetail = malware ? dashboardProtectionReviewDetail(facts) : std::string();
    // Nothing was scanned yet (the hero says so): no count of findings, as on the other tiles.
    const bool scanned = facts.report() || in.isScanning || in.scanWasCancelled;
    // The tiles appear in this order and their values are given by position. The protection
    // sentence fills two places of its tile, so both carry the same words.
    return {
        {"Last scan", facts.lastScanText(), "clock.arrow.circlepath", "", ""},
        {"Scan depth", std::string(title(in.settings.vellScanDepth)), "gauge.with.dots", "", ""},
        {malware ? "Protection" : "Edition", malware ? dashboardProtectionStatus(facts) : "Read-only",
         "shield.lefthalf.filled", protectionDetail, protectionDetail},
        {"Setup", dashboardCount(in.permissionReport.completionPercent()) + "%", "checklist",
         dashboardPlural(in.permissionReport.actionRequiredCount(), " action left", " actions left"), ""},
        {"Findings", scanned ? dashboardCount(facts.currentFindingCount()) : std::string(dashboardPlaceholder),
         "tray.full", "", ""},
    };
}

// ---- Recommendations

std::vector<DashboardRecommendationRow> dashboardRecommendationRows(const DashboardFacts& facts) {
    const auto& all = facts.in.recommendations;
    // At most four rows are shown. The header's "active" count in present() is taken from the full
    // list, so six recommendations give four rows under "6 active".
    const std::size_t shown = std::min<std::size_t>(all.size(), 4);
    std::vector<DashboardRecommendationRow> rows;
    rows.reserve(shown);
    for (std::size_t index = 0; index < shown; ++index) {
        const auto& recommendation = all[index];
        DashboardRecommendationRow row;
        row.module = recommendation.module;
        row.title = recommendation.title;
        row.moduleTitle = facts.moduleTitle(recommendation.module);
        row.accessibilityValue = row.moduleTitle + ", " + recommendation.detail;
        row.accessibilityHint = facts.opensHint(recommendation.module);
        // A divider follows each row but the last shown: with four rows, indexes 0 to 2 get one
        // and index 3 does not.
        row.dividerAfter = index + 1 < shown;
        rows.push_back(std::move(row));
    }
    return rows;
}

// ---- Care coverage

ThemeColorToken dashboardToken(const char* group, const char* name, double opacity = 1.0) {
    return {group, name, opacity};
}

// Picks the dot's colour. Outside a scan, grey ink means not covered by the report, brand means no
// findings and energy means at least one. During a scan the same two colours apply to finished
// modules, the current one is brand, and those still waiting are a faint brand.
ThemeColorToken dashboardCareDot(const DashboardFacts& facts, CorvaneModule module) {
    const auto& in = facts.in;
    const auto quaternary = dashboardToken("ink", "quaternary");
    const auto brand = dashboardToken("palette", "brand");
    const auto energy = dashboardToken("palette", "energy");
    if (in.isScanning) {
        if (!in.scanProgress) return quaternary;
        const auto& progress = *in.scanProgress;
        // Tested before the position, so the module at work gets the full brand colour whatever
        // the completed count says.
        if (progress.currentModule == module) return brand;
        const auto& modules = in.scanDisplayModules;
        const auto position = std::find(modules.begin(), modules.end(), module);
        // Relies on the modules being completed in the order of the display list. With two
        // completed, indexes 0 and 1 are finished and index 2 is not; a module absent from the
        // list is not finished either.
        const bool finished = position != modules.end() && (position - modules.begin()) < progress.completedModules;
        if (!finished) {
            return facts.inActiveScanScope(module) ? dashboardToken("palette", "brand", 0.45) : quaternary;
        }
        return facts.progressCount(module) < 1 ? brand : energy;
    }
    if (!facts.covers(module)) return quaternary;
    // No scan is running at this point, so the display count is the report's count.
    return facts.displayCandidateCount(module) < 1 ? brand : energy;
}

// The scope is tested first, so a module the running scan leaves out is named as such and its
// report size is not shown meanwhile.
std::string dashboardCareDetail(const DashboardFacts& facts, CorvaneModule module, bool hasScanContext) {
    const auto& in = facts.in;
    if (in.isScanning && !facts.inActiveScanScope(module)) return "Not in active scan";
    if (in.isScanning && in.scanProgress && in.scanProgress->currentModule == module) return "Scanning now";
    if (in.isScanning) return "Queued in VellScan";
    // Needed before the size below: reportBytes() gives 0 for a module the report doesn't cover,
    // which would read as scanned with nothing to free.
    if (!hasScanContext || !facts.covers(module)) return "Not scanned yet";
    // The storage map is a map of the disk, not bytes the module could free: no total of its own.
    if (module == CorvaneModule::storageMap) return "Disk map";
    return facts.size(facts.reportBytes(module));
}

std::string dashboardCareSpokenValue(const DashboardFacts& facts, CorvaneModule module) {
    const auto& in = facts.in;
    const std::string summary(shortSummary(module, in.policy, in.layout));
    // Says "Not scanned" in words where the tile shows a dash, and leaves out the count and size.
    if (!in.isScanning && !facts.covers(module)) return "Not scanned. " + summary;
    std::int64_t bytes = 0;
    std::string scope;
    if (in.isScanning) {
        // During a scan the bytes are worked out from this module's live findings; without
        // progress they stay 0. The report's bytes are not used, as they belong to an earlier
        // scan.
        if (in.scanProgress) {
            bytes = outermostItemBytes(in.scanProgress->liveCandidates,
                                       [module](const ScanCandidate& candidate) { return candidate.module == module; });
        }
        scope = facts.inActiveScanScope(module) ? "included in active scan" : "not in active scan";
    } else {
        bytes = facts.reportBytes(module);
        // Tells whether the module is switched on in the settings, which is separate from being
        // covered by the report: a disabled module may still have figures.
        scope = in.settings.enabledModules.contains(module) ? "enabled" : "disabled";
    }
    // Leaves the size out together with its comma, so the storage map reads "3 findings, enabled."
    // with no gap, in keeping with the tile, which shows no size for it.
    const std::string sized = module == CorvaneModule::storageMap ? std::string() : facts.size(bytes) + ", ";
    return dashboardCount(facts.displayCandidateCount(module)) + " findings, " + sized + scope + ". " + summary;
}

std::vector<DashboardCareTile> dashboardCareTiles(const DashboardFacts& facts) {
    const bool hasScanContext = facts.in.isScanning || facts.report();
    std::vector<DashboardCareTile> tiles;
    // The policy decides which modules appear and in what order. The count in the grid's header is
    // taken from the same list, so the two agree.
    for (const auto module : facts.in.policy.exposedCareModules()) {
        DashboardCareTile tile;
        tile.module = module;
        tile.title = facts.moduleTitle(module);
        // A zero and a dash mean different things: during a scan or for a covered module the count
        // is shown even if it is 0, else the dash says there is no figure.
        if (facts.in.isScanning || facts.covers(module)) {
            tile.countText = dashboardCount(facts.displayCandidateCount(module));
            tile.countColor = dashboardToken("ink", "primary");
        } else {
            tile.countText = dashboardPlaceholder;
            tile.countColor = dashboardToken("ink", "quaternary");
        }
        tile.dotColor = dashboardCareDot(facts, module);
        tile.detail = dashboardCareDetail(facts, module, hasScanContext);
        tile.accessibilityLabel = "Open " + tile.title;
        tile.accessibilityValue = dashboardCareSpokenValue(facts, module);
        tile.accessibilityHint = facts.opensHint(module);
        tiles.push_back(std::move(tile));
    }
    return tiles;
}

} // namespace

double dashboardOrbFill(bool scanning, bool unscanned, double progress, int score) {
    double fill = 0;
    // Scanning is tested first because a cancelled scan arrives with both flags set and should
    // keep its fraction. A score of 73 gives 0.73 and one of 120 gives 1.2, which is then limited
    // to 1.
    if (scanning) fill = progress;
    else if (!unscanned) fill = static_cast<double>(score) / 100.0;
    // Must come before the clamp: comparisons with NaN are false, so clamp would pass it through
    // as it is.
    if (std::isnan(fill)) return 0;
    return std::clamp(fill, 0.0, 1.0);
}

// Fills the presentation block by block. The input must stay unchanged and alive during the call,
// its scan progress included, since that is a plain pointer to the caller's value.
DashboardPresentation DashboardPresenter::present(const DashboardInput& input) {
    const DashboardFacts facts(input);
    DashboardPresentation p;

    p.eyebrow = "Ridev Edoz";
    p.title = "Ridev Edoz";
    // The count is the one the care grid's header shows beside it.
    const auto careModules = static_cast<std::int64_t>(input.policy.exposedCareModules().size());
    p.summary = facts.store() ? "Read-only health scan \u2014 nothing changes without your review."
                              : "One scan, " + dashboardPlural(careModules, " care surface", " care surfaces") +
                                    " \u2014 nothing changes until you review it.";

    // Follows the same order as the headline, running before cancelled, so the small line above it
    // can't name a different state.
    if (input.isScanning) p.heroEyebrow = "VELLSCAN IN PROGRESS";
    else if (input.scanWasCancelled) p.heroEyebrow = "INCOMPLETE SCAN";
    else p.heroEyebrow = "RIDEV EDOZ";
    p.heroPulse = input.isScanning;
    p.timingLine = dashboardTimingLine(facts);
    p.headline = dashboardHeadline(facts);
    p.heroAccessibilityLabel = "Ridev Edoz health summary";
    // Takes the headline set two lines earlier; moved above that line, it would speak an empty
    // one.
    p.heroAccessibilityValue = dashboardHeroSummary(facts, p.headline);
    p.orb = dashboardOrb(facts);
    p.buttons = dashboardButtons(facts);

    p.storeMosaic = facts.store();
    // The edition alone chooses the mosaic, and the flag goes along in the presentation so that
    // the reader of the cards knows which set it got.
    p.metricCards = p.storeMosaic ? dashboardStoreMosaic(facts) : dashboardStandardMosaic(facts);

    p.recommendationsEyebrow = "Next steps";
    p.recommendationsTitle = "Recommended for you";
    p.recommendationsTrailing = dashboardCount(static_cast<std::int64_t>(input.recommendations.size())) + " active";
    p.recommendationRows = dashboardRecommendationRows(facts);
    p.allClearTitle = "All clear";
    p.allClearDetail = "No recommendations right now";

    p.statusEyebrow = std::string(PlatformTerms(input.layout)[PlatformTerm::thisMacAtSentenceStart]);
    p.statusTitle = "Status";
    p.statusTiles = dashboardStatusTiles(facts);

    p.careEyebrow = "Care surfaces";
    p.careTitle = facts.store() ? "Read-only health" : "Everything you can tune";
    // One list gives the count for both this line and the summary at the top, so a single exposed
    // module reads "1 module" here and "1 care surface" there.
    p.careTrailing = dashboardPlural(careModules, " module", " modules");
    p.careTiles = dashboardCareTiles(facts);
    return p;
}

} // namespace corvane::app
