#pragma once

// What the popover's schedule row shows of the maintenance schedules: the next future run, how
// many schedules are due now and whether due tasks are run by the app or only announced by a
// reminder (the store edition).

#include <cstdint>
#include <optional>
#include <vector>

#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {
class CorvaneDistributionPolicy;
struct MaintenanceSchedule;
}

namespace corvane::menu {

struct MenuScheduleSummary {
    // The earliest next run of an enabled schedule after the reading time; absent when none.
    std::optional<Date> nextRunAt;
    // Schedules due at the reading time; a count below 1 means none.
    std::int64_t dueCount = 0;
    // True when due tasks are run by the app; false where only a reminder is sent.
    bool executesInApp = true;

    bool operator==(const MenuScheduleSummary&) const = default;

    // Nothing scheduled, nothing due, run by the app: the summary before the first refresh.
    static MenuScheduleSummary empty() { return {}; }

    // The summary of `schedules` at `readingTime`: the due count is what the default scheduler
    // finds due then (a schedule exactly at the reading time is due), the next run the earliest
    // enabled one strictly later; reminders only in the store edition.
    static MenuScheduleSummary make(const std::vector<MaintenanceSchedule>& schedules, Date readingTime,
                                    const CorvaneDistributionPolicy& policy);
};

} // namespace corvane::menu
