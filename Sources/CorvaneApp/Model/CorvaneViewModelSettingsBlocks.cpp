// The settings screen's account, exclusions and scheduling blocks: what their controls call beyond
// the generic edits of the settings copy, and the schedule runner the scheduling block works on.

#include "CorvaneApp/Model/CorvaneViewModel.hpp"

#include "CorvaneCore/Backend/AccountSessionService.hpp"
#include "CorvaneCore/Maintenance/MaintenanceScheduleRunner.hpp"

namespace corvane::app {

void CorvaneViewModel::publishAccountSnapshot(std::optional<AccountRecord> record) {
    accountSnapshot_ = std::move(record);
    accountSnapshotLoaded_ = true;
    emit accountChanged();
}

void CorvaneViewModel::loadAccountSnapshotIfNeeded() {
    if (accountSnapshotLoaded_) return;
    // Reads only the record file; the token store is not touched.
    publishAccountSnapshot(
        AccountSessionService{AccountSessionService::defaultRecordURL(paths_), std::nullopt, nullptr}.loadRecord());
}

void CorvaneViewModel::requestAccountDataDeletionConfirmation() {
    loadAccountSnapshotIfNeeded();
    if (!canRequestAccountDataDeletion(accountSnapshot_)) {
        // Nothing to delete for: say so rather than ask to confirm a request that cannot be sent.
        accountMessage_ = kAccountDeletionNeedsSignIn;
        emit accountChanged();
        return;
    }
    setPendingAccountConfirmationAction(AccountConfirmationAction::deleteAccountData);
}

void CorvaneViewModel::addExclusionEntry(const QString& key) {
    if (key == "excludedPaths") addExcludedPath();
    else if (key == "excludedAppBundleIdentifiers") addExcludedAppBundleIdentifier();
    else if (key == "ignoredCandidateKeys") addIgnoredCandidateKey();
    else if (key == "ignoredGroupKeys") addIgnoredGroupKey();
}

const std::shared_ptr<MaintenanceScheduleRunner>& CorvaneViewModel::maintenanceScheduleRunner() {
    if (!schedulingRunner_) schedulingRunner_ = services_.schedules->runner();
    if (!schedulingRunner_) {
        // Stand-in services: a runner over this view model's own files whose timer never starts.
        schedulingRunner_ = MaintenanceScheduleRunner::make({MaintenanceScheduleStore::forUser(paths_),
                                                             MaintenanceScheduleRunStore::forUser(paths_),
                                                             MaintenanceScheduler({}, HomeLayout::processKind()),
                                                             std::make_shared<MaintenanceExecutorTaskRunner>(),
                                                             std::make_shared<InMemoryMaintenanceReminderDeliverer>(),
                                                             nullptr,
                                                             CorvaneDistributionPolicy::current(),
                                                             900,
                                                             {},
                                                             {},
                                                             MaintenancePowerPolicy{20}});
    }
    return schedulingRunner_;
}

} // namespace corvane::app
