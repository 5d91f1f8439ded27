#include "CorvaneApp/SettingsScreen/SettingsPublisher.hpp"

#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneApp/SettingsScreen/SettingsPresentationVariant.hpp"

namespace corvane::app {

SettingsPublisher::SettingsPublisher(CorvaneViewModel& viewModel, QObject* parent)
    : QObject(parent), viewModel_(viewModel) {
    connect(&viewModel, &CorvaneViewModel::settingsChanged, this, [this] { markStale(true); });
    for (const auto signal : {&CorvaneViewModel::exclusionFieldsChanged, &CorvaneViewModel::readinessChanged,
                              &CorvaneViewModel::accountChanged}) {
        connect(&viewModel, signal, this, [this] { markStale(false); });
    }
}

void SettingsPublisher::markStale(bool settingsChanged) {
    stale_ = true;
    settingsStale_ = settingsStale_ || settingsChanged;
    notifier_.post(this, [this] { emit changed(); });
}

void SettingsPublisher::readContext(SettingsInput& input) const {
    const auto& vm = viewModel_;
    input.policy = CorvaneDistributionPolicy::current();
    input.layout = HomeLayout::processKind();
    input.permissionReport = vm.permissionReport();
    input.repairActionTitles.clear();
    for (const auto& item : input.permissionReport.items) {
        // A row without a repair (nothing the app can do for it here) offers no button.
        if ((item.status == PermissionReadinessStatus::needsAction || item.status == PermissionReadinessStatus::unavailable) && item.repairAction != PermissionRepairAction::none) {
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
    input.excludedPathProblem = vm.excludedPathProblem();
    input.newExcludedAppBundleIdentifier = vm.newExcludedAppBundleIdentifierText().toStdString();
    input.newIgnoredCandidateKey = vm.newIgnoredCandidateKeyText().toStdString();
    input.newIgnoredGroupKey = vm.newIgnoredGroupKeyText().toStdString();
    input.accountSnapshot = vm.accountSnapshot();
    input.accountMessage = vm.accountMessage();
}

void SettingsPublisher::refresh() const {
    if (!stale_) return;
    if (settingsStale_) {
        input_.settings = viewModel_.settings();
        lists_.follow(input_.settings);
        settingsStale_ = false;
    }
    readContext(input_);
    presentation_ = SettingsScreenPresenter::present(input_, lists_);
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

void SettingsPublisher::setScanCategoryPreset(const QString& preset) {
    CorvaneSettings edited = viewModel_.settings();
    if (preset == "all") edited.enabledScanCategories = CorvaneSettings::allScanCategories();
    else if (preset == "essentials") edited.enabledScanCategories = essentialScanCategories();
    else return;
    if (edited != viewModel_.settings()) viewModel_.setSettings(std::move(edited));
}

bool SettingsPublisher::setMenuThreshold(const QString& key, qint64 value) {
    for (const auto& spec : menuThresholdSpecs()) {
        if (key != QLatin1String(spec.key)) continue;
        if (value < spec.minimum || value > spec.maximum) return false;
        CorvaneSettings edited = viewModel_.settings();
        edited.*spec.field = spec.gigabytes ? value * kGigabyte : value;
        if (edited != viewModel_.settings()) viewModel_.setSettings(std::move(edited));
        return true;
    }
    return false;
}

} // namespace corvane::app
