// The quarantine's list and its restore. The catalogue is the one record of what lies in
// quarantine; restoring goes through QuarantineStore::restore, whose checks (the item inside the
// quarantine folder, a safe and free original place, no link followed) decide, on a worker so a
// restore across file systems does not hold the window. Each restore, done or refused, is logged.

#include "CorvaneApp/Model/CorvaneViewModel.hpp"

#include <algorithm>

#include "CorvaneApp/Model/ViewModelSupport.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/Utf8Decoding.hpp"

namespace corvane::app {

namespace {

QuarantineStore quarantineStoreOf(const CorvanePaths& paths) {
    return QuarantineStore(paths.defaultQuarantineCatalogURL(), paths.homeDirectory());
}

// `restoredBytes`: what the item takes again where it was, which its quarantine counted as freed.
ActivityEvent restoreEvent(const QuarantineRecord& record, bool restored, const std::string& message,
                           std::int64_t restoredBytes) {
    ActivityEvent event;
    event.sizeBytes = restored ? restoredBytes : 0;
    event.date = std::chrono::system_clock::now();
    event.type = ActivityEventType::actionCompleted;
    event.module = CorvaneModule::guardModule;
    event.message = record.displayName + ": " + (restored ? "restored" : "not restored") + ". " + message;
    event.candidateCount = 1;
    event.metadata = {{"quarantineRecordID", record.id},
                      {"originalPath", record.originalPath},
                      {"status", restored ? std::string(ActivityStore::restoredStatus) : std::string("failed")},
                      {"behavior", std::string(ActivityStore::quarantineRestoreBehavior)}};
    if (record.signatureID) event.metadata["signatureID"] = *record.signatureID;
    return event;
}

} // namespace

void CorvaneViewModel::reloadQuarantine() {
    auto records = quarantineStoreOf(paths_).load();
    if (records == quarantineRecords_) return;
    quarantineRecords_ = std::move(records);
    if (pendingQuarantineRestore_ &&
        std::none_of(quarantineRecords_.begin(), quarantineRecords_.end(),
                     [&](const QuarantineRecord& record) { return record.id == pendingQuarantineRestore_->id; })) {
        pendingQuarantineRestore_.reset();
    }
    emit quarantineChanged();
}

void CorvaneViewModel::requestQuarantineRestore(const QString& recordID) {
    if (isExecutingActions_) return;
    const std::string id = recordID.toStdString();
    const auto found = std::find_if(quarantineRecords_.begin(), quarantineRecords_.end(),
                                    [&](const QuarantineRecord& record) { return record.id == id; });
    if (found == quarantineRecords_.end()) return;
    pendingQuarantineRestore_ = *found;
    emit quarantineChanged();
}

void CorvaneViewModel::cancelQuarantineRestore() {
    if (!pendingQuarantineRestore_) return;
    pendingQuarantineRestore_.reset();
    emit quarantineChanged();
}

void CorvaneViewModel::confirmQuarantineRestore() {
    if (!pendingQuarantineRestore_ || isExecutingActions_) return;
    const QuarantineRecord record = *pendingQuarantineRestore_;
    pendingQuarantineRestore_.reset();
    isExecutingActions_ = true;
    quarantineMessage_ = "Restoring " + record.displayName + "\u2026";
    emit quarantineChanged();
    emit actionStateChanged();

    const QuarantineStore store = quarantineStoreOf(paths_);
    const ActivityStore* activityStore = &activityStore_;
    const auto home = paths_.homeDirectory();
    actionWorkers_.start([this, store, record, activityStore, home]() {
        bool restored = false;
        std::int64_t restoredBytes = 0;
        std::string message;
        try {
            const auto destination = store.restore(record.id);
            restored = true;
            if (const auto facts = FileSystemUtilities::metadata(destination)) restoredBytes = facts->allocatedSize;
            message = "Restored to " + decodeUtf8Replacing(FileSystemUtilities::pathRelativeToHome(destination, home)) + ".";
        } catch (const std::exception& error) {
            // The catalogue's refusals are plain sentences; nothing on disk changed for them.
            message = std::string("Not restored: ") + error.what();
        }
        try {
            activityStore->append(restoreEvent(record, restored, message, restoredBytes));
        } catch (const std::exception&) {
        }
        auto events = activityStore->load();
        QMetaObject::invokeMethod(
            this,
            [this, message, restored, originalPath = record.originalPath, events = std::move(events)]() mutable {
                isExecutingActions_ = false;
                quarantineMessage_ = message;
                activityEvents_ = std::move(events);
                refreshActivitySummary();
                reloadQuarantine();
                if (restored) refreshAfterRestore(originalPath);
                emit quarantineChanged();
                emit actionStateChanged();
            },
            Qt::QueuedConnection);
    });
}

} // namespace corvane::app
