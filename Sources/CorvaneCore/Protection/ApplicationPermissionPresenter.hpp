#pragma once

// How the permission findings of a protection scan are shown: grouped by permission type, and
// the file review actions that can be offered on one of them.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Files/FileReviewActions.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

struct ApplicationPermissionGroup {
    std::string permission;
    bool sensitive = false;             // any member is "sensitive"
    std::int64_t recentlyGrantedCount = 0;
    std::vector<ScanCandidate> candidates; // by display name, plain string order, stable

    bool operator==(const ApplicationPermissionGroup&) const = default;
};

void to_json(Json& json, const ApplicationPermissionGroup& group);
void from_json(const Json& json, ApplicationPermissionGroup& group);

struct ApplicationPermissionPresenter {
    // Permission findings (kind appPermission with "appName") grouped by "permission" ("Unknown"
    // without one), groups in plain string order of the permission. Everything else is dropped.
    static std::vector<ApplicationPermissionGroup> groups(const std::vector<ScanCandidate>& candidates);
    // Reveal, get info and Quick Look plans for the candidate's path; none without a path.
    static std::vector<FileReviewActionPlan> reviewActions(const ScanCandidate& candidate,
                                                           const std::filesystem::path& homeDirectory);
};

} // namespace corvane
