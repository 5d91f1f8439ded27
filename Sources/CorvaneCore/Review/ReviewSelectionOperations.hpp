#pragma once

// The operations the duplicate and the similar-image review selections share. Both states hold
// `selectedCandidateKeys`, `ignoredCandidateKeys` and `ignoredGroupKeys`; these templates work on
// either and always return a new value. A finding without a group key counts as having the
// empty text as its group key.

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane::review_selection {

inline std::string groupKeyOrEmpty(const ScanCandidate& candidate) {
    return candidate.groupKey().value_or(std::string{});
}

inline bool isIgnored(const ScanCandidate& candidate, const std::set<std::string>& ignoredCandidateKeys,
                      const std::set<std::string>& ignoredGroupKeys) {
    return ignoredCandidateKeys.contains(candidate.stableKey()) || ignoredGroupKeys.contains(groupKeyOrEmpty(candidate));
}

inline bool metadataEquals(const ScanCandidate& candidate, const std::string& key, std::string_view value) {
    const auto found = candidate.metadata.find(key);
    return found != candidate.metadata.end() && found->second == value;
}

// The findings that pass `qualifies` and are not ignored by the settings start selected; the
// settings' ignores are copied into the state.
template <typename State, typename Qualifies>
State initial(const std::vector<ScanCandidate>& candidates, const CorvaneSettings& settings, Qualifies qualifies) {
    State state{{}, settings.ignoredCandidateKeys, settings.ignoredGroupKeys};
    for (const auto& candidate : candidates) {
        if (!qualifies(candidate)) continue;
        if (isIgnored(candidate, settings.ignoredCandidateKeys, settings.ignoredGroupKeys)) continue;
        state.selectedCandidateKeys.insert(candidate.stableKey());
    }
    return state;
}

template <typename State>
std::vector<ScanCandidate> selectedCandidates(const State& state, const std::vector<ScanCandidate>& candidates) {
    std::vector<ScanCandidate> selected;
    if (state.selectedCandidateKeys.empty()) return selected;
    for (const auto& candidate : candidates) {
        if (state.selectedCandidateKeys.contains(candidate.stableKey()) &&
            !isIgnored(candidate, state.ignoredCandidateKeys, state.ignoredGroupKeys)) {
            selected.push_back(candidate);
        }
    }
    return selected;
}

template <typename State>
State ignoringCandidate(const State& state, const ScanCandidate& candidate) {
    auto next = state;
    const auto key = candidate.stableKey();
    next.selectedCandidateKeys.erase(key);
    next.ignoredCandidateKeys.insert(key);
    return next;
}

// Unchanged without a group key; the group's other findings stay in the selection.
template <typename State>
State ignoringGroup(const State& state, const ScanCandidate& candidate) {
    const auto group = candidate.groupKey();
    if (!group) return state;
    auto next = state;
    next.selectedCandidateKeys.erase(candidate.stableKey());
    next.ignoredGroupKeys.insert(*group);
    return next;
}

template <typename State>
CorvaneSettings applyingIgnores(const State& state, const CorvaneSettings& settings) {
    auto next = settings;
    next.ignoredCandidateKeys.insert(state.ignoredCandidateKeys.begin(), state.ignoredCandidateKeys.end());
    next.ignoredGroupKeys.insert(state.ignoredGroupKeys.begin(), state.ignoredGroupKeys.end());
    return next;
}

template <typename State>
void toJson(nlohmann::json& json, const State& state) {
    json = nlohmann::json{
        {"selectedCandidateKeys", state.selectedCandidateKeys},
        {"ignoredCandidateKeys", state.ignoredCandidateKeys},
        {"ignoredGroupKeys", state.ignoredGroupKeys},
    };
}

// All three keys are required arrays of strings; other keys are ignored.
template <typename State>
State fromJson(const nlohmann::json& json) {
    const auto set = [&json](const char* key) {
        const auto values = requireMember<std::vector<std::string>>(json, key);
        return std::set<std::string>(values.begin(), values.end());
    };
    return State{set("selectedCandidateKeys"), set("ignoredCandidateKeys"), set("ignoredGroupKeys")};
}

} // namespace corvane::review_selection
