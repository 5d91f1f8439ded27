#pragma once

// The scheduled maintenance block: what the block's model holds (rows of schedulable tasks with
// their schedule and last run, the due count, the runs in progress, the last run's message and the
// tasks that can never be scheduled) and the texts the block shows for it. Dates read in English
// medium-date, short-time patterns ("en_US_POSIX") whatever the user's language.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Maintenance/MaintenanceSchedule.hpp"
#include "CorvaneCore/Maintenance/MaintenanceScheduleRun.hpp"
#include "CorvaneCore/Maintenance/MaintenanceTaskPlan.hpp"

namespace corvane::app {

struct SchedulingSettingsRow {
    MaintenanceTaskPlan plan;
    std::optional<MaintenanceSchedule> schedule;
    std::optional<MaintenanceScheduleRunRecord> lastRun;

    std::string id() const { return std::string(toString(plan.key)); }
    bool operator==(const SchedulingSettingsRow&) const = default;
};

struct SchedulingSettingsState {
    std::vector<SchedulingSettingsRow> rows;
    int dueCount = 0;
    std::set<std::string> runningTaskKeys;
    std::optional<std::string> runMessage;
    std::vector<std::string> excludedTaskNames;
    // Under the freedesktop layout, the tasks that cannot run here at all (not in excludedTaskNames).
    std::vector<std::string> unavailableTaskNames;
    bool executesInApp = true;
};

struct SchedulingRowPresentation {
    std::string id;
    std::string name;
    std::string explanation;
    std::string frequency; // raw value shown selected: the schedule's, else "weekly"
    std::string frequencyLabel;
    std::string frequencyValue;
    std::string frequencyHint;
    bool enabled = false;
    std::string switchLabel;
    std::string switchValue;
    std::string switchHint;
    std::string nextRunText;
    std::string lastRunText; // empty: none
    bool lastRunFailed = false;
    bool running = false;
    std::string runTitle;
    std::string runLabel;
    std::string runHint;

    bool operator==(const SchedulingRowPresentation&) const = default;
};

struct SchedulingBlockPresentation {
    std::string eyebrow;
    std::string title;
    std::string dueText;
    bool dueHighlighted = false; // brand colour; otherwise the tertiary ink
    std::string dueLabel;
    std::vector<SchedulingRowPresentation> rows;
    std::vector<std::pair<std::string, std::string>> frequencies; // {raw value, title}
    bool showsRunNow = false;
    std::string runMessage; // empty: no line
    std::string runMessageLabel;
    std::string calloutSymbol;
    std::string editionNote;
    std::string exclusionNote;

    bool operator==(const SchedulingBlockPresentation&) const = default;
};

struct SchedulingSettingsPresenter {
    // "Next run <date>", "Not scheduled" or "Disabled".
    static std::string nextRunText(const SchedulingSettingsRow& row, const LocaleFormatters& dates);
    // "<outcome prefix>: <date>", or none without a record.
    static std::optional<std::string> lastRunText(const SchedulingSettingsRow& row, const LocaleFormatters& dates);
    // The tasks that need rights or confirmation, then those that cannot run here, each named.
    static std::string exclusionNote(const std::vector<std::string>& excludedTaskNames,
                                     const std::vector<std::string>& unavailableTaskNames = {});
    static SchedulingBlockPresentation present(const SchedulingSettingsState& state, const LocaleFormatters& dates);
};

} // namespace corvane::app
