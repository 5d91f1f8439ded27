#pragma once

// The app's one central view model: the state every screen of the main window shows and the
// operations its controls call. It owns the one-pass scan engine, the selection planner, the
// settings and activity stores, and reaches the subsystems that are not its own through
// ViewModelServices. Built from a context (paths, environment, clock, engine, services) so tests
// run it on a temporary home with scripted scanners; only the program's entry builds the context
// of the real user.
//
// Threads: it lives on the main thread, where every published value changes and every operation
// is entered. A scan runs on the view model's own thread pool; its progress comes back through the
// coalescer as queued calls that hold the view model weakly (QPointer), and its completion is
// queued after every progress step, so the final value is the last one published. The destructor
// stops a running scan and waits for its worker, so no worker outlives the view model. The worker
// also records the scan in the activity log and reads the log back, so the completion on the main
// thread only publishes (a write with its flush to disk never holds up the window).
//
// QML reads the published values through the properties below (texts are ready to show; module
// values are raw values such as "clean"); C++ callers and tests read the records directly.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Model/ScanConsoleTexts.hpp"
#include "CorvaneApp/Model/ScanProgressDispatch.hpp"
#include "CorvaneApp/Model/ViewModelServices.hpp"
#include "CorvaneCore/Foundation/ActivityStore.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/ScanCancellationToken.hpp"
#include "CorvaneCore/Foundation/SettingsStore.hpp"
#include "CorvaneCore/Scan/VellScanControlState.hpp"
#include "CorvaneCore/Scan/VellScanEngine.hpp"
#include "CorvaneCore/Scan/VellScanSelectionPlanner.hpp"

namespace corvane::app {

class PrivateTemporaryFolder;

struct ViewModelContext {
    CorvanePaths paths{"/"};
    // The process environment as read once by the entry (CORVANE_INITIAL_MODULE, ...).
    std::map<std::string, std::string> environment;
    // Dates of published values, the scan clock and health summaries; empty: the system clock.
    std::function<Date()> clock;
    // Empty: makeVellScanEngine().
    std::shared_ptr<const VellScanEngine> engine;
    // Empty members: the neutral stand-ins.
    ViewModelServices services;
    // The coalescer's clock; empty: the steady clock.
    ScanProgressDispatchCoalescer::Clock progressClock;
    // What scans inspect: the system root, and the home folder when it is not the paths' own (a
    // bench scans a generated home while the stores live elsewhere).
    std::filesystem::path systemRoot = "/";
    std::optional<std::filesystem::path> scanHomeDirectory;
};

class CorvaneViewModel final : public QObject {
    Q_OBJECT

    Q_PROPERTY(QString selectedModule READ selectedModuleName WRITE setSelectedModuleName NOTIFY selectedModuleChanged)
    Q_PROPERTY(QString selectedModuleTitle READ selectedModuleTitle NOTIFY selectedModuleChanged)
    Q_PROPERTY(int healthScore READ healthScore NOTIFY healthChanged)
    Q_PROPERTY(QStringList healthReasons READ healthReasons NOTIFY healthChanged)
    Q_PROPERTY(QString healthStatusText READ healthStatusText NOTIFY healthChanged)
    Q_PROPERTY(bool hasReport READ hasReport NOTIFY reportChanged)
    Q_PROPERTY(int findingCount READ findingCount NOTIFY reportChanged)
    Q_PROPERTY(int issueCount READ issueCount NOTIFY reportChanged)
    Q_PROPERTY(QString scanDepthTitle READ scanDepthTitle NOTIFY settingsChanged)
    Q_PROPERTY(QString runScanTitle READ runScanTitle NOTIFY settingsChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY scanStateChanged)
    Q_PROPERTY(bool canPause READ canPause NOTIFY scanStateChanged)
    Q_PROPERTY(bool canResume READ canResume NOTIFY scanStateChanged)
    Q_PROPERTY(bool canCancel READ canCancel NOTIFY scanStateChanged)
    Q_PROPERTY(QString scanStatusMessage READ scanStatusMessageText NOTIFY scanStateChanged)
    Q_PROPERTY(bool scanWasCancelled READ scanWasCancelled NOTIFY scanStateChanged)
    Q_PROPERTY(double scanProgressFraction READ scanProgressFraction NOTIFY scanStateChanged)
    Q_PROPERTY(QString scanProgressPercentText READ scanProgressPercentText NOTIFY scanStateChanged)
    Q_PROPERTY(QString scanStageText READ scanStageText NOTIFY scanStateChanged)
    Q_PROPERTY(QString scanRemainingText READ scanRemainingText NOTIFY scanStateChanged)
    Q_PROPERTY(QString scanElapsedText READ scanElapsedText NOTIFY scanStateChanged)
    Q_PROPERTY(QString scanCurrentModuleElapsedText READ scanCurrentModuleElapsedText NOTIFY scanStateChanged)
    Q_PROPERTY(QString scanLastUpdateText READ scanLastUpdateText NOTIFY scanStateChanged)
    Q_PROPERTY(QString scanProgressDetailText READ scanProgressDetailText NOTIFY scanStateChanged)
    Q_PROPERTY(QString scanWorkDetailText READ scanWorkDetailText NOTIFY scanStateChanged)
    Q_PROPERTY(QStringList scanDisplayModuleTitles READ scanDisplayModuleTitles NOTIFY scanStateChanged)
    Q_PROPERTY(QString actionExecutionMessage READ actionExecutionMessageText NOTIFY actionStateChanged)
    Q_PROPERTY(QString protectionStatusMessage READ protectionStatusMessage NOTIFY readinessChanged)
    Q_PROPERTY(QString menuLoginItemMessage READ menuLoginItemMessage NOTIFY readinessChanged)

public:
    explicit CorvaneViewModel(ViewModelContext context, QObject* parent = nullptr);
    ~CorvaneViewModel() override;

    // ---- Records, for C++ callers and tests
    CorvaneModule selectedModule() const { return selectedModule_; }
    void setSelectedModule(CorvaneModule module);
    const std::optional<ScanReport>& report() const { return report_; }
    const VellScanSelectionPlan& selectionPlan() const { return selectionPlan_; }
    const HealthSummary& health() const { return health_; }
    const VellScanControlState& scanControlState() const { return scanControlState_; }
    const std::optional<VellScanProgress>& scanProgress() const { return scanProgress_; }
    const std::vector<CorvaneModule>& activeScanModules() const { return activeScanModules_; }
    Date scanClockTick() const { return scanClockTick_; }
    const std::string& scanStatusMessage() const { return scanStatusMessage_; }
    const CorvaneSettings& settings() const { return settings_; }
    const std::vector<ActivityEvent>& activityEvents() const { return activityEvents_; }
    const ActivitySummary& activitySummary() const { return activitySummary_; }
    const SystemSnapshot& systemSnapshot() const { return systemSnapshot_; }
    const PermissionReadinessReport& permissionReport() const { return permissionReport_; }
    const std::vector<CorvaneRecommendation>& recommendations() const { return recommendations_; }
    const std::vector<ActionExecutionResult>& actionExecutionResults() const { return actionExecutionResults_; }
    const std::string& actionExecutionMessage() const { return actionExecutionMessage_; }
    // The private folder (0700, made with mkdtemp) in which archive scans may unpack; none when it
    // could not be made.
    std::optional<std::filesystem::path> archiveScanFolder() const;

    // ---- Operations (main thread)
    // The window's start-up task: from now on links are routed; starts real-time protection when
    // allowed and writes the widget snapshot once.
    void runStartupTask();
    bool linksAccepted() const { return linksAccepted_; }
    // A "corvane" link: selects its module once the start-up task has run; else dropped silently.
    Q_INVOKABLE void openLink(const QString& url);

    Q_INVOKABLE void runVellScan();
    Q_INVOKABLE void runModuleScan(const QString& moduleRawValue);
    void runModuleScan(CorvaneModule module);
    Q_INVOKABLE void pauseVellScan();
    Q_INVOKABLE void resumeVellScan();
    Q_INVOKABLE void cancelVellScan();
    void setVellScanDepth(VellScanDepth depth);
    Q_INVOKABLE void setVellScanDepth(const QString& depthRawValue);

    void refreshActivitySummary();
    void refreshReadinessAndRecommendations(const std::optional<ScanReport>& report,
                                            const std::optional<HealthSummary>& health);

    // ---- QML
    QString selectedModuleName() const;
    void setSelectedModuleName(const QString& rawValue);
    QString selectedModuleTitle() const;
    int healthScore() const { return health_.score; }
    QStringList healthReasons() const;
    QString healthStatusText() const;
    bool hasReport() const { return report_.has_value(); }
    int findingCount() const;
    int issueCount() const;
    QString scanDepthTitle() const;
    QString runScanTitle() const;
    bool isScanning() const { return isScanning_; }
    bool canPause() const { return scanControlState_.canPause(); }
    bool canResume() const { return scanControlState_.canResume(); }
    bool canCancel() const { return scanControlState_.canCancel(); }
    QString scanStatusMessageText() const { return QString::fromStdString(scanStatusMessage_); }
    bool scanWasCancelled() const;
    double scanProgressFraction() const;
    QString scanProgressPercentText() const;
    QString scanStageText() const;
    QString scanRemainingText() const;
    QString scanElapsedText() const;
    QString scanCurrentModuleElapsedText() const;
    QString scanLastUpdateText() const;
    QString scanProgressDetailText() const;
    QString scanWorkDetailText() const;
    QStringList scanDisplayModuleTitles() const;
    QString actionExecutionMessageText() const { return QString::fromStdString(actionExecutionMessage_); }
    QString protectionStatusMessage() const;
    QString menuLoginItemMessage() const;

signals:
    void selectedModuleChanged();
    void healthChanged();
    void reportChanged();
    void settingsChanged();
    void scanStateChanged();
    void actionStateChanged();
    void activityChanged();
    void readinessChanged();
    // Emitted once a scan's completion has been published.
    void scanFinished();

private:
    struct ScanMessages {
        std::string running;
        std::string completed;
        std::string cancelled;
    };
    struct ScanOutcome;

    Date now() const { return clock_(); }
    ScanConsoleState consoleState() const;
    void runScan(const CorvaneSettings& settings, ScanMessages messages);
    void publishProgress(const VellScanProgress& progress, const std::string& runningMessage);
    void completeScan(ScanOutcome outcome);
    void startScanTimer();
    void stopScanTimer();
    void reloadActivity();

    std::function<Date()> clock_;
    CorvanePaths paths_;
    std::map<std::string, std::string> environment_;
    std::shared_ptr<const VellScanEngine> engine_;
    ViewModelServices services_;
    ScanProgressDispatchCoalescer::Clock progressClock_;
    std::filesystem::path systemRoot_;
    std::filesystem::path scanHomeDirectory_;
    std::unique_ptr<VellScanSelectionPlanner> selectionPlanner_;
    SettingsStore settingsStore_;
    ActivityStore activityStore_;
    std::unique_ptr<PrivateTemporaryFolder> archiveScanFolder_;

    CorvaneModule selectedModule_ = CorvaneModule::dashboard;
    std::optional<ScanReport> report_;
    VellScanSelectionPlan selectionPlan_;
    HealthSummary health_;
    bool isScanning_ = false;
    VellScanControlState scanControlState_{false, false, false, false};
    std::string scanStatusMessage_;
    std::optional<VellScanProgress> scanProgress_;
    std::vector<CorvaneModule> activeScanModules_;
    Date scanClockTick_{};
    std::vector<ActionExecutionResult> actionExecutionResults_;
    std::string actionExecutionMessage_;
    CorvaneSettings settings_;
    std::vector<ActivityEvent> activityEvents_;
    ActivitySummary activitySummary_;
    PermissionReadinessReport permissionReport_;
    std::vector<CorvaneRecommendation> recommendations_;
    SystemSnapshot systemSnapshot_;
    bool linksAccepted_ = false;

    std::shared_ptr<ScanCancellationToken> activeScanToken_;
    QTimer scanTimer_;
    QThreadPool workers_;
};

} // namespace corvane::app
