// The settings screen's presenters on fixed inputs: the statistics row and the blocks the edition
// shows, the checklist rows by status, the scope texts, the toggle rows, the protection rows and
// their dates in the chosen locale, the login item's state, the language samples and the save row.

#include <gtest/gtest.h>

#include <algorithm>

#include "CorvaneApp/SettingsScreen/SettingsPresenter.hpp"
#include "CorvaneCore/Foundation/LocaleCatalog.hpp"
#include "CorvaneCore/Scan/VellScanDepthTexts.hpp"

namespace corvane::app {
namespace {

SettingsInput presenterInput(std::string_view channel = "direct") {
    SettingsInput input;
    input.settings.preferredLocaleIdentifier = "en_US";
    input.policy = CorvaneDistributionPolicy(channel);
    input.formatting = {"en_US", "UTC"};
    input.now = dateFromUnixSeconds(1'800'000'000);
    return input;
}

PermissionChecklistItem presenterItem(PermissionRequirementID id, PermissionReadinessStatus status,
                                      PermissionReadinessSeverity severity = PermissionReadinessSeverity::required) {
    PermissionChecklistItem item;
    item.id = id;
    item.title = std::string(toString(id)) + " title";
    item.status = status;
    item.severity = severity;
    item.message = "Message of " + std::string(toString(id)) + ".";
    item.recovery = "Recovery of " + std::string(toString(id)) + ".";
    return item;
}

DatabaseStatusCard presenterCard(DatabaseStatusKind kind, DatabaseFreshnessStatus status) {
    DatabaseStatusCard card;
    card.id = kind;
    card.title = kind == DatabaseStatusKind::safetyRules ? "Safety Rules" : "Malware Signatures";
    card.version = "2027.01";
    card.issuedAt = dateFromUnixSeconds(1'800'000'000);
    card.itemCount = 42;
    card.freshness.status = status;
    card.freshness.message = "Freshness message.";
    return card;
}

int presenterDividers(const auto& rows) {
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const auto& row) { return row.dividerAfter; }));
}

TEST(SettingsPresenter, StatisticsFollowTheReportTheModulesAndTheCards) {
    const struct {
        const char* name;
        std::vector<PermissionChecklistItem> items;
        std::vector<DatabaseStatusCard> cards;
        std::string setupValue, setupDetail, setupAccent, protectionValue, protectionAccent;
    } cases[] = {
        {"empty", {}, {}, "100%", "0 actions", "brand", "Current", "brand"},
        {"one needs action",
         {presenterItem(PermissionRequirementID::fullDiskAccess, PermissionReadinessStatus::needsAction),
          presenterItem(PermissionRequirementID::notifications, PermissionReadinessStatus::ready)},
         {presenterCard(DatabaseStatusKind::safetyRules, DatabaseFreshnessStatus::current)},
         "50%", "1 actions", "amber", "Current", "brand"},
        {"stale card", {}, {presenterCard(DatabaseStatusKind::safetyRules, DatabaseFreshnessStatus::current),
                            presenterCard(DatabaseStatusKind::malwareSignatures, DatabaseFreshnessStatus::stale)},
         "100%", "0 actions", "brand", "Review", "amber"},
        {"missing card", {}, {presenterCard(DatabaseStatusKind::malwareSignatures, DatabaseFreshnessStatus::missing)},
         "100%", "0 actions", "brand", "Review", "amber"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto input = presenterInput();
        input.permissionReport.items = c.items;
        input.databaseStatusCards = c.cards;
        const auto frame = SettingsFramePresenter::present(input);
        ASSERT_EQ(frame.stats.size(), 4u);
        EXPECT_EQ(frame.stats[0].value, c.setupValue);
        EXPECT_EQ(frame.stats[0].detail, c.setupDetail);
        EXPECT_EQ(frame.stats[0].accent.name, c.setupAccent);
        EXPECT_EQ(frame.stats[2].label, "Categories");
        EXPECT_EQ(frame.stats[3].value, c.protectionValue);
        EXPECT_EQ(frame.stats[3].accent.name, c.protectionAccent);
    }

    // The categories tile counts what the filters block offers: on this desktop the Mac-only
    // categories a settings file keeps switch nothing on, so they are not counted.
    {
        auto categories = presenterInput();
        categories.settings.enabledScanCategories = {CandidateKind::userCache, CandidateKind::xcodeJunk};
        categories.layout = HomeLayoutKind::macOS;
        EXPECT_EQ(SettingsFramePresenter::present(categories).stats[2].value, "2");
        categories.layout = HomeLayoutKind::freedesktop;
        EXPECT_EQ(SettingsFramePresenter::present(categories).stats[2].value, "1");
    }

    // A module switched off lowers the count; members outside the edition never count.
    auto input = presenterInput();
    EXPECT_EQ(SettingsFramePresenter::present(input).stats[1].value, "9/11");
    input.settings.enabledModules.erase(CorvaneModule::clean);
    input.settings.enabledModules.insert(CorvaneModule::dashboard);
    EXPECT_EQ(SettingsFramePresenter::present(input).stats[1].value, "8/11");
    input.settings.enabledModules.clear();
    EXPECT_EQ(SettingsFramePresenter::present(input).stats[1].value, "0/11");
}

TEST(SettingsPresenter, TheStoreEditionShowsItsShortFrameAndLeavesOutItsBlocks) {
    const auto direct = SettingsScreenPresenter::present(presenterInput());
    EXPECT_EQ(direct.frame.summary,
              "Permissions, scan scope, protection data, account, privacy, menu monitoring, and locale.");
    EXPECT_EQ(direct.frame.refresh.accessibilityHint,
              "Refreshes permissions, recommendations, and protection data status.");
    EXPECT_TRUE(direct.frame.showsAccount && direct.frame.showsCloud && direct.frame.showsProtection);
    EXPECT_EQ(direct.modules.tiles.size(), 11u);
    EXPECT_EQ(direct.modules.readOnlyNotice, "");
    EXPECT_EQ(direct.privacy.rows.size(), 6u);
    EXPECT_EQ(presenterDividers(direct.privacy.rows), 5);

    auto input = presenterInput(CorvaneDistributionPolicy::appStoreFreeChannel);
    input.settings.enabledModules = {CorvaneModule::clean, CorvaneModule::monitor};
    const auto store = SettingsScreenPresenter::present(input);
    EXPECT_EQ(store.frame.summary, "Permissions, scan scope, privacy, menu monitoring, and locale.");
    EXPECT_EQ(store.frame.refresh.accessibilityHint, "Refreshes permissions, recommendations, and privacy status.");
    EXPECT_FALSE(store.frame.showsAccount || store.frame.showsCloud || store.frame.showsProtection);
    ASSERT_EQ(store.frame.stats.size(), 3u);
    EXPECT_EQ(store.frame.stats[1].value, "1/2");
    EXPECT_EQ(store.frame.stats[2].label, "Scope");
    EXPECT_EQ(store.frame.stats[2].value, "Read-only");
    EXPECT_EQ(store.frame.stats[2].detail, "System health");
    EXPECT_EQ(store.modules.readOnlyNotice, "Read-only edition \u2014 broad cleanup ships in the Direct edition.");
    ASSERT_EQ(store.modules.tiles.size(), 2u);
    EXPECT_EQ(store.modules.tiles[0].module, "siliconHealth");
    EXPECT_EQ(store.modules.tiles[1].accessibilityLabel, "Include Monitor in scans");
    EXPECT_TRUE(store.malware.toggles.empty()) << "no malware block is built";
    // Privacy: five rows, four hairlines, no mail attachment switch.
    ASSERT_EQ(store.privacy.rows.size(), 5u);
    EXPECT_EQ(presenterDividers(store.privacy.rows), 4);
    EXPECT_EQ(store.privacy.rows[0].accessibilityHint, "Toggles Telemetry opt-in.");
    EXPECT_EQ(store.privacy.rows[0].accessibilityValue, "Off");
    EXPECT_EQ(store.privacy.rows[3].accessibilityValue, "On");
    EXPECT_EQ(store.depth.picker.accessibilityHint,
              "Choose how much time and disk coverage VellScan should use. " +
                  vellScanDepthSummary(VellScanDepth::quick, input.policy) + " " +
                  vellScanDepthCoverageNote(VellScanDepth::quick));
}

TEST(SettingsPresenter, ChecklistRowsTakeTheirLookFromTheStatus) {
    auto input = presenterInput();
    input.permissionReport.items = {
        presenterItem(PermissionRequirementID::fullDiskAccess, PermissionReadinessStatus::needsAction),
        presenterItem(PermissionRequirementID::notifications, PermissionReadinessStatus::ready),
        presenterItem(PermissionRequirementID::menuBarLoginItem, PermissionReadinessStatus::notRequired),
        presenterItem(PermissionRequirementID::cloudProviderRoots, PermissionReadinessStatus::needsAction,
                      PermissionReadinessSeverity::optional),
        presenterItem(PermissionRequirementID::privilegedHelper, PermissionReadinessStatus::unavailable),
    };
    input.repairActionTitles = {{PermissionRequirementID::fullDiskAccess, "Open Settings"},
                                {PermissionRequirementID::cloudProviderRoots, "Review"},
                                {PermissionRequirementID::privilegedHelper, "Install"}};
    input.permissionRepairMessage = "Opened Settings.";
    const auto block = SettingsChecklistPresenter::present(input);
    EXPECT_EQ(block.readyText, "40% ready");
    EXPECT_EQ(block.readyColor.name, "energy");
    EXPECT_EQ(block.repairMessage, "Opened Settings.");
    ASSERT_EQ(block.rows.size(), 5u);
    EXPECT_EQ(presenterDividers(block.rows), 4);
    EXPECT_FALSE(block.rows.back().dividerAfter);

    const struct {
        std::size_t row;
        const char* symbol;
        const char* color;
        const char* pill;
        const char* tone;
        bool repair;
    } expected[] = {
        {0, "exclamationmark.triangle.fill", "danger", "Needs action", "danger", true},
        {1, "checkmark.seal.fill", "brand", "Ready", "brand", false},
        {2, "minus.circle", "tertiary", "Not required", "soft", false},
        {3, "exclamationmark.triangle.fill", "energy", "Needs action", "energy", true},
        {4, "xmark.octagon.fill", "danger", "Unavailable", "danger", true},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.row);
        const auto& row = block.rows[e.row];
        EXPECT_EQ(row.symbol, e.symbol);
        EXPECT_EQ(row.symbolColor.name, e.color);
        EXPECT_EQ(row.pillText, e.pill);
        EXPECT_EQ(row.pillTone, e.tone);
        EXPECT_EQ(row.hasRepair, e.repair);
    }
    EXPECT_EQ(block.rows[0].pillHint, "Message of fullDiskAccess.");
    EXPECT_EQ(block.rows[0].repair.title, "Open Settings");
    EXPECT_EQ(block.rows[0].repair.accessibilityLabel, "Open Settings for fullDiskAccess title");
    EXPECT_EQ(block.rows[0].repair.accessibilityHint, "Recovery of fullDiskAccess.");

    // An empty report: a full bar in the brand colour and no rows.
    const auto empty = SettingsChecklistPresenter::present(presenterInput());
    EXPECT_EQ(empty.readyText, "100% ready");
    EXPECT_EQ(empty.readyColor.name, "brand");
    EXPECT_EQ(empty.progress, 100);
    EXPECT_TRUE(empty.rows.empty());
}

TEST(SettingsPresenter, DepthAndModuleTextsFollowTheCopy) {
    auto input = presenterInput();
    input.settings.vellScanDepth = VellScanDepth::balanced;
    input.settings.enabledModules.erase(CorvaneModule::files);
    const auto depth = SettingsScopePresenter::depth(input);
    EXPECT_EQ(depth.label, "Balanced");
    EXPECT_EQ(depth.picker.currentValue, "balanced");
    ASSERT_EQ(depth.picker.choices.size(), 3u);
    EXPECT_EQ(depth.picker.choices[2].title, "Deep");
    EXPECT_EQ(depth.picker.accessibilityHint,
              "Choose how much time and disk coverage VellScan should use. " +
                  vellScanDepthSummary(VellScanDepth::balanced, input.policy) +
                  " Balanced Scan expands file indexing, enables a bounded similar-image pass, and keeps review work "
                  "realistic.");

    const auto modules = SettingsScopePresenter::modules(input);
    const auto files = std::find_if(modules.tiles.begin(), modules.tiles.end(),
                                    [](const SettingsModuleTile& tile) { return tile.module == "files"; });
    ASSERT_NE(files, modules.tiles.end());
    EXPECT_FALSE(files->on);
    EXPECT_EQ(files->accessibilityValue, "Off");
    EXPECT_TRUE(files->accessibilityHint.starts_with("Toggles whether Files runs during VellScan and module scans. "));
}

TEST(SettingsPresenter, MalwareBlockShowsTheWatchAndTheInterval) {
    auto input = presenterInput();
    input.realtimeProtection.explanation = "Watching 3 folders.";
    const struct {
        RealtimeProtectionPhase phase;
        std::int64_t hours;
        SettingsTint dot, text;
        const char* label;
        const char* spoken;
    } cases[] = {
        {RealtimeProtectionPhase::watching, 1, {"palette", "brand"}, {"ink", "secondary"}, "Interval: 1h", "1 hours"},
        {RealtimeProtectionPhase::paused, 168, {"ink", "tertiary"}, {"ink", "tertiary"}, "Interval: 168h", "168 hours"},
        {RealtimeProtectionPhase::idle, 24, {"ink", "tertiary"}, {"ink", "tertiary"}, "Interval: 24h", "24 hours"},
    };
    for (const auto& c : cases) {
        input.realtimeProtection.phase = c.phase;
        input.settings.malwareBackgroundScanIntervalHours = c.hours;
        const auto block = SettingsProtectionPresenter::malware(input);
        EXPECT_EQ(block.realtimeStatus.dotColor, c.dot);
        EXPECT_EQ(block.realtimeStatus.textColor, c.text);
        EXPECT_EQ(block.realtimeStatus.text, "Watching 3 folders.");
        EXPECT_EQ(block.interval.label, c.label);
        EXPECT_EQ(block.interval.accessibilityValue, c.spoken);
        EXPECT_EQ(block.interval.minimum, 1);
        EXPECT_EQ(block.interval.maximum, 168);
    }
    const auto block = SettingsProtectionPresenter::malware(input);
    ASSERT_EQ(block.toggles.size(), 3u);
    EXPECT_EQ(block.toggles[1].title, "DMG scans");
    EXPECT_EQ(block.toggles[1].tint.name, "danger");
    EXPECT_EQ(block.realtime.key, "malwareRealtimeMonitorEnabled");
    EXPECT_EQ(block.depthPicker.accessibilityValue, "Quick");
}

TEST(SettingsPresenter, DatabaseRowsShowTheirDatesInTheChosenLocale) {
    auto input = presenterInput();
    auto rules = presenterCard(DatabaseStatusKind::safetyRules, DatabaseFreshnessStatus::stale);
    rules.expiresAt = dateFromUnixSeconds(1'810'000'000);
    rules.nextAutomaticCheckAt = dateFromUnixSeconds(1'800'086'400);
    auto signatures = presenterCard(DatabaseStatusKind::malwareSignatures, DatabaseFreshnessStatus::expired);
    input.databaseStatusCards = {rules, signatures};

    const auto us = SettingsProtectionPresenter::database(input);
    ASSERT_EQ(us.rows.size(), 2u);
    EXPECT_TRUE(us.rows[0].dividerAfter);
    EXPECT_FALSE(us.rows[1].dividerAfter);
    EXPECT_EQ(us.rows[0].details, (std::vector<std::string>{"v2027.01", "42 items", "Issued Jan 15, 2027",
                                                           "Expires May 11, 2027", "Next Jan 16, 2027, 8:00\u202fAM"}));
    EXPECT_EQ(us.rows[1].details, (std::vector<std::string>{"v2027.01", "42 items", "Issued Jan 15, 2027",
                                                           "Auto-updates off"}));
    EXPECT_EQ(us.rows[0].symbol, "checkmark.shield");
    EXPECT_EQ(us.rows[0].symbolColor.name, "amber");
    EXPECT_EQ(us.rows[0].pillText, "Stale");
    EXPECT_EQ(us.rows[0].pillTone, "energy");
    EXPECT_EQ(us.rows[1].symbol, "shield.lefthalf.filled");
    EXPECT_EQ(us.rows[1].pillText, "Expired");
    EXPECT_EQ(us.rows[1].pillTone, "danger");

    // A pick in the language block reformats the dates before any save.
    input.settings.preferredLocaleIdentifier = "en_GB";
    EXPECT_EQ(SettingsProtectionPresenter::database(input).rows[0].details[2], "Issued 15 Jan 2027");

    input.databaseStatusCards = {signatures};
    EXPECT_FALSE(SettingsProtectionPresenter::database(input).rows[0].dividerAfter);
}

TEST(SettingsPresenter, DisplayLabelSpacesCapitalsAndLowersTheRest) {
    const struct {
        const char* raw;
        const char* label;
    } cases[] = {{"", ""},           {"needsAction", "Needs action"}, {"URL", "U r l"},
                 {"ready", "Ready"}, {"notRequired", "Not required"}, {"missing", "Missing"},
                 {"v2Beta", "V2 beta"}, {"a", "A"}};
    for (const auto& c : cases) EXPECT_EQ(displayLabel(c.raw), c.label) << c.raw;
}

TEST(SettingsPresenter, LoginItemStateAndSaveRowFollowWhatIsOnDisk) {
    auto input = presenterInput();
    input.settings.menuLaunchAtLoginEnabled = true; // unsaved: the row still shows the file
    input.menuLoginItem.matchesExpectedProgram = false;
    input.menuLoginItem.message = "Menu login item is not installed.";
    auto monitor = SettingsMenuMonitorPresenter::present(input);
    EXPECT_EQ(monitor.loginItem.text, "Menu login item is not installed.");
    EXPECT_EQ(monitor.loginItem.dotColor.name, "energy");
    EXPECT_EQ(monitor.loginItem.textColor, (SettingsTint{"palette", "energy"}));
    EXPECT_TRUE(monitor.rows[1].on);
    EXPECT_EQ(presenterDividers(monitor.rows), 2);

    input.menuLoginItem = {true, "", "", std::nullopt, true, false, true, "Menu login item is installed."};
    monitor = SettingsMenuMonitorPresenter::present(input);
    EXPECT_EQ(monitor.loginItem.dotColor.name, "brand");
    EXPECT_EQ(monitor.loginItem.textColor, (SettingsTint{"ink", "secondary"}));

    EXPECT_EQ(SettingsLanguagePresenter::save(input).caption, "Large-file threshold: 52.4 MB");
    EXPECT_EQ(SettingsLanguagePresenter::save(input).message, "");
    input.settingsSaveMessage = "Settings could not be saved: The disk is full.";
    EXPECT_EQ(SettingsLanguagePresenter::save(input).messageColor.name, "energy");
    input.settingsSaveMessage = "Settings saved.";
    EXPECT_EQ(SettingsLanguagePresenter::save(input).messageColor.name, "secondary");
}

TEST(SettingsPresenter, LanguageSamplesUseTheResolvedLocale) {
    const struct {
        const char* stored;
        const char* selected;
        const char* date;
    } cases[] = {{"en-GB", "en_GB", "15 Jan 2027, 08:00"}, {"", "en_US", "Jan 15, 2027, 8:00\u202fAM"},
                 {"  xx_Nowhere ", "en_US", "Jan 15, 2027, 8:00\u202fAM"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        auto input = presenterInput();
        input.settings.preferredLocaleIdentifier = c.stored;
        const auto block = SettingsLanguagePresenter::language(input);
        EXPECT_EQ(block.picker.currentValue, c.selected);
        ASSERT_EQ(block.samples.size(), 3u);
        EXPECT_EQ(block.samples[1].value, c.date);
        EXPECT_EQ(block.samples[2].label, "Size");
        EXPECT_EQ(block.picker.choices.size(), CorvaneLocaleCatalog::supportedOptions().size());
    }
}

} // namespace
} // namespace corvane::app
