#pragma once

// Keeps the review sheet's `uninstallReview` (QML's `Screens.uninstallReview`): `value`, the sheet's
// presentation of the view model's pending uninstall, and `rows`, its file list. Rebuilt only when the review, the executing flag or the
// locale changed, so the many inventory updates of a background measurement never redo them.

#include <QtCore/QObject>
#include <QtCore/QVariantMap>

#include <string>

namespace corvane::app {

class CorvaneViewModel;
class UninstallReviewRows;

class UninstallReviewPublisher final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap value READ value NOTIFY changed)
    Q_PROPERTY(QObject* rows READ rows CONSTANT)

public:
    // Follows `viewModel`'s change signals; must not outlive it.
    explicit UninstallReviewPublisher(CorvaneViewModel& viewModel, QObject* parent = nullptr);

    const QVariantMap& value() const { return value_; }
    QObject* rows() const;

signals:
    void changed();

private:
    void refresh();

    CorvaneViewModel& viewModel_;
    std::string key_;
    QVariantMap value_;
    UninstallReviewRows* rows_ = nullptr;
};

} // namespace corvane::app
