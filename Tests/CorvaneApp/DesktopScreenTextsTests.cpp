// The screens' own texts in both layouts: under the freedesktop layout no card, tile, hint or
// sheet speaks of a Mac pane, key, chip or backup service; the macOS layout keeps the product's
// words.

#include <gtest/gtest.h>

#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <algorithm>
#include <string>
#include <vector>

#include "CorvaneApp/AppUpdateInstallSheet/AppUpdateInstallPresentationVariant.hpp"
#include "CorvaneApp/AppUpdateInstallSheet/AppUpdateInstallPresenter.hpp"
#include "CorvaneApp/Model/FixedTextsVariant.hpp"
#include "CorvaneApp/MonitorScreen/MonitorScreenPresentationVariant.hpp"
#include "CorvaneApp/MonitorScreen/MonitorScreenPresenter.hpp"
#include "CorvaneApp/ScreenCleaning/ScreenCleaningCardPresenter.hpp"
#include "CorvaneApp/ScreenCleaning/ScreenCleaningController.hpp"
#include "CorvaneApp/SettingsScreen/SettingsPresenter.hpp"
#include "CorvaneApp/ShredderScreen/ShredderPresenter.hpp"
#include "CorvaneApp/SiliconHealthExtras/SiliconHealthCardsPresenter.hpp"
#include "CorvaneApp/SiliconHealthExtras/SiliconHealthExtrasModel.hpp"
#include "CorvaneApp/ModuleScreen/Panels/SiliconHealthPresenter.hpp"
#include "CorvaneCore/Foundation/CorvaneModuleSummary.hpp"
#include "CorvaneCore/Insights/PermissionReadinessEvaluator.hpp"
#include "CorvaneCore/Monitoring/AppleSiliconHealthScanner.hpp"

namespace corvane::app {
namespace {

// Walks a presentation value depth first and gathers its strings. Iterating a map yields its
// values, so keys are not collected, and numbers, flags and other types are passed over. A
// presentation must be in variant form before its words can be checked here.
void screenTextsCollect(const QVariant& value, std::vector<std::string>& out) {
    if (value.typeId() == QMetaType::QString) {
        out.push_back(value.toString().toStdString());
    } else if (value.typeId() == QMetaType::QVariantMap) {
        for (const auto& item : value.toMap()) screenTextsCollect(item, out);
    } else if (value.typeId() == QMetaType::QVariantList) {
        for (const auto& item : value.toList()) screenTextsCollect(item, out);
    }
}

// Plain, case-sensitive substring search, which is why "unified" and "this Mac" are listed in both
// spellings. A text holding two of the words yields two hits.
std::vector<std::string> screenTextsMacWords(const std::vector<std::string>& texts) {
    static const std::vector<std::string> words{
        "Full Disk Access", "Privacy & Security", "System Settings", "Software Update", "this Mac", "This Mac",
        "your Mac", "Apple Silicon Mac", "unified", "Unified", "\u2318", "Command key", "Time Machine", "Finder",
        "APFS", "macOS", "IORegistry", "desktop Macs", "Apple Support", "~/Library", "iCloud", "trackpad",
        "Soldered", "simulators"};
    std::vector<std::string> found;
    for (const auto& text : texts) {
        for (const auto& word : words) {
            // Each hit begins with the word itself, followed by the text it was found in. The
            // macOS test relies on that beginning to tell which word was met.
            if (text.find(word) != std::string::npos) found.push_back(word + " in \"" + text + "\"");
        }
    }
    return found;
}

// The texts changed with the layout one by one, in a fixed order.
std::vector<std::string> layoutTexts(HomeLayoutKind layout) {
    // Returns ten texts whose positions are matched by the two tables further down. A text added,
    // dropped or moved here needs the same change in both tables.
    std::vector<std::string> texts;
    SettingsInput settings;
    settings.layout = layout;
    texts.push_back(SettingsExclusionsPresenter::present(settings).editors.at(0).placeholder);
    const CorvaneDistributionPolicy policy("direct");
    texts.emplace_back(shortSummary(CorvaneModule::cloud, policy, layout));
    texts.emplace_back(surfaceSummary(CorvaneModule::cloud, policy, layout));
    texts.push_back(emptyStateDetail(CorvaneModule::cloud, true, std::nullopt, policy, layout));
    PermissionReadinessInput facts;
    facts.layout = layout;
    // The cloud module is switched on because the row picked out below concerns its provider
    // folders.
    facts.settings.enabledModules.insert(CorvaneModule::cloud);
    for (const auto& item : PermissionReadinessEvaluator(policy).evaluate(facts, Date{}).items) {
        // If the row is missing, nothing is added and the list has nine entries, so the table
        // comparison fails instead of reading a row that is not there.
        if (item.id == PermissionRequirementID::cloudProviderRoots) texts.push_back(item.message);
    }
    const auto& cleaning = ScreenCleaningCardPresenter::fixedTexts(layout);
    // The keys are looked up by name, and their order here fixes positions six to eight of the
    // result. Each key has to exist in the fixed texts, since the found entry is read at once.
    for (const char* key : {"subtitle", "startHint", "stopNowHint"}) {
        texts.push_back(std::find_if(cleaning.begin(), cleaning.end(), [&](const auto& t) { return t.first == key; })->second);
    }
    SiliconHealthPanelInput silicon;
    silicon.layout = layout;
    // The third plan line is the one whose wording depends on the layout, with simulators in one
    // and emulators in the other.
    texts.push_back(SiliconHealthPresenter::present(silicon).planLines.at(2));
    texts.push_back(AppleSiliconHealthScanner::recommendedControl("developer", layout));
    return texts;
}

// The texts of the battery and disk cards, the monitor's tiles, the screen-cleaning card in each
// state it can show, the shredder's limits, the update sheet, the exclusions' placeholders, the
// cloud module's summaries and readiness row, and Silicon Health's notice, plan and advice, in the
// layout.
std::vector<std::string> screenTexts(HomeLayoutKind layout) {
    // Takes most texts through presenter and variant, then through the collector, so whatever
    // string a presentation carries is checked without being listed here. A new layout-dependent
    // screen has to be added to this function to be covered.
    std::vector<std::string> texts;
    const auto add = [&texts](const QVariant& value) { screenTextsCollect(value, texts); };

    BatteryHealthReport battery;
    battery.isPresent = true;
    battery.condition = BatteryCondition::unknown;
    battery.cycleLifeUsedPercent = 40;
    battery.cycleCount = 400;
    // The advice is composed outside the cards' presenter and needs the layout itself; setting it
    // on the input alone would not change these sentences. The 40 repeats the percentage set
    // above.
    battery.recommendations =
        BatteryHealthReport::recommendationsFor(BatteryCondition::unknown, std::nullopt, 40, std::nullopt, layout);
    // Two disk states, each with and without a battery, give four sets of cards. The explanation
    // for a disk that cannot report also depends on the layout, so it is passed in ready-made.
    for (const auto& disk : {DiskSMARTHealth::failing(),
                             DiskSMARTHealth::notReportable(DiskHealthReport::notReportableExplanation(layout))}) {
        for (const bool hasBattery : {false, true}) {
            SiliconHealthCardsInput input;
            input.layout = layout;
            input.state = SiliconHealthExtrasState::loaded;
            // Left unset in the other pass, so the wording for a machine without a battery is
            // collected too.
            if (hasBattery) input.battery = battery;
            DiskHealthReport report;
            report.smartHealth = disk;
            input.disk = report;
            add(siliconHealthCardsPresentationVariant(SiliconHealthCardsPresenter::present(input)));
        }
    }
    // The loading state has texts of its own and is presented without battery or disk data.
    SiliconHealthCardsInput loading;
    loading.layout = layout;
    loading.state = SiliconHealthExtrasState::loading;
    add(siliconHealthCardsPresentationVariant(SiliconHealthCardsPresenter::present(loading)));

    MonitorScreenInput monitor;
    monitor.layout = layout;
    monitor.memoryUsedBytes = 8'000'000'000;
    monitor.memoryPhysicalBytes = 23'540'000'000;
    add(monitorScreenPresentationVariant(MonitorScreenPresenter::present(monitor)));

    add(fixedTextsVariant(ScreenCleaningCardPresenter::fixedTexts(layout)));
    // Goes through the enumeration's own list of reasons, so a reason added there is covered
    // without a change here.
    for (const auto reason : kScreenCleaningUnavailableReasonNames.allCases()) {
        auto snapshot = ScreenCleaningSnapshot::initial(ScreenCleaningConfiguration::standard(layout), true, "");
        // The snapshot starts out as available and has its state replaced, which reaches each
        // unavailable card without running the controller.
        snapshot.state = ScreenCleaningState::unavailable(reason);
        add(screenCleaningCardVariant(ScreenCleaningCardPresenter::present(snapshot, 60, std::nullopt, layout)));
    }
    add(fixedTextsVariant(ShredderPresenter::fixedTexts(layout)));

    AppUpdateInstallSheetState sheet;
    add(appUpdateInstallPresentationVariant(
        AppUpdateInstallPresenter::present(sheet, {"Notes", "1.0", "1.1", "https://example.test/notes.zip"}, layout)));

    // Adds the individually composed texts, so the word search covers them as well as the exact
    // comparison does.
    for (const auto& text : layoutTexts(layout)) texts.push_back(text);
    return texts;
}

// Compared with an empty list rather than tested for emptiness, so a failure prints each word
// together with the sentence it was found in.
TEST(DesktopScreenTexts, TheFreedesktopScreensNameNoMacPlaceKeyChipOrService) {
    EXPECT_EQ(screenTextsMacWords(screenTexts(HomeLayoutKind::freedesktop)), std::vector<std::string>{});
}

// Also keeps the freedesktop test honest: if the collector or the word search stopped finding
// anything, that test would still pass, while this one would fail for all nine words.
TEST(DesktopScreenTexts, TheMacScreensKeepTheirWords) {
    const auto found = screenTextsMacWords(screenTexts(HomeLayoutKind::macOS));
    for (const char* word : {"Command key", "\u2318", "unified", "Time Machine", "APFS", "macOS", "desktop Macs",
                             "your Mac", "System Settings"}) {
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const auto& hit) { return hit.starts_with(word); }))
            << word;
    }
}

// Each text composed with the layout's word, as the macOS layout writes it and as it reads here.
TEST(DesktopScreenTexts, TextsNamingMacHardwareFoldersOrServicesTakeTheLayoutsWord) {
    // Same order as the pushes in layoutTexts. Neighbouring literals without a comma between them
    // form one entry, so the third entry spans two lines.
    const std::vector<std::string> mac = {
        "~/Library/Caches/AppToKeep",
        "iCloud, Drive, OneDrive, Dropbox.",
        "Reviews local iCloud Drive, Google Drive, OneDrive, and Dropbox roots, cached files, provider state, "
        "local-only copies, and safe eviction opportunities.",
        "No local cloud-provider candidates were found. Connect or enable iCloud Drive, Google Drive, OneDrive, or "
        "Dropbox roots.",
        "No local iCloud Drive, Google Drive, OneDrive, or Dropbox roots were detected.",
        "Locks keyboard, trackpad and mouse so you can wipe the display.",
        "Locks keyboard, trackpad and mouse so you can clean the display. Hold the Command key for one second to "
        "unlock early.",
        "Releases keyboard, trackpad and mouse immediately.",
        "Stop unused VMs, simulators, and browser-heavy sessions during inference.",
        "Stop inactive builds, simulators, and indexing jobs before large model inference.",
    };
    // Mostly a word is swapped: trackpad becomes touchpad, Command becomes Super, simulators
    // become emulators, and the cache folder moves to "~/.cache". iCloud has no counterpart and
    // drops out, so the surrounding list and its commas change too.
    const std::vector<std::string> desktop = {
        "~/.cache/AppToKeep",
        "Drive, OneDrive, Dropbox.",
        "Reviews local Google Drive, OneDrive, and Dropbox roots, cached files, provider state, local-only copies, "
        "and safe eviction opportunities.",
        "No local cloud-provider candidates were found. Connect or enable Google Drive, OneDrive, or Dropbox roots.",
        "No local Google Drive, OneDrive, or Dropbox roots were detected.",
        "Locks keyboard, touchpad and mouse so you can wipe the display.",
        "Locks keyboard, touchpad and mouse so you can clean the display. Hold the Super key for one second to "
        "unlock early.",
        "Releases keyboard, touchpad and mouse immediately.",
        "Stop unused VMs, emulators, and browser-heavy sessions during inference.",
        "Stop inactive builds, emulators, and indexing jobs before large model inference.",
    };
    // Whole lists are compared, so the number of texts and their order are checked along with the
    // wording.
    EXPECT_EQ(layoutTexts(HomeLayoutKind::macOS), mac);
    EXPECT_EQ(layoutTexts(HomeLayoutKind::freedesktop), desktop);
}

// The Super key unlocks here, and no settings pane grants the input lock, so none is offered.
TEST(DesktopScreenTexts, ScreenCleaningNamesTheSuperKeyAndOffersNoPane) {
    EXPECT_EQ(ScreenCleaningConfiguration::standard(HomeLayoutKind::freedesktop).unlockHint,
              "Hold the Super key for one second to unlock at any time.");
    // One snapshot is presented under both layouts below, so the layout argument alone decides
    // whether the settings button appears.
    auto snapshot = ScreenCleaningSnapshot::initial(ScreenCleaningConfiguration::standard(), true, "");
    snapshot.state = ScreenCleaningState::unavailable(ScreenCleaningUnavailableReason::eventTapUnavailable);
    EXPECT_FALSE(ScreenCleaningCardPresenter::present(snapshot, 60, std::nullopt, HomeLayoutKind::freedesktop).showsOpenSettings);
    EXPECT_TRUE(ScreenCleaningCardPresenter::present(snapshot, 60, std::nullopt, HomeLayoutKind::macOS).showsOpenSettings);
}

// A checklist row with nothing the app can do about it shows no button (the folder-access row of
// this desktop); a row with a repair shows its button as before.
TEST(DesktopScreenTexts, ARowWithoutARepairOffersNoButton) {
    PermissionReadinessInput facts;
    facts.layout = HomeLayoutKind::freedesktop;
    // Notifications are switched on so that the checklist has a row for them, to set against the
    // folder row.
    facts.settings.notificationsEnabled = true;
    SettingsInput input;
    input.permissionReport = PermissionReadinessEvaluator(CorvaneDistributionPolicy("direct")).evaluate(facts, Date{});
    // A title is given for notifications and for nothing else. The folder row has no entry in this
    // map and is expected to come out without a repair.
    input.repairActionTitles = {{PermissionRequirementID::notifications, "Allow Notifications"}};
    const auto block = SettingsChecklistPresenter::present(input);
    // Without this flag the test would pass on a checklist that lacks the folder row, because the
    // checks inside the loop would not run.
    bool sawFolderRow = false;
    for (const auto& row : block.rows) {
        // Rows are found by id, which stays "fullDiskAccess" even where the title reads "Folder
        // access".
        if (row.id == "fullDiskAccess") {
            sawFolderRow = true;
            EXPECT_EQ(row.title, "Folder access");
            EXPECT_EQ(row.pillText, "Needs action");
            EXPECT_FALSE(row.hasRepair);
        }
        if (row.id == "notifications") {
            EXPECT_TRUE(row.hasRepair);
            EXPECT_EQ(row.repair.title, "Allow Notifications");
        }
    }
    EXPECT_TRUE(sawFolderRow);
}

} // namespace
} // namespace corvane::app
