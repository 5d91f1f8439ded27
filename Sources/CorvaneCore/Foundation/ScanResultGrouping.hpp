#pragma once

// Review cards for the one-pass scan's result list. Findings that would be reviewed and handled
// the same way (same module, kind, safety class, removal behaviour, selection disposition, a fixed
// set of descriptive metadata and review group) share one card with a title, a sentence on how it
// is handled, a count, a byte total and a path to show. Cards come ordered so that what can be
// cleaned at once comes first and blocked findings last. Grouping is a pure function of its input.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/CandidateKind.hpp"
#include "CorvaneCore/Foundation/CorvaneModule.hpp"
#include "CorvaneCore/Foundation/RemovalBehavior.hpp"
#include "CorvaneCore/Foundation/SafetyClassification.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Foundation/VellScanSelectionDisposition.hpp"

namespace corvane {

struct ScanResultGroup {
    std::string id; // the grouping key shared by the card's candidates; unique within one grouping
    CorvaneModule module = CorvaneModule::clean;
    CandidateKind kind = CandidateKind::userCache;
    SafetyClassification safety = SafetyClassification::reviewRecommended;
    RemovalBehavior behavior = RemovalBehavior::revealOnly;
    VellScanSelectionDisposition disposition = VellScanSelectionDisposition::needsReview;
    std::string title;
    std::string detail;
    int count = 0;                 // at least 1 in a grouping's output
    std::int64_t totalBytes = 0;   // sum of sizes, saturating instead of overflowing
    std::optional<std::string> representativePath;

    bool operator==(const ScanResultGroup&) const = default;
};

// Keys are the field names; "representativePath" is left out when absent. Every other key is
// required on reading, enumerations must be known raw values and integers must fit.
void to_json(nlohmann::json& json, const ScanResultGroup& group);
void from_json(const nlohmann::json& json, ScanResultGroup& group);

// The thirteen "|"-joined components that decide a candidate's card: module, kind, safety,
// behaviour, disposition, metadata "provider", "source", "leftoverRole", "cacheRole",
// "artifactCategory", "scanRootName", "cloudProvider" (empty when absent), then the group key.
std::string scanResultGroupingKey(const ScanCandidate& candidate);

struct ScanResultGrouper {
    // Every candidate ends up in exactly one card; no candidates give no cards.
    std::vector<ScanResultGroup> groups(const std::vector<ScanCandidate>& candidates) const;
    std::vector<ScanResultGroup> groups(const ScanReport& report) const { return groups(report.candidates); }
};

} // namespace corvane
