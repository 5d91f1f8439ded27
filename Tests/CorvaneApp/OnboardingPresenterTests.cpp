// The first-run tour without a display: its walk and endings, and every text, symbol, tone and
// flag of its presentation per step, edition, checklist, depth and module list.

#include <gtest/gtest.h>

#include "CorvaneApp/OnboardingScreen/OnboardingPresenter.hpp"
#include "CorvaneCore/Scan/VellScanDepthTexts.hpp"

namespace corvane::app {
namespace {

// Checks the first-run tour as plain data, in two halves. The flow holds the current step: it
// moves back and forth, and at the last step returns a list of effects for its caller to carry
// out. The presenter keeps no step of its own; it turns an input with step, edition, permission
// report, repair titles, depth and modules into texts, symbols and tones. tourItem,
// tourSixItemReport and tourInput build that input, and the tests change single fields of it
// before presenting.
PermissionChecklistItem tourItem(PermissionRequirementID id, PermissionReadinessStatus status,
                                 PermissionReadinessSeverity severity) {
    PermissionChecklistItem item;
    item.id = id;
    // Title, message and recovery are made from the id with different endings, so an expected text
    // such as "privilegedHelper recovery" shows both the item and the field it came from.
    item.title = std::string(toString(id)) + " title";
    item.status = status;
    item.severity = severity;
    item.message = std::string(toString(id)) + " message";
    item.recovery = std::string(toString(id)) + " recovery";
    return item;
}

using Id = PermissionRequirementID;
using Status = PermissionReadinessStatus;
using Severity = PermissionReadinessSeverity;

// Two ready, one recommended needing action, three not required.
PermissionReadinessReport tourSixItemReport() {
    PermissionReadinessReport report;
    // The order matters: tests change items by index, with notifications at 1, the helper at 3 and
    // the malware monitor at 4. Two ready and three not required make 5 of 6 done.
    report.items = {tourItem(Id::fullDiskAccess, Status::ready, Severity::required),
                    tourItem(Id::notifications, Status::needsAction, Severity::recommended),
                    tourItem(Id::menuBarLoginItem, Status::ready, Severity::optional),
                    tourItem(Id::privilegedHelper, Status::notRequired, Severity::required),
                    tourItem(Id::realtimeMalwareMonitor, Status::notRequired, Severity::optional),
                    tourItem(Id::cloudProviderRoots, Status::notRequired, Severity::optional)};
    return report;
}

OnboardingInput tourInput(OnboardingStep step = OnboardingStep::welcome, const char* channel = "direct") {
    OnboardingInput input;
    input.step = step;
    // The edition is chosen by the channel text, and the modules below are asked of the same
    // policy, so both belong to one edition.
    input.policy = CorvaneDistributionPolicy(std::string_view(channel));
    input.permissionReport = tourSixItemReport();
    // Notifications is the one item with a repair title by default; tests that expect other repair
    // buttons replace this map.
    input.repairActionTitles = {{Id::notifications, "Allow Notifications"}};
    input.modules = input.policy.scanModules({});
    return input;
}

// The value must match a step's name to the letter. A capital, a leading space or a trailing
// newline leads to the welcome step, as does an unset variable.
TEST(OnboardingFlowTest, TheVariableNamesTheFirstStepExactly) {
    const struct {
        std::optional<std::string> value;
        OnboardingStep step;
    } cases[] = {
        {std::nullopt, OnboardingStep::welcome},    {"ready", OnboardingStep::ready},
        {"permissions", OnboardingStep::permissions}, {"welcome", OnboardingStep::welcome},
        {"Ready", OnboardingStep::welcome},         {" ready", OnboardingStep::welcome},
        {"ready\n", OnboardingStep::welcome},       {"", OnboardingStep::welcome},
    };
    for (const auto& c : cases) {
        std::map<std::string, std::string> environment;
        // An unset variable is left out of the map, which keeps it apart from the case where it is
        // set to an empty text.
        if (c.value) environment["CORVANE_ONBOARDING_STEP"] = *c.value;
        EXPECT_EQ(OnboardingFlow::initialStep(environment), c.step) << c.value.value_or("<unset>");
    }
}

TEST(OnboardingFlowTest, BackAndThePrimaryButtonWalkTheStepsAndTheLastStepScans) {
    OnboardingFlow flow;
    flow.goBack();
    EXPECT_EQ(flow.step(), OnboardingStep::welcome) << "nothing before the first step";
    // An empty list means the tour goes on: advance has moved to the next step and there is
    // nothing for the caller to carry out.
    EXPECT_TRUE(flow.advance().empty());
    EXPECT_EQ(flow.step(), OnboardingStep::permissions);
    flow.goBack();
    EXPECT_EQ(flow.step(), OnboardingStep::welcome);
    flow.advance();
    EXPECT_TRUE(flow.advance().empty()) << "the checklist never holds the tour back";
    EXPECT_EQ(flow.step(), OnboardingStep::ready);
    // At the last step advance returns the effects of the first scan and leaves the step as it is.
    // Going back from there still works.
    EXPECT_EQ(flow.advance(), OnboardingFlow::effects(OnboardingFinish::runFirstScan));
    EXPECT_EQ(flow.step(), OnboardingStep::ready);
    flow.goBack();
    EXPECT_EQ(flow.step(), OnboardingStep::permissions);
}

TEST(OnboardingFlowTest, EveryEndingSetsTheFlagFirst) {
    using Kind = OnboardingEffect::Kind;
    // The dashboard is a filler here: this kind selects no module. The same goes for runVellScan
    // below, whose target was already opened by the selectModule effect before it.
    const OnboardingEffect flag{Kind::completeOnboarding, CorvaneModule::dashboard};
    const struct {
        OnboardingFinish finish;
        std::vector<OnboardingEffect> effects;
    } cases[] = {
        {OnboardingFinish::skipSetup, {flag}},
        {OnboardingFinish::openDashboard, {flag, {Kind::selectModule, CorvaneModule::dashboard}}},
        {OnboardingFinish::editInSettings, {flag, {Kind::selectModule, CorvaneModule::settings}}},
        {OnboardingFinish::runFirstScan,
         {flag, {Kind::selectModule, CorvaneModule::vellScan}, {Kind::runVellScan, CorvaneModule::dashboard}}},
    };
    // The lists are compared whole, so the order counts too: flag, then module, then scan.
    for (const auto& c : cases) EXPECT_EQ(OnboardingFlow::effects(c.finish), c.effects);
}

TEST(OnboardingPresenterTest, TheFrameFollowsTheStep) {
    const struct {
        OnboardingStep step;
        const char* eyebrow;
        const char* title;
        const char* symbol;
        const char* accent;
        bool back;
        bool openDashboard;
        // The four texts of a button are its title, its symbol, its accessibility label and its
        // accessibility hint, in that order.
        OnboardingButton primary;
    } cases[] = {
        {OnboardingStep::welcome, "Step 1 of 3", "Welcome to Corvane", "sparkles", "violet", false, false,
         {"Get started", "arrow.right", "Get started", "Moves to the permission checklist."}},
        {OnboardingStep::permissions, "Step 2 of 3", "Grant what the scan needs", "checklist", "brand", true, false,
         {"Continue", "arrow.right", "Continue", "Continues to the first scan summary."}},
        {OnboardingStep::ready, "Step 3 of 3", "Ready for the first scan", "bolt.fill", "energy", true, true,
         {"Run first scan", "bolt.fill", "Run first scan", "Starts a local VellScan and opens the scan console."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(toString(c.step)));
        const auto p = OnboardingPresenter::present(tourInput(c.step));
        EXPECT_EQ(p.step, toString(c.step));
        // The presentation carries the headers of all the steps, in the order of the enum, so the
        // step's number is the index. at() throws if one is missing instead of reading past the
        // end.
        const auto& header = p.headers.at(static_cast<std::size_t>(c.step));
        EXPECT_EQ(header.eyebrow, c.eyebrow);
        EXPECT_EQ(header.title, c.title);
        EXPECT_EQ(header.symbol, c.symbol);
        EXPECT_EQ(header.accent, (OnboardingTint{"palette", c.accent}));
        EXPECT_EQ(p.footer.showsBack, c.back);
        EXPECT_EQ(p.footer.showsOpenDashboard, c.openDashboard);
        EXPECT_EQ(p.footer.primary, c.primary);
        // Only the current step is marked; a passed step reads like one still ahead.
        ASSERT_EQ(p.indicator.size(), 3u);
        for (const auto& item : p.indicator) {
            // Worked out from the case's step, so the loop checks in one go that the right entry
            // is marked and that the other two are not.
            const bool current = item.step == toString(c.step);
            EXPECT_EQ(item.isCurrent, current) << item.step;
            EXPECT_EQ(item.accessibilityValue, current ? "Current" : "Not current");
        }
    }
    const auto welcome = OnboardingPresenter::present(tourInput());
    EXPECT_EQ(welcome.indicator[0].label, "Welcome");
    EXPECT_EQ(welcome.indicator[0].accessibilityLabel, "Welcome step");
    EXPECT_EQ(welcome.indicator[2].accessibilityLabel, "Ready step");
    EXPECT_EQ(welcome.indicator[2].accessibilityValue, "Not current");
    // The empty second text means the skip button has no symbol.
    EXPECT_EQ(welcome.skip, (OnboardingButton{"Skip setup", "", "Skip setup",
                                              "Closes the welcome tour and opens the workspace."}));
    EXPECT_EQ(welcome.headers[0].description,
              "A native Mac care app that shows its work. Corvane reads first, explains what it found, and only "
              "changes files you approve.");
}

TEST(OnboardingPresenterTest, TheStoreEditionAloneChangesTheWelcomeTexts) {
    // The exact channel name matters: "mac-app-store-free" is the read-only edition, while
    // "mac-app-store" without the ending is treated as direct further down.
    const auto store = OnboardingPresenter::welcome(tourInput(OnboardingStep::welcome, "mac-app-store-free"));
    EXPECT_EQ(store.benefits[0].title, "Read-only by design");
    EXPECT_EQ(store.benefits[0].icon, "waveform.path.ecg");
    EXPECT_EQ(store.benefits[1].detail,
              "Nothing is deleted, moved, or modified. Findings link to the relevant System Settings pane.");
    EXPECT_EQ(store.editionText, "Read-only edition \u2014 cleanup ships in Direct.");
    EXPECT_EQ(store.editionSymbol, "lock");

    const auto direct = OnboardingPresenter::welcome(tourInput(OnboardingStep::welcome, "direct"));
    EXPECT_EQ(direct.benefits[0].title, "One pass, full picture");
    EXPECT_EQ(direct.benefits[0].icon, "bolt.fill");
    EXPECT_EQ(direct.editionText, "Direct edition with the full care toolset.");
    EXPECT_EQ(direct.editionSymbol, "shippingbox");
    // The third row and the roadmap are the same in both.
    EXPECT_EQ(store.benefits[2], direct.benefits[2]);
    EXPECT_EQ(store.roadmap, direct.roadmap);
    EXPECT_EQ(direct.benefits[2].detail,
              "Scans run on this Mac. Telemetry and diagnostics are opt-in and can be turned off in Settings.");
    // An unknown channel is the direct edition.
    for (const char* channel : {"mac-app-store", "beta", ""}) {
        // The whole welcome block must equal the direct one, not just its edition line.
        EXPECT_EQ(OnboardingPresenter::welcome(tourInput(OnboardingStep::welcome, channel)), direct) << channel;
    }
}

TEST(OnboardingPresenterTest, TheChecklistListsWhatAFirstRunCanActOn) {
    struct Row {
        Id id;
        const char* symbol;
        const char* tone;
        const char* pill;
        bool repair;
    };
    // Each variant starts from the same six items and changes one thing, so a differing summary,
    // bar or blocking text can be put down to that change.
    auto requiredUnavailable = tourSixItemReport();
    requiredUnavailable.items[3].status = Status::unavailable; // the helper, required
    auto optionalUnavailable = tourSixItemReport();
    optionalUnavailable.items[4].status = Status::unavailable; // the monitor, optional
    auto requiredNeedsAction = tourSixItemReport();
    // Notifications still needs action, but is now required. That turns its tone from energy to
    // danger and changes the blocking text, while the count stays at 5 of 6.
    requiredNeedsAction.items[1].severity = Severity::required;
    auto allNotRequired = tourSixItemReport();
    // With nothing left to act on, the block expects no rows at all, the same as for an empty
    // report, although the six items are still in it.
    for (auto& item : allNotRequired.items) item.status = Status::notRequired;

    const Row ready1{Id::fullDiskAccess, "checkmark.seal.fill", "brand", "Ready", false};
    const Row action{Id::notifications, "exclamationmark.triangle.fill", "energy", "Needs action", true};
    const Row ready3{Id::menuBarLoginItem, "checkmark.seal.fill", "brand", "Ready", false};
    // Every check is listed as it stands, so the rows, the count and the bar speak of the same six:
    // a check switched off reads "Not required" and counts as done, as the completion percentage
    // (the dashboard's Setup figure) counts it.
    const auto off = [](Id id) { return Row{id, "minus.circle", "neutral", "Not required", false}; };
    const Row helperOff = off(Id::privilegedHelper), monitorOff = off(Id::realtimeMalwareMonitor),
              cloudOff = off(Id::cloudProviderRoots);
    // The bar is the share of checks that are ready or not required, rounded: 5 of 6 is 83.3,
    // shown as 83, and 4 of 6 is 66.7, shown as 67. The blocking text looks at required items
    // alone: an optional check that is unavailable lowers the bar but still leaves "Required
    // access is in place."
    const struct {
        const char* label;
        PermissionReadinessReport report;
        const char* summary;
        double progress;
        const char* blocking;
        std::vector<Row> rows;
    } cases[] = {
        {"six items", tourSixItemReport(), "5 of 6 checks ready", 83, "Required access is in place.",
         {ready1, action, ready3, helperOff, monitorOff, cloudOff}},
        {"required unavailable", requiredUnavailable, "4 of 6 checks ready", 67,
         "You can continue and grant access later.",
         {ready1, action, ready3, {Id::privilegedHelper, "xmark.octagon.fill", "danger", "Unavailable", true},
          monitorOff, cloudOff}},
        {"optional unavailable", optionalUnavailable, "4 of 6 checks ready", 67, "Required access is in place.",
         {ready1, action, ready3, helperOff,
          {Id::realtimeMalwareMonitor, "xmark.octagon.fill", "danger", "Unavailable", false}, cloudOff}},
        {"required needs action", requiredNeedsAction, "5 of 6 checks ready", 83,
         "You can continue and grant access later.",
         {ready1, {Id::notifications, "exclamationmark.triangle.fill", "danger", "Needs action", true}, ready3,
          helperOff, monitorOff, cloudOff}},
        {"all not required", allNotRequired, "No permissions required", 100, "Required access is in place.", {}},
        {"empty", {}, "No permissions required", 100, "Required access is in place.", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto input = tourInput(OnboardingStep::permissions);
        input.permissionReport = c.report;
        // A repair needs both a title here and a row that is not done. The helper has a title, yet
        // offers no repair while it is not required; the monitor is unavailable in one case, but
        // has no title and so no button.
        input.repairActionTitles = {{Id::notifications, "Allow Notifications"}, {Id::privilegedHelper, "Install Helper"}};
        const auto block = OnboardingPresenter::permissions(input);
        EXPECT_EQ(block.summary, c.summary);
        EXPECT_EQ(block.progress, c.progress);
        EXPECT_EQ(block.blockingText, c.blocking);
        // Stops here on a different count, since the loop below reads the rows by the expected
        // index.
        ASSERT_EQ(block.rows.size(), c.rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            const auto& row = block.rows[i];
            EXPECT_EQ(row.id, toString(c.rows[i].id));
            EXPECT_EQ(row.symbol, c.rows[i].symbol);
            // Neutral is not a palette colour: the row's accent then comes from the ink group as
            // tertiary, while the pill keeps the tone name "neutral".
            const bool neutral = std::string(c.rows[i].tone) == "neutral";
            const OnboardingTint accent = neutral ? OnboardingTint{"ink", "tertiary"} : OnboardingTint{"palette", c.rows[i].tone};
            EXPECT_EQ(row.accent, accent);
            EXPECT_EQ(row.pillTone, c.rows[i].tone);
            EXPECT_EQ(row.pillText, c.rows[i].pill);
            EXPECT_EQ(row.hasRepair, c.rows[i].repair);
            // Holds for the last row of each case, whichever item that is.
            EXPECT_EQ(row.dividerAfter, i + 1 < c.rows.size()) << "no divider under the last row";
        }
    }

    auto input = tourInput(OnboardingStep::permissions);
    input.permissionReport = requiredUnavailable;
    // The map now has the helper alone, so its button text can be checked in full. The
    // accessibility label adds the item's title, because "Install Helper" by itself would not say
    // which row it belongs to.
    input.repairActionTitles = {{Id::privilegedHelper, "Install Helper"}};
    input.permissionRepairMessage = "Helper installed.";
    const auto block = OnboardingPresenter::permissions(input);
    EXPECT_EQ(block.rows[3].repair, (OnboardingButton{"Install Helper", "", "Install Helper for privilegedHelper title",
                                                      "privilegedHelper recovery"}));
    // The message explains the state and goes to the pill, while the recovery explains the way out
    // and goes to the repair button.
    EXPECT_EQ(block.rows[3].pillHint, "privilegedHelper message");
    EXPECT_EQ(block.repairMessage, "Helper installed.");
    // The text for an empty checklist is filled in even though this block has rows.
    EXPECT_EQ(block.emptyText, "This edition does not need additional permissions to run its health checks.");
    EXPECT_EQ(block.privacyTitle, "Permissions are used locally");
    EXPECT_EQ(block.privacyHint, "Corvane does not upload file names, contents, or scan results. Access can be revoked "
                                 "at any time in System Settings.");
}

TEST(OnboardingPresenterTest, TheReadyStepSumsUpTheFirstScan) {
    auto allReady = tourSixItemReport();
    for (auto& item : allReady.items) item.status = Status::ready;
    auto unavailableOnly = tourSixItemReport();
    // Notifications moves from needing action to unavailable, which leaves the report without any
    // item that needs action. The count stays at 5 of 6.
    unavailableOnly.items[1].status = Status::unavailable;
    const struct {
        const char* label;
        const char* channel;
        PermissionReadinessReport report;
        std::vector<CorvaneModule> modules;
        std::vector<std::string> values;
        std::vector<std::string> details;
        std::vector<std::string> icons;
        // Amber stands for an item that needs action, not for an incomplete setup: the first two
        // cases both show 83%, but the second has just an unavailable item and keeps the brand
        // accent.
        const char* setupAccent;
    } cases[] = {
        {"needs action", "direct", tourSixItemReport(), {CorvaneModule::clean},
         {"83%", "1", "Direct"}, {"5 of 6 checks ready", "module in VellScan", "Full care toolset"},
         {"checklist", "square.grid.2x2", "shippingbox"}, "amber"},
        {"unavailable only", "direct", unavailableOnly, CorvaneDistributionPolicy().scanModules({}),
         {"83%", "9", "Direct"}, {"5 of 6 checks ready", "modules in VellScan", "Full care toolset"},
         {"checklist", "square.grid.2x2", "shippingbox"}, "brand"},
        {"store, all ready", "mac-app-store-free", allReady, {CorvaneModule::siliconHealth},
         {"100%", "1", "App Store"}, {"6 of 6 checks ready", "module in VellScan", "Read-only health"},
         {"checklist", "square.grid.2x2", "lock.shield"}, "brand"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto input = tourInput(OnboardingStep::ready, c.channel);
        input.permissionReport = c.report;
        // The scope figure is the length of this list, not what the edition could offer. One
        // module also switches the detail to the singular: "module in VellScan" for 1, "modules in
        // VellScan" for 9.
        input.modules = c.modules;
        const auto ready = OnboardingPresenter::ready(input);
        // The loop and the label checks rely on exactly three metrics: setup, scope and edition.
        ASSERT_EQ(ready.metrics.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(ready.metrics[i].value, c.values[i]);
            EXPECT_EQ(ready.metrics[i].detail, c.details[i]);
            EXPECT_EQ(ready.metrics[i].icon, c.icons[i]);
        }
        EXPECT_EQ(ready.metrics[0].accent.name, c.setupAccent);
        ASSERT_EQ(ready.modules.size(), c.modules.size());
        // The first entry must be the first module given, so the presenter keeps the order of the
        // list.
        EXPECT_EQ(ready.modules[0].module, toString(c.modules[0]));
    }
    EXPECT_EQ((std::vector<std::string>{"Setup", "Scope", "Edition"}),
              (std::vector<std::string>{OnboardingPresenter::ready(tourInput()).metrics[0].label,
                                        OnboardingPresenter::ready(tourInput()).metrics[1].label,
                                        OnboardingPresenter::ready(tourInput()).metrics[2].label}));

    const struct {
        VellScanDepth depth;
        const char* title;
    } depths[] = {{VellScanDepth::quick, "Quick depth"}, {VellScanDepth::balanced, "Balanced depth"},
                  {VellScanDepth::deep, "Deep depth"}};
    for (const auto& d : depths) {
        auto input = tourInput(OnboardingStep::ready);
        input.depth = d.depth;
        const auto ready = OnboardingPresenter::ready(input);
        EXPECT_EQ(ready.depthTitle, d.title);
        // The hint is the shared summary of the depth for this edition, compared with its source
        // so the wording is not repeated here. The check after it rules out that both sides are
        // empty.
        EXPECT_EQ(ready.depthHint, vellScanDepthSummary(d.depth, input.policy));
        EXPECT_FALSE(ready.depthHint.empty());
    }
    const auto ready = OnboardingPresenter::ready(tourInput(OnboardingStep::ready));
    EXPECT_EQ(ready.editSettings.accessibilityLabel, "Edit scan settings");
    EXPECT_EQ(ready.localNote, "Runs locally \u2014 results stay on this Mac.");
    // The title a person reads, as opposed to the module's id checked above. Clean comes first in
    // the direct edition's module list.
    EXPECT_EQ(ready.modules[0].title, "Clean");
}

TEST(OnboardingPresenterTest, TheStoreEditionChangesFourThingsOfTheColumn) {
    // The column depends on the edition and the layout, not on a step, so it is built from a
    // policy without a tour input. With no layout given it uses the Mac texts.
    const auto direct = OnboardingPresenter::column(CorvaneDistributionPolicy("direct"));
    const auto store = OnboardingPresenter::column(CorvaneDistributionPolicy("mac-app-store-free"));
    EXPECT_EQ(direct.glyph, "sparkles");
    EXPECT_EQ(store.glyph, "waveform.path.ecg");
    EXPECT_EQ(direct.badges[0].title, "Direct edition");
    EXPECT_EQ(direct.badges[0].icon, "shippingbox");
    EXPECT_EQ(store.badges[0].title, "App Store edition");
    EXPECT_EQ(store.badges[0].icon, "lock.shield");
    EXPECT_EQ(direct.accessibilityLabel, "Corvane. Direct edition, full Mac care. Local-first.");
    EXPECT_EQ(store.accessibilityLabel, "Corvane. App Store edition, read-only Mac health. Local-first.");
    EXPECT_NE(direct.subtitle, store.subtitle);
    // Everything else is the same.
    auto same = store;
    // Copies the four differing parts from the direct column into the store column. If the rest is
    // equal, the two must now match, so a fifth difference added later fails here. The first badge
    // counts as one part, with its title and icon.
    same.glyph = direct.glyph;
    same.badges[0] = direct.badges[0];
    same.accessibilityLabel = direct.accessibilityLabel;
    same.subtitle = direct.subtitle;
    EXPECT_EQ(same, direct);
    EXPECT_EQ(direct.badges[2].title, "macOS 11+");
    EXPECT_EQ(direct.title, "A calmer way to\ncare for your Mac.");
}

TEST(OnboardingPresenterTest, PlacesThatKeepOrChangeThingsFollowTheLayout) {
    // The store edition is combined with the other layout so that texts depending on both, such as
    // the accessibility label of the column, are checked together.
    auto input = tourInput(OnboardingStep::permissions, "mac-app-store-free");
    input.layout = HomeLayoutKind::freedesktop;
    const auto p = OnboardingPresenter::present(input);
    EXPECT_EQ(p.welcome.benefits[2].detail,
              "Scans run on this computer. Telemetry and diagnostics are opt-in and can be turned off in Settings.");
    EXPECT_EQ(p.welcome.benefits[1].detail,
              "Nothing is deleted, moved, or modified. Findings link to the relevant Settings pane.");
    EXPECT_EQ(p.permissions.refresh.accessibilityHint, "Re-checks each permission after you change it in Settings.");
    EXPECT_EQ(p.ready.localNote, "Runs locally \u2014 results stay on this computer.");
    // The column and the welcome header name the machine, never a Mac.
    EXPECT_EQ(p.column.tagline, "Computer care");
    EXPECT_EQ(p.column.title, "A calmer way to\ncare for your computer.");
    EXPECT_EQ(p.column.subtitle, "Corvane reads your computer's health and shows what needs attention \u2014 without "
                                 "changing a single file.");
    // The third badge names the platform, so both its symbol and its title follow the layout,
    // while the first badge follows the edition.
    EXPECT_EQ(p.column.badges[2].icon, "display");
    EXPECT_EQ(p.column.badges[2].title, "Linux desktop");
    EXPECT_EQ(p.column.accessibilityLabel, "Corvane. App Store edition, read-only computer health. Local-first.");
    EXPECT_EQ(p.headers[0].description, "A native computer care app that shows its work. Corvane reads first, "
                                        "explains what it found, and only changes files you approve.");
    // The same column without a layout, to show that the computer wording comes from the layout
    // alone and the Mac texts stay the default.
    const auto mac = OnboardingPresenter::column(CorvaneDistributionPolicy("direct"));
    EXPECT_EQ(mac.tagline, "Mac care");
    EXPECT_EQ(mac.title, "A calmer way to\ncare for your Mac.");
    EXPECT_EQ(mac.badges[2].title, "macOS 11+");
}

} // namespace
} // namespace corvane::app
