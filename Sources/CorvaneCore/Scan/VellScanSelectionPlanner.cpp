#include "CorvaneCore/Scan/VellScanSelectionPlanner.hpp"

#include <map>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "CorvaneCore/Foundation/FindingFigures.hpp"
#include "CorvaneCore/Foundation/JsonByteText.hpp"
#include "CorvaneCore/Foundation/JsonIntegers.hpp"

namespace corvane {

bool isVellScanAutomaticActionEligible(RemovalBehavior behavior) {
    return behavior == RemovalBehavior::moveToTrash || behavior == RemovalBehavior::quarantine;
}

bool isVellScanAutoSelectionEligible(const ScanCandidate& candidate) {
    return candidate.safety == SafetyClassification::safeDefault &&
           isVellScanAutomaticActionEligible(candidate.behavior);
}

bool isGuidedReviewWorkflowCandidate(const ScanCandidate& candidate) {
    if (!isVellScanAutomaticActionEligible(candidate.behavior)) return true;
    // The disposition rule already knows the guided kinds: a review-recommended Trash candidate
    // without batch metadata is a manual workflow exactly when its kind is one of them.
    ScanCandidate probe;
    probe.kind = candidate.kind;
    probe.safety = SafetyClassification::reviewRecommended;
    probe.behavior = RemovalBehavior::moveToTrash;
    return vellScanSelectionDisposition(probe) == VellScanSelectionDisposition::manualWorkflow;
}

const VellScanSelectionPlan& VellScanSelectionPlan::empty() {
    static const VellScanSelectionPlan plan{};
    return plan;
}

bool VellScanSelectionPlan::isAutoSelected(const ScanCandidate& candidate) const {
    const std::unordered_set<std::string> selected(selectedCandidateKeys.begin(), selectedCandidateKeys.end());
    return selected.contains(candidate.stableKey());
}

VellScanSelectionDisposition VellScanSelectionPlan::disposition(const ScanCandidate& candidate) const {
    const std::string key = candidate.stableKey();
    const auto listed = [&](const std::vector<std::string>& keys) {
        const std::unordered_set<std::string> set(keys.begin(), keys.end());
        return set.contains(key);
    };
    if (listed(selectedCandidateKeys)) return VellScanSelectionDisposition::autoSelected;
    if (listed(blockedCandidateKeys)) return VellScanSelectionDisposition::blocked;
    if (listed(manualWorkflowCandidateKeys)) return VellScanSelectionDisposition::manualWorkflow;
    return VellScanSelectionDisposition::needsReview;
}

std::vector<ScanCandidate> VellScanSelectionPlan::selectedCandidates(const std::vector<ScanCandidate>& candidates) const {
    std::map<std::string, const ScanCandidate*> firstByKey;
    for (const auto& candidate : candidates) firstByKey.try_emplace(candidate.stableKey(), &candidate);
    std::vector<ScanCandidate> selected;
    for (const auto& key : selectedCandidateKeys) {
        if (const auto it = firstByKey.find(key); it != firstByKey.end()) selected.push_back(*it->second);
    }
    return selected;
}

void to_json(Json& json, const VellScanSelectionPlan& plan) {
    // A key holds the finding's path, so its bytes are kept exactly (JsonByteText).
    json = Json{
        {"selectedBytes", plan.selectedBytes},
        {"reviewBytes", plan.reviewBytes},
        {"manualWorkflowBytes", plan.manualWorkflowBytes},
        {"blockedBytes", plan.blockedBytes},
    };
    setByteTextListMember(json, "selectedCandidateKeys", plan.selectedCandidateKeys);
    setByteTextListMember(json, "reviewCandidateKeys", plan.reviewCandidateKeys);
    setByteTextListMember(json, "manualWorkflowCandidateKeys", plan.manualWorkflowCandidateKeys);
    setByteTextListMember(json, "blockedCandidateKeys", plan.blockedCandidateKeys);
}

void from_json(const Json& json, VellScanSelectionPlan& plan) {
    VellScanSelectionPlan decoded;
    decoded.selectedCandidateKeys = requireByteTextList(json, "selectedCandidateKeys");
    decoded.reviewCandidateKeys = requireByteTextList(json, "reviewCandidateKeys");
    decoded.manualWorkflowCandidateKeys = requireByteTextList(json, "manualWorkflowCandidateKeys");
    decoded.blockedCandidateKeys = requireByteTextList(json, "blockedCandidateKeys");
    decoded.selectedBytes = requireInt64(json, "selectedBytes");
    decoded.reviewBytes = requireInt64(json, "reviewBytes");
    decoded.manualWorkflowBytes = requireInt64(json, "manualWorkflowBytes");
    decoded.blockedBytes = requireInt64(json, "blockedBytes");
    plan = std::move(decoded);
}

VellScanSelectionPlan VellScanSelectionPlanner::plan(const std::vector<ScanCandidate>& candidates) const {
    VellScanSelectionPlan plan;
    std::vector<ScanCandidate> autoSelectable;
    for (const auto& candidate : candidates) {
        if (isVellScanAutoSelectionEligible(candidate)) autoSelectable.push_back(candidate);
    }
    // The executor's order is a static property of the candidates; the executor held here only
    // documents whose order the plan follows.
    // Each partition's bytes count a finding inside another of its findings (a folder listed
    // with its own children) once, through the container.
    std::unordered_set<std::string> selectedKeys;
    const auto ordered = ActionExecutor::executionPlan(std::move(autoSelectable));
    OutermostBytes selected, review, manualWorkflow, blocked;
    for (const auto& candidate : ordered) {
        plan.selectedCandidateKeys.push_back(candidate.stableKey());
        if (!isDiskMapNode(candidate)) selected.add(candidate);
        selectedKeys.insert(plan.selectedCandidateKeys.back());
    }
    for (const auto& candidate : candidates) {
        std::string key = candidate.stableKey();
        if (selectedKeys.contains(key)) continue;
        switch (vellScanSelectionDisposition(candidate)) {
        case VellScanSelectionDisposition::autoSelected:
            break; // its key is selected already
        case VellScanSelectionDisposition::needsReview:
            plan.reviewCandidateKeys.push_back(std::move(key));
            if (!isDiskMapNode(candidate)) review.add(candidate);
            break;
        case VellScanSelectionDisposition::manualWorkflow:
            plan.manualWorkflowCandidateKeys.push_back(std::move(key));
            if (!isDiskMapNode(candidate)) manualWorkflow.add(candidate);
            break;
        case VellScanSelectionDisposition::blocked:
            plan.blockedCandidateKeys.push_back(std::move(key));
            if (!isDiskMapNode(candidate)) blocked.add(candidate);
            break;
        }
    }
    // What acting would free: a name of a file that keeps another name frees nothing, and the
    // storage map's nodes (a map of the disk) add nothing.
    plan.selectedBytes = selected.reclaimable();
    plan.reviewBytes = review.reclaimable();
    plan.manualWorkflowBytes = manualWorkflow.reclaimable();
    plan.blockedBytes = blocked.reclaimable();
    return plan;
}

} // namespace corvane
