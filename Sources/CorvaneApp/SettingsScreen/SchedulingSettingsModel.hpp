#pragma once

// The model of one scheduled maintenance block, over the process's schedule runner. It reads the
// schedule and run files only in reload() (at creation, each time the block shows, after every
// change and after every run it started); changes the runner's timer makes meanwhile show at the
// next reload. Main thread only, except the task a run-now starts: that runs on the global thread
// pool and hands its record back by a queued call, which a model destroyed meanwhile never gets.
//
// A change the runner refuses (a task that is not low-risk, a schedule file that cannot be
// written) is not dropped: its message becomes the run message, so the note row says why the
// switch or picker did not stay where the user put it.

#include <QtCore/QObject>
#include <QtCore/QVariantMap>

#include <memory>

#include "CorvaneApp/SettingsScreen/SchedulingSettingsPresenter.hpp"
#include "CorvaneCore/Maintenance/MaintenanceScheduleRunner.hpp"

namespace corvane::app {

// The block's presentation as QML reads it (the render tests build it from fixed states).
QVariantMap schedulingPresentationVariant(const SchedulingBlockPresentation& presentation);

class SchedulingSettingsModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap presentation READ presentation NOTIFY changed)

public:
    // `formatting` pins the dates' time zone (tests); empty: the machine's.
    explicit SchedulingSettingsModel(std::shared_ptr<MaintenanceScheduleRunner> runner,
                                     FormattingEnvironment formatting = {}, QObject* parent = nullptr);

    const SchedulingSettingsState& state() const { return state_; }
    bool executesInApp() const { return state_.executesInApp; }
    std::string nextRunText(const SchedulingSettingsRow& row) const;
    std::optional<std::string> lastRunText(const SchedulingSettingsRow& row) const;
    std::string exclusionNote() const;
    const SchedulingBlockPresentation& blockPresentation() const { return presentation_; }
    QVariantMap presentation() const;

    Q_INVOKABLE void reload();
    void setFrequency(MaintenanceScheduleFrequency frequency, MaintenanceTaskKey key);
    void setEnabled(bool enabled, MaintenanceTaskKey key);
    void runNow(MaintenanceTaskKey key);
    // QML: raw values of the frequency and the task key; unknown ones change nothing.
    Q_INVOKABLE void setFrequency(const QString& taskKey, const QString& frequency);
    Q_INVOKABLE void setEnabled(const QString& taskKey, bool enabled);
    Q_INVOKABLE void runNow(const QString& taskKey);

signals:
    void changed();
    // A run started here finished and its record was published.
    void runFinished();

private:
    const SchedulingSettingsRow* row(MaintenanceTaskKey key) const;
    void configure(MaintenanceTaskKey key, MaintenanceScheduleFrequency frequency, bool enabled);
    void finishRun(const std::string& key, const MaintenanceScheduleRunRecord& record);
    void publish();

    std::shared_ptr<MaintenanceScheduleRunner> runner_;
    LocaleFormatters dates_;
    SchedulingSettingsState state_;
    SchedulingBlockPresentation presentation_;
    QVariantMap value_;
};

} // namespace corvane::app
