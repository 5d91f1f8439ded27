#pragma once

// The view model's collaborators that belong to other subsystems: the activity summary, the
// permission checklist, recommendations, the system monitor, real-time protection, the desktop's
// notification service, the widget snapshot and the maintenance schedules. Each is one small
// interface here, so the view model is built and tested without them; until a subsystem lands,
// its neutral stand-in (NeutralViewModelServices.hpp) answers with no items and no readings and
// says plainly what is not available. The one-pass scan engine and the stores are not services:
// the view model owns them.
//
// Calls come from the main thread, except where an interface says a worker calls it: the system
// monitor, the checklist, the recommendations, the activity summary, the schedules' next run and
// the widget snapshot are read on the view model's workers, so those implementations keep no
// mutable state (or guard it).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneCore/Apps/AppRecord.hpp"
#include "CorvaneCore/Apps/AppUninstallPlan.hpp"
#include "CorvaneCore/Foundation/ActivityEvent.hpp"
#include "CorvaneCore/Foundation/CorvaneRecommendation.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Foundation/SystemSnapshot.hpp"
#include "CorvaneCore/Maintenance/PermissionReadiness.hpp"
#include "CorvaneCore/Protection/RealtimeDetectionRecord.hpp"
#include "CorvaneCore/Protection/RealtimeProtectionEvent.hpp"
#include "CorvaneCore/Protection/RealtimeProtectionEventStream.hpp"
#include "CorvaneCore/Scan/ActivitySummary.hpp"

namespace corvane {
class MaintenanceScheduleRunner;
class MenuAgentStarting;
}

namespace corvane::app {

class ActivitySummaryBuilding {
public:
    virtual ~ActivitySummaryBuilding() = default;
    virtual ActivitySummary build(const std::vector<ActivityEvent>& events, const CorvaneSettings& settings,
                                  Date now) const = 0;
};

// The two checklist facts that only the running app knows; the evaluator gathers the rest.
struct PermissionAppState {
    bool notificationsAuthorized = false;
    // The installed login item starts exactly the agent packaged with this app.
    bool menuBarLoginItemEnabled = false;
};

class PermissionReadinessEvaluating {
public:
    virtual ~PermissionReadinessEvaluating() = default;
    virtual PermissionReadinessReport evaluate(const CorvaneSettings& settings, const ScanContext& context,
                                               const PermissionAppState& appState) const = 0;
};

class RecommendationProviding {
public:
    virtual ~RecommendationProviding() = default;
    virtual std::vector<CorvaneRecommendation> recommendations(const std::optional<ScanReport>& report,
                                                               const HealthSummary& health,
                                                               const PermissionReadinessReport& permissions,
                                                               const CorvaneSettings& settings,
                                                               const SystemSnapshot& snapshot) const = 0;
};

class SystemMonitoring {
public:
    virtual ~SystemMonitoring() = default;
    virtual SystemSnapshot snapshot(const CorvaneSettings& settings, const std::optional<ScanReport>& lastReport) const = 0;
};

// The real-time signature watch. The view model mirrors its snapshot and detections; they are
// copies, safe to read from the main thread while the watch works on its own queue.
class RealtimeProtectionControlling {
public:
    virtual ~RealtimeProtectionControlling() = default;
    // Starts watching when the settings and the edition allow it; does nothing otherwise.
    virtual void startIfNeeded(const CorvaneSettings& settings) = 0;
    virtual void stop() = 0;
    virtual RealtimeProtectionSnapshot snapshot() const = 0;
    virtual std::vector<RealtimeDetectionRecord> detections() const = 0;
    // The watch's events; null when there is no watch to hear from.
    virtual std::shared_ptr<RealtimeProtectionEventStream> eventStream() const = 0;
    // One sentence for the protection status line.
    virtual std::string statusMessage() const = 0;
};

// Whether this user's desktop shows Corvane's notifications: here, whether the session's
// notification service (org.freedesktop.Notifications) answers. There is no per-program grant to
// ask for on this desktop, so asking and checking are the same probe. The answer may arrive on
// any thread, at most once per call.
class NotificationAuthorizing {
public:
    struct Answer {
        bool authorized = false;
        // Why nothing could be asked (no service, no session bus); absent for a plain no.
        std::optional<std::string> error;
    };
    virtual ~NotificationAuthorizing() = default;
    virtual void requestAuthorization(std::function<void(Answer)> completion) = 0;
};

// What the widget shows, as the dashboard shows it: copies of the view model's published values
// and the schedules' next run.
struct WidgetSnapshotInputs {
    std::optional<ScanReport> report;
    HealthSummary health;
    // Whether the app publishes `health`'s score (the dashboard's and the sidebar's rule): the
    // widget carries it only then.
    bool scorePublished = false;
    ActivitySummary activitySummary;
    PermissionReadinessReport permissionReport;
    std::vector<CorvaneRecommendation> recommendations;
    SystemSnapshot systemSnapshot;
    std::optional<Date> nextScheduledRunAt;
    Date now{};
    // Increases with every request of the view model; a writer drops one older than it wrote.
    std::uint64_t sequence = 0;
};

class WidgetSnapshotWriting {
public:
    virtual ~WidgetSnapshotWriting() = default;
    // Builds the widget's snapshot from the inputs and writes it once; never throws. Called on the
    // view model's workers, so it may block on the file system; calls may overlap, and one whose
    // sequence is older than the last written is dropped.
    virtual void refresh(const WidgetSnapshotInputs& inputs) = 0;
};

class MaintenanceScheduleRunning {
public:
    virtual ~MaintenanceScheduleRunning() = default;
    virtual void start() = 0;
    // The earliest next run of an enabled schedule, by the runner's own clock; none without one.
    // Called on a worker.
    virtual std::optional<Date> nextScheduledRun() const = 0;
    // The runner the settings screen's scheduling block works through; none in stand-ins.
    virtual std::shared_ptr<MaintenanceScheduleRunner> runner() const { return nullptr; }
};

// The desktop's hand-offs: opening an address, showing a file in the file manager, opening a
// folder. Each answers whether the desktop took the request; false when it refused, failed or
// has no handler (a System Settings address of another platform opens nowhere here).
class WorkspaceOpening {
public:
    virtual ~WorkspaceOpening() = default;
    virtual bool openURL(const std::string& url) = 0;
    virtual bool revealInFileManager(const std::filesystem::path& item) = 0;
    virtual bool openFolder(const std::filesystem::path& folder) = 0;
};

// The installed applications: the quick inventory and one record's details. Called from worker
// threads (the details of up to four applications at once), so implementations keep no mutable
// state.
class InstalledApplicationsReading {
public:
    virtual ~InstalledApplicationsReading() = default;
    // Names in the user's chosen locale ("de_DE") where an application has them.
    virtual std::vector<AppRecord> inventory(const ScanContext& context, const std::string& localeIdentifier) const = 0;
    virtual AppRecord enriched(const AppRecord& record, const ScanContext& context) const = 0;
    // The application with every support file tied to it, for review; only looks.
    virtual AppUninstallPlan uninstallPlan(const AppRecord& record, const ScanContext& context) const = 0;
};

struct ViewModelServices {
    std::shared_ptr<const ActivitySummaryBuilding> activitySummary;
    std::shared_ptr<const PermissionReadinessEvaluating> permissions;
    std::shared_ptr<const RecommendationProviding> recommendations;
    std::shared_ptr<const SystemMonitoring> systemMonitor;
    std::shared_ptr<RealtimeProtectionControlling> realtimeProtection;
    // Builds the real-time watch over the view model's private archive-scan folder, when
    // realtimeProtection is left empty (the app's own services do so).
    std::function<std::shared_ptr<RealtimeProtectionControlling>(const std::filesystem::path& archiveFolder)>
        makeRealtimeProtection;
    std::shared_ptr<NotificationAuthorizing> notifications;
    std::shared_ptr<WidgetSnapshotWriting> widgetSnapshot;
    std::shared_ptr<MaintenanceScheduleRunning> schedules;
    std::shared_ptr<WorkspaceOpening> workspace;
    std::shared_ptr<const InstalledApplicationsReading> installedApplications;
    // Starts the menu-bar agent in this session when its login item is switched on (freedesktop
    // layout); the neutral one starts nothing.
    std::shared_ptr<MenuAgentStarting> menuAgent;
};

} // namespace corvane::app
