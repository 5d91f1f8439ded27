#include "CorvaneApp/ModuleScreen/Panels/LocalAIPanelPublisher.hpp"

#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneApp/ModuleScreen/Panels/LocalAIPanelVariant.hpp"

namespace corvane::app {

LocalAIPanelPublisher::LocalAIPanelPublisher(CorvaneViewModel& viewModel, QObject* parent)
    : QObject(parent), viewModel_(&viewModel) {
    for (const auto signal : {&CorvaneViewModel::selectedModuleChanged, &CorvaneViewModel::reportChanged,
                              &CorvaneViewModel::settingsChanged, &CorvaneViewModel::scanStateChanged,
                              &CorvaneViewModel::actionStateChanged}) {
        connect(&viewModel, signal, this, &LocalAIPanelPublisher::markStale);
    }
}

void LocalAIPanelPublisher::markStale() {
    stale_ = true;
    notifier_.post(this, [this] { if (refresh()) emit changed(); });
}

LocalAIPanelInput LocalAIPanelPublisher::input() const {
    LocalAIPanelInput in;
    if (!viewModel_) return in;
    const auto& vm = *viewModel_;
    if (vm.selectedModule() == CorvaneModule::localAI) in.candidates = vm.moduleScreenCandidates(CorvaneModule::localAI);
    in.preferredLocaleIdentifier = vm.settings().preferredLocaleIdentifier;
    in.isExecutingActions = vm.isExecutingActions();
    in.layout = HomeLayout::processKind();
    return in;
}

bool LocalAIPanelPublisher::refresh() const {
    if (!stale_) return false;
    stale_ = false;
    auto in = input();
    const bool same = built_ && in.candidates == input_.candidates &&
                      in.preferredLocaleIdentifier == input_.preferredLocaleIdentifier &&
                      in.isExecutingActions == input_.isExecutingActions;
    if (same) return false;
    input_ = std::move(in);
    value_ = localAIPanelVariant(LocalAIPanelPresenter::present(input_));
    built_ = true;
    return true;
}

const QVariantMap& LocalAIPanelPublisher::presentation() const {
    refresh();
    return value_;
}

const ScanCandidate* LocalAIPanelPublisher::candidate(const QString& candidateID) const {
    refresh(); // the list the tiles were drawn from
    const std::string id = candidateID.toStdString();
    for (const auto& candidate : input_.candidates) {
        if (candidate.id == id) return &candidate;
    }
    return nullptr;
}

void LocalAIPanelPublisher::revealCandidate(const QString& candidateID) {
    const ScanCandidate* found = candidate(candidateID);
    if (!viewModel_ || !found || !found->path || found->path->empty()) return;
    const ScanCandidate chosen = *found;
    viewModel_->revealCandidateInFinder(chosen);
}

void LocalAIPanelPublisher::requestTrash(const QString& candidateID) {
    const ScanCandidate* found = candidate(candidateID);
    if (!viewModel_ || !found || viewModel_->isExecutingActions()) return;
    if (!LocalAIPanelPresenter::canRunPrimaryAction(*found)) return;
    const ScanCandidate chosen = *found;
    viewModel_->requestManualTrash(chosen);
}

} // namespace corvane::app
