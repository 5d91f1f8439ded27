#include "CorvaneApp/ReviewViews/TrashReviewPublisher.hpp"

#include <QtCore/QVariantList>

#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneApp/ReviewViews/TrashReviewPresenter.hpp"

namespace corvane::app {

namespace {

QString trashReviewText(const std::string& text) { return QString::fromStdString(text); }

} // namespace

QVariantMap trashReviewVariant(const TrashReviewPresentation& p) {
    QVariantList stats;
    for (const auto& stat : p.stats) {
        stats.append(QVariantMap{{QStringLiteral("label"), trashReviewText(stat.label)},
                                 {QStringLiteral("value"), trashReviewText(stat.value)}});
    }
    QVariantList bins;
    for (const auto& bin : p.bins) {
        bins.append(QVariantMap{{QStringLiteral("name"), trashReviewText(bin.name)},
                                {QStringLiteral("path"), trashReviewText(bin.path)},
                                {QStringLiteral("detail"), trashReviewText(bin.detail)},
                                {QStringLiteral("note"), trashReviewText(bin.note)}});
    }
    return {{QStringLiteral("presented"), p.presented},
            {QStringLiteral("measuring"), p.measuring},
            {QStringLiteral("title"), trashReviewText(p.title)},
            {QStringLiteral("subtitle"), trashReviewText(p.subtitle)},
            {QStringLiteral("stats"), stats},
            {QStringLiteral("bins"), bins},
            {QStringLiteral("emptyNote"), trashReviewText(p.emptyNote)},
            {QStringLiteral("message"), trashReviewText(p.message)},
            {QStringLiteral("closeTitle"), trashReviewText(p.closeTitle)},
            {QStringLiteral("emptyTitle"), trashReviewText(p.emptyTitle)},
            {QStringLiteral("emptyEnabled"), p.emptyEnabled},
            {QStringLiteral("emptyAccessibilityHint"), trashReviewText(p.emptyAccessibilityHint)},
            {QStringLiteral("confirming"), p.confirming},
            {QStringLiteral("confirmTitle"), trashReviewText(p.confirmTitle)},
            {QStringLiteral("confirmMessage"), trashReviewText(p.confirmMessage)},
            {QStringLiteral("confirmButtonTitle"), trashReviewText(p.confirmButtonTitle)}};
}

TrashReviewPublisher::TrashReviewPublisher(CorvaneViewModel& viewModel, QObject* parent)
    : QObject(parent), viewModel_(viewModel) {
    for (const auto signal : {&CorvaneViewModel::trashReviewChanged, &CorvaneViewModel::actionStateChanged,
                              &CorvaneViewModel::settingsChanged}) {
        connect(&viewModel, signal, this, &TrashReviewPublisher::refresh);
    }
    refresh();
}

void TrashReviewPublisher::refresh() {
    const auto& review = viewModel_.trashReview();
    TrashReviewInput input;
    input.preparing = viewModel_.isPreparingTrashReview();
    input.review = review ? &*review : nullptr;
    input.confirming = viewModel_.isTrashEmptyingRequested();
    input.isExecutingActions = viewModel_.isExecutingActions();
    input.message = viewModel_.trashReviewMessage();
    input.preferredLocaleIdentifier = viewModel_.settings().preferredLocaleIdentifier;
    auto value = trashReviewVariant(TrashReviewPresenter::present(input));
    if (value == value_) return;
    value_ = std::move(value);
    emit changed();
}

} // namespace corvane::app
