#pragma once

// Snapshots and entries the widget's tests draw: dated 2026-12-16T06:00:00Z, with a run three days
// later at 06:00 UTC (07:00 in Berlin, the zone the presenter is pinned to).

#include <string>
#include <vector>

#include "CorvaneWidget/Model/CorvaneWidgetTimeline.hpp"

namespace corvane::widget::testing {

inline constexpr long long kWidgetEntrySeconds = 1797400800;          // 2026-12-16T06:00:00Z
inline constexpr long long kWidgetNextRunSeconds = 1797400800 + 3 * 86400;

inline std::vector<WidgetModuleStatus> widgetFiveStatuses() {
    return {{"clean", "Clean", "1.2 GB of caches", 1200000000},
            {"guardModule", "Guard", std::nullopt, std::nullopt},
            {"apps", "Apps", "3 updates", std::nullopt},
            {"files", "Files", "Large files", std::nullopt},
            {"tune", "Tune", "2 login items", std::nullopt}};
}

inline WidgetSnapshot widgetFreshSnapshot(std::vector<WidgetModuleStatus> statuses = widgetFiveStatuses(),
                                          bool withNextRun = true,
                                          WidgetMemoryPressureLevel level = WidgetMemoryPressureLevel::normal) {
    return WidgetSnapshot::make(dateFromUnixSeconds(kWidgetEntrySeconds), 3'400'000'000, 82, std::move(statuses),
                                withNextRun ? std::optional<Date>(dateFromUnixSeconds(kWidgetNextRunSeconds)) : std::nullopt,
                                level, 182'000'000'000, 494'000'000'000);
}

// The home's volume as the widget reads it live: 182 GB available (and free) of 494 GB, a home
// on "/" (the caption then names no volume).
inline StorageMetric widgetLiveStorage() { return {"/", 494'000'000'000, 182'000'000'000, 182'000'000'000}; }

// A minute after the snapshot, with the live reading (none: the snapshot's figures stand alone).
inline CorvaneWidgetEntry widgetFreshEntry(WidgetSnapshot snapshot = widgetFreshSnapshot(),
                                           std::optional<StorageMetric> storage = widgetLiveStorage()) {
    const Date date = dateFromUnixSeconds(kWidgetEntrySeconds + 60);
    return {date, WidgetSnapshotRead{std::move(snapshot), WidgetSnapshotReadState::fresh, 60.0}, std::move(storage)};
}

inline CorvaneWidgetEntry widgetEntryIn(WidgetSnapshotReadState state) {
    const Date date = dateFromUnixSeconds(kWidgetEntrySeconds);
    if (state == WidgetSnapshotReadState::stale) {
        return {date, WidgetSnapshotRead{widgetFreshSnapshot(), state, 30000.0}};
    }
    return {date, WidgetSnapshotRead{std::nullopt, state, std::nullopt}};
}

} // namespace corvane::widget::testing
