#pragma once

// Keeps the module screen's value (QML's `Screens.moduleScreen`): the selected module's screen, rebuilt when a value
// it shows changes (announced once per burst of changes), never on a redraw. The findings come
// from the module's results index (the one the results list and the action panel read): its
// action sets are the selection plan's (safe in execution order, needs review, blocked), so the
// hero counts exactly what the panel acts on, and a presentation of a long list only reads figures.

#include <QtCore/QObject>
#include <QtCore/QVariantMap>

#include <memory>

#include "CorvaneApp/Model/CoalescedNotifier.hpp"
#include "CorvaneApp/ModuleScreen/ModuleScreenPresenter.hpp"
#include "CorvaneApp/ReviewViews/ResultsIndex.hpp"

namespace corvane::app {

class CorvaneViewModel;
class ResultsIndexSource;

// The count, size and plan figures of an index's list.
ModuleFindingFigures moduleFindingFigures(const ResultsIndex& index);

class ModuleScreenPublisher final : public QObject {
    Q_OBJECT

public:
    // Follows `viewModel`'s change signals and the revisions of `reviews`, whose index of the
    // module it reads; must outlive neither.
    ModuleScreenPublisher(CorvaneViewModel& viewModel, const ResultsIndexSource& reviews, QObject* parent = nullptr);

    ModuleScreenInput input() const;
    const ModuleScreenPresentation& presentation() const;
    const QVariantMap& value() const;

signals:
    void changed();

private:
    void markStale();

    CorvaneViewModel& viewModel_;
    const ResultsIndexSource& reviews_;
    // The plan's figures of the index they were made from.
    mutable std::shared_ptr<const ResultsIndex> figuresIndex_;
    mutable ModuleFindingFigures figures_;
    mutable bool stale_ = true;
    CoalescedNotifier notifier_;
    mutable ModuleScreenPresentation presentation_;
    mutable QVariantMap value_;
};

} // namespace corvane::app
