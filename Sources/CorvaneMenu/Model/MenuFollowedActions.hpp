#pragma once

// What was done since a scan, read from the shared activity log, so that the agent's figures
// follow a quarantine, a restore or a clean done in the app by the agent's next refresh: the agent
// keeps only its own report, in memory, and knows the app's scans only by their events.
//
// A finding counts as handled when an actionCompleted event dated at or after the scan (to the
// whole second, as events are dated) says it was acted on: "status" completed, or alreadyAbsent
// (it was gone when the action ran). A restore from the quarantine ("behavior"
// quarantineRestore, "status" restored) puts its item back where the scan found it. Events are
// taken oldest first, so a restore undoes the quarantine before it and a later action the restore.

#include <cstdint>
#include <vector>

#include "CorvaneCore/Foundation/ActivityEvent.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane::menu::MenuFollowedActions {

// The `found` threats of a scan made at `scannedAt`, less the threats handled since, plus the items
// restored from the quarantine since; never below 0.
std::int64_t threatsStanding(std::int64_t found, Date scannedAt, const std::vector<ActivityEvent>& newestFirst);

// The report without the findings acted on since it completed; one restored since stays.
ScanReport withoutHandled(ScanReport report, const std::vector<ActivityEvent>& newestFirst);

} // namespace corvane::menu::MenuFollowedActions
