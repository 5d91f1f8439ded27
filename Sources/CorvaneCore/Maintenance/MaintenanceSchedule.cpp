#include "CorvaneCore/Maintenance/MaintenanceSchedule.hpp"

#include <nlohmann/json.hpp>

namespace corvane {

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

Date addingIntervals(Date date, MaintenanceScheduleFrequency frequency, long long count) {
    return date + std::chrono::duration<DateTicks>(static_cast<DateTicks>(timeIntervalSeconds(frequency)) * count);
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
    moved.nextRunAt = addingIntervals(schedule.nextRunAt, schedule.frequency);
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
