/*
 * Starts a finding ticked only when it is a duplicate file marked for removal.
 */
#include "CorvaneCore/Files/DuplicateReviewSelection.hpp"

namespace corvane {

bool DuplicateReviewSelectionRules::startsSelected(const ScanCandidate& candidate) {
    return candidate.kind == CandidateKind::duplicateFile && hasMetadataValue(candidate, "smartSelectionRole", "remove");
}

} // namespace corvane
