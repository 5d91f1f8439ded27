#include "CorvaneCore/Maintenance/MaintenanceSchedule.hpp"

#include <algorithm>
#include <ctime>

#include <nlohmann/json.hpp>

namespace corvane {

namespace {

int daysInMonth(long long year, int month) { // month 0-11, year as counted (2027)
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 1 && leap ? 29 : days[month];
}

std::optional<std::tm> localCalendar(Date date) {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(date.time_since_epoch()).count();
    const auto moment = static_cast<std::time_t>(seconds);
    std::tm local{};
    ::tzset(); // a zone changed since the last call is the one that counts
    if (!::localtime_r(&moment, &local)) return std::nullopt;
    return local;
}

// `months` calendar months on, at the same wall-clock time, on `day` or the month's last day.
Date addingMonths(Date date, long long months, int day) {
    // Outside what the calendar functions take: nominal months, so the date still moves on.
    const auto nominal = [&] {
        return date + std::chrono::seconds(timeIntervalSeconds(MaintenanceScheduleFrequency::monthly) * months);
    };
    const auto local = localCalendar(date);
    if (!local) return nominal();
    const long long monthIndex = local->tm_mon + months;
    const long long yearShift = monthIndex >= 0 ? monthIndex / 12 : -((11 - monthIndex) / 12);
    std::tm moved = *local;
    moved.tm_year = static_cast<int>(local->tm_year + yearShift);
    moved.tm_mon = static_cast<int>(monthIndex - yearShift * 12);
    moved.tm_mday = std::min(day > 0 ? day : local->tm_mday, daysInMonth(moved.tm_year + 1900LL, moved.tm_mon));
    moved.tm_isdst = -1; // the offset that holds on the new day
    const std::time_t result = ::mktime(&moved);
    if (result == static_cast<std::time_t>(-1)) return nominal();
    const auto whole = std::chrono::floor<std::chrono::seconds>(date.time_since_epoch());
    return Date{} + std::chrono::seconds(result) + (date.time_since_epoch() - whole);
}

} // namespace

std::string_view toString(MaintenanceScheduleFrequency frequency) {
    return kMaintenanceScheduleFrequencyNames.name(frequency);
}

std::optional<MaintenanceScheduleFrequency> parseMaintenanceScheduleFrequency(std::string_view rawValue) {
    return kMaintenanceScheduleFrequencyNames.parse(rawValue);
}

long long timeIntervalSeconds(MaintenanceScheduleFrequency frequency) {
    switch (frequency) {
    case MaintenanceScheduleFrequency::daily: return 86'400;
    case MaintenanceScheduleFrequency::weekly: return 604'800;
    case MaintenanceScheduleFrequency::monthly: return 2'592'000;
    }
    return 86'400;
}

Date addingIntervals(Date date, MaintenanceScheduleFrequency frequency, long long count, int dayOfMonth) {
    if (frequency == MaintenanceScheduleFrequency::monthly) return addingMonths(date, count, dayOfMonth);
    return date + std::chrono::duration<DateTicks>(static_cast<DateTicks>(timeIntervalSeconds(frequency)) * count);
}

int MaintenanceSchedule::dayOfMonth() const {
    if (frequency != MaintenanceScheduleFrequency::monthly) return 0;
    const auto created = localCalendar(createdAt);
    const auto next = localCalendar(nextRunAt);
    if (!created || !next) return 0;
    // The created day, or that day cut short to the month nextRunAt falls in.
    const int expected = std::min(created->tm_mday, daysInMonth(next->tm_year + 1900LL, next->tm_mon));
    return next->tm_mday == expected ? created->tm_mday : next->tm_mday;
}

void to_json(Json& json, const MaintenanceSchedule& schedule) {
    json = Json{{"taskKey", schedule.taskKey},
                {"frequency", schedule.frequency},
                {"enabled", schedule.enabled},
                {"createdAt", dateJson(schedule.createdAt)},
                {"nextRunAt", dateJson(schedule.nextRunAt)}};
}

void from_json(const Json& json, MaintenanceSchedule& schedule) {
    MaintenanceSchedule decoded;
    decoded.taskKey = requireMember<MaintenanceTaskKey>(json, "taskKey");
    decoded.frequency = requireMember<MaintenanceScheduleFrequency>(json, "frequency");
    decoded.enabled = requireMember<bool>(json, "enabled");
    decoded.createdAt = requireDate(json, "createdAt");
    decoded.nextRunAt = requireDate(json, "nextRunAt");
    schedule = decoded;
}

void to_json(Json& json, const MaintenanceScheduleDecision& decision) {
    json = Json{{"status", decision.status}, {"message", decision.message}};
    if (decision.schedule) json["schedule"] = *decision.schedule;
}

void from_json(const Json& json, MaintenanceScheduleDecision& decision) {
    MaintenanceScheduleDecision decoded;
    decoded.status = requireMember<MaintenanceScheduleDecisionStatus>(json, "status");
    decoded.schedule = optionalMember<MaintenanceSchedule>(json, "schedule");
    decoded.message = requireMember<std::string>(json, "message");
    decision = std::move(decoded);
}

MaintenanceTaskPlan MaintenanceScheduler::plan(MaintenanceTaskKey key) const {
    return MaintenanceExecutor::plan(key, std::nullopt, "/", toolExists_, layout_);
}

bool MaintenanceScheduler::isLowRisk(const MaintenanceTaskPlan& plan) {
    return plan.isAvailable && !plan.requiresConfirmation && !plan.requiresAdmin;
}

MaintenanceScheduleDecision MaintenanceScheduler::schedule(MaintenanceTaskKey key, MaintenanceScheduleFrequency frequency,
                                                           Date now) const {
    const auto taskPlan = plan(key);
    if (!isLowRisk(taskPlan)) {
        return {MaintenanceScheduleDecisionStatus::rejected, std::nullopt, std::string(notLowRiskMessage)};
    }
    MaintenanceSchedule created{key, frequency, true, now, addingIntervals(now, frequency)};
    return {MaintenanceScheduleDecisionStatus::scheduled, created,
            taskPlan.displayName + " scheduled " + std::string(toString(frequency)) + "."};
}

std::vector<MaintenanceSchedule> MaintenanceScheduler::dueSchedules(const std::vector<MaintenanceSchedule>& schedules,
                                                                    Date now) const {
    std::vector<MaintenanceSchedule> due;
    for (const auto& candidate : schedules) {
        if (candidate.enabled && candidate.nextRunAt <= now && isLowRisk(plan(candidate.taskKey))) due.push_back(candidate);
    }
    return due;
}

std::optional<Date> MaintenanceScheduler::nextRunAt(const std::vector<MaintenanceSchedule>& schedules, Date now) {
    std::optional<Date> earliest;
    for (const auto& schedule : schedules) {
        if (!schedule.enabled || schedule.nextRunAt <= now) continue;
        if (!earliest || schedule.nextRunAt < *earliest) earliest = schedule.nextRunAt;
    }
    return earliest;
}

MaintenanceSchedule MaintenanceScheduler::nextSchedule(const MaintenanceSchedule& schedule) {
    MaintenanceSchedule moved = schedule;
    moved.nextRunAt = addingIntervals(schedule.nextRunAt, schedule.frequency, 1, schedule.dayOfMonth());
    return moved;
}

std::vector<MaintenanceTaskPlan> MaintenanceScheduler::plans() const {
    return MaintenanceExecutor::plans(toolExists_, layout_);
}

std::vector<MaintenanceTaskPlan> MaintenanceScheduler::schedulablePlans() const {
    auto plans = this->plans();
    std::erase_if(plans, [](const MaintenanceTaskPlan& candidate) { return !isLowRisk(candidate); });
    return plans;
}

} // namespace corvane
