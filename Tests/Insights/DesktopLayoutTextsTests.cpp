// Every permission, recovery, update, maintenance and care-surface text the engine builds, in
// both layouts: the freedesktop one names no Mac pane, tool, chip or machine; the macOS one keeps
// the product's own words.

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "CorvaneCore/Actions/ActionFileMessages.hpp"
#include "CorvaneCore/Actions/ShredderExecutor.hpp"
#include "CorvaneCore/Apps/AppScanner.hpp"
#include "CorvaneCore/Apps/AppUpdateAssessment.hpp"
#include "CorvaneCore/Apps/AppUpdateExecutor.hpp"
#include "CorvaneCore/Cleanup/CleanScanner.hpp"
#include "CorvaneCore/Cleanup/TuneScanner.hpp"
#include "CorvaneCore/Cloud/CloudScanner.hpp"
#include "CorvaneCore/Foundation/CorvaneModuleSummary.hpp"
#include "CorvaneCore/Foundation/FolderAccessTexts.hpp"
#include "CorvaneCore/Helper/PrivilegedHelperPolicy.hpp"
#include "CorvaneCore/Insights/PermissionReadinessEvaluator.hpp"
#include "CorvaneCore/Insights/PermissionRepairPlan.hpp"
#include "CorvaneCore/Insights/RecommendationEngine.hpp"
#include "CorvaneCore/Maintenance/MaintenanceExecutor.hpp"
#include "CorvaneCore/Maintenance/MaintenanceScheduleRunner.hpp"
#include "CorvaneCore/Maintenance/ScreenCleaningSessionState.hpp"
#include "CorvaneCore/Maintenance/ToolCatalog.hpp"
#include "CorvaneCore/Monitoring/AppleSiliconHealthScanner.hpp"
#include "CorvaneCore/Monitoring/BatteryHealthReport.hpp"
#include "CorvaneCore/Monitoring/DiskHealthReport.hpp"
#include "CorvaneCore/Protection/RealtimeProtectionController.hpp"
#include "CorvaneCore/Review/PrivacyCleanupExecutor.hpp"
#include "CorvaneCore/Scan/HealthScorer.hpp"
#include "CorvaneCore/StorageMap/StorageMapScanner.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

// Words that send the user to a Mac place or speak of a Mac that is not there.
const std::vector<std::string>& macWords() {
    static const std::vector<std::string> words{
        "Full Disk Access", "Privacy & Security", "System Settings", "Software Update", "this Mac", "This Mac",
        "Apple Silicon Mac", "unified", "Unified", "\u2318", "Time Machine", "Finder",
        // Services, tools, places and links a Linux desktop does not have.
        "Spotlight", "tmutil", "mdutil", "iCloud", "Startup drive", "startup drive", "x-apple", "FSEvents",
        "EndpointSecurity", "Endpoint Security", "Apple", "macOS", "CloudStorage", "menu-bar", "Menu-bar", "Menu-Bar",
        "login item", "Login Item", "LaunchAgent", "user-library"};
    return words;
}

// "Finder" as the file manager; the tools named "... Finder" are names of their own.
std::vector<std::string> macWordsIn(std::string text) {
    for (const char* name : {"Duplicate Finder", "Malware Finder"}) {
        for (auto at = text.find(name); at != std::string::npos; at = text.find(name)) text.erase(at, std::string(name).size());
    }
    std::vector<std::string> found;
    for (const auto& word : macWords()) {
        if (text.find(word) != std::string::npos) found.push_back(word);
    }
    return found;
}

PermissionReadinessReport desktopTextsReport(HomeLayoutKind layout, bool granted, bool enabled) {
    PermissionReadinessInput input;
    input.layout = layout;
    input.settings.notificationsEnabled = enabled;
    input.settings.menuMonitorEnabled = enabled;
    input.settings.malwareRealtimeMonitorEnabled = enabled;
    if (!enabled) input.settings.enabledModules.erase(CorvaneModule::cloud);
    input.fullDiskAccessGranted = granted;
    input.notificationsAuthorized = granted;
    input.menuBarLoginItemEnabled = granted;
    input.privilegedHelperInstalled = granted;
    input.endpointSecurityEntitled = granted;
    if (granted) input.cloudRoots = {CloudRoot{CloudProvider::dropbox, "/home/ann/Dropbox", std::nullopt}};
    return PermissionReadinessEvaluator(CorvaneDistributionPolicy("direct")).evaluate(input, Date{});
}

ScanCandidate desktopTextsSwapSignal() {
    ScanCandidate candidate;
    candidate.module = CorvaneModule::siliconHealth;
    candidate.kind = CandidateKind::ssdSwapWriteRisk;
    candidate.displayName = "Swap writes";
    return candidate;
}

// Every text of the table, each labelled with where it comes from.
std::vector<std::pair<std::string, std::string>> desktopTexts(HomeLayoutKind layout, const std::filesystem::path& home) {
    std::vector<std::pair<std::string, std::string>> texts;
    const auto add = [&texts](std::string where, std::string text) { texts.emplace_back(std::move(where), std::move(text)); };

    // The permission checklist in each state, every row's repair plan, and the cards made of it.
    for (const bool granted : {false, true}) {
        for (const bool enabled : {false, true}) {
            const auto report = desktopTextsReport(layout, granted, enabled);
            for (const auto& item : report.items) {
                const std::string row(toString(item.id));
                add(row + " title", item.title);
                add(row + " message", item.message);
                add(row + " recovery", item.recovery);
                add(row + " link", item.systemSettingsURL.value_or(""));
                for (const bool paths : {false, true}) {
                    const auto plan = PermissionRepairPlanner(layout).plan(
                        item, paths ? std::optional<std::string>("/m") : std::nullopt,
                        paths ? std::optional<std::string>("/h") : std::nullopt);
                    add(row + " plan", plan.title + " | " + plan.detail + " | " + plan.primaryActionTitle + " | " +
                                           plan.systemSettingsURL.value_or(""));
                }
            }
            for (const auto& card : RecommendationEngine(CorvaneDistributionPolicy("direct"), layout)
                                        .recommendations(std::nullopt, std::nullopt, report, CorvaneSettings{}, std::nullopt)) {
                add("card " + card.id, card.title + " | " + card.detail + " | " + card.actionTitle);
            }
        }
    }

    // What to do about a folder or an item that cannot be read or changed.
    add("unreadable folder", std::string(unreadableFolderRecovery(layout)));
    for (const int code : {EACCES, EPERM, EROFS}) {
        add("denied action", friendlyFileActionMessage({code, "denied"}, home / "Mail", layout));
    }
    ScanContext context;
    context.homeDirectory = home;
    context.systemRoot = home;
    context.homeLayout = layout == HomeLayoutKind::freedesktop ? HomeLayout::freedesktop(home, {}) : HomeLayout::macOS();
    for (const auto& issue : StorageMapScanner(2).scan(context, home / "missing").issues) {
        add("storage map issue", issue.message + " | " + issue.recovery);
    }

    // Update texts for the operating system and every other source.
    for (const auto kind : kAppUpdateSourceKindNames.allCases()) {
        add("update reason", AppScanner::updateReason(kind, "", layout));
    }
    add("system update", AppUpdateRiskAssessor::macOSSoftwareUpdateAssessment("14.2", layout).latestVersion);
    add("system update hand-off", SoftwareUpdateHandoffPlanner().plan(layout).message);

    // Maintenance tasks with none of their tools, then with all of them.
    for (const bool tools : {false, true}) {
        for (const auto& plan : MaintenanceExecutor::plans([tools](const std::string&) { return tools; }, layout)) {
            add("maintenance " + std::string(toString(plan.key)),
                plan.displayName + " | " + plan.explanation + " | " + plan.unavailableReason.value_or(""));
        }
    }
    add("helper refusal", PrivilegedHelperPolicy::unavailableTaskReasonFor(layout));
    add("low battery", MaintenanceScheduleRunner::lowBatteryMessageFor(layout));

    // The tools and the care modules' own texts.
    for (const auto& tool : ToolCatalog::defaultTools(layout)) add("tool", tool.displayName + " | " + tool.purpose);
    const CorvaneDistributionPolicy direct("direct");
    for (const auto module : allCorvaneModules()) {
        const std::string name(toString(module));
        add(name + " headline", std::string(heroHeadline(module, direct, layout)));
        add(name + " summary", std::string(surfaceSummary(module, direct, layout)));
        add(name + " short summary", std::string(shortSummary(module, direct, layout)));
        for (const bool hasReport : {false, true}) {
            add(name + " empty", emptyStateDetail(module, hasReport, std::nullopt, direct, layout));
        }
    }

    // Health reasons and recommendations of a scan with a swap signal.
    ScanReport report;
    report.candidates = {desktopTextsSwapSignal()};
    for (const auto& reason : HealthScorer(layout).score(report, Date{}).reasons) add("health reason", reason);
    for (const auto& card : RecommendationEngine::scanRecommendations(report, layout)) add("scan card", card.detail);

    // Disk and battery diagnostics.
    add("disk", DiskHealthReport::notReportableExplanation(layout));
    add("disk status", DiskHealthReport::evaluateSMARTStatus(std::nullopt, layout).explanation);
    for (const auto condition : kBatteryConditionNames.allCases()) {
        for (const auto& sentence : BatteryHealthReport::recommendationsFor(condition, std::nullopt, 120, 36.0, layout)) {
            add("battery", sentence);
        }
    }

    // Screen cleaning and the shredder's limits.
    for (const auto reason : kScreenCleaningUnavailableReasonNames.allCases()) {
        add("screen cleaning", std::string(screenCleaningUnavailableTitle(reason, layout)) + " | " +
                                   std::string(screenCleaningUnavailableMessage(reason, layout)) + " | " +
                                   std::string(screenCleaningUnavailableRecovery(reason, layout)));
    }
    add("unlock hint", ScreenCleaningConfiguration::standard(layout).unlockHint);
    add("shredder limits", std::string(ShredderExecutor::recoverabilityCaveatFor(layout)));

    // Real-time protection in every engine and availability, with and without the entitlement.
    for (const auto engine : {RealtimeProtectionEngine::fseventsSignatureWatch, RealtimeProtectionEngine::none}) {
        for (const auto availability : {RealtimeMonitorAvailability::available,
                                        RealtimeMonitorAvailability::missingEndpointSecurityEntitlement}) {
            for (const bool entitled : {false, true}) {
                add("realtime", RealtimeProtectionController::realtimeExplanation(engine, availability, entitled, layout));
            }
        }
    }

    // Silicon findings, a privacy refusal, and a home with nothing in it: its Trash, cloud and
    // maintenance findings.
    using Silicon = AppleSiliconHealthScanner;
    add("memory finding", Silicon::memoryPressureCandidate({7, "/usr/bin/ollama serve", 8LL << 30}, 16LL << 30, layout).reason);
    add("swap baseline", Silicon::healthyBaselineCandidate(SwapUsageSnapshot{}, VMStatSnapshot{16384, 0, 0}, std::nullopt,
                                                           SwapHealthTrendSummary{}, layout)
                             .reason);
    add("privacy refusal", PrivacyCleanupTexts::outsideHomeFor(layout));
    std::filesystem::create_directories(home / ".Trash");
    std::ofstream(home / ".Trash/old.txt") << "old";
    std::filesystem::create_directories(home / ".local/share/Trash/files");
    std::ofstream(home / ".local/share/Trash/files/old.txt") << "old";
    context.maximumTraversalDepth = 4;
    std::vector<ScanIssue> trashIssues;
    for (const auto& bin : CleanScanner().scanTrashBins(context, trashIssues)) add("trash", bin.displayName);
    for (const auto& issue : CloudScanner().scan(context).issues) add("cloud issue", issue.message + " | " + issue.recovery);
    for (const auto& task : TuneScanner().maintenanceTasks(context)) {
        add("tune " + task.metadata.at("taskKey"), task.displayName + " | " + task.reason + " | " + task.metadata.at("command"));
    }
    return texts;
}

TEST(DesktopLayoutTexts, TheFreedesktopTextsNameNoMacPlaceToolOrMachine) {
    testing::TempDir home;
    const auto texts = desktopTexts(HomeLayoutKind::freedesktop, home.path());
    ASSERT_GT(texts.size(), 150u);
    for (const auto& [where, text] : texts) {
        EXPECT_EQ(macWordsIn(text), std::vector<std::string>{}) << where << ": " << text;
    }
}

TEST(DesktopLayoutTexts, TheMacTextsKeepTheirOwnWords) {
    testing::TempDir home;
    const auto texts = desktopTexts(HomeLayoutKind::macOS, home.path());
    // Each Mac word still appears where the product uses it.
    std::set<std::string> seen;
    for (const auto& [where, text] : texts) {
        for (const auto& word : macWordsIn(text)) seen.insert(word);
    }
    for (const char* word : {"Full Disk Access", "Privacy & Security", "System Settings", "Software Update", "this Mac",
                             "Apple Silicon Mac", "unified", "Unified", "\u2318", "Time Machine", "Spotlight", "tmutil",
                             "iCloud", "Startup drive", "x-apple", "FSEvents", "EndpointSecurity", "Menu-bar",
                             "login item", "user-library", "CloudStorage"}) {
        EXPECT_TRUE(seen.contains(word)) << word;
    }
    // The forms without a layout are the Mac's.
    const CorvaneDistributionPolicy direct("direct");
    for (const auto module : allCorvaneModules()) {
        EXPECT_EQ(heroHeadline(module, direct), heroHeadline(module, direct, HomeLayoutKind::macOS));
        EXPECT_EQ(surfaceSummary(module, direct), surfaceSummary(module, direct, HomeLayoutKind::macOS));
        EXPECT_EQ(shortSummary(module, direct), shortSummary(module, direct, HomeLayoutKind::macOS));
    }
    EXPECT_EQ(ToolCatalog::defaultTools(), ToolCatalog::defaultTools(HomeLayoutKind::macOS));
    EXPECT_EQ(ToolCatalog::defaultTools().size(), allCorvaneToolIDs().size());
    EXPECT_EQ(SoftwareUpdateHandoffPlanner().plan(HomeLayoutKind::macOS), SoftwareUpdateHandoffPlanner().plan());
    EXPECT_EQ(ScreenCleaningConfiguration::standard(HomeLayoutKind::macOS), ScreenCleaningConfiguration::standard());
    EXPECT_EQ(DiskHealthReport::notReportableExplanation(HomeLayoutKind::macOS),
              DiskHealthReport::notReportableExplanation());
}

// This desktop has no switch that grants reading everything: the row keeps its check and says
// what the check is, and no repair would open a pane that is not there.
TEST(DesktopLayoutTexts, TheFolderAccessRowSaysWhatItChecksAndOffersNoPane) {
    const auto rowOf = [](HomeLayoutKind layout, bool granted) {
        const auto report = desktopTextsReport(layout, granted, true);
        for (const auto& item : report.items) {
            if (item.id == PermissionRequirementID::fullDiskAccess) return item;
        }
        return PermissionChecklistItem{};
    };
    const auto desktop = rowOf(HomeLayoutKind::freedesktop, false);
    EXPECT_EQ(desktop.title, "Folder access");
    EXPECT_EQ(desktop.status, PermissionReadinessStatus::needsAction);
    EXPECT_EQ(desktop.severity, PermissionReadinessSeverity::required);
    EXPECT_EQ(desktop.message, "Your configuration and data folders (~/.config, ~/.local/share) cannot be read, so scans "
                               "will be incomplete.");
    EXPECT_EQ(desktop.recovery, "You don't have permission to read these folders; make them readable for your user or "
                                "choose folders you can read.");
    EXPECT_EQ(desktop.repairAction, PermissionRepairAction::none);
    EXPECT_FALSE(desktop.systemSettingsURL);
    EXPECT_EQ(rowOf(HomeLayoutKind::freedesktop, true).message, "Your configuration and data folders can be read.");

    const auto mac = rowOf(HomeLayoutKind::macOS, false);
    EXPECT_EQ(mac.title, "Full Disk Access");
    EXPECT_EQ(mac.message, "Protected locations will be incomplete until Full Disk Access is granted.");
    EXPECT_EQ(mac.recovery, "Open Privacy & Security and allow Full Disk Access for Corvane.");
    EXPECT_EQ(mac.repairAction, PermissionRepairAction::openFullDiskAccessSettings);
    EXPECT_EQ(mac.systemSettingsURL, std::string(PermissionReadinessEvaluator::fullDiskAccessSettingsURL));
}

TEST(DesktopLayoutTexts, AFolderThatCannotBeReadIsAFilePermissionMatter) {
    EXPECT_EQ(unreadableFolderRecovery(HomeLayoutKind::freedesktop),
              "You don't have permission to read this folder; choose a folder you can read.");
    EXPECT_EQ(unreadableFolderRecovery(HomeLayoutKind::macOS), "Grant Full Disk Access or choose a folder you can read.");
}

// The system's own updates go to its software updater; no settings pane is linked.
TEST(DesktopLayoutTexts, SystemUpdatesNameTheSystemsSoftwareUpdater) {
    EXPECT_EQ(AppScanner::updateReason(AppUpdateSourceKind::systemSettings, "", HomeLayoutKind::freedesktop),
              "System updates are installed with your system's software updater.");
    const auto handoff = SoftwareUpdateHandoffPlanner().plan(HomeLayoutKind::freedesktop);
    EXPECT_EQ(handoff.message, "System updates are installed with your system's software updater.");
    EXPECT_TRUE(handoff.command.empty());
    const auto assessment = AppUpdateRiskAssessor::macOSSoftwareUpdateAssessment("6.1", HomeLayoutKind::freedesktop);
    EXPECT_FALSE(assessment.releaseNotesURL);
    EXPECT_FALSE(assessment.extraMetadata.contains("handoffURL"));
}

// A task whose tool is absent names the tool; the freedesktop catalogue has no Time Machine tool.
TEST(DesktopLayoutTexts, MissingToolsAreNamedAndNoBackupSnapshotToolIsOffered) {
    const auto plans = MaintenanceExecutor::plans([](const std::string&) { return false; }, HomeLayoutKind::freedesktop);
    for (const auto& plan : plans) {
        if (!plan.command) continue;
        EXPECT_FALSE(plan.isAvailable) << toString(plan.key);
        ASSERT_TRUE(plan.unavailableReason) << toString(plan.key);
        EXPECT_NE(plan.unavailableReason->find(std::filesystem::path(*plan.command).filename().string() +
                                               " (systemd-resolved) is not installed on this computer."),
                  std::string::npos)
            << toString(plan.key);
    }
    const auto& tools = ToolCatalog::defaultTools(HomeLayoutKind::freedesktop);
    EXPECT_EQ(tools.size() + 1, allCorvaneToolIDs().size());
    for (const auto& tool : tools) EXPECT_NE(tool.id, CorvaneToolID::timeMachineSnapshot);
    EXPECT_FALSE(ToolCatalog::shared(HomeLayoutKind::freedesktop).tool(CorvaneToolID::timeMachineSnapshot));
    EXPECT_TRUE(ToolCatalog::shared(HomeLayoutKind::macOS).tool(CorvaneToolID::timeMachineSnapshot));
}

} // namespace
} // namespace corvane
