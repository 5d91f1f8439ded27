/*
 * Keeps the user's ticks and ignores for duplicate findings in three sets of string keys. The
 * operations are const and hand back a state, so a change counts only if the caller keeps the
 * returned value. Ticking and unticking are written out here; the starting state, the ignores and
 * the JSON form go through the review_selection helpers.
 */
#include "CorvaneCore/Review/DuplicateReviewSelection.hpp"

#include "CorvaneCore/Review/ReviewSelectionOperations.hpp"

namespace corvane {

using State = DuplicateReviewSelectionState;

State State::initial(const std::vector<ScanCandidate>& candidates, const CorvaneSettings& settings) {
    // The keeper is never a finding; only copies the keep choice marked "remove" start ticked.
    return review_selection::initial<State>(candidates, settings, [](const ScanCandidate& candidate) {
        return candidate.kind == CandidateKind::duplicateFile &&
               review_selection::metadataEquals(candidate, "smartSelectionRole", "remove");
    });
}

// Looks at the ticks alone, so a finding ticked before its group was ignored still answers true
// here while selectedCandidates leaves it out.
bool State::isSelected(const ScanCandidate& candidate) const {
    return selectedCandidateKeys.contains(candidate.stableKey());
}

std::vector<ScanCandidate> State::selectedCandidates(const std::vector<ScanCandidate>& candidates) const {
    return review_selection::selectedCandidates(*this, candidates);
}

State State::selecting(const ScanCandidate& candidate) const {
    if (review_selection::isIgnored(candidate, ignoredCandidateKeys, ignoredGroupKeys)) return *this;
    auto next = *this;
    next.selectedCandidateKeys.insert(candidate.stableKey());
    return next;
}

// Needs no ignore check: erasing an absent key leaves the set as it was.
State State::deselecting(const ScanCandidate& candidate) const {
    auto next = *this;
    next.selectedCandidateKeys.erase(candidate.stableKey());
    return next;
}

// Filled by position in field order. The three sets share one type, so swapped arguments would
// still compile.
State State::deselectingAll() const { return {{}, ignoredCandidateKeys, ignoredGroupKeys}; }

State State::ignoringCandidate(const ScanCandidate& candidate) const {
    return review_selection::ignoringCandidate(*this, candidate);
}

State State::ignoringGroup(const ScanCandidate& candidate) const {
    return review_selection::ignoringGroup(*this, candidate);
}

CorvaneSettings State::applyingIgnores(const CorvaneSettings& settings) const {
    return review_selection::applyingIgnores(*this, settings);
}

void to_json(nlohmann::json& json, const State& state) { review_selection::toJson(json, state); }

void from_json(const nlohmann::json& json, State& state) { state = review_selection::fromJson<State>(json); }

} // namespace corvane
