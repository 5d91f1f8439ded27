#pragma once

// The navigation shell as QML sees it: the sidebar's rows and footer, the detail pane's screen and
// the four confirmation alerts, each rebuilt from the view model when one of its inputs changes
// (never per draw). The alerts follow the view model's pending values: `has…Alert` is true while
// one is set, the texts come from the shell presenter, the confirm call runs the value captured
// when the alert appeared, and any dismissal (Cancel, Escape, closing) clears the pending value.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <map>
#include <optional>
#include <string>

#include "CorvaneApp/Model/BatchActionRequest.hpp"
#include "CorvaneApp/Model/CoalescedNotifier.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane::app {

class CorvaneViewModel;

class ShellModel final : public QObject {
    Q_OBJECT
    // [{kind: "section"|"row", title, module, symbol, badge (text or null)}, ...]
    Q_PROPERTY(QVariantList sidebarEntries READ sidebarEntries NOTIFY sidebarChanged)
    Q_PROPERTY(QVariantMap settingsRow READ settingsRow NOTIFY sidebarChanged)
    // The line under the wordmark: "Mac care", or this desktop's word for the machine.
    Q_PROPERTY(QString wordmarkTagline READ wordmarkTagline CONSTANT)
    Q_PROPERTY(QString footerLabel READ footerLabel NOTIFY sidebarChanged)
    Q_PROPERTY(QString footerValue READ footerValue NOTIFY sidebarChanged)
    // The dot's theme token: group ("palette", "ink") and name ("brand", "quaternary", ...).
    Q_PROPERTY(QString footerDotGroup READ footerDotGroup NOTIFY sidebarChanged)
    Q_PROPERTY(QString footerDotName READ footerDotName NOTIFY sidebarChanged)
    Q_PROPERTY(QString selectedModule READ selectedModule NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedTitle READ selectedTitle NOTIFY selectionChanged)
    // "dashboard", "vellScan", "module", "tools", "activity", "settings" or "placeholder".
    Q_PROPERTY(QString detailScreen READ detailScreen NOTIFY selectionChanged)
    // {title, message, confirmTitle}; empty texts while the alert is not set.
    Q_PROPERTY(bool hasManualAlert READ hasManualAlert NOTIFY alertsChanged)
    Q_PROPERTY(QVariantMap manualAlert READ manualAlert NOTIFY alertsChanged)
    Q_PROPERTY(bool hasBatchAlert READ hasBatchAlert NOTIFY alertsChanged)
    Q_PROPERTY(QVariantMap batchAlert READ batchAlert NOTIFY alertsChanged)
    Q_PROPERTY(bool hasActivityAlert READ hasActivityAlert NOTIFY alertsChanged)
    Q_PROPERTY(QVariantMap activityAlert READ activityAlert NOTIFY alertsChanged)
    Q_PROPERTY(bool hasAccountAlert READ hasAccountAlert NOTIFY alertsChanged)
    Q_PROPERTY(QVariantMap accountAlert READ accountAlert NOTIFY alertsChanged)
    // The question at quit while Settings holds edits not yet saved:
    // {title, message, saveTitle, discardTitle, stayTitle}.
    Q_PROPERTY(QVariantMap unsavedSettingsAlert READ unsavedSettingsAlert CONSTANT)

public:
    ShellModel(CorvaneViewModel& model, std::map<std::string, std::string> environment, QObject* parent = nullptr);

    QVariantList sidebarEntries() const { return sidebar().entries; }
    QVariantMap settingsRow() const { return sidebar().settingsRow; }
    QString wordmarkTagline() const;
    QString footerLabel() const { return sidebar().footerLabel; }
    QString footerValue() const { return sidebar().footerValue; }
    QString footerDotGroup() const { return sidebar().footerDotGroup; }
    QString footerDotName() const { return sidebar().footerDotName; }
    QString selectedModule() const;
    QString selectedTitle() const;
    QString detailScreen() const;

    bool hasManualAlert() const { return manualCandidate_.has_value(); }
    QVariantMap manualAlert() const { return manualAlert_; }
    bool hasBatchAlert() const { return batchRequest_.has_value(); }
    QVariantMap batchAlert() const { return batchAlert_; }
    bool hasActivityAlert() const;
    QVariantMap activityAlert() const;
    bool hasAccountAlert() const;
    QVariantMap accountAlert() const;

    // The onboarding gate for the stored flag (the snapshot variables come first).
    Q_INVOKABLE bool showsOnboarding(bool hasCompletedOnboarding) const;
    // A sidebar row's action: selects the module by raw value, at once.
    Q_INVOKABLE void select(const QString& moduleRawValue);

    Q_INVOKABLE void confirmManualAlert();
    Q_INVOKABLE void dismissManualAlert();
    Q_INVOKABLE void confirmBatchAlert();
    Q_INVOKABLE void dismissBatchAlert();
    Q_INVOKABLE void confirmActivityAlert();
    Q_INVOKABLE void dismissActivityAlert();
    Q_INVOKABLE void confirmAccountAlert();
    Q_INVOKABLE void dismissAccountAlert();

    // Whether the settings in the view model differ from what the settings file holds (edits the
    // Settings screen made and nobody saved), compared as the store writes them.
    Q_INVOKABLE bool hasUnsavedSettings() const;
    QVariantMap unsavedSettingsAlert() const;
    // The quit question's Save: saves, and tells whether nothing is left unsaved (a failed write
    // keeps the app open, its reason on the Settings screen's save row).
    Q_INVOKABLE bool saveSettingsBeforeQuit();

signals:
    void sidebarChanged();
    void selectionChanged();
    void alertsChanged();

private:
    struct Sidebar {
        QVariantList entries;
        QVariantMap settingsRow;
        QString footerLabel;
        QString footerValue;
        QString footerDotGroup;
        QString footerDotName;
    };
    const Sidebar& sidebar() const;
    void markSidebarStale();
    void refreshAlerts();

    CorvaneViewModel& model_;
    std::map<std::string, std::string> environment_;
    // Rebuilt on the first read after a change. The change is announced through a posted call, in
    // the same turn as the scan screens' and the dashboard's, so the sidebar's progress and badges
    // never show a newer value than the screen beside them in any frame.
    mutable Sidebar sidebar_;
    mutable bool sidebarStale_ = true;
    CoalescedNotifier sidebarNotifier_;
    std::optional<ScanCandidate> manualCandidate_;
    QVariantMap manualAlert_;
    std::optional<BatchActionRequest> batchRequest_;
    QVariantMap batchAlert_;
};

} // namespace corvane::app
