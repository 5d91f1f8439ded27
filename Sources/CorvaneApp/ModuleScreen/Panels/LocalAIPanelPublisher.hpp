#pragma once

// Serves the local AI panel to QML: its presentation, rebuilt after the view model announces a
// change only when the module's findings, the settings' locale or the action flag really changed
// (announced once per burst), never on a redraw; and the tiles' two buttons, which find the finding
// by id in the list the presentation was built from and hand it to the view model.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantMap>

#include "CorvaneApp/Model/CoalescedNotifier.hpp"
#include "CorvaneApp/ModuleScreen/Panels/LocalAIPanelPresenter.hpp"

namespace corvane::app {

class CorvaneViewModel;

class LocalAIPanelPublisher final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap presentation READ presentation NOTIFY changed)

public:
    // Follows `viewModel`'s change signals; once the view model is gone it shows nothing.
    explicit LocalAIPanelPublisher(CorvaneViewModel& viewModel, QObject* parent = nullptr);

    // The local AI module's findings as its screen lists them; none while another module is shown.
    LocalAIPanelInput input() const;
    const QVariantMap& presentation() const;

    // "Reveal": the finding with this id, when it has a path.
    Q_INVOKABLE void revealCandidate(const QString& candidateID);
    // The primary button: the finding with this id, when its action may run and no batch runs.
    Q_INVOKABLE void requestTrash(const QString& candidateID);

signals:
    void changed();

private:
    void markStale();
    // Rebuilds when stale and an input really changed; true when the presentation changed.
    bool refresh() const;
    const ScanCandidate* candidate(const QString& candidateID) const;

    QPointer<CorvaneViewModel> viewModel_;
    mutable LocalAIPanelInput input_;
    mutable bool built_ = false;
    mutable bool stale_ = true;
    CoalescedNotifier notifier_;
    mutable QVariantMap value_;
};

} // namespace corvane::app
