/*
 * Binds the shared review_selection operations to the similar-image state. Only the starting
 * filter, the lookup by stable key and the clearing of the selection are decided here.
 */
#include "CorvaneCore/Review/SimilarImageReviewSelection.hpp"

#include "CorvaneCore/Review/ReviewSelectionOperations.hpp"

namespace corvane {

using State = SimilarImageReviewSelectionState;

State State::initial(const std::vector<ScanCandidate>& candidates, const CorvaneSettings& settings) {
    // An image whose recommendedKeep is missing or "false" passes this filter, so it starts out
    // selected for removal unless the settings ignore it.
    return review_selection::initial<State>(candidates, settings, [](const ScanCandidate& candidate) {
        return candidate.kind == CandidateKind::similarImage &&
               !review_selection::metadataEquals(candidate, "recommendedKeep", "true");
    });
}

bool State::isSelected(const ScanCandidate& candidate) const {
    // Ignores are not looked at, so this can be true for a finding that selectedCandidates leaves
    // out.
    return selectedCandidateKeys.contains(candidate.stableKey());
}

std::vector<ScanCandidate> State::selectedCandidates(const std::vector<ScanCandidate>& candidates) const {
    return review_selection::selectedCandidates(*this, candidates);
}

// The braces follow the field order, and all three sets share one type, so reordering the fields
// would mix them up without a compile error.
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
