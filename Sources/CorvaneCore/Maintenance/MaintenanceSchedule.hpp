#pragma once

// A maintenance schedule: one task that runs again and again at a fixed interval, and the
// scheduler that decides which tasks may be scheduled at all and which schedules are due.
//
// Only low-risk tasks are ever scheduled or found due: the plan is available, needs no
// confirmation and no administrator rights. Availability is decided afresh on every call (the
// tool may have been removed since the schedule was made), so a schedule whose task stopped
// being low-risk simply stops being due and stays in the list untouched.
//
// JSON: keys are the field names; all five are required. Frequencies are written as "daily",
// "weekly", "monthly"; dates as ISO 8601 UTC with whole seconds.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Maintenance/MaintenanceExecutor.hpp"
#include "CorvaneCore/Maintenance/MaintenanceTaskPlan.hpp"

namespace corvane {

enum class MaintenanceScheduleFrequency { daily, weekly, monthly };

inline constexpr EnumTable<MaintenanceScheduleFrequency, 3> kMaintenanceScheduleFrequencyNames{{{
    {MaintenanceScheduleFrequency::daily, "daily"},
    {MaintenanceScheduleFrequency::weekly, "weekly"},
    {MaintenanceScheduleFrequency::monthly, "monthly"},
}}};

std::string_view toString(MaintenanceScheduleFrequency frequency);
std::optional<MaintenanceScheduleFrequency> parseMaintenanceScheduleFrequency(std::string_view rawValue);

CORVANE_JSON_ENUM(MaintenanceScheduleFrequency, kMaintenanceScheduleFrequencyNames)

// The nominal seconds of one interval: 86,400, 604,800 and 2,592,000 (30 days). A monthly schedule
// moves by calendar months instead (addingIntervals).
long long timeIntervalSeconds(MaintenanceScheduleFrequency frequency);
// `date` moved on by `count` intervals of `frequency`. Days and weeks are fixed lengths; a month is
// a calendar month in the local time zone: the same wall-clock time on the same day of the month,
// or on the month's last day when it is shorter (Jan 31 → Feb 28). `dayOfMonth` (1-31), when
// given, is the day wanted instead of `date`'s own, for a date already cut short that way.
Date addingIntervals(Date date, MaintenanceScheduleFrequency frequency, long long count = 1, int dayOfMonth = 0);

struct MaintenanceSchedule {
    MaintenanceTaskKey taskKey = MaintenanceTaskKey::flushDNS;
    MaintenanceScheduleFrequency frequency = MaintenanceScheduleFrequency::daily;
    bool enabled = true;  // a disabled schedule stays in the list but is never due
    Date createdAt{};
    Date nextRunAt{};

    std::string_view id() const { return toString(taskKey); }
    // The day of the month a monthly schedule runs on: the day it was created, unless nextRunAt
    // shows it moved to another (a cadence restarted on a later day); 0 for the other frequencies.
    int dayOfMonth() const;
    bool operator==(const MaintenanceSchedule&) const = default;
};

void to_json(Json& json, const MaintenanceSchedule& schedule);
void from_json(const Json& json, MaintenanceSchedule& schedule);

enum class MaintenanceScheduleDecisionStatus { scheduled, rejected };

inline constexpr EnumTable<MaintenanceScheduleDecisionStatus, 2> kMaintenanceScheduleDecisionStatusNames{{{
    {MaintenanceScheduleDecisionStatus::scheduled, "scheduled"},
    {MaintenanceScheduleDecisionStatus::rejected, "rejected"},
}}};

CORVANE_JSON_ENUM(MaintenanceScheduleDecisionStatus, kMaintenanceScheduleDecisionStatusNames)

// JSON keys "status", "schedule" (left out when absent), "message".
struct MaintenanceScheduleDecision {
    MaintenanceScheduleDecisionStatus status = MaintenanceScheduleDecisionStatus::rejected;
    std::optional<MaintenanceSchedule> schedule;  // present only when scheduled
    std::string message;

    bool operator==(const MaintenanceScheduleDecision&) const = default;
};

void to_json(Json& json, const MaintenanceScheduleDecision& decision);
void from_json(const Json& json, MaintenanceScheduleDecision& decision);

class MaintenanceScheduler {
public:
    static constexpr std::string_view notLowRiskMessage =
        "Only low-risk maintenance tasks without admin privileges or extra confirmation can be scheduled.";

    // `toolExists` decides whether a task's tool is present (empty: the real file system);
    // `layout` whose task table the plans come from (the freedesktop one runs the Linux twins).
    MaintenanceScheduler(ToolExistenceCheck toolExists, HomeLayoutKind layout)
        : toolExists_(std::move(toolExists)), layout_(layout) {}

    // The task's plan as every schedule sees it: no target bytes, the volume "/".
    MaintenanceTaskPlan plan(MaintenanceTaskKey key) const;

    // A new enabled schedule created now and first due one interval later, or a rejection for a
    // task that is not low-risk. Writes nothing.
    MaintenanceScheduleDecision schedule(MaintenanceTaskKey key, MaintenanceScheduleFrequency frequency, Date now) const;

    static bool isLowRisk(const MaintenanceTaskPlan& plan);

    // Enabled, nextRunAt at or before now and still low-risk; the order given is kept.
    std::vector<MaintenanceSchedule> dueSchedules(const std::vector<MaintenanceSchedule>& schedules, Date now) const;
    // The earliest nextRunAt among enabled schedules strictly after now; overdue ones don't count.
    static std::optional<Date> nextRunAt(const std::vector<MaintenanceSchedule>& schedules, Date now);

    // The same schedule with nextRunAt one interval later (possibly still in the past); a monthly
    // one keeps its day of the month (Jan 31, Feb 28, Mar 31).
    static MaintenanceSchedule nextSchedule(const MaintenanceSchedule& schedule);

    // The low-risk plans among the eight, in task-key order.
    std::vector<MaintenanceTaskPlan> schedulablePlans() const;
    // All eight plans as schedules see them, in task-key order: the schedulable ones and those that
    // can never be scheduled, judged with the same tool check.
    std::vector<MaintenanceTaskPlan> plans() const;

    HomeLayoutKind layout() const { return layout_; }

private:
    ToolExistenceCheck toolExists_;
    HomeLayoutKind layout_ = HomeLayoutKind::macOS;
};

} // namespace corvane
