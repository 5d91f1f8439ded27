#pragma once

// The figures of one published report that the dashboard shows, gathered in one pass when the
// report (and the plan made from it) is published, so that redrawing the dashboard during a scan
// or after a settings change never walks a large report again.

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

#include "CorvaneCore/Foundation/CorvaneModule.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {
struct VellScanSelectionPlan;
}

namespace corvane::app {

struct DashboardReportFigures {
    Date completedAt{};
    std::int64_t candidateCount = 0;
    std::int64_t issueCount = 0;
    std::int64_t totalReclaimableBytes = 0;
    // The plan's selected bytes: what "Clean safe items" acts on at once.
    std::int64_t safeDefaultBytes = 0;
    // Per module: findings and their summed sizes (storage-map nodes, a map of the disk, add
    // nothing); modules without findings have no entry.
    std::map<CorvaneModule, std::int64_t> moduleCandidateCounts;
    std::map<CorvaneModule, std::int64_t> moduleBytes;
    std::int64_t malwareThreatCount = 0;
    std::int64_t siliconCandidateCount = 0;
    // The swap in use that the first swap-write finding of Silicon Health reports, when it is a
    // usable number above zero. Later swap findings are never consulted.
    std::optional<std::int64_t> swapUsedBytes;
    // The findings whose key the plan puts up for review (all findings sharing such a key).
    std::int64_t reviewableCount = 0;
    std::int64_t reviewableBytes = 0;

    bool operator==(const DashboardReportFigures&) const = default;

    // `plan` must be the plan made from `report`'s candidates (same keys).
    static DashboardReportFigures build(const ScanReport& report, const VellScanSelectionPlan& plan);
};

// A signed 64-bit decimal integer: an optional "+" or "-", then one or more ASCII digits and
// nothing else, within range; anything else gives nothing.
std::optional<std::int64_t> parseSignedDecimalInteger(std::string_view text);

} // namespace corvane::app
