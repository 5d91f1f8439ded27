/*
 * Turns one snapshot of scan, report and action state into all the texts, flags and rows the
 * VellScan screen shows. The entry point fills the frame and depth picker, then has one helper
 * fill the hero and another the sections below it, all writing into the same result. Both helpers
 * read the input through a small facts object, which settles the questions they share, such as
 * whether live progress or the last report supplies a count. Sections that are not visible are
 * still filled in; separate flags and the below field say what to show.
 */
#include "CorvaneApp/VellScanScreen/VellScanScreenPresenter.hpp"

#include <algorithm>
#include <cmath>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/CorvaneModuleSummary.hpp"
#include "CorvaneCore/Scan/VellScanDepthTexts.hpp"

namespace corvane::app {

namespace {

// Caps the rows, not the stored results: with 12 results the list shows the first eight in input
// order.
constexpr std::size_t vellScanShownActionResults = 8;

// The first field is the theme group the name is looked up in, so "brand" here and "tertiary"
// below belong to different sets and the groups cannot be swapped freely.
ThemeColorToken vellScanPalette(const char* name, double opacity = 1.0) { return {"palette", name, opacity}; }
ThemeColorToken vellScanInk(const char* name) { return {"ink", name, 1.0}; }
// A fixed colour: no theme group.
ThemeColorToken vellScanWhite(double opacity) { return {"", "white", opacity}; }

// Answers derived from the input that more than one part of the screen needs, kept together so the
// status line, metrics, orb and accessibility texts agree. It is meant to live for one call of
// present.
class VellScanFacts {
public:
    // Keeps a reference to the input, not a copy, so the input must outlive this object. The
    // formatters are built once here from the preferred locale and reused for each size.
    explicit VellScanFacts(const VellScanScreenInput& input)
        : in(input), formatters(input.preferredLocaleIdentifier, input.formatting) {}

    const VellScanScreenInput& in;
    LocaleFormatters formatters;

    bool hasProgress() const { return in.progressPhase.has_value(); }
    // The name differs from the free title functions on purpose of lookup: a member called title
    // would hide them inside this class, and the call would no longer find the overload for a
    // depth or a module.
    std::string depthTitle() const { return std::string(title(in.depth)); }
    // Live progress wins over a report while it exists. If an earlier report held 40 candidates
    // and the current scan has found 3, this gives 3; without progress or a report it gives 0. The
    // issue count follows the same order, so the two metrics describe the same scan.
    std::int64_t findings() const {
        if (hasProgress()) return in.progressFindings;
        return in.hasReport ? in.reportCandidateCount : 0;
    }
    std::int64_t issues() const {
        if (hasProgress()) return in.progressIssues;
        return in.hasReport ? static_cast<std::int64_t>(in.reportIssues.size()) : 0;
    }
    // A finished phase is not enough on its own: while isScanning is still set, or after a cancel,
    // the answer is false. If progress exists but stopped before finishing, an available report
    // does not make it true either.
    bool completed() const {
        if (in.isScanning || in.scanWasCancelled) return false;
        if (hasProgress()) return *in.progressPhase == VellScanProgress::Phase::finished;
        return in.hasReport;
    }
    // A message from the scan takes precedence over the fixed texts, which are fallbacks for an
    // empty one.
    std::string statusLine() const {
        if (!in.scanStatusMessage.empty()) return in.scanStatusMessage;
        if (in.hasReport) return "Scan complete. Review the items below.";
        return depthTitle() + " Scan is ready.";
    }
    // Keeps showing the progress detail after scanning ends for as long as progress is present;
    // the depth summary returns once it is gone.
    std::string supportingLine() const {
        if (in.isScanning || hasProgress()) return in.captions.progressDetailText + narrowScanNote();
        return vellScanDepthSummary(in.depth, in.policy);
    }
    // A module screen's scan covers fewer modules than VellScan would: its "1 of 1 module" must
    // not read as the whole VellScan, so the line names what was scanned.
    std::string narrowScanNote() const {
        // Compares how many modules are displayed with how many the policy would scan for the
        // enabled set. With two shown out of nine, the note names both, joined by a comma, and
        // ends in "only, not a full VellScan". With nine of nine, or no modules at all, it is
        // empty and the caption stands alone.
        const std::size_t vellScanModules = in.policy.scanModules(in.enabledModules).size();
        if (in.scanDisplayModules.empty() || in.scanDisplayModules.size() >= vellScanModules) return {};
        std::string names;
        for (const auto& counts : in.scanDisplayModules) {
            if (!names.empty()) names += ", ";
            names += moduleTitle(counts.module);
        }
        return " \u00B7 " + names + " only, not a full VellScan";
    }
    std::string moduleTitle(CorvaneModule module) const { return std::string(title(module, in.policy)); }
    std::string moduleSummary(CorvaneModule module) const { return std::string(shortSummary(module, in.policy, in.layout)); }
};

// Later steps read fields set earlier: the orb needs completed, and the accessibility value needs
// the status and supporting lines, so those must stay ahead of them.
void vellScanHero(const VellScanFacts& facts, VellScanScreenPresentation& p) {
    const auto& in = facts.in;
    const auto& control = in.scanControlState;
    p.heroAccessibilityLabel = "VellScan status";
    p.heroEyebrow = "VELLSCAN";
    p.heroDepth = asciiUppercased(facts.depthTitle());

    // The order decides overlapping states. A scan paused and then cancelled has both flags set
    // and must read "Stopping", so cancellation is tested before the pause. Likewise a cancelled
    // scan that also has a report reads "Cancelled", not "Complete".
    if (in.isScanning && control.cancellationRequested) {
        p.statusText = "Stopping";
        p.statusColor = vellScanPalette("amber");
    } else if (in.isScanning && control.isPaused) {
        p.statusText = "Paused";
        p.statusColor = vellScanPalette("amber");
    } else if (in.isScanning) {
        p.statusText = "Scanning";
        p.statusColor = vellScanPalette("mint");
    } else if (in.scanWasCancelled) {
        p.statusText = "Cancelled";
        p.statusColor = vellScanPalette("amber");
    } else if (in.hasReport) {
        p.statusText = "Complete";
        p.statusColor = vellScanPalette("sky");
    } else {
        p.statusText = "Ready";
        p.statusColor = vellScanWhite(0.62);
    }
    p.statusLine = facts.statusLine();
    p.supportingLine = facts.supportingLine();
    p.supportingElidesMiddle = in.isScanning;

    auto& toggle = p.toggle;
    toggle.style = "primary";
    toggle.tone = "brand";
    toggle.enabled = !in.isExecutingActions;
    // toggleAction is what tells QML which operation a press means, so each branch sets it along
    // with the title and symbol. While scanning, the accessibility value is the percentage;
    // otherwise it is the depth a run would use.
    if (!in.isScanning) {
        p.toggleAction = "run";
        toggle.title = std::string(runButtonTitle(in.depth));
        toggle.symbol = "bolt.fill";
        toggle.accessibilityLabel = "Run " + facts.depthTitle() + " VellScan";
        toggle.accessibilityHint = vellScanDepthCoverageNote(in.depth);
        toggle.accessibilityValue = facts.depthTitle();
    } else if (control.isPaused) {
        p.toggleAction = "resume";
        toggle.title = "Resume";
        toggle.symbol = "play.fill";
        toggle.accessibilityLabel = "Resume VellScan";
        toggle.accessibilityHint = "Resumes scanning from the current module.";
        toggle.accessibilityValue = in.captions.percentText;
    } else {
        p.toggleAction = "pause";
        toggle.title = "Pause";
        toggle.symbol = "pause.fill";
        toggle.accessibilityLabel = "Pause VellScan";
        toggle.accessibilityHint = "Pauses scanning after the current safe checkpoint.";
        toggle.accessibilityValue = in.captions.percentText;
    }

    p.stopShown = in.isScanning;
    p.stop.style = "ghost";
    p.stop.symbol = "xmark";
    p.stop.title = control.cancellationRequested ? "Stopping" : "Cancel";
    // Two flags take part: the button is shown by the screen's isScanning but enabled by the
    // control state's own. A requested cancellation disables it, so the same stop cannot be asked
    // for twice.
    p.stop.enabled = control.isScanning && !control.cancellationRequested;
    p.stop.accessibilityLabel = control.cancellationRequested ? "Stopping VellScan" : "Cancel VellScan";
    p.stop.accessibilityHint = "Stops VellScan after the current safe checkpoint.";

    const std::int64_t findings = facts.findings();
    const std::int64_t issues = facts.issues();
    // Fields are positional: label, text, counted, count, warning. The times are plain text
    // because they are already formatted; the two counts also carry their number so it can roll.
    // The warning lights up from the first issue.
    p.metrics = {
        {"Elapsed", in.captions.elapsedText, false, 0, false},
        {"Remaining", in.captions.remainingText, false, 0, false},
        {"Findings", std::to_string(findings), true, findings, false},
        {"Issues", std::to_string(issues), true, issues, issues > 0},
    };

    p.progressShown = in.isScanning;
    // NaN is 0 before the bar clamps it.
    const double fraction = std::isnan(in.captions.fraction) ? 0.0 : in.captions.fraction;
    // std::clamp would hand a NaN straight back, since both of its comparisons are false, which is
    // why it is replaced beforehand. Other values are cut to the range: 1.07 becomes 1 and -0.2
    // becomes 0.
    p.progressFraction = std::clamp(fraction, 0.0, 1.0);
    p.percentText = in.captions.percentText;
    // The separator is added only with a work detail, so the elapsed time never ends in a dangling
    // dot.
    p.workLine = in.captions.workDetailText.empty()
                     ? in.captions.currentModuleElapsedText
                     : in.captions.currentModuleElapsedText + " \u00B7 " + in.captions.workDetailText;
    p.progressAccessibilityLabel = "Scan progress";

    p.completed = facts.completed();
    // Receives the caption's raw fraction, not the clamped progressFraction above, so the orb's
    // presenter has to deal with odd values itself.
    p.orb = ScanWidgetsPresenter::heroOrb({in.isScanning, control.isPaused, control.cancellationRequested,
                                           in.scanWasCancelled, p.completed, in.captions.fraction,
                                           in.captions.percentText, findings});
    p.heroAccessibilityValue = p.statusLine + ", " + p.supportingLine + ", " + in.captions.percentText + ", elapsed " +
                               in.captions.elapsedText + ", remaining " + in.captions.remainingText + ", " +
                               std::to_string(findings) + " findings, " + std::to_string(issues) + " issues";
}

enum class VellScanModuleState { done, scanning, queued };

// Relies on the displayed modules being in the order they are scanned, because a position below
// completedModules counts as done. With 2 completed and the third module current, positions 0 and
// 1 are done, 2 is scanning and the rest are queued. The current module is tested first, so it
// reads as scanning whatever the count says. Once the phase is finished, the remaining rows become
// done too.
VellScanModuleState vellScanModuleState(const VellScanScreenInput& in, std::size_t position, CorvaneModule module) {
    if (!in.progressPhase) return VellScanModuleState::queued;
    if (in.currentModule == module && in.isScanning) return VellScanModuleState::scanning;
    if (static_cast<std::int64_t>(position) < in.completedModules) return VellScanModuleState::done;
    return *in.progressPhase == VellScanProgress::Phase::finished ? VellScanModuleState::done
                                                                 : VellScanModuleState::queued;
}

// Issues without findings still use the long form, as in "Completed with 0 finding(s) and 2
// issue(s).", so that notices are not hidden behind "no findings". A pause replaces the scanning
// text, count included.
std::string vellScanModuleMessage(const VellScanFacts& facts, const VellScanModuleCounts& counts,
                                  VellScanModuleState state) {
    const auto& in = facts.in;
    const std::string findings = std::to_string(counts.findings);
    switch (state) {
    case VellScanModuleState::done:
        if (counts.findings == 0 && counts.issues == 0) return "Completed with no findings.";
        if (counts.issues < 1) return "Completed with " + findings + " finding(s).";
        return "Completed with " + findings + " finding(s) and " + std::to_string(counts.issues) + " issue(s).";
    case VellScanModuleState::scanning: {
        if (in.scanControlState.isPaused) return "Paused in " + facts.moduleTitle(counts.module) + ".";
        const std::string scanning = "Scanning " + asciiLowercased(facts.moduleSummary(counts.module));
        if (counts.findings < 1) return scanning;
        return scanning + " \u00B7 " + findings + " finding(s) so far.";
    }
    case VellScanModuleState::queued:
        // Waiting makes sense only during a scan; otherwise a queued row describes what the module
        // covers.
        if (in.isScanning) return "Waiting for earlier modules to finish.";
        return facts.moduleSummary(counts.module);
    }
    // The switch handles all three states, but an enum can formally hold other values, so the
    // function still needs a return here.
    return {};
}

// Appends to the row and tile lists without clearing them, so it expects a fresh presentation; a
// second call on the same one would double the rows.
void vellScanSections(const VellScanFacts& facts, VellScanScreenPresentation& p) {
    const auto& in = facts.in;

    p.moduleProgressShown = in.isScanning || facts.hasProgress();
    p.moduleEyebrow = "Progress";
    p.moduleTitle = "Modules";
    const std::int64_t completed = facts.hasProgress() ? in.completedModules : 0;
    const std::int64_t total = facts.hasProgress() ? in.totalModules
                                                   : static_cast<std::int64_t>(in.scanDisplayModules.size());
    // The total is raised to at least 1, so an empty start reads "0/1 complete" instead of "0/0".
    p.moduleTrailing = std::to_string(completed) + "/" + std::to_string(std::max<std::int64_t>(total, 1)) + " complete";
    for (std::size_t i = 0; i < in.scanDisplayModules.size(); ++i) {
        const auto& counts = in.scanDisplayModules[i];
        const auto state = vellScanModuleState(in, i, counts.module);
        VellScanModuleRow row;
        row.module = std::string(toString(counts.module));
        row.title = facts.moduleTitle(counts.module);
        row.message = vellScanModuleMessage(facts, counts, state);
        std::string word;
        switch (state) {
        case VellScanModuleState::done:
            row.state = "done";
            row.pillText = word = "Done";
            row.pillTone = "brand";
            break;
        case VellScanModuleState::scanning:
            row.state = "scanning";
            // A paused module keeps the "scanning" state and its highlight; only the word changes.
            // The same word goes into the accessibility value, so what is read aloud matches the
            // pill.
            row.pillText = word = in.scanControlState.isPaused ? "Paused" : "Scanning";
            row.pillTone = "energy";
            row.highlighted = true;
            break;
        case VellScanModuleState::queued:
            row.state = "queued";
            row.pillText = word = "Queued";
            row.pillTone = "soft";
            row.dimmed = true;
            break;
        }
        row.accessibilityLabel = row.title + " scan module";
        row.accessibilityValue = word + ", " + row.message;
        // Written as i + 1 so nothing is subtracted from an unsigned size. Of three rows, the
        // first two get a divider and the last does not.
        row.dividerAfter = i + 1 < in.scanDisplayModules.size();
        p.moduleRows.push_back(std::move(row));
    }

    // Scanning comes first, so results of an earlier report stay hidden during a new scan. A
    // cancelled scan without a report falls back to coverage.
    if (in.isScanning) p.below = "none";
    else if (in.hasReport) p.below = "results";
    else p.below = "coverage";

    const auto exposed = in.policy.exposedCareModules();
    p.coverageEyebrow = "What VellScan covers";
    p.coverageTitle = "Care modules";
    std::size_t enabledCount = 0;
    for (const auto module : exposed) {
        VellScanCoverageTile tile;
        tile.module = std::string(toString(module));
        tile.title = facts.moduleTitle(module);
        tile.summary = facts.moduleSummary(module);
        // Only exposed modules are looped over, so an enabled module that the policy does not
        // expose is left out of the count, and the first number of "7/9 enabled" cannot exceed the
        // second.
        tile.enabled = in.enabledModules.count(module) != 0;
        if (tile.enabled) ++enabledCount;
        tile.accessibilityLabel = tile.title + " VellScan module";
        tile.accessibilityValue = tile.enabled ? "Enabled" : "Disabled";
        tile.accessibilityHint = tile.summary + ". Opens the " + tile.title + " module.";
        p.coverageTiles.push_back(std::move(tile));
    }
    p.coverageTrailing = std::to_string(enabledCount) + "/" + std::to_string(exposed.size()) + " enabled";

    p.resultsEyebrow = "Findings";
    p.resultsTitle = "Scan results";
    // This block reads the report's own figures, not live progress, unlike the hero's metrics. The
    // empty-state texts are set in any case, and hasCandidates tells whether they apply.
    p.resultsTrailing = facts.formatters.fileSize(in.reportReclaimableBytes);
    p.issuesShown = !in.reportIssues.empty();
    if (p.issuesShown) p.issues = ScanWidgetsPresenter::issuesPanel(in.reportIssues, "Scan notices", in.policy);
    p.hasCandidates = in.reportCandidateCount > 0;
    p.emptyIcon = "checkmark.seal";
    p.emptyTitle = "Nothing to clean";
    p.emptyDetail = "All enabled modules came back clean.";
    p.emptyActionTitle = "Scan again";

    p.actionEyebrow = "Ready to run";
    p.actionCount = std::to_string(in.selectedCount);
    // Singular is used for exactly one, so an empty selection reads "0" and "items".
    p.actionUnitLine = std::string(in.selectedCount == 1 ? "item" : "items") + " \u00B7 " +
                       facts.formatters.fileSize(in.selectedBytes);
    p.actionMessage = in.actionExecutionMessage;
    p.actionExecuting = in.isExecutingActions;
    p.actionPauseAction = in.scanControlState.actionExecutionPaused ? "resume" : "pause";
    p.actionPauseTitle = in.scanControlState.actionExecutionPaused ? "Resume" : "Pause";
    p.actionCancelTitle = "Cancel";
    p.actionRunTitle = "Run selected";
    p.actionRunEnabled = in.selectedCount > 0 && !in.isScanning;

    p.actionResultsShown = !in.actionExecutionResults.empty();
    p.actionResultsEyebrow = "Recent";
    p.actionResultsTitle = "Actions executed";
    // The divider test below uses this capped number, not the full size; otherwise the eighth of
    // 12 rows would end with a divider and nothing under it.
    const std::size_t shown = std::min(in.actionExecutionResults.size(), vellScanShownActionResults);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto& result = in.actionExecutionResults[i];
        VellScanActionRow row;
        row.id = result.id;
        row.name = result.displayName;
        row.message = result.message;
        switch (result.status) {
        case ActionExecutionStatus::skipped:
            row.symbol = "minus.circle";
            row.tone = vellScanInk("tertiary");
            row.word = "Skipped";
            break;
        case ActionExecutionStatus::completed:
            row.symbol = "checkmark.circle.fill";
            row.tone = vellScanPalette("brand");
            row.word = "Completed";
            break;
        case ActionExecutionStatus::failed:
            row.symbol = "exclamationmark.triangle.fill";
            row.tone = vellScanPalette("danger");
            row.word = "Failed";
            break;
        }
        row.dividerAfter = i + 1 < shown;
        p.actionRows.push_back(std::move(row));
    }
}

} // namespace

VellScanScreenPresentation VellScanScreenPresenter::present(const VellScanScreenInput& input) {
    const VellScanFacts facts(input);
    VellScanScreenPresentation p;
    p.eyebrow = "Scan";
    p.title = "VellScan";
    // The policy swaps a single word: "protection" is promised only where the malware scanner is
    // enabled, and "privacy" stands in its place otherwise.
    p.summary = input.policy.enablesMalwareScanner()
                    ? "One scan across cleanup, protection, performance, apps, files, storage, cloud, local AI, and "
                      "silicon health."
                    : "One scan across cleanup, privacy, performance, apps, files, storage, cloud, local AI, and "
                      "silicon health.";
    // Option values and the current depth both come from toString, so the selected one can be
    // matched by string.
    for (const auto depth : allVellScanDepths()) {
        p.depthOptions.push_back({std::string(toString(depth)), std::string(title(depth))});
    }
    p.depth = std::string(toString(input.depth));
    // The depth is locked during a scan and during a batch of actions alike.
    p.depthPickerEnabled = !input.isScanning && !input.isExecutingActions;
    p.depthAccessibilityLabel = "VellScan depth";
    p.depthAccessibilityValue = facts.depthTitle();
    p.depthAccessibilityHint = "Chooses how much disk coverage and time VellScan should use.";
    p.configureTitle = "Configure";
    p.configureAccessibilityLabel = "Configure VellScan";
    p.configureAccessibilityHint =
        "Opens Settings to change scan depth, modules, categories, exclusions, and privacy options.";
    vellScanHero(facts, p);
    vellScanSections(facts, p);
    return p;
}

} // namespace corvane::app
