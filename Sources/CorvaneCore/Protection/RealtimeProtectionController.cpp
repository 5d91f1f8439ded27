/*
 * Turns start, stop, pause and resume into a phase, an engine and an explanation, and keeps those
 * three in step with the file watcher. Public operations do their work inside one block on the
 * serial queue, so the methods ending in Locked expect to be on that queue already. A start stops
 * the old watcher, works out the roots and hands the watcher callbacks that carry the current
 * generation number; reports come back as queued work with that number. State changes go out
 * through emitLocked, and persistStateLocked saves the status at a start and at a stop. The
 * factory at the end wires the controller to the app's real paths, scanner and edition.
 */
#include "CorvaneCore/Protection/RealtimeProtectionController.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "CorvaneCore/Foundation/BrowserProfileLocations.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Files/LargeFileClassification.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Platform/NoFollowFileOperations.hpp"
#include "CorvaneCore/Protection/GuardScanner.hpp"
#include "CorvaneCore/Protection/MalwareDatabase.hpp"

namespace corvane {

namespace {

// An empty path stays empty instead of being standardized, so a folder that was not configured
// remains recognisable; start relies on this when it skips empty roots.
std::string realtimeStandardized(const std::filesystem::path& path) {
    if (path.empty()) return {};
    return FileSystemUtilities::standardizedPath(path).string();
}

} // namespace

// The constructor is private, so std::make_shared cannot reach it and plain new is used. The
// object must be owned by a shared_ptr, because startWatcherLocked takes weak_from_this.
std::shared_ptr<RealtimeProtectionController> RealtimeProtectionController::create(
    RealtimeProtectionConfiguration configuration) {
    return std::shared_ptr<RealtimeProtectionController>(new RealtimeProtectionController(std::move(configuration)));
}

// Members are initialised in their declaration order in the class, not in the order written here:
// the first status needs the policy and the entitlement flag, and the stored state needs the
// store, so those must stay declared earlier. The limits are written so that odd input falls to
// the minimum: a debounce of 0.005, a negative one or NaN gives 0.01, and a batch size of 0 or -5
// gives 1. Until a start, the status is the policy's answer for default settings.
RealtimeProtectionController::RealtimeProtectionController(RealtimeProtectionConfiguration configuration)
    : events_(std::make_shared<RealtimeProtectionEventStream>()),
      watcher_(std::move(configuration.watcher)),
      scanner_(std::move(configuration.scanner)),
      stateStore_(std::move(configuration.stateStore)),
      activityStore_(std::move(configuration.activityStore)),
      safetyEvaluator_(std::move(configuration.safetyEvaluator)),
      realtimePolicy_(configuration.realtimePolicy),
      debounceInterval_(configuration.debounceInterval > 0.01 ? configuration.debounceInterval : 0.01),
      maximumFilesPerBatch_(configuration.maximumFilesPerBatch < 2 ? 1 : configuration.maximumFilesPerBatch),
      homeDirectory_(std::move(configuration.homeDirectory)),
      watchedRootsOverride_(std::move(configuration.watchedRoots)),
      quarantineDirectory_(realtimeStandardized(configuration.quarantineDirectory)),
      ownSupportDirectory_(realtimeStandardized(configuration.ownSupportDirectory)),
      archiveWorkingDirectory_(realtimeStandardized(configuration.archiveWorkingDirectory)),
      endpointSecurityEntitled_(configuration.endpointSecurityEntitled),
      malwareScanningEnabled_(configuration.malwareScanningEnabled),
      homeLayout_(std::move(configuration.homeLayout)),
      maximumPendingPaths_(configuration.maximumPendingPaths),
      currentStatus_(realtimePolicy_.status(CorvaneSettings{}, endpointSecurityEntitled_)),
      explanation_(disabledExplanation),
      storedProtectionState_(stateStore_.load()),
      queue_(std::make_unique<SerialQueue>("com.corvane.realtime.controller")) {}

RealtimeProtectionController::~RealtimeProtectionController() {
    // Queued work holds the controller weakly and finds it gone; the watcher's callbacks as well.
    queue_.reset();
    // The watcher is shared and may outlive this object, so it is stopped explicitly and not left
    // to its own destructor.
    if (watcher_) watcher_->stop();
    // Listeners can hold the stream through eventStream() after the controller is gone; finishing
    // it is what tells them that no more events will come.
    events_->finish();
}

// ---------------------------------------------------------------- static members

std::vector<std::filesystem::path> RealtimeProtectionController::defaultWatchedRoots(
    const std::filesystem::path& homeDirectory, bool includeSystemRoots, const HomeLayout& layout) {
    // Candidates only: nothing here checks that a folder exists. Start drops missing ones and
    // sorts the rest, so the order of this list has no effect there.
    std::vector<std::filesystem::path> roots = {
        layout.userFolder(homeDirectory, UserFolder::downloads),
        homeDirectory / "Library/LaunchAgents",
        homeDirectory / "Library/Safari/Extensions",
        homeDirectory / "Library/Application Support/Google/Chrome/Default/Extensions",
    };
    if (layout.kind() == HomeLayoutKind::freedesktop) {
        // A name added here must be one that browserProfileLocation knows, because its result is
        // dereferenced directly. A browser without a Linux profile root adds no folder.
        for (const char* browser : {"Google Chrome", "Chromium"}) {
            if (auto profiles = browserLinuxProfileRoot(*browserProfileLocation(browser), layout, homeDirectory)) {
                roots.push_back(*profiles / "Default/Extensions");
            }
        }
        // Where programs register themselves to start at login.
        for (auto& startupFolder : layout.userStartupFolders()) roots.push_back(std::move(startupFolder));
    }
    if (includeSystemRoots) {
        for (const char* root : {"/Applications", "/Library/LaunchAgents", "/Library/LaunchDaemons"}) roots.emplace_back(root);
    }
    return roots;
}

// The engine decides first, and availability matters only when the engine is none. So stop, which
// sets the engine to none, gets the plain not-running text when the availability is available, and
// the disabled text when the setting is off.
std::string RealtimeProtectionController::realtimeExplanation(RealtimeProtectionEngine engine,
                                                              RealtimeMonitorAvailability availability,
                                                              bool endpointSecurityEntitled, HomeLayoutKind layout) {
    const bool desktop = layout == HomeLayoutKind::freedesktop;
    switch (engine) {
    case RealtimeProtectionEngine::fseventsSignatureWatch:
        if (desktop) return std::string(desktopWatchText);
        if (!endpointSecurityEntitled) return std::string(watchText);
        return std::string(watchText) +
               " An EndpointSecurity entitlement is present, but no EndpointSecurity client is integrated yet; "
               "monitoring remains FSEvents-based.";
    case RealtimeProtectionEngine::endpointSecurityReserved:
        return "Real-time monitoring is not running.";
    case RealtimeProtectionEngine::none:
        break;
    }
    // Reached only with engine none, since both other engines have returned above.
    switch (availability) {
    case RealtimeMonitorAvailability::disabledInSettings:
        return std::string(disabledExplanation);
    case RealtimeMonitorAvailability::available:
        return "Real-time monitoring is not running.";
    case RealtimeMonitorAvailability::missingEndpointSecurityEntitlement:
        if (desktop) return "Real-time monitoring is not running.";
        // Leaves the switch for the last return, so the entitlement text appears only outside the
        // freedesktop layout.
        break;
    }
    return "Real-time monitoring is not running. Kernel-level EndpointSecurity monitoring is blocked pending Apple "
           "entitlement approval.";
}

// ---------------------------------------------------------------- reading

RealtimeProtectionSnapshot RealtimeProtectionController::snapshot() const {
    RealtimeProtectionSnapshot result;
    // All fields are copied in one block on the queue, so the phase, engine and counts belong to
    // the same moment. Calling the single getters one after another does not give that.
    queue_->sync([&] { result = snapshotLocked(); });
    return result;
}

// Must run on the queue. Start calls it inside its own block, so the snapshot it returns cannot
// include a later change.
RealtimeProtectionSnapshot RealtimeProtectionController::snapshotLocked() const {
    RealtimeProtectionSnapshot snapshot;
    snapshot.phase = phase_;
    snapshot.engine = engine_;
    snapshot.availability = currentStatus_.availability;
    snapshot.endpointSecurityEntitled = endpointSecurityEntitled_;
    snapshot.explanation = explanation_;
    snapshot.watchedRoots = watchedRootPaths_;
    snapshot.detectionCount = static_cast<std::int64_t>(detectionsStorage_.size());
    snapshot.pendingFileCount = static_cast<std::int64_t>(pendingPaths_.size());
    snapshot.lastBatchScannedAt = lastBatchScannedAt_;
    snapshot.watchNotice = watchNotice_;
    return snapshot;
}

RealtimeProtectionPhase RealtimeProtectionController::currentPhase() const {
    RealtimeProtectionPhase result{};
    queue_->sync([&] { result = phase_; });
    return result;
}

RealtimeMonitorAvailability RealtimeProtectionController::availability() const {
    RealtimeMonitorAvailability result{};
    queue_->sync([&] { result = currentStatus_.availability; });
    return result;
}

std::vector<RealtimeDetectionRecord> RealtimeProtectionController::detections() const {
    std::vector<RealtimeDetectionRecord> result;
    // Copies the whole list, so the caller can go through it while the queue adds records.
    queue_->sync([&] { result = detectionsStorage_; });
    return result;
}

std::vector<RealtimeProtectionEvent> RealtimeProtectionController::recentEvents() const {
    std::vector<RealtimeProtectionEvent> result;
    queue_->sync([&] { result = recentEventsStorage_; });
    return result;
}

MalwareProtectionState RealtimeProtectionController::protectionState() const {
    MalwareProtectionState result;
    // This is the state loaded at creation or last saved with success; a failed save leaves it as
    // it was.
    queue_->sync([&] { result = storedProtectionState_; });
    return result;
}

void RealtimeProtectionController::setDetectionHandler(DetectionHandler handler) {
    queue_->sync([&] { detectionHandler_ = std::move(handler); });
}

// ---------------------------------------------------------------- operations

RealtimeProtectionSnapshot RealtimeProtectionController::start(const CorvaneSettings& settings) {
    RealtimeProtectionSnapshot result;
    queue_->sync([&] {
        // Worked out before the branches, because all three of them persist it.
        currentStatus_ = realtimePolicy_.status(settings, endpointSecurityEntitled_);
        // Makes reports from the previous watch stale: a notice queued under generation 4 finds 5
        // here and is dropped. Stopping the watcher alone would not be enough, since its callbacks
        // may already have queued work.
        ++generation_;
        cancelPendingFlushLocked();
        // Paths left from the previous watch may lie outside the new roots or under new
        // exclusions, so they are not carried over.
        pendingPaths_.clear();
        watchNotice_.reset();
        backlogNoticed_ = false;
        if (watcher_) watcher_->stop();

        // The edition is tested before the setting: where malware scanning is not available,
        // turning the monitor on still ends in the stopped phase.
        if (!malwareScanningEnabled_) {
            phase_ = RealtimeProtectionPhase::stopped;
            engine_ = RealtimeProtectionEngine::none;
            explanation_ = editionExplanation;
            // A save that fails emits its own event here, ahead of the two below.
            persistStateLocked(currentStatus_);
            emitLocked({RealtimeProtectionEvent::WatcherStartFailed{explanation_}});
            emitLocked({RealtimeProtectionEvent::PhaseChanged{RealtimeProtectionPhase::stopped}});
        } else if (!settings.malwareRealtimeMonitorEnabled) {
            phase_ = RealtimeProtectionPhase::idle;
            engine_ = RealtimeProtectionEngine::none;
            // The new settings are kept even though nothing is watched. Resume cannot start a
            // watch from them, because it also requires the paused phase.
            currentSettings_ = settings;
            excludedPaths_ = ExcludedPathMatcher(settings.excludedPaths, homeDirectory_);
            explanation_ = disabledExplanation;
            persistStateLocked(currentStatus_);
            emitLocked({RealtimeProtectionEvent::PhaseChanged{RealtimeProtectionPhase::idle}});
        } else {
            currentSettings_ = settings;
            excludedPaths_ = ExcludedPathMatcher(settings.excludedPaths, homeDirectory_);
            // An override replaces the defaults even when its list is empty; only an absent
            // override selects the default roots, here with the system folders included.
            const std::vector<std::filesystem::path> roots =
                watchedRootsOverride_ ? *watchedRootsOverride_ : defaultWatchedRoots(homeDirectory_, true, homeLayout_);
            // The set removes duplicates after standardizing, so two spellings that standardize to
            // one path give a single root, and it leaves the roots in ascending order.
            std::set<std::string> unique;
            for (const auto& root : roots) unique.insert(realtimeStandardized(root));
            watchedRootPaths_.clear();
            for (const auto& root : unique) {
                std::error_code error;
                // The error_code form makes a folder that cannot be examined count as missing
                // instead of throwing. A folder created later joins the list only at the next
                // start.
                if (!root.empty() && std::filesystem::exists(root, error)) watchedRootPaths_.push_back(root);
            }
            // Built in the same order as watchedRootPaths_, so the entries at one index name the
            // same folder, once as configured and once with links resolved.
            resolvedWatchedRoots_.clear();
            for (const auto& root : watchedRootPaths_) {
                resolvedWatchedRoots_.push_back(NoFollowFileOperations::fullyResolvedPath(root));
            }
            // Set before the explanation, which is chosen from the engine.
            engine_ = RealtimeProtectionEngine::fseventsSignatureWatch;
            explanation_ = realtimeExplanation(engine_, currentStatus_.availability, endpointSecurityEntitled_, homeLayout_.kind());
            // The phase may be set after the watcher starts, because callbacks only queue work and
            // this block occupies the queue until it ends. No report is handled before the phase
            // is watching.
            startWatcherLocked();
            phase_ = RealtimeProtectionPhase::watching;
            persistStateLocked(currentStatus_);
            emitLocked({RealtimeProtectionEvent::WatchingStarted{watchedRootPaths_, engine_, currentStatus_.availability,
                                                                 explanation_}});
            emitLocked({RealtimeProtectionEvent::PhaseChanged{RealtimeProtectionPhase::watching}});
        }
        result = snapshotLocked();
    });
    return result;
}

// Needs watchedRootPaths_ and generation_ to be final for this watch. Start fills them first;
// resume reuses both unchanged.
void RealtimeProtectionController::startWatcherLocked() {
    if (!watcher_) return;
    // A strong pointer in the callbacks would form a cycle from controller to watcher to callback
    // and back, and the destructor would never run.
    const std::weak_ptr<RealtimeProtectionController> weakSelf = weak_from_this();
    const std::uint64_t generation = generation_;
    watcher_->start(
        watchedRootPaths_,
        [weakSelf, generation](const std::vector<std::string>& paths) {
            if (auto self = weakSelf.lock()) {
                // The paths are copied into the queued work, since the callback's reference need
                // not outlive the call. The controller is locked a second time inside, because it
                // may be destroyed while the work waits.
                self->queue_->async([weakSelf, generation, paths] {
                    if (auto controller = weakSelf.lock()) controller->ingestLocked(paths, generation);
                });
            }
        },
        [weakSelf, generation](RealtimeWatchNotice notice) {
            if (auto self = weakSelf.lock()) {
                self->queue_->async([weakSelf, generation, notice] {
                    if (auto controller = weakSelf.lock()) controller->noticeLocked(notice, generation);
                });
            }
        });
}

void RealtimeProtectionController::stop() {
    queue_->sync([&] {
        ++generation_;
        if (watcher_) watcher_->stop();
        cancelPendingFlushLocked();
        pendingPaths_.clear();
        // Leaves only the queued block. A repeated stop therefore still clears the watcher and the
        // pending paths, but saves nothing and emits nothing. An idle controller does pass this
        // test and becomes stopped.
        if (phase_ == RealtimeProtectionPhase::stopped) return;
        phase_ = RealtimeProtectionPhase::stopped;
        engine_ = RealtimeProtectionEngine::none;
        explanation_ = realtimeExplanation(engine_, currentStatus_.availability, endpointSecurityEntitled_, homeLayout_.kind());
        persistStateLocked(currentStatus_);
        emitLocked({RealtimeProtectionEvent::PhaseChanged{RealtimeProtectionPhase::stopped}});
    });
}

void RealtimeProtectionController::pause() {
    queue_->sync([&] {
        if (phase_ != RealtimeProtectionPhase::watching) return;
        if (watcher_) watcher_->stop();
        // Only the scheduled batch is cancelled. The pending paths stay for resume, unlike in
        // stop, and generation_ does not change, so a notice queued just before the pause is still
        // accepted.
        cancelPendingFlushLocked();
        phase_ = RealtimeProtectionPhase::paused;
        emitLocked({RealtimeProtectionEvent::PhaseChanged{RealtimeProtectionPhase::paused}});
    });
}

void RealtimeProtectionController::resume() {
    queue_->sync([&] {
        // Anything but a paused watch is left alone, so a second resume does not start the watcher
        // twice.
        if (phase_ != RealtimeProtectionPhase::paused || !currentSettings_) return;
        startWatcherLocked();
        phase_ = RealtimeProtectionPhase::watching;
        engine_ = RealtimeProtectionEngine::fseventsSignatureWatch;
        // Asks the policy again with the settings kept from the last start. The roots and
        // exclusions are not recomputed; changing them takes a new start.
        currentStatus_ = realtimePolicy_.status(*currentSettings_, endpointSecurityEntitled_);
        explanation_ = realtimeExplanation(engine_, currentStatus_.availability, endpointSecurityEntitled_, homeLayout_.kind());
        emitLocked({RealtimeProtectionEvent::PhaseChanged{RealtimeProtectionPhase::watching}});
        // Pause cancelled the scheduled batch, so without this, paths kept over the pause would
        // have none scheduled until something else arranged it.
        if (!pendingPaths_.empty()) scheduleFlushLocked();
    });
}

// ---------------------------------------------------------------- on the queue

void RealtimeProtectionController::emitLocked(RealtimeProtectionEvent event) {
    // Stored as a copy, because the event itself is moved into the stream at the end.
    recentEventsStorage_.push_back(event);
    if (recentEventsStorage_.size() > maximumRecentEvents) {
        // Drops the oldest entries and keeps the newest 100: with 101 stored, the range from begin
        // to end minus 100 holds just the first one.
        recentEventsStorage_.erase(recentEventsStorage_.begin(),
                                   recentEventsStorage_.end() - static_cast<std::ptrdiff_t>(maximumRecentEvents));
    }
    events_->yield(std::move(event));
}

void RealtimeProtectionController::persistStateLocked(const RealtimeMonitorStatus& status) {
    // Works on a copy, so fields not set here, such as those of the background scan, are written
    // back unchanged and a failed save leaves memory as it was.
    MalwareProtectionState copy = storedProtectionState_;
    copy.realtimeStatus = status;
    // Without a scanner the last known database version is kept, not cleared.
    copy.databaseVersion = scanner_ ? scanner_->databaseVersion() : copy.databaseVersion;
    // Whole seconds, as the file holds it, so the state in memory is the state on disk.
    copy.updatedAt = dateFromUnixSeconds(unixSeconds(std::chrono::system_clock::now()));
    try {
        stateStore_.save(copy);
        // Memory moves forward only after the save has returned without throwing.
        storedProtectionState_ = std::move(copy);
    } catch (const std::exception& error) {
        // The failure becomes an event and goes no further, so start and stop still complete when
        // the state cannot be written.
        emitLocked({RealtimeProtectionEvent::StatePersistenceFailed{error.what()}});
    }
}

// Does nothing when no batch is scheduled. The pending paths are left to the caller: start and
// stop clear them, pause keeps them.
void RealtimeProtectionController::cancelPendingFlushLocked() {
    if (pendingFlush_) pendingFlush_->cancel();
    pendingFlush_.reset();
}

void RealtimeProtectionController::noticeLocked(RealtimeWatchNotice notice, std::uint64_t generation) {
    if (generation != generation_) return;
    // Any notice other than eventsLost gets the watch limit text, so a new kind of notice needs
    // its own case here.
    watchNoticeLocked(notice == RealtimeWatchNotice::eventsLost ? eventsLostNotice : watchLimitNotice);
}

void RealtimeProtectionController::watchNoticeLocked(std::string_view message) {
    // Holds only the latest notice, shown in snapshots until the next start clears it; the event
    // below records each one separately.
    watchNotice_ = std::string(message);
    emitLocked({RealtimeProtectionEvent::WatchNotice{std::string(message)}});
}

// ---------------------------------------------------------------- the app's controller

std::shared_ptr<RealtimeProtectionController> makeRealtimeProtectionController(
    const CorvanePaths& paths, std::shared_ptr<const GuardScanner> guardScanner,
    std::optional<ActivityStore> activityStore) {
    // Read once and used twice, for a scanner made here and for the controller, so the two agree
    // on whether scanning is available.
    const bool malwareScanningEnabled = CorvaneDistributionPolicy::current().enablesMalwareScanner();
    // A scanner passed in is used as it is; the database is loaded only when there is none.
    if (!guardScanner) {
        guardScanner = std::make_shared<const GuardScanner>(MalwareDatabaseStore::atDefaultLocation(paths).load(),
                                                            ArchiveMalwareScanner(), malwareScanningEnabled);
    }
    RealtimeProtectionConfiguration configuration;
    configuration.watcher = std::make_shared<FSEventsFileWatcher>(1.0);
    // Must come before the next line, which moves guardScanner away.
    configuration.archiveWorkingDirectory = guardScanner->archiveScanner().temporaryDirectory();
    configuration.scanner = std::make_shared<GuardSignatureFileScanner>(std::move(guardScanner));
    configuration.stateStore = ProtectionStateStore{paths.defaultProtectionStateURL()};
    configuration.activityStore = std::move(activityStore);
    configuration.safetyEvaluator = SafetyRuleEvaluator(SafetyRulePayload::defaultLocalRules(), paths.homeDirectory());
    // This wait comes on top of the watcher's 1.0 s latency, so a lone change can wait about three
    // seconds before its batch begins.
    configuration.debounceInterval = 2.0;
    configuration.maximumFilesPerBatch = 64;
    configuration.homeDirectory = paths.homeDirectory();
    // The quarantine folder is taken as the one that holds the catalog file, so moving the catalog
    // also moves the folder whose changes are ignored.
    configuration.quarantineDirectory = paths.defaultQuarantineCatalogURL().parent_path();
    configuration.endpointSecurityEntitled = EndpointSecurityEntitlementDetector().isEntitled();
    configuration.malwareScanningEnabled = malwareScanningEnabled;
    // No watchedRoots are set here, so start derives the default roots from this layout and the
    // home folder.
    configuration.homeLayout = HomeLayout::fromProcessEnvironment(paths.homeDirectory());
    configuration.ownSupportDirectory = paths.applicationSupportDirectory();
    return RealtimeProtectionController::create(std::move(configuration));
}

} // namespace corvane
