#pragma once

// Keeps the Trash review sheet's `value` (QML's `Screens.trashReview.value`): the presentation of
// the view model's Trash review, rebuilt when the review, its confirmation, the executing flag or
// the locale changed.

#include <QtCore/QObject>
#include <QtCore/QVariantMap>

namespace corvane::app {

class CorvaneViewModel;
struct TrashReviewPresentation;

QVariantMap trashReviewVariant(const TrashReviewPresentation& presentation);

class TrashReviewPublisher final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap value READ value NOTIFY changed)

public:
    // Follows `viewModel`'s change signals; must not outlive it.
    explicit TrashReviewPublisher(CorvaneViewModel& viewModel, QObject* parent = nullptr);

    const QVariantMap& value() const { return value_; }

signals:
    void changed();

private:
    void refresh();

    CorvaneViewModel& viewModel_;
    QVariantMap value_;
};

} // namespace corvane::app
