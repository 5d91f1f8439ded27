/*
 * Sorts a scan finding into one of four dispositions by its safety class, behaviour, metadata and
 * kind, and turns dispositions into names and back through one shared table.
 * vellScanSelectionDisposition tries its rules in order and the first match wins. It asks
 * isReviewBatchCleanupEligible before it looks at the kind, so a scanner's metadata can bring a
 * finding into review that its kind alone would send to a manual workflow.
 */
#include "CorvaneCore/Foundation/VellScanSelectionDisposition.hpp"

#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

std::string_view toString(VellScanSelectionDisposition disposition) {
    return kVellScanSelectionDispositionNames.name(disposition);
}

std::optional<VellScanSelectionDisposition> parseVellScanSelectionDisposition(std::string_view rawValue) {
    return kVellScanSelectionDispositionNames.parse(rawValue);
}

const std::array<VellScanSelectionDisposition, 4>& allVellScanSelectionDispositions() {
    // Static, because the caller gets a reference that must outlive the call.
    static constexpr auto cases = kVellScanSelectionDispositionNames.allCases();
    return cases;
}

namespace {

bool movesToTrashOrQuarantine(RemovalBehavior behavior) {
    return behavior == RemovalBehavior::moveToTrash || behavior == RemovalBehavior::quarantine;
}

// Kinds that always go through their own guided workflow rather than a batch.
bool isManualWorkflowKind(CandidateKind kind) {
    switch (kind) {
    case CandidateKind::largeFile:
    case CandidateKind::duplicateFile:
    case CandidateKind::similarImage:
    case CandidateKind::download:
    case CandidateKind::appBundle:
    case CandidateKind::privacyItem:
    case CandidateKind::appPermission:
    case CandidateKind::loginItem:
    case CandidateKind::backgroundItem:
    case CandidateKind::maintenanceTask:
    case CandidateKind::timeMachineSnapshot:
    case CandidateKind::cloudFile:
    case CandidateKind::storageNode:
    case CandidateKind::aiModelWeight:
    case CandidateKind::aiCache:
    case CandidateKind::aiPromptHistory:
    case CandidateKind::vectorDatabase:
    case CandidateKind::ssdSwapWriteRisk:
    case CandidateKind::memoryPressure:
        return true;
    // A kind missing from the list above, including one added to the enum later, counts as fit for
    // review, so new kinds that need their own workflow must be listed.
    default:
        return false;
    }
}

} // namespace

bool isReviewBatchCleanupEligible(const ScanCandidate& candidate) {
    const bool reviewable = candidate.safety == SafetyClassification::safeWithAppClosed ||
                            candidate.safety == SafetyClassification::reviewRecommended;
    if (!reviewable || !movesToTrashOrQuarantine(candidate.behavior)) return false;
    // Keys as strings made once: a look-up with a literal would make one per call, and the
    // screens ask this of every finding of a long list.
    static const std::string batchCleanupEligible = "batchCleanupEligible";
    static const std::string manualReviewRequired = "manualReviewRequired";
    static const std::string requiresReview = "requiresReview";
    static const std::string lowRiskDefaultSuggestion = "lowRiskDefaultSuggestion";
    static const std::string selectionPolicy = "selectionPolicy";
    static const std::string requiresWipeConfirmation = "requiresWipeConfirmation";
    // One matching mark is enough, even when another says the opposite: "requiresReview" "false"
    // makes a candidate eligible although "batchCleanupEligible" is "false". Only the last
    // alternative needs all three of its conditions together.
    return hasMetadataValue(candidate, batchCleanupEligible, "true") ||
           hasMetadataValue(candidate, manualReviewRequired, "false") ||
           hasMetadataValue(candidate, requiresReview, "false") ||
           hasMetadataValue(candidate, lowRiskDefaultSuggestion, "true") ||
           (candidate.safety == SafetyClassification::safeWithAppClosed &&
            hasMetadataValue(candidate, selectionPolicy, "selectable-after-apps-close") &&
            hasMetadataValue(candidate, requiresWipeConfirmation, "true"));
}

VellScanSelectionDisposition vellScanSelectionDisposition(const ScanCandidate& candidate) {
    // This has to come first: a blocked cache item that would be moved to the Trash matches none
    // of the rules below and would end as needsReview.
    if (candidate.safety == SafetyClassification::highRisk || candidate.safety == SafetyClassification::blocked) {
        return VellScanSelectionDisposition::blocked;
    }
    // A safe default with any other behaviour is not selected here. It falls through to
    // manualWorkflow, as the eligibility check refuses its safety class.
    if (candidate.safety == SafetyClassification::safeDefault && movesToTrashOrQuarantine(candidate.behavior)) {
        return VellScanSelectionDisposition::autoSelected;
    }
    // Must stay ahead of the kind check. A reviewRecommended large file bound for the Trash with
    // "batchCleanupEligible" "true" gets needsReview here; without a mark it goes on to
    // manualWorkflow.
    if (isReviewBatchCleanupEligible(candidate)) return VellScanSelectionDisposition::needsReview;
    if (!movesToTrashOrQuarantine(candidate.behavior)) return VellScanSelectionDisposition::manualWorkflow;
    if (isManualWorkflowKind(candidate.kind)) return VellScanSelectionDisposition::manualWorkflow;
    return VellScanSelectionDisposition::needsReview;
}

} // namespace corvane
