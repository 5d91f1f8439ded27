#pragma once

// Keeps the settings screen's value (QML's `Screens.settingsScreen`): its presentation, rebuilt from
// the view model's published values when one of them changes (an edit of the copy, a half-typed
// exclusion entry, a save, a readiness, protection or login-item publication), never on a redraw.
// Any change marks it stale and queues one notification, so a burst of changes is rebuilt and
// announced once, while a reader in between always gets the current presentation.
//
// The settings copy is taken again only after the view model says the settings changed, and the
// four exclusion lists are rebuilt only when their own sets changed: a keystroke in a list's field,
// which the screen republishes, copies no list however long, and the presentation hands QML the
// same shared lists, which its list models see as unchanged.
//
// It also takes the two edits whose rules are the screen's own (the category presets and the
// threshold rows' ranges); they change the view model's copy as any other edit does.

#include <QtCore/QObject>
#include <QtCore/QVariantMap>

#include "CorvaneApp/Model/CoalescedNotifier.hpp"
#include "CorvaneApp/SettingsScreen/SettingsEntryList.hpp"
#include "CorvaneApp/SettingsScreen/SettingsPresenter.hpp"

namespace corvane::app {

class CorvaneViewModel;

class SettingsPublisher final : public QObject {
    Q_OBJECT

public:
    // Follows `viewModel`'s change signals; must not outlive it.
    explicit SettingsPublisher(CorvaneViewModel& viewModel, QObject* parent = nullptr);

    const SettingsPresentation& presentation() const;
    const QVariantMap& value() const;

    // "all" enables every scan category, "essentials" exactly the essential set; else nothing.
    void setScanCategoryPreset(const QString& preset);
    // A threshold row's stepper: the value in the row's unit (whole gigabytes for the two byte
    // thresholds, stored as N x 10^9); outside the row's range or an unknown key changes nothing.
    bool setMenuThreshold(const QString& key, qint64 value);

signals:
    void changed();

private:
    void markStale(bool settingsChanged);
    // Everything of the input but the settings copy.
    void readContext(SettingsInput& input) const;
    void refresh() const;

    CorvaneViewModel& viewModel_;
    mutable bool stale_ = true;
    mutable bool settingsStale_ = true;
    CoalescedNotifier notifier_;
    mutable SettingsInput input_;
    mutable SettingsExclusionLists lists_;
    mutable SettingsPresentation presentation_;
    mutable QVariantMap value_;
};

} // namespace corvane::app
