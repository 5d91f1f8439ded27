#pragma once

// Folds a scan report and its selection plan into one result card per module and kind, each with
// its byte total, its counts per selection disposition and a note when it holds
// permission-limited results, sorted for display; plus one explanation of what the scan could
// not inspect. Stateless; nothing can fail.
//
// JSON of the records: keys are the field names, absent optional fields left out, every other
// key required.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Scan/ActivitySummary.hpp"
#include "CorvaneCore/Scan/VellScanSelectionPlanner.hpp"

namespace corvane {

struct VellScanResultCard {
    std::string id;  // "<module raw value>|<kind raw value>"
    CorvaneModule module = CorvaneModule::clean;
    CandidateKind kind = CandidateKind::userCache;
    std::string title;  // "<module title> - <kind title>"
    std::vector<std::string> candidateKeys;  // stable keys, ascending
    // Its findings' bytes, each byte once over all cards (one inside another card's finding counts
    // there); 0 for storage-map nodes, a map of the disk.
    std::int64_t totalBytes = 0;
    std::int64_t autoSelectedCount = 0;
    std::int64_t reviewCount = 0;
    std::int64_t manualWorkflowCount = 0;
    std::int64_t blockedCount = 0;
    bool selectable = false;  // some candidate is neither high-risk nor blocked
    bool selected = false;    // some candidate is auto-selected
    std::string reviewActionTitle = "Review";
    std::optional<std::string> permissionExplanation;

    bool operator==(const VellScanResultCard&) const = default;
};

struct VellScanPermissionExplanation {
    std::string title;
    std::vector<std::string> details;  // issue lines first, then permission-limited candidates

    bool operator==(const VellScanPermissionExplanation&) const = default;
};

struct VellScanPresentationModel {
    std::vector<VellScanResultCard> cards;
    std::optional<VellScanPermissionExplanation> permissionExplanation;
    ActivitySummary activitySummary;

    bool operator==(const VellScanPresentationModel&) const = default;
};

void to_json(Json& json, const VellScanResultCard& card);
void from_json(const Json& json, VellScanResultCard& card);
void to_json(Json& json, const VellScanPermissionExplanation& explanation);
void from_json(const Json& json, VellScanPermissionExplanation& explanation);
void to_json(Json& json, const VellScanPresentationModel& model);
void from_json(const Json& json, VellScanPresentationModel& model);

class VellScanResultsPresenter {
public:
    static constexpr const char* permissionExplanationTitle = "Some results are limited by macOS permissions.";
    static constexpr const char* cardPermissionNote = "This card contains permission-limited results.";

    VellScanResultsPresenter() = default;

    VellScanPresentationModel presentation(const ScanReport& report, const VellScanSelectionPlan& selectionPlan,
                                           const ActivitySummary& activitySummary) const;
    // Sorted by module title, then card title (code-point order, module titles of the running edition).
    std::vector<VellScanResultCard> cards(const ScanReport& report, const VellScanSelectionPlan& selectionPlan) const;
    // One line per issue ("<message> <recovery>"), then one per permission-limited candidate;
    // absent when there is no line.
    std::optional<VellScanPermissionExplanation> permissionExplanation(const ScanReport& report) const;
};

} // namespace corvane
