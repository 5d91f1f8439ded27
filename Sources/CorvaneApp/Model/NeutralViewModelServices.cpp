#include "CorvaneApp/Model/NeutralViewModelServices.hpp"

#include <memory>

#include "CorvaneCore/MenuSupport/MenuAgentStarter.hpp"

namespace corvane::app {
namespace {

class NeutralActivitySummary final : public ActivitySummaryBuilding {
public:
    ActivitySummary build(const std::vector<ActivityEvent>&, const CorvaneSettings& settings, Date now) const override {
        ActivitySummary summary;
        summary.generatedAt = now;
        summary.communicationsOptIn = settings.communicationsOptIn;
        return summary;
    }
};

class NeutralPermissions final : public PermissionReadinessEvaluating {
public:
    PermissionReadinessReport evaluate(const CorvaneSettings&, const ScanContext& context,
                                       const PermissionAppState&) const override {
        PermissionReadinessReport report;
        report.generatedAt = context.now;
        return report;
    }
};

class NeutralRecommendations final : public RecommendationProviding {
public:
    std::vector<CorvaneRecommendation> recommendations(const std::optional<ScanReport>&, const HealthSummary&,
                                                       const PermissionReadinessReport&, const CorvaneSettings&,
                                                       const SystemSnapshot&) const override {
        return {};
    }
};

class NeutralSystemMonitor final : public SystemMonitoring {
public:
    SystemSnapshot snapshot(const CorvaneSettings&, const std::optional<ScanReport>&) const override {
        SystemSnapshot snapshot;
        snapshot.generatedAt = std::chrono::system_clock::now();
        return snapshot;
    }
};

class NeutralRealtimeProtection final : public RealtimeProtectionControlling {
public:
    void startIfNeeded(const CorvaneSettings&) override {}
    void stop() override {}
    RealtimeProtectionSnapshot snapshot() const override {
        RealtimeProtectionSnapshot snapshot;
        snapshot.explanation = realtimeProtectionNotAvailableMessage;
        return snapshot;
    }
    std::vector<RealtimeDetectionRecord> detections() const override { return {}; }
    std::shared_ptr<RealtimeProtectionEventStream> eventStream() const override { return nullptr; }
    std::string statusMessage() const override { return realtimeProtectionNotAvailableMessage; }
};

// Nothing to ask: the answer is "not authorised", with the reason.
class NeutralNotifications final : public NotificationAuthorizing {
public:
    void requestAuthorization(std::function<void(Answer)> completion) override {
        completion(Answer{false, std::string(notificationsNotAvailableMessage)});
    }
};

class NeutralWidgetSnapshot final : public WidgetSnapshotWriting {
public:
    void refresh(const WidgetSnapshotInputs&) override {}
};

class NeutralSchedules final : public MaintenanceScheduleRunning {
public:
    void start() override {}
    std::optional<Date> nextScheduledRun() const override { return std::nullopt; }
};

// Opens nothing and says so: every request answers false.
class NeutralWorkspace final : public WorkspaceOpening {
public:
    bool openURL(const std::string&) override { return false; }
    bool revealInFileManager(const std::filesystem::path&) override { return false; }
    bool openFolder(const std::filesystem::path&) override { return false; }
};

class NeutralInstalledApplications final : public InstalledApplicationsReading {
public:
    std::vector<AppRecord> inventory(const ScanContext&, const std::string&) const override { return {}; }
    AppRecord enriched(const AppRecord& record, const ScanContext&) const override { return record; }
    AppUninstallPlan uninstallPlan(const AppRecord& record, const ScanContext&) const override {
        AppUninstallPlan plan;
        plan.app = record;
        return plan;
    }
};

// Starts and ends no agent; the autostart entry still starts it at the next login.
class NeutralMenuAgent final : public MenuAgentStarting {
public:
    MenuAgentStart startIfNotRunning(const std::filesystem::path&) override { return {}; }
    MenuAgentStop stopIfRunning() override { return {}; }
};

} // namespace

ViewModelServices withNeutralDefaults(ViewModelServices services) {
    if (!services.activitySummary) services.activitySummary = std::make_shared<NeutralActivitySummary>();
    if (!services.permissions) services.permissions = std::make_shared<NeutralPermissions>();
    if (!services.recommendations) services.recommendations = std::make_shared<NeutralRecommendations>();
    if (!services.systemMonitor) services.systemMonitor = std::make_shared<NeutralSystemMonitor>();
    // A factory left for the view model builds the watch over its archive-scan folder.
    if (!services.realtimeProtection && !services.makeRealtimeProtection) {
        services.realtimeProtection = std::make_shared<NeutralRealtimeProtection>();
    }
    if (!services.notifications) services.notifications = std::make_shared<NeutralNotifications>();
    if (!services.widgetSnapshot) services.widgetSnapshot = std::make_shared<NeutralWidgetSnapshot>();
    if (!services.schedules) services.schedules = std::make_shared<NeutralSchedules>();
    if (!services.workspace) services.workspace = std::make_shared<NeutralWorkspace>();
    if (!services.menuAgent) services.menuAgent = std::make_shared<NeutralMenuAgent>();
    if (!services.installedApplications) services.installedApplications = std::make_shared<NeutralInstalledApplications>();
    return services;
}

ViewModelServices neutralViewModelServices() { return withNeutralDefaults({}); }

} // namespace corvane::app
