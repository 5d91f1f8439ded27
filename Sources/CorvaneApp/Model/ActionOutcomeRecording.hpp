#pragma once

// How a run of the action executor reaches the activity log: each result beside the candidate it
// acted on, in one locked write or item by item through the log's journal, then the log as it
// now stands.

#include <utility>
#include <vector>

#include "CorvaneCore/Actions/ActionExecutor.hpp"
#include "CorvaneCore/Foundation/ActivityEvent.hpp"
#include "CorvaneCore/Foundation/ActivityStore.hpp"

namespace corvane::app {

using ActionOutcome = std::pair<ScanCandidate, ActionExecutionResult>;

// The results whose candidate is among `candidates` (by id), each with that candidate, in result order.
std::vector<ActionOutcome> pairedOutcomes(const std::vector<ScanCandidate>& candidates,
                                          const std::vector<ActionExecutionResult>& results);

// Records the outcomes in one write and returns the reloaded log. A failed write changes nothing
// the caller publishes: the reload shows what the log holds.
std::vector<ActivityEvent> recordOutcomesAndReload(const ActivityStore& store, const std::vector<ActionOutcome>& outcomes);

// For a run that journalled each item as it completed (ActivityStore::journalAction): folds the
// journal into the log and returns the reloaded log. A failed fold leaves the events in the
// journal, which the reload merges in.
std::vector<ActivityEvent> settleAndReload(const ActivityStore& store);

} // namespace corvane::app
