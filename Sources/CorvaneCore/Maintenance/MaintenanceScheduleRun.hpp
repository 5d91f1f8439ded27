#pragma once

// What became of one due or manually started maintenance task (the run record), the reminder the
// store edition hands the user instead of running a task, and the summary of one runner tick.
//
// JSON of a record: keys are the field names; "executionStatus" and "nextRunAt" are left out when
// absent and may be missing; the other four are required. A reminder's seven keys are all
// required. Enumerations are written as their raw values.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Maintenance/MaintenanceExecutor.hpp"
#include "CorvaneCore/Maintenance/MaintenanceSchedule.hpp"

namespace corvane {

enum class MaintenanceScheduleRunOutcome { executed, reminded, failed, skipped };

inline constexpr EnumTable<MaintenanceScheduleRunOutcome, 4> kMaintenanceScheduleRunOutcomeNames{{{
    {MaintenanceScheduleRunOutcome::executed, "executed"},
    {MaintenanceScheduleRunOutcome::reminded, "reminded"},
    {MaintenanceScheduleRunOutcome::failed, "failed"},
    {MaintenanceScheduleRunOutcome::skipped, "skipped"},
}}};

std::string_view toString(MaintenanceScheduleRunOutcome outcome);
std::optional<MaintenanceScheduleRunOutcome> parseMaintenanceScheduleRunOutcome(std::string_view rawValue);

CORVANE_JSON_ENUM(MaintenanceScheduleRunOutcome, kMaintenanceScheduleRunOutcomeNames)

struct MaintenanceScheduleRunRecord {
    MaintenanceTaskKey taskKey = MaintenanceTaskKey::flushDNS;
    MaintenanceScheduleRunOutcome outcome = MaintenanceScheduleRunOutcome::skipped;
    // What the task runner reported (failed when it threw); absent when nothing was handed to it.
    std::optional<MaintenanceExecutionStatus> executionStatus;
    std::string message;  // one full sentence for the user
    Date ranAt{};
    std::optional<Date> nextRunAt;  // absent when no schedule was moved

    std::string_view id() const { return toString(taskKey); }
    bool operator==(const MaintenanceScheduleRunRecord&) const = default;
};

void to_json(Json& json, const MaintenanceScheduleRunRecord& record);
void from_json(const Json& json, MaintenanceScheduleRunRecord& record);

struct MaintenanceReminder {
    MaintenanceTaskKey taskKey = MaintenanceTaskKey::flushDNS;
    std::string taskDisplayName;
    MaintenanceScheduleFrequency frequency = MaintenanceScheduleFrequency::daily;
    std::string title;
    std::string detail;
    Date dueAt{};        // the schedule's nextRunAt before it was moved on
    Date deliveredAt{};  // the tick's time

    bool operator==(const MaintenanceReminder&) const = default;
};

void to_json(Json& json, const MaintenanceReminder& reminder);
void from_json(const Json& json, MaintenanceReminder& reminder);

struct MaintenanceScheduleTickSummary {
    Date now{};
    // Every schedule found due, in the order handled, whatever became of it.
    std::vector<MaintenanceTaskKey> dueTaskKeys;
    std::vector<MaintenanceScheduleRunRecord> records;
    // Due schedules whose reminder was withheld because reminders are switched off.
    int suppressedReminderCount = 0;

    int executedCount() const { return count(MaintenanceScheduleRunOutcome::executed); }
    int remindedCount() const { return count(MaintenanceScheduleRunOutcome::reminded); }
    int failedCount() const { return count(MaintenanceScheduleRunOutcome::failed); }

    bool operator==(const MaintenanceScheduleTickSummary&) const = default;

private:
    int count(MaintenanceScheduleRunOutcome outcome) const;
};

void to_json(Json& json, const MaintenanceScheduleTickSummary& summary);

// Raised by a task runner. The app's task runner raises only adminTaskRejected.
class MaintenanceScheduleRunnerError : public CorvaneError {
public:
    enum class Kind { adminTaskRejected, taskFailed };

    static MaintenanceScheduleRunnerError adminTaskRejected(MaintenanceTaskKey key);
    static MaintenanceScheduleRunnerError taskFailed(MaintenanceTaskKey key, std::string message);

    Kind kind() const { return kind_; }
    MaintenanceTaskKey taskKey() const { return taskKey_; }
    const std::string& failureMessage() const { return failureMessage_; }

    bool operator==(const MaintenanceScheduleRunnerError& other) const {
        return kind_ == other.kind_ && taskKey_ == other.taskKey_ && failureMessage_ == other.failureMessage_;
    }

private:
    MaintenanceScheduleRunnerError(Kind kind, MaintenanceTaskKey key, std::string failureMessage, const std::string& what);

    Kind kind_;
    MaintenanceTaskKey taskKey_;
    std::string failureMessage_;
};

} // namespace corvane
