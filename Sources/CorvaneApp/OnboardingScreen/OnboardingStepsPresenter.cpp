// The three step blocks of the tour: welcome, permissions and ready.

#include <algorithm>

#include "CorvaneApp/OnboardingScreen/OnboardingPresenter.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"
#include "CorvaneCore/Scan/VellScanDepthTexts.hpp"

namespace corvane::app {

namespace {

OnboardingTint onboardingPalette(const char* name) { return {"palette", name}; }

// The glyph takes a {group, name} tint and the pill a bare tone name. They are separate fields
// because they can differ: "Not required" has an ink glyph and a "neutral" pill.
struct OnboardingStatusLook {
    const char* symbol;
    OnboardingTint accent; // the glyph's colour
    const char* tone;      // the pill's tone
    const char* text;
};

OnboardingStatusLook onboardingStatusLook(const PermissionChecklistItem& item) {
    switch (item.status) {
    case PermissionReadinessStatus::needsAction: {
        // The two degrees of "Needs action" share text and symbol and differ only in colour:
        // "danger" when the item blocks parity, "energy" when it does not. One name feeds both the
        // glyph and the pill, so they cannot drift apart.
        const char* tone = item.blocksParity() ? "danger" : "energy";
        return {"exclamationmark.triangle.fill", onboardingPalette(tone), tone, "Needs action"};
    }
    case PermissionReadinessStatus::unavailable:
        return {"xmark.octagon.fill", onboardingPalette("danger"), "danger", "Unavailable"};
    case PermissionReadinessStatus::notRequired:
        return {"minus.circle", {"ink", "tertiary"}, "neutral", "Not required"};
    // Ready leaves the switch for the return below it, so the function ends in a value on every
    // path.
    case PermissionReadinessStatus::ready: break;
    }
    return {"checkmark.seal.fill", onboardingPalette("brand"), "brand", "Ready"};
}

} // namespace

// With one item needing action and two not required, all three come back; with three not required,
// none do. An empty report also gives an empty list, because any_of is false over an empty range.
// The result is a copy and does not depend on the report staying alive.
std::vector<PermissionChecklistItem> OnboardingPresenter::listedItems(const PermissionReadinessReport& report) {
    // The whole checklist, each check shown as it stands (one switched off reads "Not required"),
    // so the rows, the count and the percentage speak of the same checks; nothing when no check
    // applies at all.
    const bool anyApplies = std::any_of(report.items.begin(), report.items.end(), [](const PermissionChecklistItem& item) {
        return item.status != PermissionReadinessStatus::notRequired;
    });
    return anyApplies ? report.items : std::vector<PermissionChecklistItem>{};
}

namespace {

// "<done> of <all> checks ready" over the whole checklist: a check is done when it is ready or not
// required, as the completion percentage (the dashboard's and Settings' Setup figure) counts it.
std::string onboardingChecksText(const PermissionReadinessReport& report) {
    // For a checklist of one ready, one not required, one needing action and one unavailable item,
    // done is 2 and the text reads "2 of 4 checks ready".
    const auto done = std::count_if(report.items.begin(), report.items.end(), [](const PermissionChecklistItem& item) {
        return item.status == PermissionReadinessStatus::ready || item.status == PermissionReadinessStatus::notRequired;
    });
    return std::to_string(done) + " of " + std::to_string(report.items.size()) + " checks ready";
}

} // namespace

// The edition decides the first two benefits and the edition line, while the layout only supplies
// the words for the machine and its settings. The third benefit and the roadmap promise the same
// in both editions, so a change to them must hold for both.
OnboardingWelcome OnboardingPresenter::welcome(const OnboardingInput& input) {
    const bool store = input.policy.isAppStoreFreeEdition();
    const PlatformTerms terms(input.layout);
    const std::string thisMac(terms[PlatformTerm::thisMac]);
    const std::string systemSettings(terms[PlatformTerm::systemSettings]);
    OnboardingWelcome welcome;
    welcome.benefits = {
        store ? OnboardingItem{"waveform.path.ecg", onboardingPalette("brand"), "Read-only by design",
                               "The App Store edition checks SSD and memory health without reading or changing your "
                               "files."}
              : OnboardingItem{"bolt.fill", onboardingPalette("brand"), "One pass, full picture",
                               "VellScan covers caches, logs, apps, files, storage, cloud sync roots, local AI data, "
                               "and silicon health."},
        {"checkmark.shield", onboardingPalette("sky"), "You approve every change",
         store ? "Nothing is deleted, moved, or modified. Findings link to the relevant " + systemSettings + " pane."
               : std::string("Cleanup runs only for the items you confirm. High-risk and blocked items stay in review.")},
        {"lock.shield", onboardingPalette("violet"), "Local by default",
         "Scans run on " + thisMac + ". Telemetry and diagnostics are opt-in and can be turned off in Settings."},
    };
    welcome.editionSymbol = store ? "lock" : "shippingbox";
    welcome.editionText =
        store ? "Read-only edition \u2014 cleanup ships in Direct." : "Direct edition with the full care toolset.";
    welcome.roadmapHeading = "What happens next";
    const auto brand = onboardingPalette("brand");
    // List order is meaning here: the entries tell the user what comes first, next and last.
    welcome.roadmap = {{"checklist", brand, "Grant access", "Only what each scan needs."},
                       {"bolt.fill", brand, "Run VellScan", "Findings grouped by module."},
                       {"sparkles", brand, "Review and act", "You approve every change."}};
    return welcome;
}

// Rows and summary follow the listed items, while the progress and the blocking text are read from
// the report itself. When nothing is listed, the summary says "No permissions required", the rows
// stay empty and emptyText has something to explain.
OnboardingPermissions OnboardingPresenter::permissions(const OnboardingInput& input) {
    const auto& report = input.permissionReport;
    // Copied into a string of its own because the PlatformTerms temporary ends with this statement
    // and the word is used twice further down.
    const std::string systemSettings(PlatformTerms(input.layout)[PlatformTerm::systemSettings]);
    const auto listed = listedItems(report);
    OnboardingPermissions block;
    block.summary = listed.empty() ? std::string("No permissions required") : onboardingChecksText(report);
    // Keeps the bar within its range: 120 would become 100 and -5 would become 0. The template
    // argument is written out because clamp needs its three arguments to be of one type.
    block.progress = static_cast<double>(std::clamp<std::int64_t>(report.completionPercent(), 0, 100));
    block.refresh = {"Refresh checks", "arrow.clockwise", "Refresh permission checks",
                     "Re-checks each permission after you change it in " + systemSettings + "."};
    // Counts by index because the divider below has to know whether another row follows.
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const auto& item = listed[i];
        const auto look = onboardingStatusLook(item);
        OnboardingPermissionRow row;
        row.id = std::string(toString(item.id));
        row.title = item.title;
        row.symbol = look.symbol;
        row.accent = look.accent;
        row.pillText = look.text;
        row.pillTone = look.tone;
        row.pillHint = item.message;
        // A row offers a button only for a repair the app has (the model names it).
        const auto found = input.repairActionTitles.find(item.id);
        // Both halves are needed. An item that needs action but has no title in the map gets no
        // button, since there would be nothing to call it; a ready item gets none even if a title
        // is present.
        row.hasRepair = (item.status == PermissionReadinessStatus::needsAction ||
                         item.status == PermissionReadinessStatus::unavailable) &&
                        found != input.repairActionTitles.end();
        // found may be dereferenced only under hasRepair, which has ruled out the end iterator.
        // The spoken label adds the item's title, because several rows can carry the same button
        // title and would otherwise sound alike. Rows without a repair keep a default button.
        if (row.hasRepair) row.repair = {found->second, "", found->second + " for " + item.title, item.recovery};
        // With three rows this gives true, true, false, so no line is drawn under the last one.
        row.dividerAfter = i + 1 < listed.size();
        // The row is moved from here, so any new field has to be set above this line.
        block.rows.push_back(std::move(row));
    }
    block.emptyText = "This edition does not need additional permissions to run its health checks.";
    block.repairMessage = input.permissionRepairMessage;
    // Decided by the blocking items alone: checks that are still open but not among them leave the
    // text at "Required access is in place."
    block.blockingText =
        report.blockingItems().empty() ? "Required access is in place." : "You can continue and grant access later.";
    block.privacySymbol = "hand.raised.fill";
    block.privacyTitle = "Permissions are used locally";
    block.privacyHint = "Corvane does not upload file names, contents, or scan results. Access can be revoked at any "
                        "time in " + systemSettings + ".";
    return block;
}

// Sums up what the first scan will do from the same report the permissions step uses, plus the
// chosen depth and modules. The setup figure counts the whole checklist even when the permissions
// step lists nothing: three items that are all not required read "3 of 3 checks ready" here and
// "No permissions required" there.
OnboardingReady OnboardingPresenter::ready(const OnboardingInput& input) {
    const auto& report = input.permissionReport;
    const bool store = input.policy.isAppStoreFreeEdition();
    const auto count = input.modules.size();
    OnboardingReady ready;
    // The setup glyph turns amber as soon as one action is required. The scope wording is singular
    // for exactly 1, so 0 and 5 both read "modules in VellScan".
    ready.metrics = {
        {"Setup", std::to_string(report.completionPercent()) + "%", onboardingChecksText(report),
         "checklist", onboardingPalette(report.actionRequiredCount() > 0 ? "amber" : "brand")},
        {"Scope", std::to_string(count), count == 1 ? "module in VellScan" : "modules in VellScan", "square.grid.2x2",
         onboardingPalette("sky")},
        {"Edition", store ? "App Store" : "Direct", store ? "Read-only health" : "Full care toolset",
         store ? "lock.shield" : "shippingbox", onboardingPalette("violet")},
    };
    ready.depthSymbol = "gear";
    ready.depthTitle = std::string(title(input.depth)) + " depth";
    ready.depthHint = vellScanDepthSummary(input.depth, input.policy);
    ready.editSettings = {"Edit in Settings", "", "Edit scan settings",
                          "Finishes setup and opens Settings, where scan depth and modules can be changed."};
    ready.modulesHeading = "VellScan will run these modules";
    // One tile per module, in the order given and with nothing filtered out, so the number of
    // tiles equals the count in the scope metric. The tile carries the identifier beside the
    // title, as the title also depends on the edition.
    for (const auto module : input.modules) {
        ready.modules.push_back({std::string(toString(module)), std::string(title(module, input.policy))});
    }
    ready.localNoteSymbol = "lock.fill";
    ready.localNote = "Runs locally \u2014 results stay on " + std::string(PlatformTerms(input.layout)[PlatformTerm::thisMac]) + ".";
    ready.tipsHeading = "First scan tips";
    const auto brand = onboardingPalette("brand");
    ready.tips = {{"pause.circle", brand, "Pause or cancel", "Stop the scan at any time without losing completed modules."},
                  {"checkmark.shield", brand, "Review first", "Findings stay listed until you choose an action."},
                  {"clock", brand, "Compare runs", "Every scan is recorded in Activity."}};
    return ready;
}

} // namespace corvane::app
