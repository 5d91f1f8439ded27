#pragma once

// Keeps the dashboard's value (QML's `Screens.dashboard`): the dashboard's presentation, rebuilt
// from the view model's published records when one of them changes, never on a redraw. The figures
// of a report are gathered once per published report (a scan's on its worker); any change marks the presentation stale and queues one
// notification, so a burst of changes (a scan's completion publishes several values) is rebuilt
// and announced once, while a reader in between always gets the current presentation.

#include <QtCore/QObject>
#include <QtCore/QVariantMap>

#include <memory>

#include "CorvaneApp/Model/CoalescedNotifier.hpp"
#include "CorvaneApp/DashboardScreen/DashboardPresenter.hpp"

namespace corvane::app {

class CorvaneViewModel;

class DashboardPublisher final : public QObject {
    Q_OBJECT

public:
    // Follows `viewModel`'s change signals; must not outlive it.
    explicit DashboardPublisher(CorvaneViewModel& viewModel, QObject* parent = nullptr);

    // The input the view model's records give now.
    DashboardInput input() const;
    const DashboardPresentation& presentation() const;
    const QVariantMap& value() const;

signals:
    void changed();

private:
    // Figures of the report about to be published, gathered on the scan's worker: the next report
    // change adopts them instead of gathering them on the main thread.
    void adoptReportFigures(std::shared_ptr<const DashboardReportFigures> figures);
    void markStale(bool reportChanged);
    void refresh() const;

    CorvaneViewModel& viewModel_;
    mutable std::shared_ptr<const DashboardReportFigures> figures_;
    std::shared_ptr<const DashboardReportFigures> adoptedFigures_;
    mutable bool figuresStale_ = true;
    mutable bool stale_ = true;
    CoalescedNotifier notifier_;
    mutable DashboardPresentation presentation_;
    mutable QVariantMap value_;
};

} // namespace corvane::app
