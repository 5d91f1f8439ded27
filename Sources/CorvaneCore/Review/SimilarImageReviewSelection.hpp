#pragma once

// Which similar-image findings the reviewer has selected for removal, and which findings and
// groups the reviewer chose to ignore. A plain value: every operation returns a new state. The
// ignores reach later reviews only through the settings returned by `applyingIgnores`.
//
// A finding without a group key counts as having the empty text as its group key.

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

struct SimilarImageReviewSelectionState {
    std::set<std::string> selectedCandidateKeys;
    std::set<std::string> ignoredCandidateKeys;
    std::set<std::string> ignoredGroupKeys;

    bool operator==(const SimilarImageReviewSelectionState&) const = default;

    // Every similar-image finding the settings do not ignore, except an image marked
    // "recommendedKeep" exactly "true"; the settings' ignores are copied.
    static SimilarImageReviewSelectionState initial(const std::vector<ScanCandidate>& candidates,
                                                    const CorvaneSettings& settings);

    bool isSelected(const ScanCandidate& candidate) const;
    // Selected and neither ignored itself nor in an ignored group, in list order.
    std::vector<ScanCandidate> selectedCandidates(const std::vector<ScanCandidate>& candidates) const;

    SimilarImageReviewSelectionState deselectingAll() const;
    SimilarImageReviewSelectionState ignoringCandidate(const ScanCandidate& candidate) const;
    // Unchanged when the finding has no group key.
    SimilarImageReviewSelectionState ignoringGroup(const ScanCandidate& candidate) const;
    // The settings with this state's ignores added (unions; nothing removed, nothing else changed).
    CorvaneSettings applyingIgnores(const CorvaneSettings& settings) const;
};

// The three keys, each an array of strings; all required when decoding, extra keys ignored.
void to_json(nlohmann::json& json, const SimilarImageReviewSelectionState& state);
void from_json(const nlohmann::json& json, SimilarImageReviewSelectionState& state);

} // namespace corvane
