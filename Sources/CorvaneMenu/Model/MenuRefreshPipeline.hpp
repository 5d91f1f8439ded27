#pragma once

// The menu-bar agent's refresh: everything the popover shows, read afresh in one pass. Steps, in
// this order:
//
//   1  settings.json (defaults on any failure); the monitor is off when menuMonitorEnabled is
//   2  a cheap snapshot (protection-state.json; the settings' monitors less network and devices,
//      so neither the interface nor the device reading runs) for the polling decision
//   3  the decision of the default resource policy: mode, interval and the monitors to read
//   4  the real snapshot with the decision's monitors and protection-state.json read again; its
//      time is the reading time, from the clock; the other volume's space stands in for the
//      measured one's when the alerts of step 6 find it low and the measured one not
//   5  network throughput recorded into network-throughput-history.json (a failed write gives no
//      rates, and the refresh goes on)
//   6  hung processes of the readings' /proc; the alerts of the alert policy; their delivery by
//      the notification service (its decisions unused, its error swallowed)
//   7  one sample per metric for the sparklines (MenuMonitorSampleCollector), then the series
//   8  maintenance-schedules.json summarised at the reading time
//   9  activity.json, read first: the agent's own report less what was acted on since
//      (MenuFollowedActions), and the five newest events of what was done for the popover
//  10  the dashboard over all of the above
//
// The agent's own report lives in memory only, so the newest scan on record in activity.json
// (recordedScan, the app's as well as the agent's) is what the popover names when it has none.
// The newest scan that looked for threats counts them: the agent's own, a scan the app recorded
// that covered the Guard since then (the one-pass scan or the Guard's own), or else the last
// background scan; whichever it is, the threats quarantined or removed since no longer count and
// those restored since count again, so the tray, its tooltip, the alerts and the card follow what
// the app did by the next refresh. A count from the app's scan reaches the protection card (which
// says so), the malware alert and "Review Malware", which opens the app's Guard on those results.
// The health score the app's dashboard shows comes from its widget record (appHealthScore): the
// popover shows a score of the app's only when the app does, never one of a module's scan.
//
// The refresh writes only the throughput history and, through the notification service, the
// notification history; it never throws. A refresh for a snapshot run (writesStores false) renders
// from what it reads: it delivers nothing and writes neither history, measuring throughput against
// the stored history and its own earlier readings in memory. One refresh runs at a time on one object (the sampler
// and the sample history carry over from one refresh to the next): the caller serialises them.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/MenuSupport/MenuDashboardModel.hpp"
#include "CorvaneCore/Monitoring/MonitorHistoryStore.hpp"
#include "CorvaneCore/Monitoring/SystemMonitor.hpp"
#include "CorvaneMenu/Model/MenuMonitorSampleCollector.hpp"
#include "CorvaneMenu/Model/MenuRecordedScan.hpp"
#include "CorvaneMenu/Model/MenuScheduleSummary.hpp"

namespace corvane {
class HungAppDetector;
class MenuNotificationService;
class ProcessRunning;
struct ScanReport;
}

namespace corvane::menu {

// What a refresh reads, runs and tells.
struct MenuRefreshEnvironment {
    using Clock = std::function<Date()>;

    CorvanePaths paths;
    Clock clock;                                     // the system clock when empty
    std::shared_ptr<const ProcessRunning> runner;    // the tools of the sample collector
    // /proc, /sys, the measured volume (the home's, system()), the database
    SystemMonitorSources readings;
    // Another volume whose low storage counts as well ("/" where the home lies elsewhere); its
    // reading stands in the snapshot when it is low and the measured volume is not.
    std::optional<std::filesystem::path> otherVolume;
    std::shared_ptr<const MenuNotificationService> notificationService;  // none: nothing is delivered
    CorvaneDistributionPolicy edition;
    // The CPU tick counters; empty: the "cpu" line of the readings' /proc/stat.
    CPULoadSampler::TickProvider cpuTicks;
    // False for a snapshot run: no notification is delivered and no store is written.
    bool writesStores = true;
    // The hung-app detector, whose memory spans refreshes (and the quit action that shares it);
    // none: one over the readings' /proc, kept by the pipeline.
    std::shared_ptr<HungAppDetector> hungApps;

    // The running system for `paths`: the real readings and tools, the process's edition.
    static MenuRefreshEnvironment system(CorvanePaths paths,
                                         std::shared_ptr<const MenuNotificationService> notificationService);
};

struct MenuRefreshResult {
    MenuDashboardModel dashboard;
    bool monitorDisabled = false;
    std::map<MonitorMetricKind, std::vector<MonitorSample>> monitorSamples;
    MenuScheduleSummary scheduleSummary = MenuScheduleSummary::empty();
    Date readingTime{};
    std::int64_t installedMemoryBytes = 0;  // the reading's physical memory; 0 when unknown
    std::string statusSentence;             // what stands, for the tray (menuStatusSentence)
    std::optional<MenuRecordedScan> recordedScan;  // the newest completed one-pass scan in activity.json
    // The score the app's dashboard shows (its fresh widget record); none while it shows none.
    std::optional<std::int64_t> appHealthScore;
};

class MenuRefreshPipeline {
public:

    explicit MenuRefreshPipeline(MenuRefreshEnvironment environment);

    // The whole refresh against the agent's own last report (none before its first scan).
    MenuRefreshResult run(const std::optional<ScanReport>& ownReport);

    const MenuRefreshEnvironment& environment() const { return environment_; }
    Date now() const;

private:
    MenuRefreshEnvironment environment_;
    SystemMonitor monitor_;
    MenuMonitorSampleCollector collector_;
    std::vector<NetworkThroughputSample> unsavedThroughput_;
};

} // namespace corvane::menu
