// The road from a reported change to a detection: intake, debounce, batches and detections.
// Everything here runs on the controller's queue.

#include <algorithm>
#include <chrono>
#include <cmath>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/ExcludedPaths.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Platform/NoFollowFileOperations.hpp"
#include "CorvaneCore/Protection/RealtimeProtectionController.hpp"

namespace corvane {

namespace {

// Compares whole path components: for folder "/home/a", "/home/a/x" matches because the character
// at index 7 is '/', while "/home/ab" has 'b' there and does not. "/" needs its own case because
// the character after it is already part of a name. Other folders must come without a trailing
// slash.
bool realtimeIntakeIsUnder(std::string_view path, std::string_view folder) {
    if (folder.empty()) return false;
    if (path == folder) return true;
    if (folder == "/") return path.starts_with('/');
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

} // namespace

// Without this, files the program writes to its own support, quarantine and archive folders would
// be queued for scanning like a user's changes. A folder left empty matches nothing.
bool RealtimeProtectionController::isOwnWrite(std::string_view path) const {
    return realtimeIntakeIsUnder(path, ownSupportDirectory_) || realtimeIntakeIsUnder(path, quarantineDirectory_) ||
           realtimeIntakeIsUnder(path, archiveWorkingDirectory_);
}

bool RealtimeProtectionController::isExcluded(std::string_view path) const {
    // Every form the settings accept (a full path, "~/…", a trailing slash) names the same folder.
    return !excludedPaths_.empty() && excludedPaths_.excluding(path).has_value();
}

void RealtimeProtectionController::ingestLocked(const std::vector<std::string>& paths, std::uint64_t generation) {
    // The generation tells one watch from the next: reports still on their way from an earlier
    // watch carry an old number and are ignored.
    if (generation != generation_ || phase_ != RealtimeProtectionPhase::watching || !currentSettings_ || paths.empty()) {
        return;
    }
    bool inserted = false;
    for (const auto& reported : paths) {
        // Standardized first, because the duplicate check and the prefix checks below all compare
        // plain text.
        const std::string path = FileSystemUtilities::standardizedPath(reported).string();
        if (pendingPaths_.count(path) > 0) continue;
        if (isOwnWrite(path)) continue;
        if (FileSystemUtilities::isInSystemCriticalPath(path)) continue;
        const bool underRoot = std::any_of(watchedRootPaths_.begin(), watchedRootPaths_.end(),
                                           [&](const std::string& root) { return realtimeIntakeIsUnder(path, root); });
        if (!underRoot) continue;
        if (isExcluded(path)) continue;
        // The cap limits new paths only; one that is already pending was skipped above. A path
        // over the cap is dropped, and the flag keeps a burst from raising a notice for each one.
        if (pendingPaths_.size() >= maximumPendingPaths_) {
            if (!backlogNoticed_) {
                backlogNoticed_ = true;
                watchNoticeLocked(backlogNotice);
            }
            continue;
        }
        pendingPaths_.insert(path);
        inserted = true;
    }
    // A flush already scheduled is left as it is, so a steady stream of changes cannot keep
    // postponing the scan: the delay runs from the first pending change.
    if (inserted && !pendingFlush_) scheduleFlushLocked();
}

void RealtimeProtectionController::scheduleFlushLocked() {
    cancelPendingFlushLocked();
    // The timer holds only a weak pointer, so a waiting flush does not keep the controller alive.
    const std::weak_ptr<RealtimeProtectionController> weakSelf = weak_from_this();
    const std::uint64_t generation = generation_;
    // The interval is in seconds and may be fractional: 0.5 becomes 500,000,000 ns.
    const auto delay = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(debounceInterval_));
    pendingFlush_ = queue_->asyncAfter(delay, [weakSelf, generation] {
        const auto self = weakSelf.lock();
        if (!self) return;
        // Cleared before processing, since ingestLocked() schedules nothing while a handle is
        // present.
        self->pendingFlush_.reset();
        if (generation == self->generation_ && self->phase_ == RealtimeProtectionPhase::watching) {
            self->processPendingBatchLocked();
        }
    });
}

// Runs on the queue and returns when the batch is done. It handles one batch only; paths beyond
// the batch limit go back to the timer.
void RealtimeProtectionController::flushNow() {
    queue_->sync([&] {
        cancelPendingFlushLocked();
        if (phase_ == RealtimeProtectionPhase::watching) processPendingBatchLocked();
    });
}

void RealtimeProtectionController::processPendingBatchLocked() {
    if (pendingPaths_.empty()) return;
    std::vector<std::string> batch;
    // Paths leave the pending set before they are scanned, so a later change to the same file can
    // queue it again.
    while (!pendingPaths_.empty() && static_cast<std::int64_t>(batch.size()) < maximumFilesPerBatch_) {
        batch.push_back(pendingPaths_.extract(pendingPaths_.begin()).value());
    }
    // Remembered here because a detection handler, called in the middle of the loop, can change
    // generation_.
    const std::uint64_t generation = generation_;
    std::int64_t scanned = 0;
    std::int64_t detections = 0;
    for (const auto& path : batch) {
        // The detection handler may have stopped or restarted the watch: this batch belongs to the
        // old one, so it ends here.
        if (generation != generation_) return;
        // A path whose folders now lead outside every watched folder (a watched folder renamed and
        // a link put in its place) names something the watch never saw change: it is not read.
        const auto resolved = NoFollowFileOperations::resolvingParentFolders(path);
        if (std::none_of(resolvedWatchedRoots_.begin(), resolvedWatchedRoots_.end(),
                         [&](const std::filesystem::path& root) { return FileSystemUtilities::isContained(resolved, root); })) {
            continue;
        }
        const auto metadata = FileSystemUtilities::metadata(path);
        // The file may be gone again by now, and folders themselves are not scanned.
        if (!metadata || metadata->isDirectory) continue;
        // Identifies the file's content cheaply by device, inode, size and modification time. It
        // is read before the scan, so a write during the scan that alters any of these makes the
        // stored state differ and the file is scanned again when next reported.
        const ScannedFileState state{metadata->deviceID, metadata->inode, metadata->logicalSize,
                                     metadata->contentModificationDate ? metadata->contentModificationDate.unixNanoseconds() : 0};
        if (const auto known = detectedFileStates_.find(path); known != detectedFileStates_.end()) {
            if (known->second == state) continue; // already reported as it is
            // The file changed since it was flagged, so the old entry goes: if a 10-byte file is
            // now 12 bytes, it is scanned anew and gets an entry again only if it is still
            // detected.
            detectedFileStates_.erase(known);
        }
        // Counted before the scan, so the batch's file count includes failed scans but not skipped
        // paths.
        ++scanned;
        std::vector<ScanCandidate> candidates;
        try {
            candidates = scanner_->scan(path, homeDirectory_);
        } catch (const std::exception& error) {
            emitLocked({RealtimeProtectionEvent::ScanFailed{path, error.what()}});
            continue;
        }
        bool detected = false;
        for (const auto& candidate : candidates) {
            if (candidate.kind != CandidateKind::malwareThreat) continue;
            if (!detected) {
                detected = true;
                // Keeps the map bounded by giving up one entry. The file that loses its entry may
                // be reported again if it is touched unchanged.
                if (detectedFileStates_.size() >= maximumPendingPaths_) detectedFileStates_.erase(detectedFileStates_.begin());
                detectedFileStates_[path] = state;
            }
            handleDetectionLocked(candidate, path);
            ++detections;
            if (generation != generation_) break;
        }
    }
    if (generation != generation_) return;
    lastBatchScannedAt_ = std::chrono::system_clock::now();
    emitLocked({RealtimeProtectionEvent::BatchScanned{scanned, *lastBatchScannedAt_}});
    // The state is written once per batch, not once per detection.
    if (detections > 0) persistStateLocked(currentStatus_);
    // With 450 paths pending and a limit of 200, batches of 200, 200 and 50 follow, each after
    // another debounce delay.
    if (!pendingPaths_.empty()) scheduleFlushLocked();
}

void RealtimeProtectionController::handleDetectionLocked(const ScanCandidate& candidate, const std::string& absolutePath) {
    // The record, the event and the handler all use the evaluated candidate, so they agree on
    // safety and behavior.
    const ScanCandidate evaluated = safetyEvaluator_.apply(candidate);
    const auto metadataText = [&](const char* key) -> std::optional<std::string> {
        const std::string* value = metadataValue(evaluated, key);
        return value ? std::optional<std::string>(*value) : std::nullopt;
    };

    RealtimeDetectionRecord record;
    record.detectedAt = std::chrono::system_clock::now();
    record.absolutePath = absolutePath;
    record.displayPath = evaluated.path ? *evaluated.path
                                        : FileSystemUtilities::pathRelativeToHome(absolutePath, homeDirectory_);
    record.signatureID = metadataText("signatureID");
    record.threatClass = metadataText("threatClass");
    record.confidence = metadataText("confidence");
    record.databaseVersion = metadataText("databaseVersion");
    if (!record.databaseVersion) record.databaseVersion = scanner_->databaseVersion();
    record.safety = evaluated.safety;
    record.proposedBehavior = evaluated.behavior;
    // Only a suggestion is recorded; nothing is moved here. For "a.bin" and a UUID starting with
    // 1b9d6bcd, the name is "1b9d6bcd-a.bin", which keeps files of the same name apart.
    if (evaluated.behavior == RemovalBehavior::quarantine && evaluated.safety != SafetyClassification::blocked) {
        record.proposedQuarantinePath = quarantineDirectory_ + "/" + makeUUID().substr(0, 8) + "-" +
                                        std::filesystem::path(absolutePath).filename().string();
    }
    record.autoActionTaken = false;
    record.engine = engine_;

    detectionsStorage_.push_back(record);
    if (detectionsStorage_.size() > maximumDetections) {
        // Removes from the front, so the newest maximumDetections records remain.
        detectionsStorage_.erase(detectionsStorage_.begin(),
                                 detectionsStorage_.end() - static_cast<std::ptrdiff_t>(maximumDetections));
    }
    emitLocked({RealtimeProtectionEvent::Detection{record, evaluated}});
    if (detectionHandler_) {
        // A copy: the handler may replace itself.
        const DetectionHandler handler = detectionHandler_;
        // Runs synchronously on the queue and may stop or restart the watch; the activity entry
        // below is still written, and the batch loop checks the generation afterwards.
        handler(record, evaluated);
    }
    if (!activityStore_) return;

    ActivityEvent event;
    event.date = record.detectedAt;
    event.type = ActivityEventType::malwareIncident;
    event.module = CorvaneModule::guardModule;
    event.message = "Realtime signature watch flagged " + record.displayPath + " (" +
                    record.signatureID.value_or("unknown signature") + "). Quarantine requires confirmation.";
    event.sizeBytes = 0;
    event.candidateCount = 1;
    event.metadata = {
        {"source", "fseventsSignatureWatch"},
        {"signatureID", record.signatureID.value_or("")},
        {"threatClass", record.threatClass.value_or("")},
        {"databaseVersion", *record.databaseVersion},
        {"path", absolutePath},
        {"autoActionTaken", "false"},
        {"kernelLevelProtection", "false"},
    };
    // A failed log write is reported as an event and goes no further, so the detection stands and
    // the batch continues.
    try {
        activityStore_->append(event);
    } catch (const std::exception& error) {
        emitLocked({RealtimeProtectionEvent::StatePersistenceFailed{std::string("Activity log append failed: ") +
                                                                    error.what()}});
    }
}

} // namespace corvane
