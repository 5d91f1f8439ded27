/*
 * Gathers one refresh of the popover: it loads the activity log and settings, takes a light
 * snapshot to decide what to read, then a full one that everything after it works on. That
 * snapshot is corrected step by step, first its time, then its threat count, then perhaps its
 * storage, and the alerts, samples and dashboard are derived from the corrected values, so moving
 * a step changes what the later ones see. The pipeline object keeps the monitor, the sample
 * collector, the hung-app detector and unsaved throughput readings between runs.
 */
#include "CorvaneMenu/Model/MenuRefreshPipeline.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <limits>

#include "CorvaneCore/Foundation/ActivityStore.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/ProcessRunner.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Foundation/SettingsStore.hpp"
#include "CorvaneCore/Maintenance/MaintenanceScheduleStore.hpp"
#include "CorvaneCore/MenuSupport/HungApps.hpp"
#include "CorvaneCore/MenuSupport/MenuDashboardBuilder.hpp"
#include "CorvaneCore/MenuSupport/MenuNotifications.hpp"
#include "CorvaneCore/Monitoring/MenuMonitorResourcePolicy.hpp"
#include "CorvaneCore/Monitoring/SaturatingConversion.hpp"
#include "CorvaneCore/Monitoring/WatchedVolumes.hpp"
#include "CorvaneCore/Platform/RunningProcesses.hpp"
#include "CorvaneCore/Protection/ProtectionStateStore.hpp"
#include "CorvaneCore/MenuSupport/WidgetSnapshot/WidgetSnapshotLocation.hpp"
#include "CorvaneCore/MenuSupport/WidgetSnapshot/WidgetSnapshotReader.hpp"
#include "CorvaneMenu/Model/MenuFollowedActions.hpp"
#include "CorvaneMenu/Model/MenuStatusSentence.hpp"

namespace corvane::menu {

namespace {

// A recorded scan that covered the Guard after the agent's own report and the last background scan.
std::optional<MenuRecordedScan> recordedThreatScan(const std::vector<ActivityEvent>& activity,
                                                   const std::optional<ScanReport>& lastReport,
                                                   const ProtectionMetric& protection) {
    auto scan = MenuRecordedScan::latest(activity, CorvaneModule::guardModule);
    if (!scan) return std::nullopt;
    // A scan dated exactly like the agent's report does not count as later, so the agent's own
    // report wins a tie. The same holds for the background scan below.
    if (lastReport && scan->date <= lastReport->completedAt) return std::nullopt;
    if (protection.lastBackgroundScanAt && scan->date <= *protection.lastBackgroundScanAt) return std::nullopt;
    return scan;
}

// The views returned point at string literals, so they stay valid for the life of the process.
std::string_view recordedScanOwner(MenuRecordedScan::By by) {
    switch (by) {
    case MenuRecordedScan::By::app: return "the app's";
    case MenuRecordedScan::By::menu: return "the menu's";
    case MenuRecordedScan::By::unknown: break;
    }
    return "Corvane's";
}

// The protection card names whose scan its count comes from, and a threat found there can be
// reviewed from the menu (the link opens the app's Guard, which shows or rescans it).
void followRecordedThreats(const MenuRecordedScan& scan, MenuDashboardModel& dashboard) {
    for (auto& card : dashboard.cards) {
        if (card.kind != MenuMonitorKind::protection) continue;
        std::string owner(recordedScanOwner(scan.by));
        // The owner opens the sentence here, so "the app's" becomes "The app's last scan." in
        // front of the existing detail. The cast to unsigned char is needed because toupper is
        // undefined for negative char values.
        owner[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(owner[0])));
        card.detail = owner + " last scan. " + card.detail;
    }
    // With no threat standing, the quick actions stay as the builder left them; this function only
    // ever enables one.
    if (scan.threatCount < 1) return;
    for (auto& item : dashboard.quickActions) {
        if (item.action == MenuQuickAction::reviewMalware) item.enabled = true;
    }
}

// The score the app's dashboard shows, as it last put it in the widget's record: none while the
// app shows none (no one-pass scan yet), or when the record is missing, unreadable or stale.
std::optional<std::int64_t> appPublishedScore(const CorvanePaths& paths, Date now) {
    const auto folder = WidgetSnapshotLocation::resolveDirectory(WidgetSnapshotLocation::groupContainerURL(paths.homeDirectory()),
                                                                 paths.applicationSupportDirectory());
    const auto read = WidgetSnapshotReader(folder).read(now);
    // The snapshot is dereferenced only once the reader calls it renderable; otherwise there may
    // be nothing to read a score from.
    if (!read.isRenderable()) return std::nullopt;
    return read.snapshot->healthScore;
}

} // namespace

MenuRefreshEnvironment MenuRefreshEnvironment::system(CorvanePaths paths,
                                                      std::shared_ptr<const MenuNotificationService> notificationService) {
    // The values are matched to the fields by position, so a field added to or moved within
    // MenuRefreshEnvironment needs the same change here. The parameter paths is moved from in this
    // statement, which is why the lines below read environment.paths.
    MenuRefreshEnvironment environment{std::move(paths), {}, std::make_shared<ProcessRunner>(), SystemMonitorSources{},
                                       std::nullopt, std::move(notificationService), CorvaneDistributionPolicy::current(),
                                       {}, true, nullptr};
    environment.readings.malwareDatabase = MalwareDatabaseStore::atDefaultLocation(environment.paths);
    const auto volumes = watchedVolumes(environment.paths.homeDirectory());
    // The first watched volume is the measured one. With two or more, the last becomes the other
    // volume; with one, otherVolume stays empty and its storage check in run() is skipped.
    environment.readings.storageFolder = volumes.front();
    if (volumes.size() > 1) environment.otherVolume = volumes.back();
    return environment;
}

// Members are initialised in the order the class declares them, so environment_ must stay declared
// before monitor_ and collector_, which are built from it. The parameter has been moved from by
// then.
MenuRefreshPipeline::MenuRefreshPipeline(MenuRefreshEnvironment environment)
    : environment_(std::move(environment)),
      monitor_(environment_.readings),
      collector_(LinuxSystemReadings(environment_.readings.procRoot, environment_.readings.sysRoot), environment_.runner,
                 environment_.cpuTicks) {
    // The detector is stored in environment_ rather than made per run, so what it remembers lasts
    // from one refresh to the next and environment() hands out the same instance.
    if (!environment_.hungApps) {
        environment_.hungApps =
            std::make_shared<HungAppDetector>(std::make_shared<ProcRunningProcesses>(environment_.readings.procRoot));
    }
}

// Each call asks the clock again, so run() calls it once for the reading time and reuses that
// value where dates must agree.
Date MenuRefreshPipeline::now() const {
    return environment_.clock ? environment_.clock() : Date(std::chrono::system_clock::now());
}

MenuRefreshResult MenuRefreshPipeline::run(const std::optional<ScanReport>& ownReport) {
    const CorvanePaths& paths = environment_.paths;
    const CorvaneDistributionPolicy& edition = environment_.edition;
    MenuRefreshResult result;

    // What the app (or anyone) did since the agent's own scan: its report without what was handled.
    const auto activity = ActivityStore(paths.defaultActivityURL()).load();
    // What was handled is taken out before the first use, so the snapshots, alerts and dashboard
    // all work from the reduced report. The raw ownReport must not be used below this point.
    const std::optional<ScanReport> lastReport =
        ownReport ? std::optional<ScanReport>(MenuFollowedActions::withoutHandled(*ownReport, activity)) : std::nullopt;

    const CorvaneSettings settings = SettingsStore(paths.defaultSettingsURL(), HomeLayout::processKind()).load();
    result.monitorDisabled = !settings.menuMonitorEnabled;

    const ProtectionStateStore protectionStore{paths.defaultProtectionStateURL()};
    // This is a copy, so the erasures leave the settings whole for the policy, which judges them
    // together with the light snapshot. That snapshot serves the decision only.
    std::set<MenuMonitorKind> cheapMonitors = settings.enabledMenuMonitors;
    cheapMonitors.erase(MenuMonitorKind::network);
    cheapMonitors.erase(MenuMonitorKind::devices);
    const SystemSnapshot cheap = monitor_.snapshot(settings, lastReport, protectionStore.load(), cheapMonitors);
    const MenuMonitorResourceDecision decision = MenuMonitorResourcePolicy::defaultPolicy().evaluate(settings, cheap);

    // The reading time comes from the clock rather than the monitor's own, so that every date of
    // this refresh (samples, schedules, notifications) is one the caller controls.
    result.readingTime = now();
    SystemSnapshot snapshot = monitor_.snapshot(settings, lastReport, protectionStore.load(), decision.enabledMonitors);
    // Set before the throughput, alerts and samples use the snapshot, because each of them is
    // meant to carry this time.
    snapshot.generatedAt = result.readingTime;
    result.installedMemoryBytes = saturatedInt64(static_cast<double>(snapshot.memory.physicalBytes));

    std::vector<NetworkThroughputRate> rates;
    const auto throughputStore = NetworkThroughputHistoryStore::agentStore(paths.defaultNetworkThroughputHistoryURL());
    try {
        // Without writing, the earlier readings are handed over in unsavedThroughput_, a member,
        // so that a later run on the same object has something to compare with.
        rates = environment_.writesStores
                    ? throughputStore.record(snapshot.networkInterfaces, snapshot.generatedAt)
                    : throughputStore.rates(snapshot.networkInterfaces, snapshot.generatedAt, unsavedThroughput_);
    } catch (const std::exception&) {
        rates.clear();  // no rates this time; the cards say so
    }

    result.recordedScan = MenuRecordedScan::latest(activity);
    result.appHealthScore = appPublishedScore(paths, result.readingTime);
    // The threats still standing: those the newest scan that looked for them found, less what was
    // quarantined or removed since, plus what was restored since.
    auto threatsFrom = recordedThreatScan(activity, lastReport, snapshot.protection);
    // The count is limited before it is narrowed: 3,000,000,000 becomes 2,147,483,647 instead of
    // wrapping to some other number.
    const auto standingInt = [](std::int64_t count) {
        return static_cast<int>(std::min<std::int64_t>(count, std::numeric_limits<int>::max()));
    };
    // A later recorded scan replaces the snapshot's count; failing that, and without a report of
    // the agent's own, the background scan's count is brought up to date. Three threats found and
    // two quarantined since leave one. In the remaining case the monitor's count stands, as
    // handled threats were already taken out of lastReport. This must come before the alerts,
    // which read the count from the snapshot.
    if (threatsFrom) {
        threatsFrom->threatCount = MenuFollowedActions::threatsStanding(threatsFrom->threatCount, threatsFrom->date, activity);
        snapshot.protection.lastThreatCount = standingInt(threatsFrom->threatCount);
    } else if (!lastReport && snapshot.protection.lastBackgroundScanAt) {
        snapshot.protection.lastThreatCount = standingInt(MenuFollowedActions::threatsStanding(
            snapshot.protection.lastThreatCount, *snapshot.protection.lastBackgroundScanAt, activity));
    }

    const auto hungApps = environment_.hungApps->detect(result.readingTime);
    const auto layout = HomeLayout::processKind();
    auto alerts = MenuAlertPolicy::alerts(snapshot, lastReport, settings, hungApps, edition, nullptr, layout);
    const auto lowStorage = [](const std::vector<MenuAlertItem>& items) {
        return std::any_of(items.begin(), items.end(), [](const auto& item) { return item.kind == MenuAlertKind::lowStorage; });
    };
    // The other volume is tried on a copy of the snapshot, with the alert policy run again on it.
    // Only if that yields a low-storage alert are both the copy and its alerts adopted, together,
    // so that the sentence, samples and dashboard name the volume the alert is about. If its space
    // cannot be read or is not low, the first pair stands.
    if (environment_.otherVolume && !lowStorage(alerts)) {
        if (auto other = monitor_.storageMetric(*environment_.otherVolume)) {
            SystemSnapshot otherView = snapshot;
            otherView.storage = std::move(other);
            auto otherAlerts = MenuAlertPolicy::alerts(otherView, lastReport, settings, hungApps, edition, nullptr, layout);
            if (lowStorage(otherAlerts)) {
                snapshot = std::move(otherView);
                alerts = std::move(otherAlerts);
            }
        }
    }
    // Taken after the possible swap, so the label belongs to the volume now in the snapshot;
    // without a storage reading it is empty.
    result.statusSentence = menuStatusSentence(alerts, snapshot.storage ? menuVolumeLabel(snapshot.storage->mountPath) : "");
    if (environment_.notificationService && environment_.writesStores) {
        try {
            (void)environment_.notificationService->deliver(alerts, settings, now());
        } catch (const std::exception&) {
            // A failed delivery or history write must not cost the popover its refresh.
        }
    }

    // Recording comes before the export, so the series returned already include this refresh.
    collector_.record(snapshot, decision.enabledMonitors, rates, snapshot.generatedAt);
    result.monitorSamples = collector_.exportSeries();

    result.scheduleSummary =
        MenuScheduleSummary::make(MaintenanceScheduleStore(paths.defaultMaintenanceScheduleURL()).load(), result.readingTime, edition);

    result.dashboard =
        MenuDashboardBuilder::build(snapshot, lastReport, settings, decision, alerts, hungApps, activity, rates, edition,
                                    nullptr, layout);
    // This edits cards and quick actions, so it can only run once the dashboard is built. In the
    // store edition the card keeps the builder's wording, though the corrected count is still in
    // the snapshot.
    if (threatsFrom && !edition.isAppStoreFreeEdition()) followRecordedThreats(*threatsFrom, result.dashboard);
    return result;
}

} // namespace corvane::menu
