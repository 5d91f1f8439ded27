#pragma once

// Findings for the review views' tests: a candidate of a module, kind, safety and behaviour with a
// path under the home folder, and the index of a list of them.

#include <string>
#include <vector>

#include "CorvaneApp/ReviewViews/ResultsIndex.hpp"

namespace corvane::app::reviewtest {

inline ScanCandidate reviewCandidate(const std::string& name, SafetyClassification safety = SafetyClassification::safeDefault,
                                     RemovalBehavior behavior = RemovalBehavior::moveToTrash,
                                     CandidateKind kind = CandidateKind::userCache,
                                     CorvaneModule module = CorvaneModule::clean, std::int64_t bytes = 1000) {
    ScanCandidate candidate;
    candidate.module = module;
    candidate.kind = kind;
    candidate.displayName = name;
    candidate.path = "~/Library/Caches/" + name;
    candidate.sizeBytes = bytes;
    candidate.safety = safety;
    candidate.behavior = behavior;
    candidate.reason = "Reason for " + name + ".";
    return candidate;
}

// A review finding that the batch flow accepts (or, with `batch` false, one reviewed row by row).
inline ScanCandidate reviewBatchCandidate(const std::string& name, bool batch = true) {
    auto candidate = reviewCandidate(name, SafetyClassification::reviewRecommended);
    if (batch) candidate.metadata["batchCleanupEligible"] = "true";
    return candidate;
}

inline ScanCandidate reviewSimilarImage(const std::string& name, const std::string& hash) {
    auto candidate = reviewCandidate(name, SafetyClassification::reviewRecommended, RemovalBehavior::moveToTrash,
                                     CandidateKind::similarImage, CorvaneModule::files);
    if (!hash.empty()) candidate.metadata["perceptualHash"] = hash;
    return candidate;
}

// `count` safe caches named "item-0" ... in order.
inline std::vector<ScanCandidate> reviewSafeList(int count) {
    std::vector<ScanCandidate> list;
    for (int i = 0; i < count; ++i) list.push_back(reviewCandidate("item-" + std::to_string(i)));
    return list;
}

} // namespace corvane::app::reviewtest
