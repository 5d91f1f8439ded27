#pragma once

// Keeps the view model's `settingsScreen` value: the settings screen's presentation, rebuilt from
// the view model's published values when one of them changes (an edit of the copy, a save, a
// readiness, protection or login-item publication), never on a redraw. Any change marks it stale
// and queues one notification, so a burst of changes is rebuilt and announced once, while a reader
// in between always gets the current presentation.

#include <QtCore/QObject>
#include <QtCore/QVariantMap>

#include "CorvaneApp/Model/CoalescedNotifier.hpp"
#include "CorvaneApp/SettingsScreen/SettingsPresenter.hpp"

namespace corvane::app {

class CorvaneViewModel;

class SettingsPublisher final : public QObject {
    Q_OBJECT

public:
    // Follows `viewModel`'s change signals; must not outlive it.
    explicit SettingsPublisher(CorvaneViewModel& viewModel);

    // The input the view model's values give now.
    SettingsInput input() const;
    const SettingsPresentation& presentation() const;
    const QVariantMap& value() const;

signals:
    void changed();

private:
    void markStale();
    void refresh() const;

    CorvaneViewModel& viewModel_;
    mutable bool stale_ = true;
    CoalescedNotifier notifier_;
    mutable SettingsPresentation presentation_;
    mutable QVariantMap value_;
};

} // namespace corvane::app
