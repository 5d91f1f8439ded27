// The screens' own texts in both layouts: under the freedesktop layout no card, tile, hint or
// sheet speaks of a Mac pane, key, chip or backup service; the macOS layout keeps the product's
// words.

#include <gtest/gtest.h>

#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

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
#include "CorvaneCore/Insights/PermissionReadinessEvaluator.hpp"

namespace corvane::app {
namespace {

void screenTextsCollect(const QVariant& value, std::vector<std::string>& out) {
    if (value.typeId() == QMetaType::QString) {
        out.push_back(value.toString().toStdString());
    } else if (value.typeId() == QMetaType::QVariantMap) {
        for (const auto& item : value.toMap()) screenTextsCollect(item, out);
    } else if (value.typeId() == QMetaType::QVariantList) {
        for (const auto& item : value.toList()) screenTextsCollect(item, out);
    }
}

std::vector<std::string> screenTextsMacWords(const std::vector<std::string>& texts) {
    static const std::vector<std::string> words{
        "Full Disk Access", "Privacy & Security", "System Settings", "Software Update", "this Mac", "This Mac",
        "your Mac", "Apple Silicon Mac", "unified", "Unified", "\u2318", "Command key", "Time Machine", "Finder",
        "APFS", "macOS", "IORegistry", "desktop Macs", "Apple Support"};
    std::vector<std::string> found;
    for (const auto& text : texts) {
        for (const auto& word : words) {
            if (text.find(word) != std::string::npos) found.push_back(word + " in \"" + text + "\"");
        }
    }
    return found;
}

// The texts of the battery and disk cards, the monitor's tiles, the screen-cleaning card in each
// state it can show, the shredder's limits and the update sheet, in the layout.
std::vector<std::string> screenTexts(HomeLayoutKind layout) {
    std::vector<std::string> texts;
    const auto add = [&texts](const QVariant& value) { screenTextsCollect(value, texts); };

    BatteryHealthReport battery;
    battery.isPresent = true;
    battery.condition = BatteryCondition::unknown;
    battery.cycleLifeUsedPercent = 40;
    battery.cycleCount = 400;
    battery.recommendations =
        BatteryHealthReport::recommendationsFor(BatteryCondition::unknown, std::nullopt, 40, std::nullopt, layout);
    for (const auto& disk : {DiskSMARTHealth::failing(),
                             DiskSMARTHealth::notReportable(DiskHealthReport::notReportableExplanation(layout))}) {
        for (const bool hasBattery : {false, true}) {
            SiliconHealthCardsInput input;
            input.layout = layout;
            input.state = SiliconHealthExtrasState::loaded;
            if (hasBattery) input.battery = battery;
            DiskHealthReport report;
            report.smartHealth = disk;
            input.disk = report;
            add(siliconHealthCardsPresentationVariant(SiliconHealthCardsPresenter::present(input)));
        }
    }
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
    for (const auto reason : kScreenCleaningUnavailableReasonNames.allCases()) {
        auto snapshot = ScreenCleaningSnapshot::initial(ScreenCleaningConfiguration::standard(layout), true, "");
        snapshot.state = ScreenCleaningState::unavailable(reason);
        add(screenCleaningCardVariant(ScreenCleaningCardPresenter::present(snapshot, 60, std::nullopt, layout)));
    }
    add(fixedTextsVariant(ShredderPresenter::fixedTexts(layout)));

    AppUpdateInstallSheetState sheet;
    add(appUpdateInstallPresentationVariant(
        AppUpdateInstallPresenter::present(sheet, {"Notes", "1.0", "1.1", "https://example.test/notes.zip"}, layout)));
    return texts;
}

TEST(DesktopScreenTexts, TheFreedesktopScreensNameNoMacPlaceKeyChipOrService) {
    EXPECT_EQ(screenTextsMacWords(screenTexts(HomeLayoutKind::freedesktop)), std::vector<std::string>{});
}

TEST(DesktopScreenTexts, TheMacScreensKeepTheirWords) {
    const auto found = screenTextsMacWords(screenTexts(HomeLayoutKind::macOS));
    for (const char* word : {"Command key", "\u2318", "unified", "Time Machine", "APFS", "macOS", "desktop Macs",
                             "your Mac", "System Settings"}) {
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const auto& hit) { return hit.starts_with(word); }))
            << word;
    }
}

// The Super key unlocks here, and no settings pane grants the input lock, so none is offered.
TEST(DesktopScreenTexts, ScreenCleaningNamesTheSuperKeyAndOffersNoPane) {
    EXPECT_EQ(ScreenCleaningConfiguration::standard(HomeLayoutKind::freedesktop).unlockHint,
              "Hold the Super key for one second to unlock at any time.");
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
    facts.settings.notificationsEnabled = true;
    SettingsInput input;
    input.permissionReport = PermissionReadinessEvaluator(CorvaneDistributionPolicy("direct")).evaluate(facts, Date{});
    input.repairActionTitles = {{PermissionRequirementID::notifications, "Allow Notifications"}};
    const auto block = SettingsChecklistPresenter::present(input);
    bool sawFolderRow = false;
    for (const auto& row : block.rows) {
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
