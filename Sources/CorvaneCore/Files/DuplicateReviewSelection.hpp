#pragma once

// Which exact-duplicate findings the user has ticked for removal, and which findings and whole
// groups the user chose to ignore (see ReviewSelectionState.hpp for the operations).

#include "CorvaneCore/Files/ReviewSelectionState.hpp"

namespace corvane {

struct DuplicateReviewSelectionRules {
    // Every duplicate finding whose "smartSelectionRole" is exactly "remove": the keeper is never
    // a finding, and only the copies the keep choice marked for removal start ticked.
    static bool startsSelected(const ScanCandidate& candidate);
    // The user ticks and unticks single copies.
    static constexpr bool selectsOneByOne = true;
};

using DuplicateReviewSelectionState = ReviewSelectionState<DuplicateReviewSelectionRules>;

} // namespace corvane
