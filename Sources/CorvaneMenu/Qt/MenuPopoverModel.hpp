#pragma once

// The menu-bar agent's one observable model: the popover's published values, the status item's
// title, the sparkline series, the refresh and the agent's own scan. Everything it publishes
// changes on the thread that owns it (the main thread), and each change is signalled.
//
// Refresh: the pipeline (MenuRefreshPipeline) runs on one worker thread of the model's own, since
// its readings and tools may take seconds and the tray must stay responsive. Its result is
// published back on the owning thread in this order: monitorDisabled, monitorSamples,
// scheduleSummary, dashboard, lastRefreshedAt, hasRefreshed, then stateChanged and
// refreshFinished. A refresh asked for while one runs is not lost: exactly one more runs after it,
// with the report the model holds then. The notification service (and so its deliverer) is called
// on that worker.
//
// Scan: runVellScan() shows the scan at once and runs the scanner on a worker of its own, so
// refreshes go on meanwhile (with the previous report). When it ends, back on the owning thread:
// the report is scored, one "completed" event is recorded in the activity log (a failed write is
// ignored), the report becomes lastReport, the scan is shown idle and the model refreshes.
// cancelScan() only stops showing the scan: the run goes on, and its end is handled as above. A
// cancelled run that ends while a newer one is shown leaves that newer one shown.
//
// Destroying the model stops running scans (through their context's token, which nothing else
// trips) and waits for its workers.

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QThreadPool>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>

#include "CorvaneCore/Foundation/ActivityStore.hpp"
#include "CorvaneMenu/Model/MenuAgentScan.hpp"
#include "CorvaneMenu/Model/MenuPopoverPresenter.hpp"
#include "CorvaneMenu/Model/MenuRefreshPipeline.hpp"

namespace corvane::menu {

class MenuPopoverModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap dashboard READ dashboardMap NOTIFY dashboardChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(bool hasRefreshed READ hasRefreshed NOTIFY hasRefreshedChanged)
    Q_PROPERTY(bool monitorDisabled READ monitorDisabled NOTIFY monitorDisabledChanged)
    Q_PROPERTY(QDateTime lastRefreshedAt READ lastRefreshedAtTime NOTIFY lastRefreshedAtChanged)
    Q_PROPERTY(QVariantMap monitorSamples READ monitorSampleMap NOTIFY monitorSamplesChanged)
    Q_PROPERTY(QVariantMap scheduleSummary READ scheduleSummaryMap NOTIFY scheduleSummaryChanged)
    Q_PROPERTY(QString statusItemTitle READ statusItemTitleText NOTIFY statusItemTitleChanged)

public:
    // `scanRunner` empty: the real one-pass scan for the environment's paths.
    explicit MenuPopoverModel(MenuRefreshEnvironment environment, MenuAgentScanRunner scanRunner = {},
                              QObject* parent = nullptr);
    ~MenuPopoverModel() override;

    const std::optional<MenuDashboardModel>& dashboard() const { return dashboard_; }
    bool isScanning() const { return isScanning_; }
    bool hasRefreshed() const { return hasRefreshed_; }
    bool monitorDisabled() const { return monitorDisabled_; }
    const std::optional<Date>& lastRefreshedAt() const { return lastRefreshedAt_; }
    const std::map<MonitorMetricKind, std::vector<MonitorSample>>& monitorSamples() const { return monitorSamples_; }
    const MenuScheduleSummary& scheduleSummary() const { return scheduleSummary_; }
    const std::optional<ScanReport>& lastReport() const { return lastReport_; }
    // True while a refresh runs on the worker.
    bool isRefreshing() const { return refreshRunning_; }

    // "Scanning..." while scanning, else the dashboard's title, else "Corvane".
    std::string statusItemTitle() const;
    // The tray's sentence beside the product's name: "Scanning..." while scanning, "Monitoring is
    // off" with the monitor off, else what the last refresh found standing; empty before it.
    std::string statusSentence() const;
    // An alert stands (the tray asks for attention); never while scanning or before a refresh.
    bool alertStands() const;
    // The series a monitor's row draws; empty for monitors without one (devices, protection,
    // recommendations) and for metrics not yet sampled.
    std::vector<MonitorSample> samples(MenuMonitorKind kind) const;
    // The published values as the popover's presenter takes them.
    MenuPopoverInput popoverInput() const;

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void runVellScan();
    Q_INVOKABLE void cancelScan();
    // By the monitor's raw value ("cpu"); each sample {timestamp (ISO 8601), value}.
    Q_INVOKABLE QVariantList samples(const QString& kind) const;

    QVariantMap dashboardMap() const;
    QDateTime lastRefreshedAtTime() const;
    QVariantMap monitorSampleMap() const;
    QVariantMap scheduleSummaryMap() const;
    QString statusItemTitleText() const { return QString::fromStdString(statusItemTitle()); }

signals:
    void dashboardChanged();
    void isScanningChanged();
    void hasRefreshedChanged();
    void monitorDisabledChanged();
    void lastRefreshedAtChanged();
    void monitorSamplesChanged();
    void scheduleSummaryChanged();
    void statusItemTitleChanged();
    // After every refresh and when a scan starts or is cancelled (the status item redraws).
    void stateChanged();
    void refreshFinished();

private:
    void startRefresh();
    void publishRefresh(MenuRefreshResult result);
    void finishScan(std::uint64_t run, ScanReport report);
    void setScanning(bool scanning);

    std::shared_ptr<MenuRefreshPipeline> pipeline_;
    MenuAgentScanRunner scanRunner_;
    ActivityStore activityStore_;

    std::optional<MenuDashboardModel> dashboard_;
    std::optional<MenuRecordedScan> recordedScan_;  // the newest one-pass scan in the activity log
    std::optional<std::int64_t> appHealthScore_;    // the score the app's dashboard shows
    bool isScanning_ = false;
    bool hasRefreshed_ = false;
    bool monitorDisabled_ = false;
    std::optional<Date> lastRefreshedAt_;
    std::map<MonitorMetricKind, std::vector<MonitorSample>> monitorSamples_;
    std::int64_t installedMemoryBytes_ = 0;
    MenuScheduleSummary scheduleSummary_ = MenuScheduleSummary::empty();
    std::optional<ScanReport> lastReport_;
    std::string refreshedSentence_;

    bool refreshRunning_ = false;
    bool refreshPending_ = false;
    std::uint64_t lastScanRun_ = 0;
    std::optional<std::uint64_t> shownScanRun_;  // the run the display follows; none when idle
    std::shared_ptr<ScanCancellationToken> shutdownToken_;

    // Last: destroyed (and so waited for) first, while everything the workers touch still exists.
    QThreadPool scanWorkers_;
    QThreadPool refreshWorker_;
};

} // namespace corvane::menu
