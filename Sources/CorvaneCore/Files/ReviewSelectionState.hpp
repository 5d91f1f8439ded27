#pragma once

// Which findings of one review (exact duplicates, similar images) the reviewer has selected for
// removal, and which findings and whole groups the reviewer chose to ignore. A plain value: every
// operation returns a new state. The ignores reach later reviews only through the settings
// returned by `applyingIgnores`.
//
// One definition serves every review; a review differs only in its `Rules`:
//  - `static bool startsSelected(const ScanCandidate&)`: whether a finding the settings do not
//    ignore starts selected;
//  - `static constexpr bool selectsOneByOne`: whether the reviewer may select and deselect single
//    findings (`selecting`, `deselecting`).
//
// A finding without a group key counts as having the empty text as its group key.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

template <typename Rules>
struct ReviewSelectionState {
    std::set<std::string> selectedCandidateKeys;
    std::set<std::string> ignoredCandidateKeys;
    std::set<std::string> ignoredGroupKeys;

    bool operator==(const ReviewSelectionState&) const = default;

    // Every finding the rules start selected and the settings do not ignore (by stable key or
    // group key); the settings' ignores are copied.
    static ReviewSelectionState initial(const std::vector<ScanCandidate>& candidates, const CorvaneSettings& settings) {
        ReviewSelectionState state{{}, settings.ignoredCandidateKeys, settings.ignoredGroupKeys};
        for (const auto& candidate : candidates) {
            if (Rules::startsSelected(candidate) && !state.isIgnored(candidate)) {
                state.selectedCandidateKeys.insert(candidate.stableKey());
            }
        }
        return state;
    }

    bool isSelected(const ScanCandidate& candidate) const { return selectedCandidateKeys.contains(candidate.stableKey()); }

    // Selected and neither ignored itself nor in an ignored group, in list order.
    std::vector<ScanCandidate> selectedCandidates(const std::vector<ScanCandidate>& candidates) const {
        std::vector<ScanCandidate> selected;
        if (selectedCandidateKeys.empty()) return selected;
        for (const auto& candidate : candidates) {
            if (isSelected(candidate) && !isIgnored(candidate)) selected.push_back(candidate);
        }
        return selected;
    }

    // Unchanged when the finding or its group is ignored.
    ReviewSelectionState selecting(const ScanCandidate& candidate) const
        requires Rules::selectsOneByOne
    {
        if (isIgnored(candidate)) return *this;
        auto next = *this;
        next.selectedCandidateKeys.insert(candidate.stableKey());
        return next;
    }

    ReviewSelectionState deselecting(const ScanCandidate& candidate) const
        requires Rules::selectsOneByOne
    {
        auto next = *this;
        next.selectedCandidateKeys.erase(candidate.stableKey());
        return next;
    }

    ReviewSelectionState deselectingAll() const { return {{}, ignoredCandidateKeys, ignoredGroupKeys}; }

    ReviewSelectionState ignoringCandidate(const ScanCandidate& candidate) const {
        auto next = *this;
        const auto key = candidate.stableKey();
        next.selectedCandidateKeys.erase(key);
        next.ignoredCandidateKeys.insert(key);
        return next;
    }

    // Unchanged when the finding has no group key; the group's other findings stay selected but
    // are no longer handed on by `selectedCandidates`.
    ReviewSelectionState ignoringGroup(const ScanCandidate& candidate) const {
        const auto group = candidate.groupKey();
        if (!group) return *this;
        auto next = *this;
        next.selectedCandidateKeys.erase(candidate.stableKey());
        next.ignoredGroupKeys.insert(*group);
        return next;
    }

    // The settings with this state's ignores added (unions; nothing removed, nothing else changed).
    CorvaneSettings applyingIgnores(const CorvaneSettings& settings) const {
        auto next = settings;
        next.ignoredCandidateKeys.insert(ignoredCandidateKeys.begin(), ignoredCandidateKeys.end());
        next.ignoredGroupKeys.insert(ignoredGroupKeys.begin(), ignoredGroupKeys.end());
        return next;
    }

    // The three keys, each an array of strings; all required when decoding, extra keys ignored.
    // Templates over the JSON type (always nlohmann::json) so this header needs only json_fwd.
    template <typename JsonValue>
    friend void to_json(JsonValue& json, const ReviewSelectionState& state) {
        json = JsonValue{
            {"selectedCandidateKeys", state.selectedCandidateKeys},
            {"ignoredCandidateKeys", state.ignoredCandidateKeys},
            {"ignoredGroupKeys", state.ignoredGroupKeys},
        };
    }

    template <typename JsonValue>
    friend void from_json(const JsonValue& json, ReviewSelectionState& state) {
        const auto keys = [&json](const char* key) {
            const auto values = requireMember<std::vector<std::string>>(json, key);
            return std::set<std::string>(values.begin(), values.end());
        };
        state = ReviewSelectionState{keys("selectedCandidateKeys"), keys("ignoredCandidateKeys"), keys("ignoredGroupKeys")};
    }

private:
    bool isIgnored(const ScanCandidate& candidate) const {
        return ignoredCandidateKeys.contains(candidate.stableKey()) ||
               ignoredGroupKeys.contains(candidate.groupKey().value_or(std::string{}));
    }
};

} // namespace corvane
