#pragma once

// Condenses the app's dashboard model and system snapshot into the widget's record: one row per
// module of the top recommendations (first card of each module wins), the next run (the given one,
// else the next background scan), the memory-pressure level (the given one, else from the thermal
// state) and the dashboard's storage reading. Pure; never throws.

#include <cstddef>
#include <optional>

#include "CorvaneCore/MenuSupport/WidgetSnapshot/WidgetSnapshot.hpp"

namespace corvane {

struct DashboardModel;
struct SystemSnapshot;

struct WidgetSnapshotFactory {
    // The app passes a limit of 3. A limit below 1 yields no rows.
    static WidgetSnapshot snapshot(const DashboardModel& dashboard, const SystemSnapshot& systemSnapshot,
                                   std::optional<Date> nextScheduledRunAt,
                                   std::optional<WidgetMemoryPressureLevel> memoryPressureLevel,
                                   std::size_t moduleStatusLimit, Date now);
};

} // namespace corvane
