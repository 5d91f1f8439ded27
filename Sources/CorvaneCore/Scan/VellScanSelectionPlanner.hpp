#pragma once

// Sorts a scan's findings into what the scan screen may clean at once (auto-selected), what may be
// cleaned after one confirmation (needs review), what needs a guided workflow and what must not be
// touched (blocked): four lists of stable keys with a byte total each. The auto-selected list is in
// the action executor's execution order, so its first key is the first item a run touches.
// The per-candidate disposition and batch-review rules live in Foundation
// (VellScanSelectionDisposition.hpp) so the screens and the result grouper agree with the plan.

#include <cstdint>
#include <string>
#include <vector>

#include "CorvaneCore/Actions/ActionExecutor.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/RemovalBehavior.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Foundation/VellScanSelectionDisposition.hpp"

namespace corvane {

// Only moving to the Trash and quarantining may run without a review.
bool isVellScanAutomaticActionEligible(RemovalBehavior behavior);
// Safe by default and automatic-action eligible.
bool isVellScanAutoSelectionEligible(const ScanCandidate& candidate);
// Not automatic-action eligible, or of a kind that has its own guided workflow (files, downloads,
// applications, privacy and permission items, startup items, maintenance, snapshots, cloud files,
// storage nodes, local AI data, swap and memory signals).
bool isGuidedReviewWorkflowCandidate(const ScanCandidate& candidate);

struct VellScanSelectionPlan {
    std::vector<std::string> selectedCandidateKeys;       // execution order
    std::vector<std::string> reviewCandidateKeys;         // input order
    std::vector<std::string> manualWorkflowCandidateKeys; // input order
    std::vector<std::string> blockedCandidateKeys;        // input order
    std::int64_t selectedBytes = 0;
    std::int64_t reviewBytes = 0;
    std::int64_t manualWorkflowBytes = 0;
    std::int64_t blockedBytes = 0;

    bool operator==(const VellScanSelectionPlan&) const = default;

    // Four empty lists and zero totals: the plan before the first scan.
    static const VellScanSelectionPlan& empty();

    std::size_t selectedCount() const { return selectedCandidateKeys.size(); }
    std::size_t reviewCount() const { return reviewCandidateKeys.size(); }
    std::size_t manualWorkflowCount() const { return manualWorkflowCandidateKeys.size(); }
    std::size_t blockedCount() const { return blockedCandidateKeys.size(); }

    bool isAutoSelected(const ScanCandidate& candidate) const;
    // Selected, else blocked, else manual workflow, else needs review (also for a key in no list).
    VellScanSelectionDisposition disposition(const ScanCandidate& candidate) const;
    // For each selected key in order, the first candidate of the list with that key; keys without
    // a candidate are skipped.
    std::vector<ScanCandidate> selectedCandidates(const std::vector<ScanCandidate>& candidates) const;
};

// All eight keys required.
void to_json(Json& json, const VellScanSelectionPlan& plan);
void from_json(const Json& json, VellScanSelectionPlan& plan);

class VellScanSelectionPlanner {
public:
    // The executor is used only for its execution order; the planner never executes anything.
    explicit VellScanSelectionPlanner(ActionExecutor actionExecutor) : actionExecutor(std::move(actionExecutor)) {}

    ActionExecutor actionExecutor;

    // Byte totals saturate at the 64-bit limit instead of overflowing.
    VellScanSelectionPlan plan(const std::vector<ScanCandidate>& candidates) const;
    VellScanSelectionPlan plan(const ScanReport& report) const { return plan(report.candidates); }
};

} // namespace corvane
