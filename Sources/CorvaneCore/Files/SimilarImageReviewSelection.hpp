#pragma once

// Which similar-image findings the reviewer has selected for removal, and which findings and
// groups the reviewer chose to ignore (see ReviewSelectionState.hpp for the operations).

#include "CorvaneCore/Files/ReviewSelectionState.hpp"

namespace corvane {

struct SimilarImageReviewSelectionRules {
    // Every similar-image finding except an image marked "recommendedKeep" exactly "true".
    static bool startsSelected(const ScanCandidate& candidate);
    // This review has no operations that select or deselect a single image.
    static constexpr bool selectsOneByOne = false;
};

using SimilarImageReviewSelectionState = ReviewSelectionState<SimilarImageReviewSelectionRules>;

} // namespace corvane
