#pragma once

// Condenses what the app shows into the widget's record: the score the app publishes (none until
// it has one), the dashboard's reclaimed space and storage reading, one row per module of the
// latest report that found something (its findings and their size, the largest module first), the
// next run (the given one, else the next background scan) and the memory-pressure level (the given
// one, else from the thermal state). Pure; never throws.

#include <cstddef>
#include <optional>

#include "CorvaneCore/MenuSupport/WidgetSnapshot/WidgetSnapshot.hpp"

namespace corvane {

struct DashboardModel;
struct ScanReport;
struct SystemSnapshot;

struct WidgetSnapshotFactory {
    // The app passes a limit of 3. A limit below 1 yields no rows; so does no report.
    static WidgetSnapshot snapshot(const DashboardModel& dashboard, const SystemSnapshot& systemSnapshot,
                                   const ScanReport* report, std::optional<std::int64_t> healthScore,
                                   std::optional<Date> nextScheduledRunAt,
                                   std::optional<WidgetMemoryPressureLevel> memoryPressureLevel,
                                   std::size_t moduleStatusLimit, Date now);

    // The rows of the widget's module list: the report's modules with findings, ordered by the
    // bytes they hold counted once (a finding inside another of the module adds nothing), then by
    // their number of findings, then in module order; each titled by its module, with the detail
    // "<n> finding(s) · <size>" ("1 finding", "32 findings · 2.54 GB"; no size when it is 0).
    static std::vector<WidgetModuleStatus> moduleStatuses(const ScanReport& report, std::size_t limit);
};

} // namespace corvane
