#include "CorvaneApp/Model/ActionOutcomeRecording.hpp"

#include <exception>
#include <map>
#include <string>

namespace corvane::app {

std::vector<ActionOutcome> pairedOutcomes(const std::vector<ScanCandidate>& candidates,
                                          const std::vector<ActionExecutionResult>& results) {
    std::map<std::string, const ScanCandidate*> byID;
    for (const auto& candidate : candidates) byID.emplace(candidate.id, &candidate);
    std::vector<ActionOutcome> outcomes;
    outcomes.reserve(results.size());
    for (const auto& result : results) {
        if (const auto found = byID.find(result.candidateID); found != byID.end()) outcomes.emplace_back(*found->second, result);
    }
    return outcomes;
}

std::vector<ActivityEvent> recordOutcomesAndReload(const ActivityStore& store, const std::vector<ActionOutcome>& outcomes) {
    try {
        store.recordActions(outcomes);
    } catch (const std::exception&) {
        // The results are published all the same; the reload shows what was written.
    }
    return store.load();
}

std::vector<ActivityEvent> settleAndReload(const ActivityStore& store) {
    try {
        store.settle();
    } catch (const std::exception&) {
    }
    return store.load();
}

} // namespace corvane::app
