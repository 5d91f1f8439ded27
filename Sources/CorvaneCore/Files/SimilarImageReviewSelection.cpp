#include "CorvaneCore/Files/SimilarImageReviewSelection.hpp"

namespace corvane {

bool SimilarImageReviewSelectionRules::startsSelected(const ScanCandidate& candidate) {
    return candidate.kind == CandidateKind::similarImage && !hasMetadataValue(candidate, "recommendedKeep", "true");
}

} // namespace corvane
