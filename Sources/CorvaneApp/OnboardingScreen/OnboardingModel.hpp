#pragma once

// One showing of the first-run tour: its walk (OnboardingFlow) and its presentation, rebuilt from
// the view model's published values (settings, checklist, repair message) or a step change, never
// on a redraw; a burst of changes is announced once. The endings apply their effects in order:
// the user-defaults flag through the app's preferences (so the root view switches at once), then
// the selected module, then the scan. The root view makes a fresh one each time it shows the tour.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <vector>

#include "CorvaneApp/Model/CoalescedNotifier.hpp"
#include "CorvaneApp/OnboardingScreen/OnboardingFlow.hpp"
#include "CorvaneApp/OnboardingScreen/OnboardingPresenter.hpp"

namespace corvane::app {

class AppPreferences;
class CorvaneViewModel;

class OnboardingModel final : public QObject {
    Q_OBJECT
    // OnboardingScreen/OnboardingPresentationVariant.hpp
    Q_PROPERTY(QVariantMap presentation READ presentation NOTIFY presentationChanged)
    Q_PROPERTY(QString step READ stepName NOTIFY presentationChanged)

public:
    // Follows `viewModel`; `preferences` keeps the flag (none: the endings set only the rest).
    OnboardingModel(CorvaneViewModel& viewModel, AppPreferences* preferences, OnboardingStep initial,
                    QObject* parent = nullptr);

    OnboardingStep step() const { return flow_.step(); }
    QString stepName() const;
    // The input the view model's values give now.
    OnboardingInput input() const;
    const OnboardingPresentation& presentationRecord() const;
    QVariantMap presentation() const;

    // The primary button (Return): the next step, or the first scan on the last.
    Q_INVOKABLE void advance();
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void skipSetup();
    Q_INVOKABLE void openDashboard();
    Q_INVOKABLE void editInSettings();
    // The permissions step's re-check, with the view model's report and health.
    Q_INVOKABLE void refreshChecks();
    Q_INVOKABLE void repairPermission(const QString& requirementID);

signals:
    void presentationChanged();

private:
    void apply(const std::vector<OnboardingEffect>& effects);
    void markStale();
    void refresh() const;

    QPointer<CorvaneViewModel> viewModel_;
    QPointer<AppPreferences> preferences_;
    OnboardingFlow flow_;
    mutable bool stale_ = true;
    CoalescedNotifier notifier_;
    mutable OnboardingPresentation presentation_;
    mutable QVariantMap value_;
};

} // namespace corvane::app
