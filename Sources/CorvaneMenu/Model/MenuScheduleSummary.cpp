/*
 * Condenses the maintenance schedules into the few values the popover shows, with the next run and
 * the due count both judged at the same reading time, so the two figures agree.
 */
#include "CorvaneMenu/Model/MenuScheduleSummary.hpp"

#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Maintenance/MaintenanceSchedule.hpp"

namespace corvane::menu {

MenuScheduleSummary MenuScheduleSummary::make(const std::vector<MaintenanceSchedule>& schedules, Date readingTime,
                                              const CorvaneDistributionPolicy& policy) {
    MenuScheduleSummary summary;
    summary.nextRunAt = MaintenanceScheduler::nextRunAt(schedules, readingTime);
    // The scheduler here is only asked which schedules are due.
    summary.dueCount = static_cast<std::int64_t>(MaintenanceScheduler({}, HomeLayout::processKind()).dueSchedules(schedules, readingTime).size());
    summary.executesInApp = !policy.isAppStoreFreeEdition();
    return summary;
}

} // namespace corvane::menu
