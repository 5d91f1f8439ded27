#include "CorvaneApp/Model/CorvaneViewModel.hpp"

#include <QtCore/QPointer>

#include <algorithm>
#include <atomic>
#include <utility>

#include "CorvaneApp/Model/AppUpdateInstallBridge.hpp"
#include "CorvaneApp/Model/CorvaneDeepLink.hpp"
#include "CorvaneApp/Model/RealtimeProtectionObservation.hpp"
#include "CorvaneApp/Model/ViewModelSupport.hpp"
#include "CorvaneApp/Model/NeutralViewModelServices.hpp"
#include "CorvaneCore/Foundation/PrivateTemporaryFolder.hpp"
#include "CorvaneCore/Platform/OwnedTemporaryFolders.hpp"
#include "CorvaneApp/Model/ScanTexts.hpp"
#include "CorvaneCore/Actions/ActionBatchRecord.hpp"
#include "CorvaneCore/Actions/ActionExecutor.hpp"
#include "CorvaneCore/Actions/UnfinishedShredStore.hpp"
#include "CorvaneCore/Apps/AppUpdateInstaller.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/ParallelWork.hpp"
#include "CorvaneCore/Foundation/ScanDepths.hpp"
#include "CorvaneCore/Platform/RunningProcesses.hpp"
#include "CorvaneCore/Safety/SafetyRuleEvaluator.hpp"
#include "CorvaneCore/Safety/SafetyRules.hpp"
#include "CorvaneCore/Scan/HealthBand.hpp"
#include "CorvaneCore/Scan/HealthScorer.hpp"
#include "CorvaneCore/Scan/WiredModuleScanners.hpp"

namespace corvane::app {

namespace {

constexpr const char* viewModelNoScanModulesMessage = "No scan modules are enabled. Enable a module in Settings first.";
constexpr const char* viewModelNoScannerMessage = "None of the enabled modules can be scanned in this build.";
constexpr const char* viewModelInitialHealthReason = "Run VellScan to evaluate this computer.";
// How far below the window's thread a scan's threads run (nice levels; a third of its weight).
constexpr int scanThreadNiceSteps = 5;

QString viewModelText(const std::string& text) { return QString::fromStdString(text); }

// The health published after a stopped scan: the score as it stood, with the reason it is not current.
HealthSummary cancelledScanHealth(int score, std::int64_t completed, std::int64_t total, Date now) {
    return HealthSummary(std::clamp(score, 0, 100),
                         {"VellScan was cancelled after " + std::to_string(completed) + " of " + std::to_string(total) +
                          " module(s). Run a full scan for a current health score."},
                         now);
}

std::string viewModelRaw(const QString& text) { return text.toStdString(); }

// Which of two reads of the newest-first activity log is the later one. Between two reads the log
// only gains events at its head, so the later read holds the earlier one's newest event; neither
// holding the other's (a log cleared in between, more new events than it keeps, an empty read)
// leaves it open.
enum class LaterActivityRead { published, arrived, open };

LaterActivityRead laterActivityRead(const std::vector<ActivityEvent>& published, const std::vector<ActivityEvent>& arrived) {
    if (published.empty() || arrived.empty()) return LaterActivityRead::open;
    const auto holds = [](const std::vector<ActivityEvent>& events, const std::string& id) {
        return std::any_of(events.begin(), events.end(), [&id](const ActivityEvent& event) { return event.id == id; });
    };
    if (holds(arrived, published.front().id)) return LaterActivityRead::arrived;
    if (holds(published, arrived.front().id)) return LaterActivityRead::published;
    return LaterActivityRead::open;
}

} // namespace

// What one readiness refresh works from: copies of published values taken on the main thread (or,
// after a scan, on its worker).
struct CorvaneViewModel::ReadinessInputs {
    CorvaneSettings settings;
    std::optional<ScanReport> report;
    HealthSummary health;
    std::filesystem::path menuExecutable;
    bool notificationsAuthorized = false;
    std::uint64_t generation = 0;
    std::uint64_t activityGeneration = 0;
    std::uint64_t menuLoginItemGeneration = 0;
};

struct CorvaneViewModel::ReadinessResult {
    SystemSnapshot systemSnapshot;
    MenuLoginItemState menuLoginItemState;
    PermissionReadinessReport permissionReport;
    std::vector<CorvaneRecommendation> recommendations;
    // The activity log as read back after the recommendations were synced into it.
    std::vector<ActivityEvent> activityEvents;
    ActivitySummary activitySummary;
};

// What a finished worker hands to the main thread: everything the completion publishes, ready.
struct CorvaneViewModel::ScanOutcome {
    std::optional<ScanReport> report;
    VellScanSelectionPlan plan;
    // The health to publish: the new score, or after a stop the score as it stood with the reason.
    HealthSummary health;
    bool cancelled = false;
    std::int64_t completedCount = 0;
    std::int64_t moduleCount = 0;
    // The modules the report covers, and whether it is a VellScan's.
    std::set<CorvaneModule> coveredModules;
    bool vellScan = false;
    ScanMessages messages;
    VellScanProgress finalProgress;
    // The screens' derivations of the report (registered when the scan started) and their
    // adoptions, in the same order.
    std::shared_ptr<const std::vector<RegisteredReportDerivation>> derivations;
    std::vector<ReportAdoption> adoptions;
    // The readiness of the new report, with the activity log after the scan and its recommendations.
    std::shared_ptr<ReadinessInputs> readinessInputs;
    ReadinessResult readiness;
    // The tool that was open when the scan started, launched again against the new report.
    std::optional<CorvaneToolID> relaunchedToolID;
    std::optional<ToolLaunch> relaunchedTool;
};

namespace {

// Archive scans get a folder of our own, never a fixed name in the shared temporary folder; when
// none can be made, a path in our own support folder that nothing creates (archive members are
// read in memory, so no scan needs the folder to exist).
std::unique_ptr<PrivateTemporaryFolder> makeArchiveScanFolder() {
    try {
        return std::make_unique<PrivateTemporaryFolder>(ownedTemporaryFolderPrefix("CorvaneArchiveScans"));
    } catch (const CorvaneError&) {
        return nullptr;
    }
}

std::filesystem::path archiveScanFolderOr(const std::unique_ptr<PrivateTemporaryFolder>& folder,
                                          const CorvanePaths& paths) {
    return folder ? folder->path() : paths.applicationSupportDirectory() / "ArchiveScans";
}

// The services with the real-time watch built over the archive folder when a factory was given.
ViewModelServices viewModelServicesWithArchiveFolder(ViewModelServices services,
                                                     const std::filesystem::path& archiveFolder) {
    if (!services.realtimeProtection && services.makeRealtimeProtection) {
        services.realtimeProtection = services.makeRealtimeProtection(archiveFolder);
    }
    services.makeRealtimeProtection = nullptr;
    return withNeutralDefaults(std::move(services));
}

} // namespace

CorvaneViewModel::CorvaneViewModel(ViewModelContext context, QObject* parent)
    : QObject(parent),
      clock_(context.clock ? std::move(context.clock) : std::function<Date()>([] { return Date(std::chrono::system_clock::now()); })),
      paths_(std::move(context.paths)),
      environment_(std::move(context.environment)),
      archiveScanFolder_(makeArchiveScanFolder()),
      engine_(context.engine ? std::move(context.engine)
                             : std::make_shared<const VellScanEngine>(
                                   makeVellScanEngine(paths_, archiveScanFolderOr(archiveScanFolder_, paths_)))),
      services_(viewModelServicesWithArchiveFolder(std::move(context.services),
                                                   archiveScanFolderOr(archiveScanFolder_, paths_))),
      progressClock_(std::move(context.progressClock)),
      systemRoot_(std::move(context.systemRoot)),
      scanHomeDirectory_(context.scanHomeDirectory ? std::move(*context.scanHomeDirectory) : paths_.homeDirectory()),
      settingsStore_(paths_.defaultSettingsURL(), HomeLayout::fromEnvironment(paths_.homeDirectory(), environment_).kind()),
      activityStore_(paths_.defaultActivityURL()),
      menuLoginItemManager_(MenuLoginItemManager::forPaths(
          paths_, HomeLayout::fromEnvironment(paths_.homeDirectory(), environment_).kind())),
      actionServices_(std::move(context.actionServices)),
      toolUsageStore_(paths_.defaultToolUsageURL()),
      applicationBundle_(std::move(context.applicationBundle)),
      applicationBundleIdentifier_(std::move(context.applicationBundleIdentifier)),
      tokenStore_(std::move(context.tokenStore)),
      httpsSession_(std::move(context.httpsSession)) {
    // Published values start at their initial values. The system is first read by the readiness
    // refresh below, on a worker, with the stored settings.
    health_ = HealthSummary(100, {viewModelInitialHealthReason}, now());
    scanClockTick_ = now();
    selectionPlan_ = VellScanSelectionPlan::empty();
    permissionReport_.generatedAt = now();
    // The planner uses its executor only to order candidates; it never acts.
    selectionPlanner_ = std::make_unique<VellScanSelectionPlanner>(
        ActionExecutor(paths_.quarantineDirectory(), paths_.homeDirectory()));

    // The update key comes only from the environment; without a valid one there is no self-update.
    if (auto installer = AppUpdateInstallBridge::installer(environment_, paths_.applicationSupportDirectory() / "Update Backups")) {
        updateInstaller_ = std::make_shared<const AppUpdateInstaller>(std::move(*installer));
    }
    realtimeProtectionSnapshot_ = services_.realtimeProtection->snapshot();

    // Choices that could not be read are said once, where a failed save is reported: the user
    // would otherwise work on with the defaults believing their own settings held.
    auto reading = settingsStore_.read();
    settings_ = std::move(reading.settings);
    if (reading.fileUnreadable) settingsSaveMessage_ = unreadableSettingsMessage(settingsStore_.url());
    // A batch cut short by the app's end left its finished items in the logs' journals; they join
    // the logs themselves now.
    try {
        activityStore_.settle();
        ActionAuditStore(paths_.defaultActionAuditURL()).settle();
    } catch (const std::exception&) {
        // Loads merge the journals in all the same.
    }
    // A shred cut short left a file overwritten under its own name: the log says so once.
    try {
        UnfinishedShredStore::besideActivityLog(activityStore_.url()).reportCutShort(activityStore_, ProcRunningProcesses());
    } catch (const std::exception&) {
    }
    // A batch cut short (the app killed mid-run): the log says once which stopped and how much of
    // it was not done; what it did is already there.
    try {
        ActionBatchProgressStore::besideActivityLog(activityStore_.url()).reportCutShort(activityStore_, ProcRunningProcesses());
    } catch (const std::exception&) {
    }
    activityEvents_ = activityStore_.load();
    refreshActivitySummary();
    reloadQuarantine();
    readMenuLoginItemState();
    refreshDatabaseStatus();
    services_.schedules->start();

    if (const auto found = environment_.find("CORVANE_INITIAL_MODULE"); found != environment_.end()) {
        const auto module = parseCorvaneModule(found->second);
        if (module && CorvaneDistributionPolicy::current().exposes(*module)) selectedModule_ = *module;
    }

    // The backend field starts at the configured address, else the built-in one.
    accountBackendURLInput_ = initialBackendURLInput(environment_);
    frequentTools_ = loadFrequentTools(toolUsageStore_);

    workers_.setMaxThreadCount(1);
    readinessWorkers_.setMaxThreadCount(1);
    // Its one thread stays: scan progress is let go of there, and starting a thread on the main
    // thread during a scan can wait for a lock the scan's own thread starts hold.
    readinessWorkers_.setExpiryTimeout(-1);
    actionWorkers_.setMaxThreadCount(2);
    appEnrichmentWorkers_.setMaxThreadCount(4);
    scanTimer_.setInterval(1000);
    connect(&scanTimer_, &QTimer::timeout, this, [this] {
        scanClockTick_ = now();
        emit scanStateChanged();
    });
    refreshReadinessAndRecommendations(std::nullopt, std::nullopt);
}

CorvaneViewModel::~CorvaneViewModel() {
    realtimeEventObservation_.reset();
    if (activeScanToken_) activeScanToken_->cancel();
    if (activeActionToken_) activeActionToken_->cancel();
    if (appEnrichmentCancelled_) appEnrichmentCancelled_->store(true);
    workers_.waitForDone();
    readinessWorkers_.waitForDone();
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
    emit readinessChanged();
    // The widget shows what the dashboard shows: once the readiness of start-up is in, its values
    // are copied here and the snapshot is built and written on a worker; it is written again after
    // every scan and readiness refresh (actions and settings end in one), so it never keeps the
    // figures of the launch while the app shows others.
    if (!widgetSnapshotFollowsApp_) {
        widgetSnapshotFollowsApp_ = true;
        connect(this, &CorvaneViewModel::scanFinished, this, &CorvaneViewModel::refreshWidgetSnapshot);
        connect(this, &CorvaneViewModel::readinessRefreshed, this, [this] {
            if (!isRefreshingReadiness()) refreshWidgetSnapshot();
        });
    }
    if (isRefreshingReadiness()) return;
    refreshWidgetSnapshot();
}

void CorvaneViewModel::refreshWidgetSnapshot() {
    auto inputs = std::make_shared<WidgetSnapshotInputs>();
    inputs->report = report_;
    inputs->health = health_;
    inputs->scorePublished = healthScorePublished();
    // Writes are numbered as they are asked for: one overtaken on the workers is dropped.
    static std::atomic<std::uint64_t> widgetSnapshotSequence{0};
    inputs->sequence = ++widgetSnapshotSequence;
    inputs->activitySummary = activitySummary_;
    inputs->permissionReport = permissionReport_;
    inputs->recommendations = recommendations_;
    inputs->systemSnapshot = systemSnapshot_;
    inputs->now = now();
    auto schedules = services_.schedules;
    auto writer = services_.widgetSnapshot;
    readinessWorkers_.start([this, inputs, schedules, writer] {
        inputs->nextScheduledRunAt = schedules->nextScheduledRun();
        writer->refresh(*inputs);
        QMetaObject::invokeMethod(this, [this] { emit widgetSnapshotRefreshed(); }, Qt::QueuedConnection);
    });
}

void CorvaneViewModel::openLink(const QString& url) {
    if (!linksAccepted_) return;
    const auto module = CorvaneDeepLink::module(url);
    if (!module) return;
    setSelectedModule(*module);
    // A link from the agent or the widget asks to review what a module found. The agent's own scan
    // stays in the agent, so a module this app has no results for is scanned on arrival and the
    // page lands on its results rather than on "Not scanned yet". Pages without a scanner only open.
    if (isScanning_ || reportCovers(*module)) return;
    CorvaneSettings narrowed = settings_;
    narrowed.enabledModules = {*module};
    if (!engine_->enabledScanModules(narrowed).empty()) runModuleScan(*module);
}

// ---- Scan road

void CorvaneViewModel::runVellScan() {
    const std::string name = std::string(title(settings_.vellScanDepth)) + " Scan";
    runScan(settings_, {name + " is running.", name + " completed.",
                        name + " cancelled. Completed module results are still available for review."},
            true);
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
                       moduleTitle + " scan cancelled. Completed results are still available for review."},
            false);
}

std::vector<CorvaneModule> CorvaneViewModel::scanModules(const CorvaneSettings& settings) const {
    const auto editionModules = CorvaneDistributionPolicy::current().scanModules(settings.enabledModules);
    if (editionModules.empty()) return {};
    CorvaneSettings scanSettings = settings;
    scanSettings.enabledModules = std::set<CorvaneModule>(editionModules.begin(), editionModules.end());
    return engine_->enabledScanModules(scanSettings);
}

void CorvaneViewModel::runScan(const CorvaneSettings& settings, ScanMessages messages, bool vellScan) {
    if (isScanning_) return;
    if (CorvaneDistributionPolicy::current().scanModules(settings.enabledModules).empty()) {
        scanStatusMessage_ = viewModelNoScanModulesMessage;
        emit scanStateChanged();
        return;
    }
    // The scan covers the edition's modules that this build has a scanner for, so the published
    // module list, the engine's progress and the final counts all count the same modules.
    const auto modules = scanModules(settings);
    CorvaneSettings scanSettings = settings;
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
    scanPausedFor_ = {};
    scanPausedAt_.reset();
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
    // The completion's readiness: the settings as they stand now, the notification answer last heard.
    auto readiness = readinessInputs(std::nullopt, health_);
    readiness->notificationsAuthorized = notificationsAuthorized_;
    std::optional<CorvaneToolID> openTool;
    if (activeToolLaunch_) openTool = activeToolLaunch_->tool.id;
    auto derivations = liveReportDerivations();
    QPointer<CorvaneViewModel> weakSelf(this);
    // The worker cannot outlive the view model: the destructor cancels the token and waits.
    workers_.start([this, weakSelf, token, engine, planner, coalescer, latest, clock, activityStore, scoreAtStart,
                    readiness, openTool, derivations, context, scanSettings, messages = std::move(messages), moduleCount,
                    startedAt, modules, vellScan]() {
        // The scan and the threads it starts yield to the window's thread when processors are
        // short, so a busy machine costs the scan time rather than the window frames.
        lowerCurrentThreadBelowMainThread(scanThreadNiceSteps);
        const SafetyRuleEvaluator evaluator(SafetyRulePayload::defaultLocalRules(), context.homeDirectory);
        const std::string runningMessage = messages.running;
        auto handler = [weakSelf, coalescer, latest, runningMessage](const VellScanProgress& progress) {
            latest->store(progress);
            if (!coalescer->shouldDispatch(progress)) return;
            // Posted as a pointer: the queued call stays small, and the value made here is let
            // go of on a worker, never on the main thread (see publishProgress).
            auto posted = std::make_shared<VellScanProgress>(progress);
            QMetaObject::invokeMethod(
                weakSelf.data(),
                [weakSelf, posted = std::move(posted), runningMessage]() mutable {
                    if (weakSelf) weakSelf->publishProgress(std::move(posted), runningMessage);
                },
                Qt::QueuedConnection);
        };
        auto outcome = std::make_shared<ScanOutcome>();
        outcome->report = engine->scan(context, scanSettings, evaluator, token, handler);
        const ScanReport& report = *outcome->report;
        outcome->plan = planner->plan(report.candidates);
        outcome->cancelled = token->isCancelled();
        outcome->moduleCount = moduleCount;
        if (outcome->cancelled) {
            const auto last = latest->latest();
            outcome->completedCount = std::min(moduleCount, last ? last->completedModules : 0);
        } else {
            outcome->completedCount = moduleCount;
        }
        outcome->messages = messages;
        // The engine runs the modules in this order, so a stopped scan finished the first ones.
        const auto covered = static_cast<std::size_t>(std::clamp<std::int64_t>(outcome->completedCount, 0, moduleCount));
        outcome->coveredModules.insert(modules.begin(), modules.begin() + static_cast<std::ptrdiff_t>(covered));
        outcome->vellScan = vellScan;
        // A stopped scan never changes the score (nothing else changes it while a scan runs); it
        // only says why the score is not current.
        outcome->health = outcome->cancelled
                              ? cancelledScanHealth(scoreAtStart, outcome->completedCount, moduleCount, clock())
                              : HealthScorer(HomeLayout::processKind()).score(report, clock());
        try {
            activityStore->recordScan(report, outcome->health, std::nullopt, std::nullopt,
                                      outcome->cancelled ? "cancelled" : "completed", outcome->completedCount,
                                      moduleCount,
                                      {std::string(ScanRecordSource::app),
                                       {outcome->coveredModules.begin(), outcome->coveredModules.end()},
                                       vellScan ? std::nullopt : std::optional<CorvaneModule>(modules.front())});
        } catch (const std::exception&) {
            // The scan's results are published all the same.
        }
        readiness->health = outcome->health;
        outcome->readiness = gatherReadiness(*readiness, outcome->report);
        outcome->readinessInputs = readiness;

        // The final progress value: per-module counts and the bounded previews of the report.
        VellScanProgress& final = outcome->finalProgress;
        final.phase = outcome->cancelled ? VellScanProgress::Phase::cancelled : VellScanProgress::Phase::finished;
        final.completedModules = outcome->completedCount;
        final.totalModules = moduleCount;
        final.foundCandidates = static_cast<std::int64_t>(report.candidates.size());
        final.foundIssues = static_cast<std::int64_t>(report.issues.size());
        final.moduleCandidateCounts = candidateCountsByModule(report.candidates);
        for (const auto& issue : report.issues) ++final.moduleIssueCounts[issue.module];
        final.liveCandidates = VellScanEngine::progressPreviewCandidates(report.candidates);
        final.liveIssues = VellScanEngine::progressPreviewIssues(report.issues);
        final.startedAt = startedAt;
        final.updatedAt = report.completedAt;

        outcome->derivations = derivations;
        for (const auto& derivation : *derivations) outcome->adoptions.push_back(derivation.derive(report, outcome->plan));
        if (openTool) {
            outcome->relaunchedToolID = openTool;
            try {
                outcome->relaunchedTool = ToolCatalog::ofProcess().launch(*openTool, &report, nullptr, clock());
            } catch (const std::exception&) {
                outcome->relaunchedTool.reset();
            }
        }
        QMetaObject::invokeMethod(this, [this, outcome] { completeScan(outcome); }, Qt::QueuedConnection);
    });
}

void CorvaneViewModel::publishProgress(std::shared_ptr<VellScanProgress> posted, const std::string& runningMessage) {
    // The posted value was made on a scan thread, and so was the one it replaces (but for the
    // first): freeing their memory here would wait for that thread's allocator lock, which a scan
    // thread below the window's priority can hold for long on a busy machine. The two are swapped
    // and the replaced one leaves with the posted shell, on a worker.
    scanStatusMessage_ = corvane::app::scanStatusMessage(*posted, runningMessage);
    if (!scanProgress_) scanProgress_.emplace();
    std::swap(*scanProgress_, *posted);
    releaseOnWorker(std::move(posted));
    emit scanStateChanged();
}

void CorvaneViewModel::releaseOnWorker(std::shared_ptr<void> value) {
    readinessWorkers_.start([value = std::move(value)]() mutable { value.reset(); });
}

// The completion publishes in three queued steps, each short however large the report, so the
// window draws between them: the report, then the activity and readiness, then the tool and the
// final progress. The scan counts as running until the last step.
void CorvaneViewModel::completeScan(std::shared_ptr<ScanOutcome> outcome) {
    stopScanTimer();
    // The last scan's report and plan are let go on a worker: freeing a large report takes time.
    auto previous = std::make_shared<std::pair<std::optional<ScanReport>, VellScanSelectionPlan>>(
        std::move(report_), std::move(selectionPlan_));
    releaseOnWorker(std::move(previous));
    quarantinedFindings_.clear();
    report_ = std::move(outcome->report);
    reportCandidateCounts_ = outcome->finalProgress.moduleCandidateCounts;
    reportModules_ = std::move(outcome->coveredModules);
    // A stopped VellScan keeps the score as it stood, published only if it was.
    reportFromVellScan_ = outcome->vellScan && (!outcome->cancelled || reportFromVellScan_);
    selectionPlan_ = std::move(outcome->plan);
    health_ = std::move(outcome->health);
    adoptReportDerivations(*outcome);
    emit reportChanged();
    emit healthChanged();
    QMetaObject::invokeMethod(this, [this, outcome] { publishScanReadiness(outcome); }, Qt::QueuedConnection);
}

void CorvaneViewModel::addReportDerivation(QObject* owner, ReportDerivation derive) {
    reportDerivations_.push_back({owner, std::move(derive)});
}

std::shared_ptr<const std::vector<RegisteredReportDerivation>> CorvaneViewModel::liveReportDerivations() {
    std::erase_if(reportDerivations_, [](const RegisteredReportDerivation& entry) { return entry.owner.isNull(); });
    return std::make_shared<const std::vector<RegisteredReportDerivation>>(reportDerivations_);
}

void CorvaneViewModel::adoptReportDerivations(ScanOutcome& outcome) {
    for (std::size_t position = 0; position < outcome.adoptions.size(); ++position) {
        // Owners go on the main thread only, so this check and the adoption cannot race them.
        if ((*outcome.derivations)[position].owner && outcome.adoptions[position]) outcome.adoptions[position]();
    }
    outcome.adoptions.clear();
}

void CorvaneViewModel::publishScanReadiness(std::shared_ptr<ScanOutcome> outcome) {
    // Newer than any refresh still out: theirs are dropped when they arrive.
    ++readinessGeneration_;
    publishReadiness(std::move(outcome->readiness), *outcome->readinessInputs);
    QMetaObject::invokeMethod(this, [this, outcome] { finishScan(outcome); }, Qt::QueuedConnection);
}

void CorvaneViewModel::finishScan(std::shared_ptr<ScanOutcome> outcome) {
    // The open tool follows the new report without counting as a launch; a tool opened during the
    // scan is launched here, and a launch that gives nothing keeps the old value.
    if (activeToolLaunch_) {
        std::optional<ToolLaunch> relaunched;
        if (outcome->relaunchedToolID == activeToolLaunch_->tool.id) {
            relaunched = std::move(outcome->relaunchedTool);
        } else {
            try {
                relaunched = ToolCatalog::ofProcess().launch(activeToolLaunch_->tool.id, report_ ? &*report_ : nullptr,
                                                          nullptr, now());
            } catch (const std::exception&) {
                relaunched.reset();
            }
        }
        if (relaunched) {
            activeToolLaunch_ = std::move(relaunched);
            emit workflowChanged();
        }
    }

    isScanning_ = false;
    activeScanToken_.reset();
    scanControlState_ = VellScanControlState(false, false, false, false);
    // The last live progress goes to a worker like the last report: it was made on a scan thread
    // (see publishProgress).
    releaseOnWorker(std::make_shared<std::optional<VellScanProgress>>(std::move(scanProgress_)));
    scanProgress_ = std::move(outcome->finalProgress);
    scanStatusMessage_ = outcome->cancelled ? outcome->messages.cancelled : outcome->messages.completed;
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
    if (!scanPausedAt_) scanPausedAt_ = now();
    scanStatusMessage_ = "VellScan is paused.";
    emit scanStateChanged();
}

void CorvaneViewModel::resumeVellScan() {
    if (!isScanning_) return;
    if (activeScanToken_) activeScanToken_->resume();
    scanControlState_.resumeScanning();
    if (scanPausedAt_) scanPausedFor_ += now() - *scanPausedAt_;
    scanPausedAt_.reset();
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
        if (const auto aside = settingsStore_.save(settings_)) settingsSaveMessage_ = settingsMovedAsideMessage(*aside);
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
    ++activityGeneration_;
    emit activityChanged();
}

std::shared_ptr<CorvaneViewModel::ReadinessInputs>
CorvaneViewModel::readinessInputs(const std::optional<ScanReport>& report, const HealthSummary& health) const {
    auto inputs = std::make_shared<ReadinessInputs>();
    inputs->settings = settings_;
    inputs->report = report;
    inputs->health = health;
    inputs->menuExecutable = menuExecutableURL();
    inputs->activityGeneration = activityGeneration_;
    inputs->menuLoginItemGeneration = menuLoginItemGeneration_;
    return inputs;
}

CorvaneViewModel::ReadinessResult CorvaneViewModel::gatherReadiness(const ReadinessInputs& inputs,
                                                                   const std::optional<ScanReport>& report) const {
    ReadinessResult result;
    result.systemSnapshot = services_.systemMonitor->snapshot(inputs.settings, report);

    ScanContext context;
    context.homeDirectory = paths_.homeDirectory();
    context.systemRoot = "/";
    // The checklist asks only for what this desktop needs (no helper here) and names its places.
    context.homeLayout = HomeLayout::fromEnvironment(paths_.homeDirectory(), environment_);
    context.includeSystemPaths = false;
    context.maximumTraversalDepth = 12;
    context.largeFileThresholdBytes = 52'428'800;
    context.now = now();
    result.menuLoginItemState = menuLoginItemManager_.status(inputs.menuExecutable);
    PermissionAppState appState;
    appState.notificationsAuthorized = inputs.notificationsAuthorized;
    appState.menuBarLoginItemEnabled = result.menuLoginItemState.matchesExpectedProgram;
    result.permissionReport = services_.permissions->evaluate(inputs.settings, context, appState);
    result.recommendations = services_.recommendations->recommendations(report, inputs.health, result.permissionReport,
                                                                        inputs.settings, result.systemSnapshot);
    try {
        activityStore_.syncActiveRecommendations(result.recommendations);
    } catch (const std::exception&) {
        // The recommendations are shown all the same; the log catches up at the next sync.
    }
    result.activityEvents = activityStore_.load();
    result.activitySummary = services_.activitySummary->build(result.activityEvents, inputs.settings, now());
    return result;
}

void CorvaneViewModel::refreshReadinessAndRecommendations(const std::optional<ScanReport>& report,
                                                          const std::optional<HealthSummary>& health) {
    auto inputs = readinessInputs(report ? report : report_, health ? *health : health_);
    inputs->generation = ++readinessGeneration_;
    ++pendingReadinessRefreshes_;
    // A bare executable (a build folder) never asks the desktop about notifications.
    if (!isPackagedBundle()) {
        startReadinessRefresh(std::move(inputs), false);
        return;
    }
    QPointer<CorvaneViewModel> weakSelf(this);
    services_.notifications->requestAuthorization([weakSelf, inputs](NotificationAuthorizing::Answer answer) {
        QMetaObject::invokeMethod(
            weakSelf.data(),
            [weakSelf, inputs, authorized = answer.authorized && !answer.error] {
                if (!weakSelf) return;
                weakSelf->notificationsAuthorized_ = authorized;
                weakSelf->startReadinessRefresh(inputs, authorized);
            },
            Qt::QueuedConnection);
    });
}

void CorvaneViewModel::startReadinessRefresh(std::shared_ptr<ReadinessInputs> inputs, bool notificationsAuthorized) {
    inputs->notificationsAuthorized = notificationsAuthorized;
    // The destructor waits for this pool, and a queued call to a destroyed object is dropped.
    readinessWorkers_.start([this, inputs] {
        auto result = std::make_shared<ReadinessResult>(gatherReadiness(*inputs, inputs->report));
        QMetaObject::invokeMethod(
            this,
            [this, inputs, result] {
                --pendingReadinessRefreshes_;
                // Only the newest request publishes; an older result is dropped.
                if (inputs->generation == readinessGeneration_) {
                    publishReadiness(std::move(*result), *inputs);
                }
                emit readinessRefreshed();
            },
            Qt::QueuedConnection);
    });
}

void CorvaneViewModel::publishReadiness(ReadinessResult result, const ReadinessInputs& inputs) {
    // The values replaced here are swapped into `result` and let go of on a worker (below): they
    // were mostly made on workers, and freeing them here can wait on a worker freeing a report.
    std::swap(systemSnapshot_, result.systemSnapshot);
    // A login item state the main thread read since the refresh was asked for is newer: it stays.
    if (inputs.menuLoginItemGeneration == menuLoginItemGeneration_) {
        std::swap(menuLoginItemState_, result.menuLoginItemState);
    }
    std::swap(permissionReport_, result.permissionReport);
    std::swap(recommendations_, result.recommendations);
    // The log read on the worker is adopted unless another list was published since the refresh
    // was asked for and that one is the later read; only when the two reads cannot be ordered is
    // the log read again here, so no event is lost from the list and a full log is rarely parsed
    // on the main thread.
    const auto later = inputs.activityGeneration == activityGeneration_
                           ? LaterActivityRead::arrived
                           : laterActivityRead(activityEvents_, result.activityEvents);
    if (later == LaterActivityRead::arrived) {
        std::swap(activityEvents_, result.activityEvents);
        std::swap(activitySummary_, result.activitySummary);
        ++activityGeneration_;
        emit activityChanged();
    } else if (later == LaterActivityRead::open) {
        reloadActivity();
    }
    releaseOnWorker(std::make_shared<ReadinessResult>(std::move(result)));
    emit readinessChanged();
}

// ---- Derived texts

ScanConsoleState CorvaneViewModel::consoleState() const {
    auto paused = scanPausedFor_;
    if (scanPausedAt_ && scanClockTick_ > *scanPausedAt_) paused += scanClockTick_ - *scanPausedAt_;
    return ScanConsoleState{isScanning_, scanControlState_, scanProgress_,          scanClockTick_,
                            report_,     activeScanModules_, settings_.enabledModules,
                            std::chrono::duration<double>(paused).count()};
}

std::int64_t CorvaneViewModel::displayCandidateCount(CorvaneModule module) const {
    if (isScanning_) {
        const ScanConsoleState state = consoleState();
        const ScanConsoleTexts texts(state);
        if (texts.isModuleInActiveScanScope(module)) return texts.displayCandidateCount(module);
    }
    // The published report's counts, kept with it, so no redraw walks its findings.
    const auto found = reportCandidateCounts_.find(module);
    return found == reportCandidateCounts_.end() ? 0 : found->second;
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
    return viewModelText(std::string(title(healthBand(health_.score))));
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

QString CorvaneViewModel::menuLoginItemMessage() const { return viewModelText(menuLoginItemMessage_); }

} // namespace corvane::app
