#include "CorvaneApp/ModuleScreen/UninstallReviewPublisher.hpp"

#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneApp/ModuleScreen/UninstallReviewPresentationVariant.hpp"
#include "CorvaneApp/ModuleScreen/UninstallReviewPresenter.hpp"
#include "CorvaneApp/ModuleScreen/UninstallReviewRows.hpp"

namespace corvane::app {

UninstallReviewPublisher::UninstallReviewPublisher(CorvaneViewModel& viewModel, QObject* parent)
    : QObject(parent), viewModel_(viewModel), rows_(new UninstallReviewRows(this)) {
    for (const auto signal : {&CorvaneViewModel::appsChanged, &CorvaneViewModel::actionStateChanged,
                              &CorvaneViewModel::settingsChanged}) {
        connect(&viewModel, signal, this, &UninstallReviewPublisher::refresh);
    }
    refresh();
}

void UninstallReviewPublisher::refresh() {
    const auto& pending = viewModel_.pendingAppUninstall();
    UninstallReviewInput input;
    input.review = pending ? &*pending : nullptr;
    input.isExecutingActions = viewModel_.isExecutingActions();
    input.preferredLocaleIdentifier = viewModel_.settings().preferredLocaleIdentifier;
    input.layout = HomeLayout::processKind();
    // A review's identifier is new for every plan, so it stands for the plan in the key.
    std::string key = pending ? pending->id : std::string();
    key += input.isExecutingActions ? "|1|" : "|0|";
    key += input.preferredLocaleIdentifier;
    if (key == key_ && !value_.isEmpty()) return;
    key_ = std::move(key);
    auto presentation = UninstallReviewPresenter::present(input);
    value_ = uninstallReviewVariant(presentation);
    rows_->show(
        [&viewModel = viewModel_]() -> const PendingAppUninstallAction* {
            const auto& current = viewModel.pendingAppUninstall();
            return current ? &*current : nullptr;
        },
        presentation.reviewID, std::move(presentation.rowSources), input.preferredLocaleIdentifier, input.formatting,
        input.layout);
    emit changed();
}

QObject* UninstallReviewPublisher::rows() const { return rows_; }

} // namespace corvane::app
