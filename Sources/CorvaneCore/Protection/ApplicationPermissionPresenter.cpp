/*
 * Turns the flat list of scan findings into groups for display and works out which file actions
 * fit a single finding. Grouping relies on the metadata texts the permission scan writes, so
 * "permission", "sensitivity" and "recentlyGranted" must keep the same spelling on both sides.
 * Both functions leave the findings they are given unchanged and keep nothing between calls.
 */
#include "CorvaneCore/Protection/ApplicationPermissionPresenter.hpp"

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

namespace corvane {

void to_json(Json& json, const ApplicationPermissionGroup& group) {
    json = Json::object();
    json["permission"] = group.permission;
    json["sensitive"] = group.sensitive;
    json["recentlyGrantedCount"] = group.recentlyGrantedCount;
    json["candidates"] = group.candidates;
}

void from_json(const Json& json, ApplicationPermissionGroup& group) {
    group.permission = requireMember<std::string>(json, "permission");
    group.sensitive = requireMember<bool>(json, "sensitive");
    group.recentlyGrantedCount = requireMember<std::int64_t>(json, "recentlyGrantedCount");
    group.candidates = requireMember<std::vector<ScanCandidate>>(json, "candidates");
}

std::vector<ApplicationPermissionGroup> ApplicationPermissionPresenter::groups(const std::vector<ScanCandidate>& candidates) {
    std::map<std::string, ApplicationPermissionGroup> byPermission; // keys in plain string order
    for (const auto& candidate : candidates) {
        if (candidate.kind != CandidateKind::appPermission || metadataValue(candidate, "appName") == nullptr) continue;
        const std::string* permission = metadataValue(candidate, "permission");
        const std::string key = permission ? *permission : "Unknown";
        // The first finding of a permission creates its group here with sensitive false and a
        // count of 0, which the lines below build on.
        auto& group = byPermission[key];
        group.permission = key;
        // Once set, the flag stays set: a "standard" finding after a "sensitive" one doesn't clear
        // it.
        group.sensitive = group.sensitive || hasMetadataValue(candidate, "sensitivity", "sensitive");
        if (hasMetadataValue(candidate, "recentlyGranted", "true")) ++group.recentlyGrantedCount;
        group.candidates.push_back(candidate);
    }
    std::vector<ApplicationPermissionGroup> result;
    result.reserve(byPermission.size());
    for (auto& [key, group] : byPermission) {
        // Findings with equal display names keep their scan order. The sort must come before the
        // move below, which empties the map's group.
        std::stable_sort(group.candidates.begin(), group.candidates.end(),
                         [](const ScanCandidate& a, const ScanCandidate& b) { return a.displayName < b.displayName; });
        result.push_back(std::move(group));
    }
    return result;
}

std::vector<FileReviewActionPlan> ApplicationPermissionPresenter::reviewActions(const ScanCandidate& candidate,
                                                                                const std::filesystem::path& homeDirectory) {
    std::vector<FileReviewActionPlan> plans;
    const FileReviewActionExecutor executor(homeDirectory);
    for (const auto action : allFileReviewActions()) {
        // An action without a plan for this candidate is skipped, so the result may be shorter
        // than the action list but keeps its order.
        if (auto plan = executor.plan(action, candidate)) plans.push_back(std::move(*plan));
    }
    return plans;
}

} // namespace corvane
