#pragma once

// Keeps the activity screen's presentation: rebuilt from the view model's report, activity log,
// activity summary and settings when one of them changes, never on a redraw. A burst of changes
// is announced once (a queued notification), while a reader in between always gets the current
// presentation. QML reaches it as `Screens.activityScreen`.

#include <QtCore/QObject>
#include <QtCore/QVariantMap>

#include "CorvaneApp/Model/CoalescedNotifier.hpp"
#include "CorvaneApp/ActivityScreen/ActivityPresenter.hpp"

namespace corvane::app {

class CorvaneViewModel;

class ActivityScreenPublisher final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap presentation READ value NOTIFY changed)

public:
    // Follows `viewModel`'s change signals; must not outlive it.
    explicit ActivityScreenPublisher(CorvaneViewModel& viewModel, QObject* parent = nullptr);

    // The input the view model's records give now (the report by reference: valid until it changes).
    ActivityInput input() const;
    const ActivityPresentation& presentation() const;
    const QVariantMap& value() const;

signals:
    void changed();

private:
    void markStale();
    void refresh() const;

    CorvaneViewModel& viewModel_;
    mutable bool stale_ = true;
    CoalescedNotifier notifier_;
    mutable ActivityPresentation presentation_;
    mutable QVariantMap value_;
};

} // namespace corvane::app
