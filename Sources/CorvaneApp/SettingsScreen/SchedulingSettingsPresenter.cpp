#include "CorvaneApp/SettingsScreen/SchedulingSettingsPresenter.hpp"

namespace corvane::app {

namespace {

const char* schedulingFrequencyTitle(MaintenanceScheduleFrequency frequency) {
    switch (frequency) {
    case MaintenanceScheduleFrequency::daily: return "Daily";
    case MaintenanceScheduleFrequency::weekly: return "Weekly";
    case MaintenanceScheduleFrequency::monthly: return "Monthly";
    }
    return "Weekly";
}

const char* schedulingOutcomePrefix(MaintenanceScheduleRunOutcome outcome) {
    switch (outcome) {
    case MaintenanceScheduleRunOutcome::executed: return "Last run";
    case MaintenanceScheduleRunOutcome::reminded: return "Last reminder";
    case MaintenanceScheduleRunOutcome::failed: return "Last run failed";
    case MaintenanceScheduleRunOutcome::skipped: return "Last run skipped";
    }
    return "Last run";
}

SchedulingRowPresentation schedulingRow(const SchedulingSettingsRow& row, const SchedulingSettingsState& state,
                                        const LocaleFormatters& dates) {
    const std::string& name = row.plan.displayName;
    const auto frequency = row.schedule ? row.schedule->frequency : MaintenanceScheduleFrequency::weekly;
    SchedulingRowPresentation p;
    p.id = row.id();
    p.name = name;
    p.explanation = row.plan.explanation;
    p.frequency = std::string(toString(frequency));
    p.frequencyLabel = "Schedule frequency for " + name;
    p.frequencyValue = schedulingFrequencyTitle(frequency);
    p.frequencyHint = "Choose how often " + name + " runs on its schedule.";
    p.enabled = row.schedule && row.schedule->enabled;
    p.switchLabel = "Enable scheduled " + name;
    p.switchValue = p.enabled ? "On" : "Off";
    p.switchHint = "Toggles whether " + name + " runs on its schedule.";
    p.nextRunText = SchedulingSettingsPresenter::nextRunText(row, dates);
    p.lastRunText = SchedulingSettingsPresenter::lastRunText(row, dates).value_or("");
    p.lastRunFailed = row.lastRun && row.lastRun->outcome == MaintenanceScheduleRunOutcome::failed;
    p.running = state.runningTaskKeys.count(p.id) > 0;
    p.runTitle = p.running ? "Running\u2026" : "Run now";
    p.runLabel = (p.running ? "Running " : "Run ") + name + " now";
    p.runHint = "Runs " + name + " immediately, outside its schedule.";
    return p;
}

} // namespace

std::string SchedulingSettingsPresenter::nextRunText(const SchedulingSettingsRow& row, const LocaleFormatters& dates) {
    if (!row.schedule) return "Not scheduled";
    if (!row.schedule->enabled) return "Disabled";
    return "Next run " + dates.date(row.schedule->nextRunAt);
}

std::optional<std::string> SchedulingSettingsPresenter::lastRunText(const SchedulingSettingsRow& row,
                                                                    const LocaleFormatters& dates) {
    if (!row.lastRun) return std::nullopt;
    return std::string(schedulingOutcomePrefix(row.lastRun->outcome)) + ": " + dates.date(row.lastRun->ranAt);
}

std::string SchedulingSettingsPresenter::exclusionNote(const std::vector<std::string>& names,
                                                       const std::vector<std::string>& unavailableNames) {
    const auto joined = [](const std::vector<std::string>& list) {
        std::string text;
        for (const auto& name : list) text += (text.empty() ? "" : ", ") + name;
        return text;
    };
    std::string note = names.empty() ? "Admin and confirmation-required tasks are always excluded from scheduling."
                                     : "Always excluded (admin or confirmation required): " + joined(names) + ".";
    if (!unavailableNames.empty()) note += " Not available on this computer: " + joined(unavailableNames) + ".";
    return note;
}

SchedulingBlockPresentation SchedulingSettingsPresenter::present(const SchedulingSettingsState& state,
                                                                 const LocaleFormatters& dates) {
    SchedulingBlockPresentation p;
    p.eyebrow = "Automation";
    p.title = "Scheduled maintenance";
    if (state.dueCount <= 0) {
        p.dueText = "Nothing due";
        p.dueLabel = "No scheduled tasks due";
    } else {
        p.dueText = std::to_string(state.dueCount) + " due now";
        p.dueHighlighted = true;
        p.dueLabel = std::to_string(state.dueCount) + " scheduled tasks due now";
    }
    for (const auto& row : state.rows) p.rows.push_back(schedulingRow(row, state, dates));
    for (const auto frequency : kMaintenanceScheduleFrequencyNames.allCases()) {
        p.frequencies.emplace_back(std::string(toString(frequency)), schedulingFrequencyTitle(frequency));
    }
    p.showsRunNow = state.executesInApp;
    if (state.runMessage && !state.runMessage->empty()) {
        p.runMessage = *state.runMessage;
        p.runMessageLabel = "Last run result: " + *state.runMessage;
    }
    p.calloutSymbol = state.executesInApp ? "clock.arrow.circlepath" : "bell";
    p.editionNote = state.executesInApp
                        ? "Due tasks run while Corvane is open \u2014 no background daemon is installed. Schedules keep "
                          "their next run so nothing fires twice."
                        : "The App Store edition cannot run maintenance automatically. Corvane posts a \u201cremind "
                          "me\u201d notification when a task is due instead.";
    p.exclusionNote = exclusionNote(state.excludedTaskNames, state.unavailableTaskNames);
    return p;
}

} // namespace corvane::app
