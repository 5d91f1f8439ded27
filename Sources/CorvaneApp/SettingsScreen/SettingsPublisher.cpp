#include "CorvaneApp/SettingsScreen/SettingsPublisher.hpp"

#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneApp/SettingsScreen/SettingsPresentationVariant.hpp"

namespace corvane::app {

SettingsPublisher::SettingsPublisher(CorvaneViewModel& viewModel) : QObject(&viewModel), viewModel_(viewModel) {
    for (const auto signal : {&CorvaneViewModel::settingsChanged, &CorvaneViewModel::readinessChanged,
                              &CorvaneViewModel::accountChanged}) {
        connect(&viewModel, signal, this, [this] { markStale(); });
    }
}

void SettingsPublisher::markStale() {
    stale_ = true;
    notifier_.post(this, [this] { emit changed(); });
}

SettingsInput SettingsPublisher::input() const {
    const auto& vm = viewModel_;
    SettingsInput input;
    input.settings = vm.settings();
    input.policy = CorvaneDistributionPolicy::current();
    input.permissionReport = vm.permissionReport();
    for (const auto& item : input.permissionReport.items) {
        if (item.status == PermissionReadinessStatus::needsAction || item.status == PermissionReadinessStatus::unavailable) {
            input.repairActionTitles[item.id] = vm.repairPlan(item).primaryActionTitle;
        }
    }
    input.permissionRepairMessage = vm.permissionRepairMessage();
    input.databaseStatusCards = vm.databaseStatusCards();
    input.realtimeProtection = vm.realtimeProtectionSnapshot();
    input.menuLoginItem = vm.menuLoginItemState();
    input.settingsSaveMessage = vm.settingsSaveMessage();
    input.now = vm.currentDate();
    input.newExcludedPath = vm.newExcludedPathText().toStdString();
    input.newExcludedAppBundleIdentifier = vm.newExcludedAppBundleIdentifierText().toStdString();
    input.newIgnoredCandidateKey = vm.newIgnoredCandidateKeyText().toStdString();
    input.newIgnoredGroupKey = vm.newIgnoredGroupKeyText().toStdString();
    input.accountSnapshot = vm.accountSnapshot();
    input.accountMessage = vm.accountMessage();
    return input;
}

void SettingsPublisher::refresh() const {
    if (!stale_) return;
    presentation_ = SettingsScreenPresenter::present(input());
    value_ = settingsPresentationVariant(presentation_);
    stale_ = false;
}

const SettingsPresentation& SettingsPublisher::presentation() const {
    refresh();
    return presentation_;
}

const QVariantMap& SettingsPublisher::value() const {
    refresh();
    return value_;
}

} // namespace corvane::app
