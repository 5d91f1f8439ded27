/*
 * Connects the tour's walk to the app's view model and preferences. Reading is lazy: a change only
 * marks the presentation stale and posts an announcement, and the next read gathers the input,
 * presents it and caches both the record and its map. User actions go the other way, through the
 * flow to apply() or straight to the view model. Both app objects are held by guarded pointers and
 * checked before use, since either may be gone.
 */
#include "CorvaneApp/OnboardingScreen/OnboardingModel.hpp"

#include "CorvaneApp/Model/AppPreferences.hpp"
#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneApp/OnboardingScreen/OnboardingPresentationVariant.hpp"

namespace corvane::app {

OnboardingModel::OnboardingModel(CorvaneViewModel& viewModel, AppPreferences* preferences, OnboardingStep initial,
                                 QObject* parent)
    : QObject(parent), viewModel_(&viewModel), preferences_(preferences), flow_(initial) {
    // The loop works because both signals have the same member-function type. Passing this as
    // context ends the connection when the model is destroyed.
    for (const auto signal : {&CorvaneViewModel::settingsChanged, &CorvaneViewModel::readinessChanged}) {
        connect(&viewModel, signal, this, [this] { markStale(); });
    }
}

// No length is passed, so the step names must stay null-terminated, as the table's literals are.
QString OnboardingModel::stepName() const { return QString::fromUtf8(toString(flow_.step()).data()); }

OnboardingInput OnboardingModel::input() const {
    OnboardingInput input;
    input.step = flow_.step();
    input.policy = CorvaneDistributionPolicy::current();
    input.layout = HomeLayout::processKind();
    // Without a view model, the step, policy and layout are still filled in and the rest keeps its
    // defaults.
    if (!viewModel_) return input;
    const auto& vm = *viewModel_;
    input.permissionReport = vm.permissionReport();
    for (const auto& item : OnboardingPresenter::listedItems(input.permissionReport)) {
        // A row without a repair (nothing the app can do for it here) offers no button.
        if (item.status != PermissionReadinessStatus::ready && item.repairAction != PermissionRepairAction::none) {
            // Keyed by the item's id, so the absence of an entry is what marks a row without a
            // repair button.
            input.repairActionTitles[item.id] = vm.repairPlan(item).primaryActionTitle;
        }
    }
    input.permissionRepairMessage = vm.permissionRepairMessage();
    input.depth = vm.settings().vellScanDepth;
    // The enabled modules go through the distribution policy, not straight from the settings.
    input.modules = input.policy.scanModules(vm.settings().enabledModules);
    return input;
}

// The flag is set at once and the signal is posted, so a read that comes before the announcement
// already rebuilds.
void OnboardingModel::markStale() {
    stale_ = true;
    notifier_.post(this, [this] { emit presentationChanged(); });
}

// Runs from const getters, hence the mutable fields. The flag is cleared last: if a rebuild
// throws, the next read tries again. Until something marks it stale, later reads return the cached
// values.
void OnboardingModel::refresh() const {
    if (!stale_) return;
    presentation_ = OnboardingPresenter::present(input());
    value_ = onboardingPresentationVariant(presentation_);
    stale_ = false;
}

// The reference points at the cached record, whose contents are replaced by the next rebuild; copy
// it to keep a snapshot.
const OnboardingPresentation& OnboardingModel::presentationRecord() const {
    refresh();
    return presentation_;
}

QVariantMap OnboardingModel::presentation() const {
    refresh();
    return value_;
}

void OnboardingModel::advance() {
    const auto before = flow_.step();
    apply(flow_.advance());
    // On the last step the effects run but the step does not move, so nothing is announced from
    // here.
    if (flow_.step() != before) markStale();
}

void OnboardingModel::goBack() {
    const auto before = flow_.step();
    flow_.goBack();
    // On the first step going back changes nothing, and the comparison avoids a needless rebuild.
    if (flow_.step() != before) markStale();
}

void OnboardingModel::skipSetup() { apply(OnboardingFlow::effects(OnboardingFinish::skipSetup)); }
void OnboardingModel::openDashboard() { apply(OnboardingFlow::effects(OnboardingFinish::openDashboard)); }
void OnboardingModel::editInSettings() { apply(OnboardingFlow::effects(OnboardingFinish::editInSettings)); }

void OnboardingModel::refreshChecks() {
    // Passes back the report and health the view model already holds, so the checks are redone
    // against those same values.
    if (viewModel_) viewModel_->refreshReadinessAndRecommendations(viewModel_->report(), viewModel_->health());
}

void OnboardingModel::repairPermission(const QString& requirementID) {
    if (viewModel_) viewModel_->repairPermission(requirementID);
}

// Applies the effects strictly in list order. A missing target skips only its own effect: without
// preferences the flag is not set, but the module is still selected and the scan still started.
void OnboardingModel::apply(const std::vector<OnboardingEffect>& effects) {
    // The screen may be taken down as soon as the flag is set; this object outlives that call.
    for (const auto& effect : effects) {
        // The pointers are tested again for each effect, because an earlier one may have led to an
        // object being destroyed.
        switch (effect.kind) {
        case OnboardingEffect::Kind::completeOnboarding:
            if (preferences_) preferences_->setHasCompletedOnboarding(true);
            break;
        case OnboardingEffect::Kind::selectModule:
            if (viewModel_) viewModel_->setSelectedModule(effect.module);
            break;
        case OnboardingEffect::Kind::runVellScan:
            if (viewModel_) viewModel_->runVellScan();
            break;
        }
    }
}

} // namespace corvane::app
