#include "CorvaneApp/ActivityScreen/ActivityScreenPublisher.hpp"

#include "CorvaneApp/ActivityScreen/ActivityPresentationVariant.hpp"
#include "CorvaneApp/Model/CorvaneViewModel.hpp"

namespace corvane::app {

ActivityScreenPublisher::ActivityScreenPublisher(CorvaneViewModel& viewModel, QObject* parent)
    : QObject(parent), viewModel_(viewModel) {
    for (const auto signal :
         {&CorvaneViewModel::reportChanged, &CorvaneViewModel::activityChanged, &CorvaneViewModel::settingsChanged,
          &CorvaneViewModel::readinessChanged, &CorvaneViewModel::healthChanged}) {
        connect(&viewModel, signal, this, &ActivityScreenPublisher::markStale);
    }
}

void ActivityScreenPublisher::markStale() {
    stale_ = true;
    notifier_.post(this, [this] { emit changed(); });
}

ActivityInput ActivityScreenPublisher::input() const {
    const auto& vm = viewModel_;
    ActivityInput in;
    in.report = vm.report() ? &*vm.report() : nullptr;
    in.reportModules = vm.reportModules();
    in.summary = vm.activitySummary();
    in.currentRecommendations = vm.recommendations();
    if (vm.healthScorePublished()) {
        in.currentScore = vm.healthScore();
        if (!vm.health().reasons.empty()) in.currentReason = vm.health().reasons.front();
    }
    in.events = vm.activityEvents();
    in.message = vm.activityMessage();
    in.preferredLocaleIdentifier = vm.settings().preferredLocaleIdentifier;
    in.policy = CorvaneDistributionPolicy::current();
    in.layout = HomeLayout::processKind();
    return in;
}

void ActivityScreenPublisher::refresh() const {
    if (!stale_) return;
    presentation_ = ActivityPresenter::present(input());
    value_ = activityPresentationVariant(presentation_);
    stale_ = false;
}

const ActivityPresentation& ActivityScreenPublisher::presentation() const {
    refresh();
    return presentation_;
}

const QVariantMap& ActivityScreenPublisher::value() const {
    refresh();
    return value_;
}

} // namespace corvane::app
