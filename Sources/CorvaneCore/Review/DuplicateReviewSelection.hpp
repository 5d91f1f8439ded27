#pragma once

// Which exact-duplicate findings the user has ticked for removal, and which findings and whole
// groups the user chose to ignore. A plain value: every operation returns a new state. The
// ignores reach later scans only through the settings returned by `applyingIgnores`.
//
// A finding without a group key counts as having the empty text as its group key.

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

struct DuplicateReviewSelectionState {
    std::set<std::string> selectedCandidateKeys;
    std::set<std::string> ignoredCandidateKeys;
    std::set<std::string> ignoredGroupKeys;

    bool operator==(const DuplicateReviewSelectionState&) const = default;

    // Every duplicate finding whose "smartSelectionRole" is exactly "remove" and which the
    // settings do not ignore (by stable key or group key); the settings' ignores are copied.
    static DuplicateReviewSelectionState initial(const std::vector<ScanCandidate>& candidates,
                                                 const CorvaneSettings& settings);

    bool isSelected(const ScanCandidate& candidate) const;
    // Selected and neither ignored itself nor in an ignored group, in list order.
    std::vector<ScanCandidate> selectedCandidates(const std::vector<ScanCandidate>& candidates) const;

    // Unchanged when the finding or its group is ignored.
    DuplicateReviewSelectionState selecting(const ScanCandidate& candidate) const;
    DuplicateReviewSelectionState deselecting(const ScanCandidate& candidate) const;
    DuplicateReviewSelectionState deselectingAll() const;
    DuplicateReviewSelectionState ignoringCandidate(const ScanCandidate& candidate) const;
    // Unchanged when the finding has no group key; the group's other findings stay selected
    // but are no longer handed on by `selectedCandidates`.
    DuplicateReviewSelectionState ignoringGroup(const ScanCandidate& candidate) const;
    // The settings with this state's ignores added (unions; nothing removed, nothing else changed).
    CorvaneSettings applyingIgnores(const CorvaneSettings& settings) const;
};

// The three keys, each an array of strings; all required when decoding, extra keys ignored.
void to_json(nlohmann::json& json, const DuplicateReviewSelectionState& state);
void from_json(const nlohmann::json& json, DuplicateReviewSelectionState& state);

} // namespace corvane
