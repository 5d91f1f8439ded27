#include "CorvaneMenu/Qt/MenuPopoverModel.hpp"

#include <QtCore/QByteArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/ScanCancellationToken.hpp"
#include "CorvaneCore/Foundation/SettingsStore.hpp"
#include "CorvaneCore/Scan/HealthScorer.hpp"
#include "CorvaneMenu/Model/MenuMonitorMetrics.hpp"

namespace corvane::menu {

namespace {

// Our JSON as QML reads it (objects become maps, arrays lists).
QVariant popoverModelVariant(const Json& json) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(Json{{"value", json}}.dump())).object().value("value").toVariant();
}

QVariantList popoverModelSeries(const std::vector<MonitorSample>& series) { return popoverModelVariant(Json(series)).toList(); }

} // namespace

MenuPopoverModel::MenuPopoverModel(MenuRefreshEnvironment environment, MenuAgentScanRunner scanRunner, QObject* parent)
    : QObject(parent),
      scanRunner_(scanRunner ? std::move(scanRunner) : MenuAgentScan::runner(environment.paths)),
      activityStore_(environment.paths.defaultActivityURL(), environment.clock),
      shutdownToken_(std::make_shared<ScanCancellationToken>()) {
    pipeline_ = std::make_shared<MenuRefreshPipeline>(std::move(environment));
    refreshWorker_.setMaxThreadCount(1);
    // A run started after a cancelled one may overlap it; each gets a thread of its own.
    scanWorkers_.setMaxThreadCount(4);
}

MenuPopoverModel::~MenuPopoverModel() {
    shutdownToken_->cancel();
    scanWorkers_.waitForDone();
    refreshWorker_.waitForDone();
}

std::string MenuPopoverModel::statusItemTitle() const {
    if (isScanning_) return "Scanning...";
    if (dashboard_) return dashboard_->statusItemTitle;
    return "Corvane";
}

std::string MenuPopoverModel::statusSentence() const {
    if (isScanning_) return "Scanning...";
    if (!hasRefreshed_) return {};
    if (monitorDisabled_) return "Monitoring is off";
    return refreshedSentence_;
}

bool MenuPopoverModel::alertStands() const {
    return !isScanning_ && !monitorDisabled_ && dashboard_ && !dashboard_->alerts.empty();
}

std::vector<MonitorSample> MenuPopoverModel::samples(MenuMonitorKind kind) const {
    const auto metric = menuMonitorMetric(kind);
    if (!metric) return {};
    const auto found = monitorSamples_.find(*metric);
    return found == monitorSamples_.end() ? std::vector<MonitorSample>{} : found->second;
}

QVariantList MenuPopoverModel::samples(const QString& kind) const {
    const auto monitor = parseMenuMonitorKind(kind.toStdString());
    return monitor ? popoverModelSeries(samples(*monitor)) : QVariantList{};
}

MenuPopoverInput MenuPopoverModel::popoverInput() const {
    MenuPopoverInput input;
    input.layout = HomeLayout::processKind();
    input.dashboard = dashboard_;
    input.isScanning = isScanning_;
    input.hasRefreshed = hasRefreshed_;
    input.monitorDisabled = monitorDisabled_;
    input.scheduleSummary = scheduleSummary_;
    input.monitorSamples = monitorSamples_;
    if (installedMemoryBytes_ > 0) input.installedMemoryBytes = installedMemoryBytes_;
    input.recordedScan = recordedScan_;
    input.appHealthScore = appHealthScore_;
    return input;
}

QVariantMap MenuPopoverModel::dashboardMap() const {
    return dashboard_ ? popoverModelVariant(Json(*dashboard_)).toMap() : QVariantMap{};
}

QDateTime MenuPopoverModel::lastRefreshedAtTime() const {
    if (!lastRefreshedAt_) return {};
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(lastRefreshedAt_->time_since_epoch());
    return QDateTime::fromMSecsSinceEpoch(milliseconds.count(), Qt::UTC);
}

QVariantMap MenuPopoverModel::monitorSampleMap() const {
    QVariantMap map;
    for (const auto& [metric, series] : monitorSamples_) map.insert(QString::fromUtf8(toString(metric)), popoverModelSeries(series));
    return map;
}

QVariantMap MenuPopoverModel::scheduleSummaryMap() const {
    QVariantMap map;
    map.insert("nextRunAt", scheduleSummary_.nextRunAt ? QString::fromStdString(formatISO8601(*scheduleSummary_.nextRunAt))
                                                       : QVariant());
    map.insert("dueCount", static_cast<qlonglong>(scheduleSummary_.dueCount));
    map.insert("executesInApp", scheduleSummary_.executesInApp);
    return map;
}

void MenuPopoverModel::refresh() {
    if (refreshRunning_) {
        refreshPending_ = true;
        return;
    }
    startRefresh();
}

void MenuPopoverModel::startRefresh() {
    refreshRunning_ = true;
    refreshPending_ = false;
    auto pipeline = pipeline_;
    auto report = lastReport_;
    QPointer<MenuPopoverModel> self(this);
    refreshWorker_.start([pipeline, report = std::move(report), self] {
        auto result = std::make_shared<MenuRefreshResult>(pipeline->run(report));
        QMetaObject::invokeMethod(
            self.data(), [self, result] {
                if (self) self->publishRefresh(std::move(*result));
            },
            Qt::QueuedConnection);
    });
}

void MenuPopoverModel::publishRefresh(MenuRefreshResult result) {
    const std::string titleBefore = statusItemTitle();
    if (monitorDisabled_ != result.monitorDisabled) {
        monitorDisabled_ = result.monitorDisabled;
        emit monitorDisabledChanged();
    }
    monitorSamples_ = std::move(result.monitorSamples);
    installedMemoryBytes_ = result.installedMemoryBytes;
    emit monitorSamplesChanged();
    if (scheduleSummary_ != result.scheduleSummary) {
        scheduleSummary_ = result.scheduleSummary;
        emit scheduleSummaryChanged();
    }
    dashboard_ = std::move(result.dashboard);
    recordedScan_ = std::move(result.recordedScan);
    appHealthScore_ = result.appHealthScore;
    refreshedSentence_ = std::move(result.statusSentence);
    emit dashboardChanged();
    lastRefreshedAt_ = pipeline_->now();
    emit lastRefreshedAtChanged();
    if (!hasRefreshed_) {
        hasRefreshed_ = true;
        emit hasRefreshedChanged();
    }
    if (statusItemTitle() != titleBefore) emit statusItemTitleChanged();
    emit stateChanged();

    refreshRunning_ = false;
    emit refreshFinished();
    if (refreshPending_) startRefresh();
}

void MenuPopoverModel::setScanning(bool scanning) {
    if (isScanning_ == scanning) return;
    const std::string titleBefore = statusItemTitle();
    isScanning_ = scanning;
    emit isScanningChanged();
    if (statusItemTitle() != titleBefore) emit statusItemTitleChanged();
}

void MenuPopoverModel::runVellScan() {
    if (isScanning_) return;
    const CorvaneSettings settings = SettingsStore(pipeline_->environment().paths.defaultSettingsURL(), HomeLayout::processKind()).load();
    ScanContext context = MenuAgentScan::context(pipeline_->environment().paths, settings, pipeline_->now());
    context.cancellationToken = shutdownToken_;

    const std::uint64_t run = ++lastScanRun_;
    shownScanRun_ = run;
    setScanning(true);
    emit stateChanged();

    QPointer<MenuPopoverModel> self(this);
    scanWorkers_.start([runner = scanRunner_, context, settings, run, self] {
        auto report = std::make_shared<ScanReport>(runner(context, settings));
        QMetaObject::invokeMethod(
            self.data(), [self, run, report] {
                if (self) self->finishScan(run, std::move(*report));
            },
            Qt::QueuedConnection);
    });
}

void MenuPopoverModel::finishScan(std::uint64_t run, ScanReport report) {
    const HealthSummary health = HealthScorer(HomeLayout::processKind()).score(report, pipeline_->now());
    try {
        activityStore_.recordScan(report, health, std::nullopt, std::nullopt, "completed", std::nullopt, std::nullopt,
                                  {std::string(ScanRecordSource::menu), {}, std::nullopt});
    } catch (const std::exception&) {
        // The report is still shown; only its trace in the log is missing.
    }
    lastReport_ = std::move(report);
    if (shownScanRun_ == run) {
        setScanning(false);
        shownScanRun_.reset();
    }
    refresh();
}

void MenuPopoverModel::cancelScan() {
    shownScanRun_.reset();
    setScanning(false);
    emit stateChanged();
}

} // namespace corvane::menu
