#include "CorvaneApp/Model/CorvaneViewModel.hpp"

#include <QtCore/QPointer>

#include <algorithm>
#include <utility>

#include "CorvaneApp/DashboardScreen/DashboardPublisher.hpp"
#include "CorvaneApp/Model/AppUpdateInstallBridge.hpp"
#include "CorvaneApp/Model/CorvaneDeepLink.hpp"
#include "CorvaneApp/Model/RealtimeProtectionObservation.hpp"
#include "CorvaneApp/Model/ViewModelSupport.hpp"
#include "CorvaneApp/Model/NeutralViewModelServices.hpp"
#include "CorvaneApp/Model/PrivateTemporaryFolder.hpp"
#include "CorvaneApp/Model/ScanTexts.hpp"
#include "CorvaneCore/Actions/ActionExecutor.hpp"
#include "CorvaneCore/Apps/AppUpdateInstaller.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/ScanDepths.hpp"
#include "CorvaneCore/Safety/SafetyRuleEvaluator.hpp"
#include "CorvaneCore/Safety/SafetyRules.hpp"
#include "CorvaneCore/Scan/HealthScorer.hpp"
#include "CorvaneCore/Scan/WiredModuleScanners.hpp"

namespace corvane::app {

namespace {

constexpr const char* viewModelNoScanModulesMessage = "No scan modules are enabled. Enable a module in Settings first.";
constexpr const char* viewModelNoScannerMessage = "None of the enabled modules can be scanned in this build.";
constexpr const char* viewModelInitialHealthReason = "Run VellScan to evaluate this computer.";

QString viewModelText(const std::string& text) { return QString::fromStdString(text); }

// The health published after a stopped scan: the score as it stood, with the reason it is not current.
HealthSummary cancelledScanHealth(int score, std::int64_t completed, std::int64_t total, Date now) {
    return HealthSummary(std::clamp(score, 0, 100),
                         {"VellScan was cancelled after " + std::to_string(completed) + " of " + std::to_string(total) +
                          " module(s). Run a full scan for a current health score."},
                         now);
}

std::string viewModelRaw(const QString& text) { return text.toStdString(); }

} // namespace

// What a finished worker hands to the main thread.
struct CorvaneViewModel::ScanOutcome {
    ScanReport report;
    VellScanSelectionPlan plan;
    HealthSummary health;
    bool cancelled = false;
    std::int64_t completedCount = 0;
    std::int64_t moduleCount = 0;
    Date startedAt{};
    ScanMessages messages;
    // The activity log as read back after the scan was recorded.
    std::vector<ActivityEvent> activityEvents;
};

CorvaneViewModel::CorvaneViewModel(ViewModelContext context, QObject* parent)
    : QObject(parent),
      clock_(context.clock ? std::move(context.clock) : std::function<Date()>([] { return Date(std::chrono::system_clock::now()); })),
      paths_(std::move(context.paths)),
      environment_(std::move(context.environment)),
      engine_(context.engine ? std::move(context.engine) : std::make_shared<const VellScanEngine>(makeVellScanEngine())),
      services_(withNeutralDefaults(std::move(context.services))),
      progressClock_(std::move(context.progressClock)),
      systemRoot_(std::move(context.systemRoot)),
      scanHomeDirectory_(context.scanHomeDirectory ? std::move(*context.scanHomeDirectory) : paths_.homeDirectory()),
      settingsStore_(paths_.defaultSettingsURL()),
      activityStore_(paths_.defaultActivityURL()),
      menuLoginItemManager_(MenuLoginItemManager::forPaths(paths_)),
      actionServices_(std::move(context.actionServices)),
      toolUsageStore_(paths_.defaultToolUsageURL()),
      applicationBundle_(std::move(context.applicationBundle)),
      applicationBundleIdentifier_(std::move(context.applicationBundleIdentifier)),
      tokenStore_(std::move(context.tokenStore)),
      httpsSession_(std::move(context.httpsSession)) {
    // Published values start at their initial values; the first system reading uses the default
    // settings record, the stored settings apply from the readiness refresh below.
    health_ = HealthSummary(100, {viewModelInitialHealthReason}, now());
    scanClockTick_ = now();
    selectionPlan_ = VellScanSelectionPlan::empty();
    systemSnapshot_ = services_.systemMonitor->snapshot(CorvaneSettings{}, std::nullopt);
    permissionReport_.generatedAt = now();

    // Archive scans get a folder of our own, never a fixed name in the shared temporary folder.
    try {
        archiveScanFolder_ = std::make_unique<PrivateTemporaryFolder>("CorvaneArchiveScans");
    } catch (const CorvaneError&) {
        archiveScanFolder_.reset();
    }
    // The planner uses its executor only to order candidates; it never acts.
    selectionPlanner_ = std::make_unique<VellScanSelectionPlanner>(
        ActionExecutor(paths_.quarantineDirectory(), paths_.homeDirectory()));

    // The update key comes only from the environment; without a valid one there is no self-update.
    if (auto installer = AppUpdateInstallBridge::installer(environment_)) {
        updateInstaller_ = std::make_shared<const AppUpdateInstaller>(std::move(*installer));
    }
    realtimeProtectionSnapshot_ = services_.realtimeProtection->snapshot();

    settings_ = settingsStore_.load();
    activityEvents_ = activityStore_.load();
    refreshActivitySummary();
    refreshMenuLoginItemState();
    refreshDatabaseStatus();
    refreshReadinessAndRecommendations(std::nullopt, std::nullopt);
    services_.schedules->start();

    if (const auto found = environment_.find("CORVANE_INITIAL_MODULE"); found != environment_.end()) {
        const auto module = parseCorvaneModule(found->second);
        if (module && CorvaneDistributionPolicy::current().exposes(*module)) selectedModule_ = *module;
    }

    // The backend field starts at the configured address, else the built-in one.
    accountBackendURLInput_ = initialBackendURLInput(environment_);
    frequentTools_ = loadFrequentTools(toolUsageStore_);

    workers_.setMaxThreadCount(1);
    actionWorkers_.setMaxThreadCount(2);
    appEnrichmentWorkers_.setMaxThreadCount(4);
    scanTimer_.setInterval(1000);
    connect(&scanTimer_, &QTimer::timeout, this, [this] {
        scanClockTick_ = now();
        emit scanStateChanged();
    });
    dashboard_ = new DashboardPublisher(*this);
    connect(dashboard_, &DashboardPublisher::changed, this, &CorvaneViewModel::dashboardChanged);
}

CorvaneViewModel::~CorvaneViewModel() {
    realtimeEventObservation_.reset();
    if (activeScanToken_) activeScanToken_->cancel();
    if (activeActionToken_) activeActionToken_->cancel();
    if (appEnrichmentCancelled_) appEnrichmentCancelled_->store(true);
    workers_.waitForDone();
    actionWorkers_.waitForDone();
    appEnrichmentWorkers_.waitForDone();
}

std::optional<std::filesystem::path> CorvaneViewModel::archiveScanFolder() const {
    if (!archiveScanFolder_) return std::nullopt;
    return archiveScanFolder_->path();
}

void CorvaneViewModel::setSelectedModule(CorvaneModule module) {
    selectedModule_ = module;
    emit selectedModuleChanged();
}

// ---- Start-up and links

void CorvaneViewModel::runStartupTask() {
    linksAccepted_ = true;
    startRealtimeProtectionIfNeeded();
    services_.widgetSnapshot->refresh(report_, health_);
    emit readinessChanged();
}

void CorvaneViewModel::openLink(const QString& url) {
    if (!linksAccepted_) return;
    if (const auto module = CorvaneDeepLink::module(url)) setSelectedModule(*module);
}

// ---- Scan road

void CorvaneViewModel::runVellScan() {
    const std::string name = std::string(title(settings_.vellScanDepth)) + " Scan";
    runScan(settings_, {name + " is running.", name + " completed.",
                        name + " cancelled. Completed module results are still available for review."});
}

void CorvaneViewModel::runModuleScan(const QString& moduleRawValue) {
    if (const auto module = parseCorvaneModule(viewModelRaw(moduleRawValue))) runModuleScan(*module);
}

void CorvaneViewModel::runModuleScan(CorvaneModule module) {
    const std::string moduleTitle(title(module));
    if (!CorvaneDistributionPolicy::current().exposes(module)) {
        scanStatusMessage_ = moduleTitle + " is not available in the App Store edition.";
        emit scanStateChanged();
        return;
    }
    CorvaneSettings narrowed = settings_;
    narrowed.enabledModules = {module};
    runScan(narrowed, {"Scanning " + moduleTitle + ".", moduleTitle + " scan completed.",
                       moduleTitle + " scan cancelled. Completed results are still available for review."});
}

void CorvaneViewModel::runScan(const CorvaneSettings& settings, ScanMessages messages) {
    if (isScanning_) return;
    const auto editionModules = CorvaneDistributionPolicy::current().scanModules(settings.enabledModules);
    if (editionModules.empty()) {
        scanStatusMessage_ = viewModelNoScanModulesMessage;
        emit scanStateChanged();
        return;
    }
    // The scan covers the edition's modules that this build has a scanner for, so the published
    // module list, the engine's progress and the final counts all count the same modules.
    CorvaneSettings scanSettings = settings;
    scanSettings.enabledModules = std::set<CorvaneModule>(editionModules.begin(), editionModules.end());
    const auto modules = engine_->enabledScanModules(scanSettings);
    if (modules.empty()) {
        scanStatusMessage_ = viewModelNoScannerMessage;
        emit scanStateChanged();
        return;
    }
    scanSettings.enabledModules = std::set<CorvaneModule>(modules.begin(), modules.end());
    const auto moduleCount = static_cast<std::int64_t>(modules.size());

    const Date startedAt = now();
    isScanning_ = true;
    scanControlState_ = VellScanControlState(true, false, false, false);
    scanStatusMessage_ = messages.running;
    activeScanModules_ = modules;
    VellScanProgress preparing;
    preparing.totalModules = moduleCount;
    preparing.startedAt = startedAt;
    preparing.updatedAt = startedAt;
    scanProgress_ = preparing;
    scanClockTick_ = startedAt;
    startScanTimer();
    actionExecutionResults_.clear();
    actionExecutionMessage_.clear();
    activeScanToken_ = std::make_shared<ScanCancellationToken>();

    ScanContext context;
    context.homeDirectory = scanHomeDirectory_;
    context.systemRoot = systemRoot_;
    context.includeSystemPaths = false;
    // Caches and logs where this machine keeps them (CORVANE_HOME_LAYOUT=macos: as named).
    context.homeLayout = HomeLayout::fromEnvironment(scanHomeDirectory_, environment_);
    context.maximumTraversalDepth = 12;
    context.largeFileThresholdBytes = settings.largeFileThresholdBytes;
    context.now = startedAt;

    emit scanStateChanged();
    emit actionStateChanged();

    auto token = activeScanToken_;
    auto engine = engine_;
    const VellScanSelectionPlanner* planner = selectionPlanner_.get();
    auto coalescer = std::make_shared<ScanProgressDispatchCoalescer>(progressClock_);
    auto latest = std::make_shared<LatestScanProgressStore>();
    auto clock = clock_;
    const ActivityStore* activityStore = &activityStore_;
    const int scoreAtStart = health_.score;
    QPointer<CorvaneViewModel> weakSelf(this);
    // The worker cannot outlive the view model: the destructor cancels the token and waits.
    workers_.start([this, weakSelf, token, engine, planner, coalescer, latest, clock, activityStore, scoreAtStart,
                    context, scanSettings, messages = std::move(messages), moduleCount, startedAt]() {
        const SafetyRuleEvaluator evaluator(SafetyRulePayload::defaultLocalRules(), context.homeDirectory);
        const std::string runningMessage = messages.running;
        auto handler = [weakSelf, coalescer, latest, runningMessage](const VellScanProgress& progress) {
            latest->store(progress);
            if (!coalescer->shouldDispatch(progress)) return;
            QMetaObject::invokeMethod(
                weakSelf.data(),
                [weakSelf, progress, runningMessage] {
                    if (weakSelf) weakSelf->publishProgress(progress, runningMessage);
                },
                Qt::QueuedConnection);
        };
        ScanOutcome outcome;
        outcome.report = engine->scan(context, scanSettings, evaluator, token, handler);
        outcome.plan = planner->plan(outcome.report.candidates);
        outcome.health = HealthScorer().score(outcome.report, clock());
        outcome.cancelled = token->isCancelled();
        outcome.moduleCount = moduleCount;
        if (outcome.cancelled) {
            const auto last = latest->latest();
            outcome.completedCount = std::min(moduleCount, last ? last->completedModules : 0);
        } else {
            outcome.completedCount = moduleCount;
        }
        outcome.startedAt = startedAt;
        outcome.messages = messages;
        // The activity event carries the health the completion publishes: the new one, or after a
        // stop the score as it stood (nothing else changes it while a scan runs).
        try {
            const HealthSummary recorded =
                outcome.cancelled ? cancelledScanHealth(scoreAtStart, outcome.completedCount, moduleCount, clock())
                                  : outcome.health;
            activityStore->recordScan(outcome.report, recorded, std::nullopt, std::nullopt,
                                      outcome.cancelled ? "cancelled" : "completed", outcome.completedCount,
                                      moduleCount);
        } catch (const std::exception&) {
            // The scan's results are published all the same.
        }
        outcome.activityEvents = activityStore->load();
        QMetaObject::invokeMethod(
            this, [this, outcome = std::move(outcome)]() mutable { completeScan(std::move(outcome)); },
            Qt::QueuedConnection);
    });
}

void CorvaneViewModel::publishProgress(const VellScanProgress& progress, const std::string& runningMessage) {
    scanProgress_ = progress;
    scanStatusMessage_ = corvane::app::scanStatusMessage(progress, runningMessage);
    emit scanStateChanged();
}

void CorvaneViewModel::completeScan(ScanOutcome outcome) {
    stopScanTimer();
    // A stopped scan never changes the score; it only says why the score is not current.
    HealthSummary published =
        outcome.cancelled ? cancelledScanHealth(health_.score, outcome.completedCount, outcome.moduleCount, now())
                          : outcome.health;
    report_ = std::move(outcome.report);
    selectionPlan_ = std::move(outcome.plan);
    health_ = std::move(published);
    emit reportChanged();
    emit healthChanged();

    activityEvents_ = std::move(outcome.activityEvents);
    refreshActivitySummary();
    refreshReadinessAndRecommendations(report_, health_);

    isScanning_ = false;
    activeScanToken_.reset();
    scanControlState_ = VellScanControlState(false, false, false, false);

    VellScanProgress final;
    final.phase = outcome.cancelled ? VellScanProgress::Phase::cancelled : VellScanProgress::Phase::finished;
    final.completedModules = outcome.completedCount;
    final.totalModules = outcome.moduleCount;
    final.foundCandidates = static_cast<std::int64_t>(report_->candidates.size());
    final.foundIssues = static_cast<std::int64_t>(report_->issues.size());
    for (const auto& candidate : report_->candidates) ++final.moduleCandidateCounts[candidate.module];
    for (const auto& issue : report_->issues) ++final.moduleIssueCounts[issue.module];
    final.liveCandidates = VellScanEngine::progressPreviewCandidates(report_->candidates);
    final.liveIssues = VellScanEngine::progressPreviewIssues(report_->issues);
    final.startedAt = outcome.startedAt;
    final.updatedAt = report_->completedAt;
    scanProgress_ = std::move(final);
    scanStatusMessage_ = outcome.cancelled ? outcome.messages.cancelled : outcome.messages.completed;
    emit scanStateChanged();
    emit scanFinished();
}

void CorvaneViewModel::startScanTimer() { scanTimer_.start(); }

void CorvaneViewModel::stopScanTimer() {
    scanTimer_.stop();
    scanClockTick_ = now();
}

void CorvaneViewModel::pauseVellScan() {
    if (!isScanning_) return;
    if (activeScanToken_) activeScanToken_->pause();
    scanControlState_.pauseScanning();
    scanStatusMessage_ = "VellScan is paused.";
    emit scanStateChanged();
}

void CorvaneViewModel::resumeVellScan() {
    if (!isScanning_) return;
    if (activeScanToken_) activeScanToken_->resume();
    scanControlState_.resumeScanning();
    scanStatusMessage_ = "VellScan is running.";
    emit scanStateChanged();
}

void CorvaneViewModel::cancelVellScan() {
    if (!isScanning_) return;
    if (activeScanToken_) activeScanToken_->cancel();
    scanControlState_.requestCancel();
    scanStatusMessage_ = "VellScan cancellation requested.";
    emit scanStateChanged();
}

void CorvaneViewModel::setVellScanDepth(VellScanDepth depth) {
    if (depth == settings_.vellScanDepth) return;
    settings_.vellScanDepth = depth;
    try {
        settingsStore_.save(settings_);
    } catch (const std::exception&) {
        // The choice holds for this run; the next save writes it.
    }
    emit settingsChanged();
}

void CorvaneViewModel::setVellScanDepth(const QString& depthRawValue) {
    if (const auto depth = parseVellScanDepth(viewModelRaw(depthRawValue))) setVellScanDepth(*depth);
}

// ---- Refreshes

void CorvaneViewModel::reloadActivity() {
    activityEvents_ = activityStore_.load();
    refreshActivitySummary();
}

void CorvaneViewModel::refreshActivitySummary() {
    activitySummary_ = services_.activitySummary->build(activityEvents_, settings_, now());
    emit activityChanged();
}

void CorvaneViewModel::refreshReadinessAndRecommendations(const std::optional<ScanReport>& report,
                                                          const std::optional<HealthSummary>& health) {
    const std::optional<ScanReport>& r = report ? report : report_;
    const HealthSummary& h = health ? *health : health_;
    systemSnapshot_ = services_.systemMonitor->snapshot(settings_, r);
    emit readinessChanged();
    // The checklist, the recommendations that depend on it and their activity follow once the
    // app's own facts are in (at once unpackaged, after the desktop's answer otherwise).
    refreshPermissionReportWithAppState(r, h);
}

// ---- Derived texts

ScanConsoleState CorvaneViewModel::consoleState() const {
    return ScanConsoleState{isScanning_,  scanControlState_,  scanProgress_,          scanClockTick_,
                            report_,      activeScanModules_, settings_.enabledModules};
}

QString CorvaneViewModel::selectedModuleName() const { return viewModelText(std::string(toString(selectedModule_))); }

void CorvaneViewModel::setSelectedModuleName(const QString& rawValue) {
    if (const auto module = parseCorvaneModule(viewModelRaw(rawValue))) setSelectedModule(*module);
}

QString CorvaneViewModel::selectedModuleTitle() const { return viewModelText(std::string(title(selectedModule_))); }

QStringList CorvaneViewModel::healthReasons() const {
    QStringList reasons;
    for (const auto& reason : health_.reasons) reasons.append(viewModelText(reason));
    return reasons;
}

QString CorvaneViewModel::healthStatusText() const {
    if (health_.score < 50) return QStringLiteral("Attention");
    if (health_.score < 80) return QStringLiteral("Watch");
    return QStringLiteral("Healthy");
}

int CorvaneViewModel::findingCount() const { return report_ ? static_cast<int>(report_->candidates.size()) : 0; }
int CorvaneViewModel::issueCount() const { return report_ ? static_cast<int>(report_->issues.size()) : 0; }

QString CorvaneViewModel::scanDepthTitle() const { return viewModelText(std::string(title(settings_.vellScanDepth))); }
QString CorvaneViewModel::runScanTitle() const {
    return viewModelText(std::string(runButtonTitle(settings_.vellScanDepth)));
}

bool CorvaneViewModel::scanWasCancelled() const { return ScanConsoleTexts(consoleState()).scanWasCancelled(); }
double CorvaneViewModel::scanProgressFraction() const { return ScanConsoleTexts(consoleState()).scanProgressFraction(); }
QString CorvaneViewModel::scanProgressPercentText() const {
    return viewModelText(ScanConsoleTexts(consoleState()).scanProgressPercentText());
}
QString CorvaneViewModel::scanStageText() const { return viewModelText(ScanConsoleTexts(consoleState()).scanStageText()); }
QString CorvaneViewModel::scanRemainingText() const {
    return viewModelText(ScanConsoleTexts(consoleState()).scanRemainingText());
}
QString CorvaneViewModel::scanElapsedText() const { return viewModelText(ScanConsoleTexts(consoleState()).scanElapsedText()); }
QString CorvaneViewModel::scanCurrentModuleElapsedText() const {
    return viewModelText(ScanConsoleTexts(consoleState()).scanCurrentModuleElapsedText());
}
QString CorvaneViewModel::scanLastUpdateText() const {
    return viewModelText(ScanConsoleTexts(consoleState()).scanLastUpdateText());
}
QString CorvaneViewModel::scanProgressDetailText() const {
    return viewModelText(ScanConsoleTexts(consoleState()).scanProgressDetailText());
}
QString CorvaneViewModel::scanWorkDetailText() const {
    return viewModelText(ScanConsoleTexts(consoleState()).scanWorkDetailText());
}
QStringList CorvaneViewModel::scanDisplayModuleTitles() const {
    QStringList titles;
    for (const auto module : ScanConsoleTexts(consoleState()).scanDisplayModules()) {
        titles.append(viewModelText(std::string(title(module))));
    }
    return titles;
}

QString CorvaneViewModel::protectionStatusMessage() const {
    return viewModelText(services_.realtimeProtection->statusMessage());
}
QVariantMap CorvaneViewModel::dashboard() const { return dashboard_->value(); }
const DashboardPublisher& CorvaneViewModel::dashboardPublisher() const { return *dashboard_; }

QString CorvaneViewModel::menuLoginItemMessage() const { return viewModelText(menuLoginItemMessage_); }

} // namespace corvane::app
