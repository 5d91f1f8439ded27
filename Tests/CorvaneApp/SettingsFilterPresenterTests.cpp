// The settings screen's chip, list and account blocks on fixed inputs: the toggle chip's glyph,
// spoken texts and wanted value; the category groups and the essential set against every candidate
// kind; the menu alert chips by edition and the threshold rows with their gigabyte reading; the
// scope, cloud and list texts; and when "Sign out" is enabled.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "CorvaneApp/SettingsScreen/SettingsPresenter.hpp"

namespace corvane::app {
namespace {

SettingsInput filterInput(std::string_view channel = "direct") {
    SettingsInput input;
    input.settings.preferredLocaleIdentifier = "en_US";
    input.policy = CorvaneDistributionPolicy(channel);
    input.formatting = {"en_US", "UTC"};
    return input;
}

std::vector<std::string> filterTitles(const std::vector<SettingsToggleChip>& chips) {
    std::vector<std::string> titles;
    for (const auto& chip : chips) titles.push_back(chip.title);
    return titles;
}

TEST(SettingsToggleChipTest, GlyphSpokenTextsAndTheWantedValueFollowTheFlag) {
    const struct {
        const char* symbol;
        bool on;
        bool memberMeansOn;
        const char* glyph;
        const char* value;
        bool next;
    } cases[] = {
        {"memorychip", true, true, "memorychip", "On", false},  // an icon chip keeps its symbol
        {"memorychip", false, true, "memorychip", "Off", true},
        {"", true, true, "checkmark.circle.fill", "On", false},  // the check pair without one
        {"", false, true, "circle", "Off", true},
        {"cloud", true, false, "cloud", "On", true},  // exclusion set: switching off adds the member
        {"cloud", false, false, "cloud", "Off", false},
    };
    for (const auto& c : cases) {
        const auto chip = settingsToggleChip("Memory", c.symbol, c.on, "k", "memory", c.memberMeansOn);
        EXPECT_EQ(chip.glyph, c.glyph) << c.symbol << c.on;
        EXPECT_EQ(chip.accessibilityValue, c.value);
        EXPECT_EQ(chip.next, c.next) << c.symbol << c.on;
        EXPECT_EQ(chip.accessibilityHint, "Toggles Memory.");
    }
}

TEST(SettingsCategoryTablesTest, GroupsHoldEveryKindOnceAndEssentialsAreTheTwentyThree) {
    std::map<CandidateKind, int> seen;
    std::vector<std::string> groupTitles;
    for (const auto& group : settingsCategoryGroups()) {
        groupTitles.push_back(group.title);
        for (const auto kind : group.kinds) ++seen[kind];
    }
    EXPECT_EQ(groupTitles, (std::vector<std::string>{"Cleanup", "Protection", "Performance", "Apps", "Files",
                                                     "Storage & cloud", "Local AI", "Silicon health"}));
    for (const auto kind : allCandidateKinds()) EXPECT_EQ(seen[kind], 1) << toString(kind);
    EXPECT_EQ(seen.size(), allCandidateKinds().size());

    const auto& essentials = essentialScanCategories();
    EXPECT_EQ(essentials.size(), 23u);
    std::vector<std::string> outside;
    for (const auto kind : allCandidateKinds()) {
        if (!essentials.count(kind)) outside.emplace_back(toString(kind));
    }
    EXPECT_EQ(outside, (std::vector<std::string>{"systemCache", "systemLog", "iOSBackup", "brokenPreference",
                                                 "brokenLoginItem", "documentVersion", "deletedUserRemnant",
                                                 "languageResource", "universalBinary", "similarImage", "appBundle",
                                                 "timeMachineSnapshot", "aiPromptHistory"}));
    // Chips carry the kind's own title, in group order.
    const auto block = SettingsExclusionsPresenter::present(filterInput());
    EXPECT_EQ(block.categoryGroups[5].chips[1].title, "Storage map nodes");
    EXPECT_EQ(block.categoryGroups[0].chips[0].rawValue, "userCache");
}

TEST(SettingsMenuAlertsPresenterTest, ChipsByEditionAndTheFreshThresholds) {
    const auto direct = SettingsMenuAlertsPresenter::present(filterInput());
    EXPECT_EQ(filterTitles(direct.monitors),
              (std::vector<std::string>{"Storage", "Memory", "Swap", "CPU", "Battery", "Network", "Devices",
                                        "Protection", "Recommendations"}));
    EXPECT_EQ(filterTitles(direct.alerts), (std::vector<std::string>{"Malware", "App updates", "Hung apps",
                                                                     "External drive", "Bluetooth battery"}));
    for (const auto& chip : direct.monitors) EXPECT_TRUE(chip.on) << chip.title;
    for (const auto& chip : direct.alerts) EXPECT_TRUE(chip.on) << chip.title;
    EXPECT_EQ(direct.monitors[1].glyph, "memorychip");
    EXPECT_EQ(direct.monitors[1].accessibilityHint, "Toggles Memory.");
    std::vector<std::string> values;
    for (const auto& row : direct.thresholds) values.push_back(row.valueText);
    EXPECT_EQ(values, (std::vector<std::string>{"10%", "20 GB", "20%", "85%", "10 GB", "20%"}));
    EXPECT_EQ(direct.thresholds[3].minimum, 50);
    EXPECT_EQ(direct.thresholds[3].maximum, 99);
    EXPECT_EQ(direct.thresholds[1].maximum, 1000);

    // The store edition hides the protection card and the malware alert; a stored entry stays.
    auto input = filterInput(CorvaneDistributionPolicy::appStoreFreeChannel);
    const auto store = SettingsMenuAlertsPresenter::present(input);
    EXPECT_EQ(store.monitors.size(), 8u);
    EXPECT_EQ(store.alerts.size(), 4u);
    for (const auto& chip : store.monitors) EXPECT_NE(chip.title, "Protection");
    for (const auto& chip : store.alerts) EXPECT_NE(chip.title, "Malware");
    EXPECT_TRUE(input.settings.enabledMenuMonitors.count(MenuMonitorKind::protection));
}

TEST(SettingsMenuAlertsPresenterTest, ByteThresholdsReadInWholeGigabytesAndNeverBelowOne) {
    const struct {
        std::int64_t bytes;
        std::int64_t shown;
    } cases[] = {{kGigabyte * 3 / 2, 1}, {0, 1}, {-5, 1}, {kGigabyte - 1, 1}, {kGigabyte, 1},
                 {kGigabyte * 2, 2},     {kGigabyte * 1000 + 7, 1000}};
    for (const auto& c : cases) {
        auto input = filterInput();
        input.settings.menuLowStorageBytesThreshold = c.bytes;
        input.settings.menuLowExternalDriveBytesThreshold = c.bytes;
        const auto block = SettingsMenuAlertsPresenter::present(input);
        EXPECT_EQ(block.thresholds[1].value, c.shown) << c.bytes;
        EXPECT_EQ(block.thresholds[1].valueText, std::to_string(c.shown) + " GB");
        EXPECT_EQ(block.thresholds[4].value, c.shown) << c.bytes;
    }
}

TEST(SettingsExclusionsPresenterTest, ScopeCloudAndListTexts) {
    auto input = filterInput();
    auto block = SettingsExclusionsPresenter::present(input);
    EXPECT_EQ(block.scopeCount, "36 of 36 enabled");
    EXPECT_EQ(block.cloudCount, "4/4 included");
    EXPECT_EQ(filterTitles(block.cloudProviders),
              (std::vector<std::string>{"iCloud Drive", "Google Drive", "Microsoft OneDrive", "Dropbox"}));
    for (const auto& editor : block.editors) {
        EXPECT_TRUE(editor.entries.empty());
        EXPECT_FALSE(editor.addEnabled);
    }
    EXPECT_EQ(block.editors[1].addAccessibilityLabel, "Add Excluded apps");
    EXPECT_EQ(block.editors[3].removeAccessibilityHint, "Removes this entry from Ignored groups.");
    // Why a typed path was not added stands under its own field, and only there.
    for (const auto& editor : block.editors) EXPECT_EQ(editor.fieldMessage, "");
    input.excludedPathProblem = "An excluded path must be a full path or start with ~/, such as ~/Projects/keep.";
    EXPECT_EQ(SettingsExclusionsPresenter::present(input).editors[0].fieldMessage, input.excludedPathProblem);
    EXPECT_EQ(SettingsExclusionsPresenter::present(input).editors[1].fieldMessage, "");
    input.excludedPathProblem.clear();

    input.settings.enabledScanCategories = essentialScanCategories();
    input.settings.excludedCloudProviders = {CloudProvider::dropbox};
    const std::string longPath = "~/" + std::string(400, 'p') + "/end";
    input.settings.excludedPaths = {"a/x", "B/y", "~/x/", longPath};
    input.settings.excludedAppBundleIdentifiers = {"com.Example.App", "com.example.app"};
    input.newExcludedPath = " \t\n";
    input.newIgnoredGroupKey = "  duplicate:1 ";
    block = SettingsExclusionsPresenter::present(input);
    EXPECT_EQ(block.scopeCount, "23 of 36 enabled");
    EXPECT_EQ(block.cloudCount, "3/4 included");
    EXPECT_FALSE(block.cloudProviders[3].on);
    EXPECT_FALSE(block.cloudProviders[3].next) << "switching Dropbox back on takes it out of the set";
    EXPECT_EQ(block.editors[0].entries, (std::vector<std::string>{"B/y", "a/x", "~/" + std::string(400, 'p') + "/end", "~/x/"}));
    EXPECT_EQ(block.editors[1].entries.size(), 2u) << "letter case makes two entries";
    EXPECT_FALSE(block.editors[0].addEnabled) << "blanks only";
    EXPECT_TRUE(block.editors[3].addEnabled);

    input.settings.enabledScanCategories.clear();
    input.settings.excludedCloudProviders = {CloudProvider::iCloudDrive, CloudProvider::googleDrive,
                                             CloudProvider::oneDrive, CloudProvider::dropbox};
    block = SettingsExclusionsPresenter::present(input);
    EXPECT_EQ(block.scopeCount, "0 of 36 enabled");
    EXPECT_EQ(block.cloudCount, "0/4 included");
    for (const auto& group : block.categoryGroups) {
        for (const auto& chip : group.chips) EXPECT_FALSE(chip.on) << chip.title;
    }
}

// A Linux desktop is offered only what it has: no category that only a Mac makes, no iCloud
// Drive, no disk-image switch; the counts count what is offered, and the macOS layout keeps all.
TEST(SettingsExclusionsPresenterTest, FreedesktopOffersOnlyTheCategoriesProvidersAndSwitchesItHas) {
    auto input = filterInput();
    input.layout = HomeLayoutKind::freedesktop;
    input.settings.excludedCloudProviders = {CloudProvider::dropbox};
    const auto block = SettingsExclusionsPresenter::present(input);
    std::vector<std::string> offered;
    for (const auto& group : block.categoryGroups) {
        for (const auto& chip : group.chips) offered.push_back(chip.rawValue);
    }
    EXPECT_EQ(offered.size(), 32u);
    std::vector<std::string> performance;
    for (const auto& chip : block.categoryGroups[2].chips) performance.push_back(chip.title);
    EXPECT_EQ(performance, (std::vector<std::string>{"Startup items", "Background items", "Maintenance tasks"}));
    for (const char* missing : {"xcodeJunk", "iOSBackup", "universalBinary", "timeMachineSnapshot"}) {
        EXPECT_EQ(std::count(offered.begin(), offered.end(), missing), 0) << missing;
    }
    EXPECT_EQ(block.scopeCount, "32 of 32 enabled");
    EXPECT_EQ(block.unavailableCategoriesNote,
              "Not available on this computer: Xcode junk, iOS backups, Universal binaries, local backup snapshots.");
    EXPECT_EQ(filterTitles(block.cloudProviders),
              (std::vector<std::string>{"Google Drive", "Microsoft OneDrive", "Dropbox"}));
    EXPECT_EQ(block.cloudCount, "2/3 included");

    input.settings.enabledScanCategories = essentialScanCategories();
    EXPECT_EQ(SettingsExclusionsPresenter::present(input).scopeCount, "22 of 32 enabled") << "Xcode junk is essential";

    std::vector<std::string> toggles;
    for (const auto& row : SettingsProtectionPresenter::malware(input).toggles) toggles.push_back(row.title);
    EXPECT_EQ(toggles, (std::vector<std::string>{"Archive scans", "Background scans"}));
    EXPECT_EQ(block.editors[1].placeholder, "org.example.Application");
    // The agent lives in the panel's tray and starts from a startup entry.
    EXPECT_EQ(SettingsMenuAlertsPresenter::present(input).eyebrow, "Tray");
    const auto monitor = SettingsMenuMonitorPresenter::present(input);
    EXPECT_EQ(monitor.rows[0].title, "Tray monitor");
    EXPECT_EQ(monitor.refresh.accessibilityHint,
              "Checks whether the Corvane tray monitor is registered as a startup entry.");

    input.layout = HomeLayoutKind::macOS;
    EXPECT_EQ(SettingsExclusionsPresenter::present(input).unavailableCategoriesNote, "");
    EXPECT_EQ(SettingsProtectionPresenter::malware(input).toggles.size(), 3u);
}

TEST(SettingsAccountPresenterTest, SignOutIsEnabledByARecordThatHoldsAnEmailOrAnIdentifier) {
    const struct {
        std::optional<AccountRecord> snapshot;
        bool enabled;
    } cases[] = {
        {std::nullopt, false},
        {AccountRecord{}, false},
        {AccountRecord{"ACC-1", std::nullopt}, true},
        {AccountRecord{std::nullopt, "ada@example.com"}, true},
        {AccountRecord{std::nullopt, ""}, true},  // present, even empty
    };
    for (const auto& c : cases) {
        auto input = filterInput();
        input.accountSnapshot = c.snapshot;
        EXPECT_EQ(SettingsAccountPresenter::present(input).signOutEnabled, c.enabled);
    }
    // "Delete account data" needs the account's identifier and e-mail; without them it is off and says why.
    const struct {
        std::optional<AccountRecord> snapshot;
        bool enabled;
    } deletions[] = {
        {std::nullopt, false},
        {AccountRecord{}, false},
        {AccountRecord{"ACC-1", std::nullopt}, false},
        {AccountRecord{std::nullopt, "ada@example.com"}, false},
        {AccountRecord{"", "ada@example.com"}, false},
        {AccountRecord{"ACC-1", "ada@example.com"}, true},
    };
    for (const auto& c : deletions) {
        auto input = filterInput();
        input.accountSnapshot = c.snapshot;
        const auto account = SettingsAccountPresenter::present(input);
        EXPECT_EQ(account.deleteEnabled, c.enabled);
        EXPECT_EQ(account.deleteUnavailableReason,
                  c.enabled ? "" : "Account data can be deleted only for a signed-in account. Sign in first.");
    }
    auto input = filterInput();
    input.accountMessage = "Signed out locally.";
    const auto block = SettingsAccountPresenter::present(input);
    EXPECT_EQ(block.message, "Signed out locally.");
    ASSERT_EQ(block.fields.size(), 4u);
    EXPECT_TRUE(block.fields[3].masked);
    EXPECT_EQ(block.fields[3].label, "Authorization code");
    EXPECT_EQ(std::count_if(block.fields.begin(), block.fields.end(), [](const auto& f) { return f.masked; }), 1);
    // The store edition has no account block.
    EXPECT_EQ(SettingsScreenPresenter::present(filterInput(CorvaneDistributionPolicy::appStoreFreeChannel)).account,
              SettingsAccountBlock{});
}

} // namespace
} // namespace corvane::app
