// The settings screen's account, exclusions, menu alerts and scheduling blocks: the operations
// their controls call beyond the generic edits of the settings copy.

#include "CorvaneApp/Model/CorvaneViewModel.hpp"

#include "CorvaneApp/SettingsScreen/SchedulingSettingsModel.hpp"
#include "CorvaneApp/SettingsScreen/SettingsPresenter.hpp"
#include "CorvaneCore/Backend/AccountSessionService.hpp"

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
    setPendingAccountConfirmationAction(AccountConfirmationAction::deleteAccountData);
}

void CorvaneViewModel::addExclusionEntry(const QString& key) {
    if (key == "excludedPaths") addExcludedPath();
    else if (key == "excludedAppBundleIdentifiers") addExcludedAppBundleIdentifier();
    else if (key == "ignoredCandidateKeys") addIgnoredCandidateKey();
    else if (key == "ignoredGroupKeys") addIgnoredGroupKey();
}

void CorvaneViewModel::setScanCategoryPreset(const QString& preset) {
    CorvaneSettings edited = settings_;
    if (preset == "all") edited.enabledScanCategories = CorvaneSettings::allScanCategories();
    else if (preset == "essentials") edited.enabledScanCategories = essentialScanCategories();
    else return;
    if (edited != settings_) setSettings(std::move(edited));
}

bool CorvaneViewModel::setMenuThreshold(const QString& key, qint64 value) {
    for (const auto& spec : menuThresholdSpecs()) {
        if (key != QLatin1String(spec.key)) continue;
        if (value < spec.minimum || value > spec.maximum) return false;
        CorvaneSettings edited = settings_;
        edited.*spec.field = spec.gibibytes ? value * kGibibyte : value;
        if (edited != settings_) setSettings(std::move(edited));
        return true;
    }
    return false;
}

QObject* CorvaneViewModel::makeSchedulingSettingsModel() {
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
    return new SchedulingSettingsModel(schedulingRunner_);
}

} // namespace corvane::app
