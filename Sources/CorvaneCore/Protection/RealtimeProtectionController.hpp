#pragma once

// The real-time signature watch. From the settings and the edition it decides whether watching
// is allowed and wanted; it watches a fixed set of folders through a RealtimeFileWatching, takes
// up the changed files that could carry a marker, scans them in debounced batches through a
// RealtimeFileScanning and turns every match into a detection record, an event, a call of the
// detection handler and an activity entry. It never changes a file: a detection proposes
// quarantine, which the user confirms in the action executor. Its status goes to
// protection-state.json at every start, at a stop that changes the phase and after a batch with
// detections; the background-scan fields are written back as this controller last knew them.
//
// Threads. Every field lives on one SerialQueue. Public operations run there synchronously; one
// called on that queue itself (from the detection handler) runs inline instead of waiting for
// itself, and a batch whose watch was stopped or restarted meanwhile ends after the current file.
// The watcher's callbacks only queue work there, holding the controller weakly. Events leave
// through `events()` (the newest 256 undelivered are kept) and `recentEvents()` (the last 100).
//
// Intake. A reported path is queued once it is under a watched root, not one of the system's own
// writes (the support folder, the quarantine folder, the archive scanner's working folder), not in
// a system-critical location and not excluded by the settings. Whatever its name: which files are
// read, and how, is the scanner's one rule (names and first bytes, as the on-demand scan reads).
// A file met again unchanged since it gave a detection (same item, size and modification time:
// a second report of one write, a change of its permissions) is not scanned again, so one change
// is one detection.
// The first path of a burst schedules a batch one debounce interval later; a batch takes the
// first `maximumFilesPerBatch` pending paths in ascending order and schedules the next while any
// are left. At most `maximumPendingPaths` wait; the rest are dropped with one notice per watch.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/ActivityStore.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/ExcludedPaths.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/SerialQueue.hpp"
#include "CorvaneCore/Platform/FSEventsFileWatcher.hpp"
#include "CorvaneCore/Protection/GuardSignatureFileScanner.hpp"
#include "CorvaneCore/Protection/MalwareProtectionState.hpp"
#include "CorvaneCore/Protection/ProtectionStateStore.hpp"
#include "CorvaneCore/Protection/RealtimeDetectionRecord.hpp"
#include "CorvaneCore/Protection/RealtimeProtectionEvent.hpp"
#include "CorvaneCore/Protection/RealtimeProtectionEventStream.hpp"
#include "CorvaneCore/Safety/SafetyRuleEvaluator.hpp"

namespace corvane {

class CorvanePaths;
class GuardScanner;

struct RealtimeProtectionConfiguration {
    std::shared_ptr<RealtimeFileWatching> watcher;
    std::shared_ptr<const RealtimeFileScanning> scanner;
    ProtectionStateStore stateStore;
    std::optional<ActivityStore> activityStore;
    SafetyRuleEvaluator safetyEvaluator{SafetyRulePayload::defaultLocalRules()};
    RealtimeMonitorPolicy realtimePolicy{};
    double debounceInterval = 2.0;         // above 0.01 kept, anything else 0.01
    std::int64_t maximumFilesPerBatch = 64; // below 2 becomes 1
    std::filesystem::path homeDirectory;
    std::optional<std::vector<std::filesystem::path>> watchedRoots; // replaces the default roots
    std::filesystem::path quarantineDirectory;
    bool endpointSecurityEntitled = false;
    bool malwareScanningEnabled = true;
    // Where the default roots stand (Downloads where the desktop puts it, the Linux browser folders).
    HomeLayout homeLayout = HomeLayout::macOS();
    // The system's own writes, never queued: its support folder (of the user the process runs as)
    // and the archive scanner's working folder.
    std::filesystem::path ownSupportDirectory;
    std::filesystem::path archiveWorkingDirectory;
    std::size_t maximumPendingPaths = 10'000;
};

class RealtimeProtectionController : public std::enable_shared_from_this<RealtimeProtectionController> {
public:
    static constexpr std::size_t maximumDetections = 200;
    static constexpr std::size_t maximumRecentEvents = 100;

    using DetectionHandler = std::function<void(const RealtimeDetectionRecord&, const ScanCandidate&)>;

    static constexpr std::string_view watchText =
        "Signature watch active via FSEvents (user space): new and changed files in watched folders are scanned "
        "against the local malware signature database. Kernel-level EndpointSecurity monitoring is blocked pending "
        "Apple entitlement approval, so Corvane cannot intercept execution or block writes, and changes made while "
        "the watch is stopped or paused are not seen. Detections are quarantine candidates and always require "
        "confirmation.";
    static constexpr std::string_view desktopWatchText =
        "Signature watch active via inotify (user space): new and changed files in watched folders are scanned "
        "against the local malware signature database. Corvane cannot intercept execution or block writes, and "
        "changes made while the watch is stopped or paused are not seen. Detections are quarantine candidates and "
        "always require confirmation.";
    static constexpr std::string_view editionExplanation =
        "Malware scanning is not available on this distribution channel, so the realtime signature watch cannot run.";
    static constexpr std::string_view disabledExplanation =
        "Real-time monitoring is disabled in settings. No file watching is active.";
    static constexpr std::string_view eventsLostNotice =
        "Real-time watch missed some file changes because too many arrived at once; run a scan to check the "
        "watched folders.";
    static constexpr std::string_view watchLimitNotice =
        "Real-time watch covers only part of the watched folders: the system limit of folder watches was reached.";
    static constexpr std::string_view backlogNotice =
        "Real-time watch is behind: more than 10,000 changed files are waiting; run a scan to check the watched "
        "folders.";

    // Created idle, watching nothing and writing nothing; the state file is read once here.
    static std::shared_ptr<RealtimeProtectionController> create(RealtimeProtectionConfiguration configuration);
    ~RealtimeProtectionController();
    RealtimeProtectionController(const RealtimeProtectionController&) = delete;
    RealtimeProtectionController& operator=(const RealtimeProtectionController&) = delete;

    RealtimeProtectionEventStream& events() const { return *events_; }
    // The same stream, for a listener that may outlive the controller (it then sees the end).
    std::shared_ptr<RealtimeProtectionEventStream> eventStream() const { return events_; }
    RealtimeProtectionSnapshot snapshot() const;
    RealtimeProtectionPhase currentPhase() const;
    RealtimeMonitorAvailability availability() const;
    std::vector<RealtimeDetectionRecord> detections() const;
    std::vector<RealtimeProtectionEvent> recentEvents() const;
    MalwareProtectionState protectionState() const;
    double debounceInterval() const { return debounceInterval_; }
    std::int64_t maximumFilesPerBatch() const { return maximumFilesPerBatch_; }

    void setDetectionHandler(DetectionHandler handler);

    RealtimeProtectionSnapshot start(const CorvaneSettings& settings);
    void stop();
    void pause();
    void resume();
    // Scans one batch now (when watching) instead of waiting for the debounce.
    void flushNow();

    // Downloads, ~/Library/LaunchAgents, the Safari and Chrome extension folders (and, in the
    // freedesktop layout, the Linux browsers' extension folders and the user's autostart and
    // systemd user folders, whose entries and units are inspected too), then with system roots
    // /Applications, /Library/LaunchAgents and /Library/LaunchDaemons.
    static std::vector<std::filesystem::path> defaultWatchedRoots(const std::filesystem::path& homeDirectory,
                                                                  bool includeSystemRoots,
                                                                  const HomeLayout& layout = HomeLayout::macOS());
    // Under the freedesktop layout the watch reads inotify and no kernel entitlement exists to
    // wait for: the texts say what the watch does and cannot do there.
    static std::string realtimeExplanation(RealtimeProtectionEngine engine, RealtimeMonitorAvailability availability,
                                           bool endpointSecurityEntitled, HomeLayoutKind layout);

    bool isOwnWrite(std::string_view path) const;
    bool isExcluded(std::string_view path) const;

private:
    explicit RealtimeProtectionController(RealtimeProtectionConfiguration configuration);

    // ---- on the queue
    void startWatcherLocked();
    void emitLocked(RealtimeProtectionEvent event);
    void persistStateLocked(const RealtimeMonitorStatus& status);
    RealtimeProtectionSnapshot snapshotLocked() const;
    void cancelPendingFlushLocked();
    void ingestLocked(const std::vector<std::string>& paths, std::uint64_t generation);
    void noticeLocked(RealtimeWatchNotice notice, std::uint64_t generation);
    void watchNoticeLocked(std::string_view message);
    void scheduleFlushLocked();
    void processPendingBatchLocked();
    void handleDetectionLocked(const ScanCandidate& candidate, const std::string& absolutePath);

    // Fixed at creation
    std::shared_ptr<RealtimeProtectionEventStream> events_;
    std::shared_ptr<RealtimeFileWatching> watcher_;
    std::shared_ptr<const RealtimeFileScanning> scanner_;
    ProtectionStateStore stateStore_;
    std::optional<ActivityStore> activityStore_;
    SafetyRuleEvaluator safetyEvaluator_;
    RealtimeMonitorPolicy realtimePolicy_;
    double debounceInterval_;
    std::int64_t maximumFilesPerBatch_;
    std::filesystem::path homeDirectory_;
    std::optional<std::vector<std::filesystem::path>> watchedRootsOverride_;
    std::string quarantineDirectory_;   // standardized
    std::string ownSupportDirectory_;   // standardized
    std::string archiveWorkingDirectory_; // standardized
    bool endpointSecurityEntitled_;
    bool malwareScanningEnabled_;
    HomeLayout homeLayout_;
    std::size_t maximumPendingPaths_;

    // On the queue
    RealtimeProtectionPhase phase_ = RealtimeProtectionPhase::idle;
    RealtimeProtectionEngine engine_ = RealtimeProtectionEngine::none;
    RealtimeMonitorStatus currentStatus_;
    std::string explanation_;
    std::optional<CorvaneSettings> currentSettings_;
    // The exclusions of `currentSettings_`, bound (and resolved) once when the settings are taken,
    // not for every changed file.
    ExcludedPathMatcher excludedPaths_;
    std::vector<std::string> watchedRootPaths_;
    // The same roots with every link resolved when the watch started: where their changes happen.
    std::vector<std::filesystem::path> resolvedWatchedRoots_;
    std::uint64_t generation_ = 0;
    std::set<std::string> pendingPaths_;
    // What each file that gave detections was when it was scanned.
    struct ScannedFileState {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modifiedNanoseconds = 0;
        bool operator==(const ScannedFileState&) const = default;
    };
    std::map<std::string, ScannedFileState> detectedFileStates_;
    std::optional<SerialQueue::DelayedItem> pendingFlush_;
    std::vector<RealtimeDetectionRecord> detectionsStorage_;
    std::vector<RealtimeProtectionEvent> recentEventsStorage_;
    std::optional<Date> lastBatchScannedAt_;
    MalwareProtectionState storedProtectionState_;
    DetectionHandler detectionHandler_;
    std::optional<std::string> watchNotice_;
    bool backlogNoticed_ = false;

    // Last, so that it is the first to go: no queued work outlives the fields it uses.
    std::unique_ptr<SerialQueue> queue_;
};

// The app's controller: a watcher with latency 1.0 s, the signature scanner over `guardScanner`
// (25 MiB, 1 MiB), protection-state.json, the built-in safety rules, debounce 2.0 s, 64 files a
// batch, the default roots of `paths`' home in the layout of this process's environment, the
// quarantine folder, no kernel-level entitlement and the edition's malware flag. Without a
// scanner, one is made from the verified database at the default location, as the one-pass scan
// does.
std::shared_ptr<RealtimeProtectionController> makeRealtimeProtectionController(
    const CorvanePaths& paths, std::shared_ptr<const GuardScanner> guardScanner,
    std::optional<ActivityStore> activityStore);

} // namespace corvane
