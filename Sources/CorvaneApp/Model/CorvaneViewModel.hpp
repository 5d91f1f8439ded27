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
// stops a running scan and waits for its workers, so no worker outlives the view model.
//
// The main thread never reads the system, and while a scan runs it reads and writes no store: the
// scan's worker records the scan, reads the system snapshot, gathers the
// checklist and the recommendations, syncs them into the activity log and prepares every figure
// the completion shows; the completion then publishes in a few short queued steps (report, then
// activity and readiness, then the tool and the final progress), so the window draws between them
// however large the report. The other readiness refreshes run the same gathering on a worker of
// their own and publish the newest one by a queued call.
//
// QML reads the published values through the properties below (texts are ready to show; module
// values are raw values such as "clean"); C++ callers and tests read the records directly.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CorvaneApp/Model/BatchActionRequest.hpp"
#include "CorvaneApp/Model/ModuleScanState.hpp"
#include "CorvaneApp/Model/PendingAppUninstallAction.hpp"
#include "CorvaneApp/Model/ReportDerivation.hpp"
#include "CorvaneApp/Model/ScanConsoleTexts.hpp"
#include "CorvaneApp/Model/ScanProgressDispatch.hpp"
#include "CorvaneApp/Model/ViewModelServices.hpp"
#include "CorvaneCore/Backend/AccountRecord.hpp"
#include "CorvaneCore/Cleanup/TrashReview.hpp"
#include "CorvaneCore/Actions/ActionExecutor.hpp"
#include "CorvaneCore/Apps/AppRecord.hpp"
#include "CorvaneCore/Apps/AppUpdateInstallRecords.hpp"
#include "CorvaneCore/Foundation/ActivityStore.hpp"
#include "CorvaneCore/Insights/PermissionRepairPlan.hpp"
#include "CorvaneCore/MenuSupport/MenuLoginItem.hpp"
#include "CorvaneCore/Safety/DatabaseStatusCards.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/ScanCancellationToken.hpp"
#include "CorvaneCore/Foundation/SecureTokenStore.hpp"
#include "CorvaneCore/Foundation/SettingsStore.hpp"
#include "CorvaneCore/Maintenance/ToolCatalog.hpp"
#include "CorvaneCore/Maintenance/ToolUsageStore.hpp"
#include "CorvaneCore/Platform/HttpsTransport.hpp"
#include "CorvaneCore/Review/SimilarImageReviewModel.hpp"
#include "CorvaneCore/Scan/VellScanControlState.hpp"
#include "CorvaneCore/Scan/VellScanEngine.hpp"
#include "CorvaneCore/Scan/VellScanSelectionPlanner.hpp"

namespace corvane {
class AppUpdateInstaller;
class PrivateTemporaryFolder;
}

namespace corvane::app {

class RealtimeProtectionObservation;
class ViewModelCompareScheduler;
class AppPreferences;

struct ViewModelContext {
    CorvanePaths paths{"/"};
    // The process environment as read once by the entry (CORVANE_INITIAL_MODULE, ...).
    std::map<std::string, std::string> environment;
    // Dates of published values, the scan clock and health summaries; empty: the system clock.
    std::function<Date()> clock;
    // Empty: makeVellScanEngine() over these paths, its archive scans in the view model's own folder.
    std::shared_ptr<const VellScanEngine> engine;
    // Empty members: the neutral stand-ins.
    ViewModelServices services;
    // The coalescer's clock; empty: the steady clock.
    ScanProgressDispatchCoalescer::Clock progressClock;
    // What scans inspect: the system root, and the home folder when it is not the paths' own (a
    // bench scans a generated home while the stores live elsewhere).
    std::filesystem::path systemRoot = "/";
    std::optional<std::filesystem::path> scanHomeDirectory;

    // ---- Actions, applications and account
    // The platform services of every action run's executor; empty members: the real ones.
    ActionExecutor::Services actionServices;
    // Where account tokens are kept; empty: the Secret Service keychain.
    std::shared_ptr<SecureTokenStoring> tokenStore;
    // Trust anchors of backend calls; default: the system's store.
    HttpsSessionConfiguration httpsSession;
    // This app's bundle folder (Corvane.app) or, unpackaged, its executable; never an application
    // of the inventory. Empty: none.
    std::filesystem::path applicationBundle;
    std::optional<std::string> applicationBundleIdentifier;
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
    // ---- Actions, workflows, applications, settings and account
    Q_PROPERTY(bool isExecutingActions READ isExecutingActions NOTIFY actionStateChanged)
    Q_PROPERTY(bool hasPendingManualAction READ hasPendingManualAction NOTIFY actionStateChanged)
    Q_PROPERTY(bool hasPendingBatchAction READ hasPendingBatchAction NOTIFY actionStateChanged)
    Q_PROPERTY(QString similarImageCompareMessage READ similarImageCompareMessageText NOTIFY workflowChanged)
    Q_PROPERTY(bool isScanningAppInventory READ isScanningAppInventory NOTIFY appsChanged)
    Q_PROPERTY(bool appEnrichmentInProgress READ appEnrichmentInProgress NOTIFY appsChanged)
    Q_PROPERTY(QString appInventoryMessage READ appInventoryMessageText NOTIFY appsChanged)
    Q_PROPERTY(QString appUninstallMessage READ appUninstallMessageText NOTIFY appsChanged)
    Q_PROPERTY(QString settingsSaveMessage READ settingsSaveMessageText NOTIFY settingsChanged)
    Q_PROPERTY(QString newExcludedPath READ newExcludedPathText WRITE setNewExcludedPath NOTIFY exclusionFieldsChanged)
    Q_PROPERTY(QString newExcludedAppBundleIdentifier READ newExcludedAppBundleIdentifierText WRITE setNewExcludedAppBundleIdentifier NOTIFY exclusionFieldsChanged)
    Q_PROPERTY(QString newIgnoredCandidateKey READ newIgnoredCandidateKeyText WRITE setNewIgnoredCandidateKey NOTIFY exclusionFieldsChanged)
    Q_PROPERTY(QString newIgnoredGroupKey READ newIgnoredGroupKeyText WRITE setNewIgnoredGroupKey NOTIFY exclusionFieldsChanged)
    Q_PROPERTY(QString accountEmailInput READ accountEmailInputText WRITE setAccountEmailInput NOTIFY accountChanged)
    Q_PROPERTY(QString accountIDInput READ accountIDInputText WRITE setAccountIDInput NOTIFY accountChanged)
    Q_PROPERTY(QString accountAuthorizationCodeInput READ accountAuthorizationCodeInputText WRITE setAccountAuthorizationCodeInput NOTIFY accountChanged)
    Q_PROPERTY(QString accountBackendURLInput READ accountBackendURLInputText WRITE setAccountBackendURLInput NOTIFY accountChanged)
    Q_PROPERTY(QString accountMessage READ accountMessageText NOTIFY accountChanged)
    // The activity screen's clear control sets it; the root view's alert clears it.
    Q_PROPERTY(bool pendingClearActivityConfirmation READ pendingClearActivityConfirmation WRITE setPendingClearActivityConfirmation NOTIFY activityChanged)
    Q_PROPERTY(QString activityMessage READ activityMessageText NOTIFY activityChanged)
    Q_PROPERTY(QString protectionStatusMessage READ protectionStatusMessage NOTIFY readinessChanged)
    Q_PROPERTY(QString menuLoginItemMessage READ menuLoginItemMessage NOTIFY readinessChanged)
    Q_PROPERTY(QString permissionRepairMessage READ permissionRepairMessageText NOTIFY readinessChanged)
    Q_PROPERTY(bool realtimeProtectionWatching READ realtimeProtectionWatching NOTIFY readinessChanged)
    // The tools screen's search text (two-way); a module shortcut empties it.
    Q_PROPERTY(QString selectedToolQuery READ selectedToolQueryText WRITE setSelectedToolQuery NOTIFY workflowChanged)
    // The update install sheet shows while a request is pending; closing it clears the request.
    Q_PROPERTY(bool hasPendingAppUpdateInstall READ hasPendingAppUpdateInstall NOTIFY appsChanged)
    Q_PROPERTY(QVariantMap pendingAppUpdateInstall READ pendingAppUpdateInstallValue NOTIFY appsChanged)
    Q_PROPERTY(QString appUpdateInstallMessage READ appUpdateInstallMessageText WRITE setAppUpdateInstallMessage NOTIFY appsChanged)
    // Whether a trusted update key was configured, so the sheet has an installer to drive.
    Q_PROPERTY(bool hasAppUpdateInstaller READ hasAppUpdateInstaller CONSTANT)

public:
    explicit CorvaneViewModel(ViewModelContext context, QObject* parent = nullptr);
    ~CorvaneViewModel() override;

    // ---- Records, for C++ callers and tests
    CorvaneModule selectedModule() const { return selectedModule_; }
    void setSelectedModule(CorvaneModule module);
    const std::optional<ScanReport>& report() const { return report_; }
    // What the current report covers: the modules its scan ran (a stopped scan: those it finished),
    // empty before any scan. A module it did not cover shows its not-scanned state, whatever the
    // report holds for others.
    const std::set<CorvaneModule>& reportModules() const { return reportModules_; }
    bool reportCovers(CorvaneModule module) const { return report_.has_value() && reportModules_.contains(module); }
    // The health score is published, and shown by the dashboard, the sidebar and the widget, once a
    // VellScan has produced it; a report of one module's scan leaves it unpublished (its module's
    // screen shows that module's results).
    bool healthScorePublished() const { return report_.has_value() && reportFromVellScan_; }
    const VellScanSelectionPlan& selectionPlan() const { return selectionPlan_; }
    const HealthSummary& health() const { return health_; }
    const VellScanControlState& scanControlState() const { return scanControlState_; }
    const std::optional<VellScanProgress>& scanProgress() const { return scanProgress_; }
    const std::vector<CorvaneModule>& activeScanModules() const { return activeScanModules_; }
    Date scanClockTick() const { return scanClockTick_; }
    const std::string& scanStatusMessage() const { return scanStatusMessage_; }
    const CorvaneSettings& settings() const { return settings_; }
    // What the view model was built over, for the objects built beside it.
    const CorvanePaths& paths() const { return paths_; }
    // The store the settings are read from and saved to, with the defaults of this home's layout.
    const SettingsStore& settingsStore() const { return settingsStore_; }
    const std::map<std::string, std::string>& environment() const { return environment_; }
    // The clock of published values; the view model's workers call it too.
    const std::function<Date()>& clock() const { return clock_; }
    const std::vector<ActivityEvent>& activityEvents() const { return activityEvents_; }
    const ActivitySummary& activitySummary() const { return activitySummary_; }
    const SystemSnapshot& systemSnapshot() const { return systemSnapshot_; }
    const PermissionReadinessReport& permissionReport() const { return permissionReport_; }
    const std::vector<CorvaneRecommendation>& recommendations() const { return recommendations_; }
    const std::vector<ActionExecutionResult>& actionExecutionResults() const { return actionExecutionResults_; }
    // The module's findings as the screens count them: the running scan's count for a module in its
    // scope, else the published report's (0 without one).
    std::int64_t displayCandidateCount(CorvaneModule module) const;
    const std::string& actionExecutionMessage() const { return actionExecutionMessage_; }
    // The module whose screen produced the status line (its findings, its tool); none for a line of
    // the scan console's run over every module. A module screen shows only its own lines.
    const std::optional<CorvaneModule>& actionMessageModule() const { return actionMessageModule_; }
    // The status line as the screen of `module` shows it: empty unless that screen produced it.
    std::string actionExecutionMessageFor(CorvaneModule module) const {
        return actionMessageModule_ == module ? actionExecutionMessage_ : std::string();
    }
    // The private folder (0700, made with mkdtemp) in which archive scans may unpack, handed to the
    // one-pass scan and to the real-time watch; none when it could not be made.
    std::optional<std::filesystem::path> archiveScanFolder() const;
    // True from a readiness refresh's request until its result is published (or dropped for a newer one).
    bool isRefreshingReadiness() const { return pendingReadinessRefreshes_ > 0; }

    // ---- Operations (main thread)
    // The window's start-up task: from now on links are routed; starts real-time protection when
    // allowed and writes the widget snapshot once.
    void runStartupTask();
    bool linksAccepted() const { return linksAccepted_; }
    // A "corvane" link: selects its module once the start-up task has run; else dropped silently.
    // A module with a scanner and no results in this app's report is scanned on arrival (unless a
    // scan runs), so a review link lands on results.
    Q_INVOKABLE void openLink(const QString& url);

    Q_INVOKABLE void runVellScan();
    Q_INVOKABLE void runModuleScan(const QString& moduleRawValue);
    void runModuleScan(CorvaneModule module);
    Q_INVOKABLE void pauseVellScan();
    Q_INVOKABLE void resumeVellScan();
    Q_INVOKABLE void cancelVellScan();
    void setVellScanDepth(VellScanDepth depth);
    Q_INVOKABLE void setVellScanDepth(const QString& depthRawValue);

    // ---- Action road (main thread; results arrive through the published state)
    bool isExecutingActions() const { return isExecutingActions_; }
    const std::optional<ScanCandidate>& pendingManualActionCandidate() const { return pendingManualActionCandidate_; }
    const std::optional<BatchActionRequest>& pendingBatchActionRequest() const { return pendingBatchActionRequest_; }
    bool hasPendingManualAction() const { return pendingManualActionCandidate_.has_value(); }
    bool hasPendingBatchAction() const { return pendingBatchActionRequest_.has_value(); }
    Q_INVOKABLE void executeAutoSelectedActions();
    void executeCandidates(const std::vector<ScanCandidate>& candidates, const std::string& label,
                           bool includeReviewRequired, bool allowPermanentDelete);
    void requestBatchCleanup(const std::vector<ScanCandidate>& candidates, const std::string& scopeName);
    void confirmBatchCleanup(const BatchActionRequest& request);
    Q_INVOKABLE void cancelBatchCleanup();
    void requestManualTrash(const ScanCandidate& candidate);
    void confirmManualTrash(const ScanCandidate& candidate);
    Q_INVOKABLE void cancelManualTrash();
    Q_INVOKABLE void pauseActionExecution();
    Q_INVOKABLE void resumeActionExecution();
    Q_INVOKABLE void cancelActionExecution();

    // ---- Workflows and compare
    const std::optional<ToolLaunch>& activeToolLaunch() const { return activeToolLaunch_; }
    const std::vector<ToolUsageRecord>& frequentTools() const { return frequentTools_; }
    const std::shared_ptr<SimilarImageReviewModel>& pendingSimilarImageCompare() const { return pendingSimilarImageCompare_; }
    bool isPreparingSimilarImageCompare() const { return isPreparingSimilarImageCompare_; }
    const std::string& similarImageCompareMessage() const { return similarImageCompareMessage_; }
    void openCandidateWorkflow(const ScanCandidate& candidate);
    // Shows the finding's file in the file manager; false (and the reason as the status line of
    // its module) when it has no path or the desktop refused.
    bool revealCandidateInFinder(const ScanCandidate& candidate);
    // "Could not show <name> in the file manager."
    static std::string revealFailedMessage(const std::string& name);
    void launchTool(const CorvaneTool& tool);
    void openSimilarImageCompare(const std::vector<ScanCandidate>& candidates);
    void confirmSimilarImageCompareRemoval(const SimilarImageRemovalPlan& plan, const SimilarImageReviewModel& model);
    Q_INVOKABLE void cancelSimilarImageCompare();
    // The compare alert's OK: clears the message and nothing else.
    void dismissSimilarImageCompareMessage();
    // "~" the home folder; "~/x" x under it; anything else unchanged.
    std::filesystem::path expandedURL(const std::string& path) const;

    // ---- Editing operations
    void addExcludedPath();
    void addExcludedAppBundleIdentifier();
    void addIgnoredCandidateKey();
    void addIgnoredGroupKey();
    std::vector<ScanCandidate> candidates(CorvaneModule module) const;
    void setSettings(CorvaneSettings settings);
    Q_INVOKABLE void saveSettings();
    const std::string& settingsSaveMessage() const { return settingsSaveMessage_; }
    // Writes the whole activity log to `destination`, by default Corvane-activity-export.json in
    // the support folder.
    std::optional<std::filesystem::path> exportActivity(const std::optional<std::filesystem::path>& destination = {});
    Q_INVOKABLE QString exportActivityFile();

    // ---- Applications
    const std::vector<AppRecord>& installedApps() const { return installedApps_; }
    const std::set<std::string>& enrichedAppPaths() const { return enrichedAppPaths_; }
    std::uint64_t appEnrichmentGeneration() const { return appEnrichmentGeneration_; }
    const std::string& appInventoryMessage() const { return appInventoryMessage_; }
    const std::string& appUninstallMessage() const { return appUninstallMessage_; }
    Q_INVOKABLE void loadInstalledApps();
    Q_INVOKABLE void enrichAppNow(const QString& path);
    bool isPreparingAppUninstall() const { return isPreparingAppUninstall_; }
    const std::optional<PendingAppUninstallAction>& pendingAppUninstall() const { return pendingAppUninstall_; }
    void requestAppUninstall(const AppRecord& app);
    void confirmAppUninstall(const PendingAppUninstallAction& pending);
    Q_INVOKABLE void cancelAppUninstall();
    // The review sheet's Cancel: drops the pending review and empties `appUninstallMessage`.
    Q_INVOKABLE void cancelAppUninstallReview();
    // The review sheet's Move to Trash: confirms the pending review while it is the one with this
    // identifier, then closes the sheet, which leaves no review pending whatever the confirm did.
    Q_INVOKABLE void confirmAppUninstallReview(const QString& reviewID);

    // ---- The Trash review ("Review Trash"): what each bin holds now, and its guarded emptying
    // (CorvaneViewModelTrash.cpp). The review is measured on a worker; it stays shown after an
    // emptying, measured again, with the outcome in `trashReviewMessage`.
    bool isPreparingTrashReview() const { return isPreparingTrashReview_; }
    const std::optional<TrashReview>& trashReview() const { return trashReview_; }
    // The review is being measured or shown.
    bool isTrashReviewPresented() const { return isPreparingTrashReview_ || trashReview_.has_value(); }
    // The emptying's confirmation is showing.
    bool isTrashEmptyingRequested() const { return isTrashEmptyingRequested_; }
    const std::string& trashReviewMessage() const { return trashReviewMessage_; }
    void openTrashReview();
    Q_INVOKABLE void closeTrashReview();
    // Shows the confirmation while the shown Trash holds items and nothing runs.
    Q_INVOKABLE void requestTrashEmptying();
    Q_INVOKABLE void cancelTrashEmptying();
    // The confirmation's Empty Trash: each reviewed bin is emptied by the Trash cleaner with a
    // token issued for exactly its finding; the outcome goes to the action audit and activity logs.
    Q_INVOKABLE void confirmTrashEmptying();

    // ---- Quarantine (CorvaneViewModelQuarantine.cpp): what the quarantine catalogue holds, read
    // at start, after every action and after a restore; Restore asks first, then goes through
    // the catalogue's own checks (QuarantineStore::restore) and is logged in the activity log.
    const std::vector<QuarantineRecord>& quarantineRecords() const { return quarantineRecords_; }
    // The record whose restore awaits confirmation.
    const std::optional<QuarantineRecord>& pendingQuarantineRestore() const { return pendingQuarantineRestore_; }
    // The outcome of the last restore (or why it was refused); empty before one.
    const std::string& quarantineMessage() const { return quarantineMessage_; }
    void reloadQuarantine();
    Q_INVOKABLE void requestQuarantineRestore(const QString& recordID);
    Q_INVOKABLE void cancelQuarantineRestore();
    Q_INVOKABLE void confirmQuarantineRestore();

    // ---- Account
    Q_INVOKABLE void signInWithBackend();
    Q_INVOKABLE void signOutAccount();
    Q_INVOKABLE void requestBackendAccountDeletion();
    const std::optional<AccountConfirmationAction>& pendingAccountConfirmationAction() const {
        return pendingAccountConfirmationAction_;
    }
    void setPendingAccountConfirmationAction(std::optional<AccountConfirmationAction> action);
    const std::string& accountMessage() const { return accountMessage_; }
    // Where account and cloud tokens are kept: the context's store, else the keychain's, made on
    // first use and then shared by every reader.
    const std::shared_ptr<SecureTokenStoring>& secureTokenStore();

    void refreshActivitySummary();
    // ---- Activity history
    bool pendingClearActivityConfirmation() const { return pendingClearActivityConfirmation_; }
    void setPendingClearActivityConfirmation(bool pending);
    // The clear alert's confirm: clears the flag and empties the log. A log that cannot be written is
    // not reported as cleared: the list is read back from disk and activityMessage says why.
    void confirmClearActivityHistory();
    const std::string& activityMessage() const { return activityMessage_; }
    QString activityMessageText() const { return QString::fromStdString(activityMessage_); }
    // Starts a refresh of the system snapshot, the checklist (with the app's own facts: a packaged
    // app first asks the desktop whether notifications are shown) and the recommendations, synced
    // into the activity log; the result is published by a queued call (isRefreshingReadiness).
    void refreshReadinessAndRecommendations(const std::optional<ScanReport>& report,
                                            const std::optional<HealthSummary>& health);

    // ---- Permission checklist with the app's own facts, and its repairs
    const std::string& permissionRepairMessage() const { return permissionRepairMessage_; }
    QString permissionRepairMessageText() const { return QString::fromStdString(permissionRepairMessage_); }
    // The menu-bar agent packaged with this app; never empty, though it may name no file.
    std::filesystem::path menuExecutableURL() const;
    std::optional<std::filesystem::path> helperExecutableURL() const;
    PermissionRepairPlan repairPlan(const PermissionChecklistItem& item) const;
    // Carries the item's plan out; the outcome is permissionRepairMessage (for the notification
    // grant, once the desktop has answered).
    void repairPermission(const PermissionChecklistItem& item);
    Q_INVOKABLE void repairPermission(const QString& requirementID);
    // False for no link or one that is not an address; else whether the desktop opened it.
    bool openSystemSettings(const std::optional<std::string>& link);

    // ---- Real-time protection, login item and databases
    const RealtimeProtectionSnapshot& realtimeProtectionSnapshot() const { return realtimeProtectionSnapshot_; }
    const std::vector<RealtimeDetectionRecord>& realtimeDetections() const { return realtimeDetections_; }
    bool realtimeProtectionWatching() const { return realtimeProtectionSnapshot_.isWatching(); }
    Q_INVOKABLE void startRealtimeProtectionIfNeeded();
    Q_INVOKABLE void stopRealtimeProtection();
    void applyMenuLoginItemPreference();
    Q_INVOKABLE void refreshMenuLoginItemState();
    const MenuLoginItemState& menuLoginItemState() const { return menuLoginItemState_; }
    Q_INVOKABLE void refreshDatabaseStatus();
    const std::vector<DatabaseStatusCard>& databaseStatusCards() const { return databaseStatusCards_; }
    // The self-update installer, present only when a valid trusted update key was configured; the
    // update install sheet drives it for the pending request.
    const std::shared_ptr<const AppUpdateInstaller>& updateInstaller() const { return updateInstaller_; }
    bool hasAppUpdateInstaller() const { return updateInstaller_ != nullptr; }
    const std::optional<AppUpdateInstallRequest>& pendingAppUpdateInstall() const { return pendingAppUpdateInstall_; }
    bool hasPendingAppUpdateInstall() const { return pendingAppUpdateInstall_.has_value(); }
    // A request is kept only while there is an installer to carry it out; without one it is
    // refused and appUpdateInstallMessage says why. None clears it (the sheet closed).
    void setPendingAppUpdateInstall(std::optional<AppUpdateInstallRequest> request);
    Q_INVOKABLE void dismissAppUpdateInstall() { setPendingAppUpdateInstall(std::nullopt); }
    QVariantMap pendingAppUpdateInstallValue() const;
    const std::string& appUpdateInstallMessage() const { return appUpdateInstallMessage_; }
    QString appUpdateInstallMessageText() const { return QString::fromStdString(appUpdateInstallMessage_); }
    void setAppUpdateInstallMessage(const QString& message);
    const std::string& selectedToolQuery() const { return selectedToolQuery_; }
    QString selectedToolQueryText() const { return QString::fromStdString(selectedToolQuery_); }
    void setSelectedToolQuery(const QString& query);
    // A module shortcut of the tools screen: opens the module and empties the search.
    Q_INVOKABLE void openModuleShortcut(const QString& moduleRawValue);

    // ---- Storage map view (CorvaneViewModelStorageMap.cpp)
    // What a size-tree build over `root` reads with: the root as home, this desktop's layout, 12
    // levels, files of 50 MiB and more as large, and the token that cancels it.
    ScanContext storageMapTreeContext(const std::filesystem::path& root,
                                      std::shared_ptr<ScanCancellationToken> token) const;
    // The home scans inspect: the storage map's default root and the base of "~/" findings.
    const std::filesystem::path& scanHomeDirectory() const { return scanHomeDirectory_; }
    // Shows an item that no finding names in the file manager; false when the desktop refused.
    bool revealPathInFileManager(const std::filesystem::path& item);

    // ---- Settings screen (CorvaneViewModelSettings.cpp): edits of the copy, never of the file
    // Sets the field stored under the JSON key `key` to `value` (a flag, a whole number or text);
    // an unknown key, a value of the wrong type or an unknown raw value changes nothing (false).
    Q_INVOKABLE bool editSetting(const QString& key, const QVariant& value);
    // Adds `rawValue` to (or removes it from) the set stored under `key`, with the same checks.
    Q_INVOKABLE bool setSettingMember(const QString& key, const QString& rawValue, bool on);
    // The real-time monitor switch: sets the field, starts or stops protection, then saves the
    // whole copy with every other pending edit.
    Q_INVOKABLE void setRealtimeMonitorEnabled(bool on);
    // The header's refresh: readiness and recommendations, then the database cards; saves nothing.
    Q_INVOKABLE void refreshSettingsStatus();
    // Shows a failed write of the onboarding flag where a failed settings save shows (the save
    // row's message), once per failed write.
    void reportPreferenceWriteFailures(AppPreferences& preferences);
    // The view model's clock, for presentations that show the present moment.
    Date currentDate() const { return now(); }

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
    QString similarImageCompareMessageText() const { return QString::fromStdString(similarImageCompareMessage_); }
    bool isScanningAppInventory() const { return isScanningAppInventory_; }
    bool appEnrichmentInProgress() const { return appEnrichmentInProgress_; }
    QString appInventoryMessageText() const { return QString::fromStdString(appInventoryMessage_); }
    QString appUninstallMessageText() const { return QString::fromStdString(appUninstallMessage_); }
    QString settingsSaveMessageText() const { return QString::fromStdString(settingsSaveMessage_); }
    QString newExcludedPathText() const { return QString::fromStdString(newExcludedPath_); }
    // Why the excluded path in the field was not added; empty once the field changes or an add works.
    const std::string& excludedPathProblem() const { return excludedPathProblem_; }
    void setNewExcludedPath(const QString& text);
    QString newExcludedAppBundleIdentifierText() const { return QString::fromStdString(newExcludedAppBundleIdentifier_); }
    void setNewExcludedAppBundleIdentifier(const QString& text);
    QString newIgnoredCandidateKeyText() const { return QString::fromStdString(newIgnoredCandidateKey_); }
    void setNewIgnoredCandidateKey(const QString& text);
    QString newIgnoredGroupKeyText() const { return QString::fromStdString(newIgnoredGroupKey_); }
    void setNewIgnoredGroupKey(const QString& text);
    QString accountEmailInputText() const { return QString::fromStdString(accountEmailInput_); }
    void setAccountEmailInput(const QString& text);
    QString accountIDInputText() const { return QString::fromStdString(accountIDInput_); }
    void setAccountIDInput(const QString& text);
    QString accountAuthorizationCodeInputText() const { return QString::fromStdString(accountAuthorizationCodeInput_); }
    void setAccountAuthorizationCodeInput(const QString& text);
    QString accountBackendURLInputText() const { return QString::fromStdString(accountBackendURLInput_); }
    void setAccountBackendURLInput(const QString& text);
    QString accountMessageText() const { return QString::fromStdString(accountMessage_); }

signals:
    void selectedModuleChanged();
    void healthChanged();
    void reportChanged();
    void settingsChanged();
    void scanStateChanged();
    void actionStateChanged();
    void activityChanged();
    void readinessChanged();
    // Emitted once a scan's completion has been published, after its last step.
    void scanFinished();
    // Emitted when a readiness refresh's result was published or dropped for a newer one.
    void readinessRefreshed();
    // Emitted each time a widget snapshot was handed to the writer (start-up, then after every
    // scan and readiness refresh).
    void widgetSnapshotRefreshed();
    void workflowChanged();
    void appsChanged();
    void trashReviewChanged();
    void quarantineChanged();
    void accountChanged();
    // Emitted once a batch or row action's results have been published.
    void actionsFinished();
    // The four half-typed exclusion entries changed: they are not settings, so typing in them
    // leaves every reader of the settings alone.
    void exclusionFieldsChanged();

private:
    struct ScanMessages {
        std::string running;
        std::string completed;
        std::string cancelled;
    };
    struct ScanOutcome;
    struct ReadinessInputs;
    struct ReadinessResult;

    Date now() const { return clock_(); }
    ScanConsoleState consoleState() const;
    // `vellScan`: the one-pass scan of every enabled module, not one module's own scan.
    void runScan(const CorvaneSettings& settings, ScanMessages messages, bool vellScan);
    // The modules a scan with these settings runs: the edition's enabled scan modules this build
    // has a scanner for.
    std::vector<CorvaneModule> scanModules(const CorvaneSettings& settings) const;
    void publishProgress(std::shared_ptr<VellScanProgress> posted, const std::string& runningMessage);
    // Lets go of `value` on the readiness worker, after the refreshes queued before it.
    void releaseOnWorker(std::shared_ptr<void> value);
    void completeScan(std::shared_ptr<ScanOutcome> outcome);
    void publishScanReadiness(std::shared_ptr<ScanOutcome> outcome);
    void finishScan(std::shared_ptr<ScanOutcome> outcome);
    // Gathers the system snapshot, the checklist, the recommendations and the activity log that
    // follow them; reads only what never changes after construction, so any thread may call it.
    ReadinessResult gatherReadiness(const ReadinessInputs& inputs, const std::optional<ScanReport>& report) const;
    void startReadinessRefresh(std::shared_ptr<ReadinessInputs> inputs, bool notificationsAuthorized);
    void publishReadiness(ReadinessResult result, const ReadinessInputs& inputs);
    std::shared_ptr<ReadinessInputs> readinessInputs(const std::optional<ScanReport>& report,
                                                     const HealthSummary& health) const;
    void startScanTimer();
    void stopScanTimer();
    void refreshWidgetSnapshot();
    void reloadActivity();
    // Reads the menu agent's login item as it stands (refreshMenuLoginItemState also refreshes
    // the checklist and the recommendations that follow it).
    void readMenuLoginItemState();
    bool isPackagedBundle() const;
    void observeRealtimeProtectionEvents();
    void republishRealtimeProtection();

    // ---- Actions, workflows, applications and account
    ActionExecutor makeActionExecutor() const;
    ScanContext applicationScanContext() const;
    // `name`: what the batch runs, as the app said when it began ("clean cleanup action(s)"); its
    // activity record names it so.
    void startBatch(std::vector<ScanCandidate> candidates, bool allowPermanentDelete, std::string name);
    void finishBatch(std::vector<ActionExecutionResult> results, const std::vector<ScanCandidate>& candidates,
                     std::vector<ActivityEvent> events, std::optional<TrashReview> trashNow);
    // After an action: the findings with these stable keys, and every finding at or below their
    // paths, leave the report (every module's lists and totals follow); with `trashNow`, the
    // Trash findings show the bins as just measured.
    void refreshAfterActions(const std::set<std::string>& removedStableKeys,
                             const std::optional<TrashReview>& trashNow = std::nullopt);
    // After a restore from the quarantine: the finding that went there from this report comes back
    // (the item lies where the scan found it again), and the report's figures follow.
    void refreshAfterRestore(const std::string& originalPath);
    // The report, changed by an action or a restore, with its counts, plan, score and tool scope.
    void publishChangedReport(ScanReport updated);
    void applyEnrichedApp(AppRecord record, std::uint64_t generation);
    void addTrimmed(std::string& field, std::set<std::string>& target);
    std::function<Date()> clock_;
    CorvanePaths paths_;
    std::map<std::string, std::string> environment_;
    // Before the engine and the services, which are built with its path.
    std::unique_ptr<PrivateTemporaryFolder> archiveScanFolder_;
    std::shared_ptr<const VellScanEngine> engine_;
    ViewModelServices services_;
    ScanProgressDispatchCoalescer::Clock progressClock_;
    std::filesystem::path systemRoot_;
    std::filesystem::path scanHomeDirectory_;
    std::unique_ptr<VellScanSelectionPlanner> selectionPlanner_;
    SettingsStore settingsStore_;
    ActivityStore activityStore_;
    MenuLoginItemManager menuLoginItemManager_;

    CorvaneModule selectedModule_ = CorvaneModule::dashboard;
    std::optional<ScanReport> report_;
    // The findings of this report that went into the quarantine, kept so a restore can bring its back.
    std::vector<ScanCandidate> quarantinedFindings_;
    std::map<CorvaneModule, std::int64_t> reportCandidateCounts_;
    std::set<CorvaneModule> reportModules_;
    std::optional<CorvaneModule> actionMessageModule_;
    bool reportFromVellScan_ = false;
    VellScanSelectionPlan selectionPlan_;
    HealthSummary health_;
    bool isScanning_ = false;
    VellScanControlState scanControlState_{false, false, false, false};
    std::string scanStatusMessage_;
    std::optional<VellScanProgress> scanProgress_;
    std::vector<CorvaneModule> activeScanModules_;
    bool widgetSnapshotFollowsApp_ = false;  // the widget snapshot is rewritten after scans and refreshes
    Date scanClockTick_{};
    // The running scan's pauses: their total so far, and when the open one began.
    Date::duration scanPausedFor_{};
    std::optional<Date> scanPausedAt_;
    std::vector<ActionExecutionResult> actionExecutionResults_;
    std::string actionExecutionMessage_;
    CorvaneSettings settings_;
    std::vector<ActivityEvent> activityEvents_;
    ActivitySummary activitySummary_;
    PermissionReadinessReport permissionReport_;
    std::vector<CorvaneRecommendation> recommendations_;
    SystemSnapshot systemSnapshot_;
    bool linksAccepted_ = false;

    // ---- Actions, workflows, applications, settings and account
    bool isExecutingActions_ = false;
    std::optional<ScanCandidate> pendingManualActionCandidate_;
    std::optional<BatchActionRequest> pendingBatchActionRequest_;
    std::shared_ptr<ScanCancellationToken> activeActionToken_;
    ActionExecutor::Services actionServices_;
    ToolUsageStore toolUsageStore_;
    std::optional<ToolLaunch> activeToolLaunch_;
    std::vector<ToolUsageRecord> frequentTools_;
    std::shared_ptr<SimilarImageReviewModel> pendingSimilarImageCompare_;
    bool isPreparingSimilarImageCompare_ = false;
    std::string similarImageCompareMessage_;
    std::shared_ptr<ViewModelCompareScheduler> compareScheduler_;
    std::string settingsSaveMessage_;
    std::string newExcludedPath_;
    std::string excludedPathProblem_;
    std::string newExcludedAppBundleIdentifier_;
    std::string newIgnoredCandidateKey_;
    std::string newIgnoredGroupKey_;
    std::vector<AppRecord> installedApps_;
    bool isScanningAppInventory_ = false;
    std::string appInventoryMessage_;
    bool appEnrichmentInProgress_ = false;
    std::set<std::string> enrichedAppPaths_;
    std::uint64_t appEnrichmentGeneration_ = 0;
    // Set when a newer load replaces the current one: its queued detail jobs then do nothing.
    std::shared_ptr<std::atomic<bool>> appEnrichmentCancelled_;
    std::string appUninstallMessage_;
    bool isPreparingAppUninstall_ = false;
    std::optional<PendingAppUninstallAction> pendingAppUninstall_;
    bool isPreparingTrashReview_ = false;
    bool isTrashEmptyingRequested_ = false;
    std::optional<TrashReview> trashReview_;
    std::string trashReviewMessage_;
    ScanContext trashReviewContext() const;
    std::vector<QuarantineRecord> quarantineRecords_;
    std::optional<QuarantineRecord> pendingQuarantineRestore_;
    std::string quarantineMessage_;
    std::filesystem::path applicationBundle_;
    std::optional<std::string> applicationBundleIdentifier_;
    std::shared_ptr<SecureTokenStoring> tokenStore_;
    HttpsSessionConfiguration httpsSession_;
    std::string accountEmailInput_;
    std::string accountIDInput_;
    std::string accountAuthorizationCodeInput_;
    std::string accountBackendURLInput_;
    std::string accountMessage_;
    std::optional<AccountConfirmationAction> pendingAccountConfirmationAction_;
    bool pendingClearActivityConfirmation_ = false;
    std::string activityMessage_;
    std::string permissionRepairMessage_;
    MenuLoginItemState menuLoginItemState_;
    std::string menuLoginItemMessage_;
    std::vector<DatabaseStatusCard> databaseStatusCards_;
    RealtimeProtectionSnapshot realtimeProtectionSnapshot_;
    std::vector<RealtimeDetectionRecord> realtimeDetections_;
    // At most one: a new observation replaces the running one, a stop ends it.
    std::unique_ptr<RealtimeProtectionObservation> realtimeEventObservation_;
    std::shared_ptr<const AppUpdateInstaller> updateInstaller_;
    std::optional<AppUpdateInstallRequest> pendingAppUpdateInstall_;
    std::string appUpdateInstallMessage_;
    std::string selectedToolQuery_;
    // Readiness refreshes: the newest request's number, how many are still out, the last answer
    // of the desktop's notification service, and a count of activity-log publications (a refresh
    // whose log read is older than one published meanwhile reloads instead of adopting it).
    std::uint64_t readinessGeneration_ = 0;
    int pendingReadinessRefreshes_ = 0;
    bool notificationsAuthorized_ = false;
    std::uint64_t activityGeneration_ = 0;
    // Likewise for the login item's state, which the settings operations read on the main thread.
    std::uint64_t menuLoginItemGeneration_ = 0;

    std::shared_ptr<ScanCancellationToken> activeScanToken_;
    QTimer scanTimer_;
    QThreadPool workers_;
    // Readiness refreshes and the widget snapshot: one at a time, in order.
    QThreadPool readinessWorkers_;
    // Action runs, the application inventory and one application's details on demand.
    QThreadPool actionWorkers_;
    // The details of the current inventory load, at most four at once.
    QThreadPool appEnrichmentWorkers_;

    // ---- The report's derivations for the screens (ReportDerivation.hpp)
public:
    // Runs `derive` with the report and plan of each scan started from now on while `owner` lives:
    // on the scan's worker, its adoption on the main thread just before `reportChanged`. Adoptions
    // run in the order the derivations were added.
    void addReportDerivation(QObject* owner, ReportDerivation derive);

private:
    std::shared_ptr<const std::vector<RegisteredReportDerivation>> liveReportDerivations();
    void adoptReportDerivations(ScanOutcome& outcome);

    std::vector<RegisteredReportDerivation> reportDerivations_;

    // ---- The activity log's operations (CorvaneViewModelActivity.cpp)
public:
    // Records the dismissal in the activity log (a write that fails is dropped: the log is read
    // back unchanged), reloads the log and rebuilds the summary.
    void dismissRecommendation(const RecommendationActivityItem& item);
    // The same for the active recommendation with this id; an id no longer active does nothing.
    Q_INVOKABLE void dismissRecommendation(const QString& id);
    // The screen's Export: writes the export file and, when that worked, shows it in the file
    // manager. False when the export failed. Either way activityMessage says where it wrote (and
    // that the file manager could not show it) or why it could not.
    Q_INVOKABLE bool exportActivityAndReveal();
    // The same to the file the user chose in the save dialog (a local file; anything else is
    // refused with a sentence), and where that dialog proposes to save: the export's name in the
    // home's Documents folder (HomeLayout's user folder).
    Q_INVOKABLE bool exportActivityToAndReveal(const QUrl& file);
    Q_INVOKABLE QUrl activityExportSuggestion() const;
    // The home folder, where the file pickers open.
    Q_INVOKABLE QUrl homeFolderUrl() const;

    // ---- What the module screen lists, and the tool scope (CorvaneViewModelModuleScreen.cpp)
public:
    // Where the module stands in the running scan, and what its screen lists: in a scan the live
    // findings of the module once it has finished (none before), else candidates(module); the
    // live issues of the module in a scan, else the report's.
    ModuleScanFacts moduleScanFacts(CorvaneModule module) const;
    std::vector<ScanCandidate> moduleScreenCandidates(CorvaneModule module) const;
    std::vector<ScanIssue> moduleScreenIssues(CorvaneModule module) const;
    // A workflow tile: launches the catalogue's tool of that raw id; an unknown id does nothing.
    Q_INVOKABLE void launchToolNamed(const QString& toolRawID);
    // The tool banner's exit: ends the tool scope and says that every finding shows again.
    Q_INVOKABLE void exitToolScope();

    // ---- Settings blocks: account, exclusions, scheduling (CorvaneViewModelSettingsBlocks.cpp)
public:
    // The stored sign-in record as last read or written by an account operation; none until then.
    const std::optional<AccountRecord>& accountSnapshot() const { return accountSnapshot_; }
    // Reads the stored sign-in record once, when the settings screen first shows; later calls do
    // nothing (the account operations republish it themselves).
    Q_INVOKABLE void loadAccountSnapshotIfNeeded();
    // "Delete account data": asks the root view for its confirmation; sends nothing.
    Q_INVOKABLE void requestAccountDataDeletionConfirmation();
    // The "Add" of the list editor of the set stored under `key` (excludedPaths, ...).
    Q_INVOKABLE void addExclusionEntry(const QString& key);
    // The services' schedule runner, or, when they have none (stand-ins), one over this view
    // model's files whose timer never starts; made once, so every scheduling block shares it.
    const std::shared_ptr<MaintenanceScheduleRunner>& maintenanceScheduleRunner();

private:
    void publishAccountSnapshot(std::optional<AccountRecord> record);
    std::optional<AccountRecord> accountSnapshot_;
    bool accountSnapshotLoaded_ = false;
    std::shared_ptr<MaintenanceScheduleRunner> schedulingRunner_;

};

} // namespace corvane::app
