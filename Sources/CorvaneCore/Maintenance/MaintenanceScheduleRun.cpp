#include "CorvaneCore/Maintenance/MaintenanceScheduleRun.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace corvane {

std::string_view toString(MaintenanceScheduleRunOutcome outcome) {
    return kMaintenanceScheduleRunOutcomeNames.name(outcome);
}

std::optional<MaintenanceScheduleRunOutcome> parseMaintenanceScheduleRunOutcome(std::string_view rawValue) {
    return kMaintenanceScheduleRunOutcomeNames.parse(rawValue);
}

void to_json(Json& json, const MaintenanceScheduleRunRecord& record) {
    json = Json{{"taskKey", record.taskKey},
                {"outcome", record.outcome},
                {"message", record.message},
                {"ranAt", dateJson(record.ranAt)}};
    if (record.executionStatus) json["executionStatus"] = *record.executionStatus;
    if (record.nextRunAt) json["nextRunAt"] = dateJson(*record.nextRunAt);
}

void from_json(const Json& json, MaintenanceScheduleRunRecord& record) {
    MaintenanceScheduleRunRecord decoded;
    decoded.taskKey = requireMember<MaintenanceTaskKey>(json, "taskKey");
    decoded.outcome = requireMember<MaintenanceScheduleRunOutcome>(json, "outcome");
    decoded.executionStatus = optionalMember<MaintenanceExecutionStatus>(json, "executionStatus");
    decoded.message = requireMember<std::string>(json, "message");
    decoded.ranAt = requireDate(json, "ranAt");
    decoded.nextRunAt = optionalDate(json, "nextRunAt");
    record = std::move(decoded);
}

void to_json(Json& json, const MaintenanceReminder& reminder) {
    json = Json{{"taskKey", reminder.taskKey},
                {"taskDisplayName", reminder.taskDisplayName},
                {"frequency", reminder.frequency},
                {"title", reminder.title},
                {"detail", reminder.detail},
                {"dueAt", dateJson(reminder.dueAt)},
                {"deliveredAt", dateJson(reminder.deliveredAt)}};
}

void from_json(const Json& json, MaintenanceReminder& reminder) {
    MaintenanceReminder decoded;
    decoded.taskKey = requireMember<MaintenanceTaskKey>(json, "taskKey");
    decoded.taskDisplayName = requireMember<std::string>(json, "taskDisplayName");
    decoded.frequency = requireMember<MaintenanceScheduleFrequency>(json, "frequency");
    decoded.title = requireMember<std::string>(json, "title");
    decoded.detail = requireMember<std::string>(json, "detail");
    decoded.dueAt = requireDate(json, "dueAt");
    decoded.deliveredAt = requireDate(json, "deliveredAt");
    reminder = std::move(decoded);
}

int MaintenanceScheduleTickSummary::count(MaintenanceScheduleRunOutcome outcome) const {
    return static_cast<int>(std::count_if(records.begin(), records.end(), [&](const MaintenanceScheduleRunRecord& record) {
        return record.outcome == outcome;
    }));
}

void to_json(Json& json, const MaintenanceScheduleTickSummary& summary) {
    json = Json{{"now", dateJson(summary.now)},
                {"dueTaskKeys", summary.dueTaskKeys},
                {"records", summary.records},
                {"suppressedReminderCount", summary.suppressedReminderCount},
                {"executedCount", summary.executedCount()},
                {"remindedCount", summary.remindedCount()},
                {"failedCount", summary.failedCount()}};
}

MaintenanceScheduleRunnerError::MaintenanceScheduleRunnerError(Kind kind, MaintenanceTaskKey key,
                                                               std::string failureMessage, const std::string& what)
    : CorvaneError(what), kind_(kind), taskKey_(key), failureMessage_(std::move(failureMessage)) {}

MaintenanceScheduleRunnerError MaintenanceScheduleRunnerError::adminTaskRejected(MaintenanceTaskKey key) {
    return {Kind::adminTaskRejected, key, {},
            "The task \"" + std::string(toString(key)) + "\" needs administrator rights and is not run unattended."};
}

MaintenanceScheduleRunnerError MaintenanceScheduleRunnerError::taskFailed(MaintenanceTaskKey key, std::string message) {
    const std::string what = message;
    return {Kind::taskFailed, key, std::move(message), what};
}

} // namespace corvane
