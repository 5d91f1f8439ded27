#pragma once

// Items of an uninstall plan for the review sheet's tests: a finding of the apps module under
// "~/Library/", moved to the Trash, with its uninstall role when it has one.

#include <optional>
#include <string>

#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane::app::uninstalltest {

inline ScanCandidate uninstallItem(const std::string& name, CandidateKind kind, std::int64_t bytes,
                                   std::optional<std::string> role,
                                   SafetyClassification safety = SafetyClassification::reviewRecommended) {
    ScanCandidate candidate;
    candidate.id = "id-" + name;
    candidate.module = CorvaneModule::apps;
    candidate.kind = kind;
    candidate.displayName = name;
    candidate.path = "~/Library/" + name;
    candidate.sizeBytes = bytes;
    candidate.safety = safety;
    candidate.behavior = RemovalBehavior::moveToTrash;
    if (role) candidate.metadata["uninstallRole"] = *role;
    return candidate;
}

} // namespace corvane::app::uninstalltest
