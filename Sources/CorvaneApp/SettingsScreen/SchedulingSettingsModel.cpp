/*
 * Gathers plans, schedules and last runs from the runner into one state and turns that state into
 * the map QML reads. An edit goes to the runner first and is then read back by reload, so the
 * screen shows what the runner holds, not what was asked for. A manual run happens on the global
 * thread pool, where only the runner is used; its record returns to the application's thread
 * before finishRun changes the state. Each path ends in publish, which refreshes the typed
 * presentation and the map together.
 */
#include "CorvaneApp/SettingsScreen/SchedulingSettingsModel.hpp"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>
#include <QtCore/QVariantList>

#include <map>

#include "CorvaneCore/Maintenance/MaintenanceExecutor.hpp"

namespace corvane::app {

namespace {

QString schedulingText(const std::string& text) { return QString::fromStdString(text); }

QVariantMap schedulingVariant(const SchedulingBlockPresentation& p) {
    QVariantList rows;
    for (const auto& r : p.rows) {
        rows.append(QVariantMap{{"id", schedulingText(r.id)},
                                {"name", schedulingText(r.name)},
                                {"explanation", schedulingText(r.explanation)},
                                {"frequency", schedulingText(r.frequency)},
                                {"frequencyLabel", schedulingText(r.frequencyLabel)},
                                {"frequencyValue", schedulingText(r.frequencyValue)},
                                {"frequencyHint", schedulingText(r.frequencyHint)},
                                {"enabled", r.enabled},
                                {"switchLabel", schedulingText(r.switchLabel)},
                                {"switchValue", schedulingText(r.switchValue)},
                                {"switchHint", schedulingText(r.switchHint)},
                                {"nextRunText", schedulingText(r.nextRunText)},
                                {"lastRunText", schedulingText(r.lastRunText)},
                                {"lastRunFailed", r.lastRunFailed},
                                {"running", r.running},
                                {"runTitle", schedulingText(r.runTitle)},
                                {"runLabel", schedulingText(r.runLabel)},
                                {"runHint", schedulingText(r.runHint)}});
    }
    QVariantList frequencies;
    // A list of small maps keeps the presenter's order, whereas one map keyed by value would sort
    // the choices.
    for (const auto& [value, title] : p.frequencies) {
        frequencies.append(QVariantMap{{"value", schedulingText(value)}, {"title", schedulingText(title)}});
    }
    return {{"header", QVariantMap{{"eyebrow", schedulingText(p.eyebrow)}, {"title", schedulingText(p.title)}}},
            {"dueText", schedulingText(p.dueText)},
            {"dueHighlighted", p.dueHighlighted},
            {"dueLabel", schedulingText(p.dueLabel)},
            {"rows", rows},
            {"frequencies", frequencies},
            {"showsRunNow", p.showsRunNow},
            {"runMessage", schedulingText(p.runMessage)},
            {"runMessageLabel", schedulingText(p.runMessageLabel)},
            {"calloutSymbol", schedulingText(p.calloutSymbol)},
            {"editionNote", schedulingText(p.editionNote)},
            {"exclusionNote", schedulingText(p.exclusionNote)}};
}

} // namespace

QVariantMap schedulingPresentationVariant(const SchedulingBlockPresentation& presentation) {
    return schedulingVariant(presentation);
}

SchedulingSettingsModel::SchedulingSettingsModel(std::shared_ptr<MaintenanceScheduleRunner> runner,
                                                 FormattingEnvironment formatting, QObject* parent)
    : QObject(parent), runner_(std::move(runner)), dates_("en_US_POSIX", std::move(formatting)) {
    // A null runner is allowed: the block is then published without rows, and edits and runs do
    // nothing. The flag is set before reload because the first publish already presents it.
    state_.executesInApp = runner_ && runner_->executesTasksInApp();
    reload();
}

// Rebuilds the rows and task names from scratch but leaves the run message and the running keys
// alone. configure and finishRun rely on this: they set the message first and let the publish at
// the end show it.
void SchedulingSettingsModel::reload() {
    if (runner_) {
        // Files written by hand may list a task twice: the first entry wins.
        std::map<MaintenanceTaskKey, MaintenanceSchedule> schedules;
        for (const auto& schedule : runner_->schedules()) schedules.emplace(schedule.taskKey, schedule);
        std::map<MaintenanceTaskKey, MaintenanceScheduleRunRecord> runs;
        for (const auto& record : runner_->lastRuns()) runs.emplace(record.taskKey, record);
        state_.rows.clear();
        for (auto& plan : runner_->schedulablePlans()) {
            // The plan is moved into the row, so the lookups below use the row's key and no longer
            // the loop variable.
            SchedulingSettingsRow row{std::move(plan), std::nullopt, std::nullopt};
            if (const auto found = schedules.find(row.plan.key); found != schedules.end()) row.schedule = found->second;
            if (const auto found = runs.find(row.plan.key); found != runs.end()) row.lastRun = found->second;
            state_.rows.push_back(std::move(row));
        }
        state_.excludedTaskNames.clear();
        state_.unavailableTaskNames.clear();
        // Here a task that cannot run is named as such, not as one that needs rights or confirmation;
        // one this desktop does not have at all (a Mac service) is not named.
        const bool desktop = runner_->layout() == HomeLayoutKind::freedesktop;
        // Goes through all plans, not just the schedulable ones, to name the tasks left out of the
        // rows. On freedesktop a plan that is both unavailable and risky is listed once, as
        // unavailable. On the Mac the same plan is listed as excluded, and an unavailable low-risk
        // one is in neither list.
        for (const auto& plan : runner_->plans()) {
            if (!MaintenanceExecutor::existsOnDesktop(plan.key, runner_->layout())) continue;
            if (desktop && !plan.isAvailable) state_.unavailableTaskNames.push_back(plan.displayName);
            else if (!MaintenanceScheduler::isLowRisk(plan)) state_.excludedTaskNames.push_back(plan.displayName);
        }
        state_.dueCount = static_cast<int>(runner_->dueSchedules().size());
    }
    publish();
}

// The pointer leads into the row list and is valid only until the next reload, which clears that
// list. Null means the task has no row.
const SchedulingSettingsRow* SchedulingSettingsModel::row(MaintenanceTaskKey key) const {
    for (const auto& row : state_.rows) {
        if (row.plan.key == key) return &row;
    }
    return nullptr;
}

void SchedulingSettingsModel::configure(MaintenanceTaskKey key, MaintenanceScheduleFrequency frequency, bool enabled) {
    if (!runner_) return;
    const auto decision = runner_->configure(key, frequency, enabled);
    // Only a rejection replaces the message. The reload follows even then, so a control that QML
    // has already moved can return to the stored value.
    if (decision.status == MaintenanceScheduleDecisionStatus::rejected) state_.runMessage = decision.message;
    reload();
}

void SchedulingSettingsModel::setFrequency(MaintenanceScheduleFrequency frequency, MaintenanceTaskKey key) {
    // Looks up the current switch position so that the new frequency is saved with it. A row
    // without a schedule counts as off.
    const auto* found = row(key);
    // A picked frequency alone never switches a task on.
    const bool enabled = found ? (found->schedule ? found->schedule->enabled : false) : true;
    configure(key, frequency, enabled);
}

void SchedulingSettingsModel::setEnabled(bool enabled, MaintenanceTaskKey key) {
    const auto* found = row(key);
    // Keeps the stored frequency, so switching a task off and on again doesn't lose it. Weekly is
    // used only when there is no schedule yet.
    const auto frequency = found && found->schedule ? found->schedule->frequency : MaintenanceScheduleFrequency::weekly;
    configure(key, frequency, enabled);
}

void SchedulingSettingsModel::runNow(MaintenanceTaskKey key) {
    if (!state_.executesInApp || !runner_) return;
    const std::string id(toString(key));
    // The insert fails if the task is already running, so a second press is ignored. Different
    // tasks may run side by side.
    if (!state_.runningTaskKeys.insert(id).second) return;
    state_.runMessage.reset();
    // Published before the work is queued, so the running state shows at once and the previous
    // message is gone.
    publish();
    QPointer<SchedulingSettingsModel> self(this);
    // The worker holds its own shared pointer to the runner, which keeps it alive even if this
    // model is destroyed during the run.
    QThreadPool::globalInstance()->start([self, runner = runner_, key, id] {
        const auto record = runner->runNow(key);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, id, record] {
                if (self) self->finishRun(id, record);
            },
            Qt::QueuedConnection);
    });
}

void SchedulingSettingsModel::finishRun(const std::string& key, const MaintenanceScheduleRunRecord& record) {
    // The key is removed and the message set before the reload, so a single publish shows both.
    // runFinished comes last, when listeners can already read the new rows.
    state_.runningTaskKeys.erase(key);
    state_.runMessage = record.message;
    reload();
    emit runFinished();
}

// The entry point for QML, which passes keys as text. Both strings must parse; otherwise nothing
// is saved and no signal is sent.
void SchedulingSettingsModel::setFrequency(const QString& taskKey, const QString& frequency) {
    const auto key = parseMaintenanceTaskKey(taskKey.toStdString());
    const auto parsed = parseMaintenanceScheduleFrequency(frequency.toStdString());
    if (key && parsed) setFrequency(*parsed, *key);
}

void SchedulingSettingsModel::setEnabled(const QString& taskKey, bool enabled) {
    if (const auto key = parseMaintenanceTaskKey(taskKey.toStdString())) setEnabled(enabled, *key);
}

void SchedulingSettingsModel::runNow(const QString& taskKey) {
    if (const auto key = parseMaintenanceTaskKey(taskKey.toStdString())) runNow(*key);
}

// Uses the same date formatter as the published presentation, so both give the same text for a
// row.
std::string SchedulingSettingsModel::nextRunText(const SchedulingSettingsRow& row) const {
    return SchedulingSettingsPresenter::nextRunText(row, dates_);
}

std::optional<std::string> SchedulingSettingsModel::lastRunText(const SchedulingSettingsRow& row) const {
    return SchedulingSettingsPresenter::lastRunText(row, dates_);
}

std::string SchedulingSettingsModel::exclusionNote() const {
    return SchedulingSettingsPresenter::exclusionNote(state_.excludedTaskNames, state_.unavailableTaskNames);
}

// Both forms are updated before the signal, so a handler that reads either one sees the new state.
void SchedulingSettingsModel::publish() {
    presentation_ = SchedulingSettingsPresenter::present(state_, dates_);
    value_ = schedulingVariant(presentation_);
    emit changed();
}

// Returns the map built by the last publish, so reading the property doesn't format anything
// again.
QVariantMap SchedulingSettingsModel::presentation() const { return value_; }

} // namespace corvane::app
