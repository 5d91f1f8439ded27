#include "CorvaneCore/Scan/VellScanResultsPresenter.hpp"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Foundation/FindingFigures.hpp"
#include "CorvaneCore/Foundation/JsonIntegers.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

namespace {

// Exactly "true": other spellings do not mark a candidate.
bool isPermissionLimited(const ScanCandidate& candidate) {
    return hasMetadataValue(candidate, "permissionLimited", "true");
}

std::optional<std::string> cardPermissionExplanation(const std::vector<const ScanCandidate*>& candidates) {
    if (std::any_of(candidates.begin(), candidates.end(), [](const auto* c) { return isPermissionLimited(*c); })) {
        return std::string(VellScanResultsPresenter::cardPermissionNote);
    }
    return std::nullopt;
}

// The plan's key lists as sets, looked up in the plan's own precedence (selected, blocked, manual).
class DispositionLookup {
public:
    explicit DispositionLookup(const VellScanSelectionPlan& plan)
        : selected_(plan.selectedCandidateKeys.begin(), plan.selectedCandidateKeys.end()),
          blocked_(plan.blockedCandidateKeys.begin(), plan.blockedCandidateKeys.end()),
          manual_(plan.manualWorkflowCandidateKeys.begin(), plan.manualWorkflowCandidateKeys.end()) {}

    VellScanSelectionDisposition operator()(const std::string& key) const {
        if (selected_.contains(key)) return VellScanSelectionDisposition::autoSelected;
        if (blocked_.contains(key)) return VellScanSelectionDisposition::blocked;
        if (manual_.contains(key)) return VellScanSelectionDisposition::manualWorkflow;
        return VellScanSelectionDisposition::needsReview;
    }

private:
    std::unordered_set<std::string> selected_, blocked_, manual_;
};

} // namespace

VellScanPresentationModel VellScanResultsPresenter::presentation(const ScanReport& report,
                                                                 const VellScanSelectionPlan& selectionPlan,
                                                                 const ActivitySummary& activitySummary) const {
    return {cards(report, selectionPlan), permissionExplanation(report), activitySummary};
}

std::vector<VellScanResultCard> VellScanResultsPresenter::cards(const ScanReport& report,
                                                                const VellScanSelectionPlan& selectionPlan) const {
    std::vector<std::string> groupOrder;
    std::map<std::string, std::vector<const ScanCandidate*>> groups;
    for (const auto& candidate : report.candidates) {
        std::string key = std::string(toString(candidate.module)) + "|" + std::string(toString(candidate.kind));
        auto [it, inserted] = groups.try_emplace(key);
        if (inserted) groupOrder.push_back(key);
        it->second.push_back(&candidate);
    }

    // The cards add up to the report's total: a finding inside another card's finding counts with
    // that one, and storage-map nodes (a map of the disk) count in no card.
    std::vector<const ScanCandidate*> items;
    for (const auto& candidate : report.candidates) {
        if (!isDiskMapNode(candidate)) items.push_back(&candidate);
    }
    const auto outermost = outermostFindings(items);
    std::map<std::string, std::vector<const ScanCandidate*>> counted;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!outermost[i]) continue;
        counted[std::string(toString(items[i]->module)) + "|" + std::string(toString(items[i]->kind))].push_back(items[i]);
    }

    const auto policy = CorvaneDistributionPolicy::current();
    const DispositionLookup dispositionOf(selectionPlan);
    std::vector<VellScanResultCard> cards;
    for (const auto& key : groupOrder) {
        const auto& members = groups.at(key);
        VellScanResultCard card;
        card.id = key;
        card.module = members.front()->module;
        card.kind = members.front()->kind;
        card.title = std::string(title(card.module, policy)) + " - " + std::string(title(card.kind));
        card.totalBytes = outermostItemBytes(counted[key]);
        for (const auto* candidate : members) {
            card.candidateKeys.push_back(candidate->stableKey());
            switch (dispositionOf(card.candidateKeys.back())) {
            case VellScanSelectionDisposition::autoSelected: ++card.autoSelectedCount; break;
            case VellScanSelectionDisposition::needsReview: ++card.reviewCount; break;
            case VellScanSelectionDisposition::manualWorkflow: ++card.manualWorkflowCount; break;
            case VellScanSelectionDisposition::blocked: ++card.blockedCount; break;
            }
            card.selectable = card.selectable || (candidate->safety != SafetyClassification::highRisk &&
                                                  candidate->safety != SafetyClassification::blocked);
        }
        std::sort(card.candidateKeys.begin(), card.candidateKeys.end());
        card.selected = card.autoSelectedCount > 0;
        card.permissionExplanation = cardPermissionExplanation(members);
        cards.push_back(std::move(card));
    }

    std::stable_sort(cards.begin(), cards.end(), [&](const VellScanResultCard& a, const VellScanResultCard& b) {
        const std::string_view titleA = title(a.module, policy);
        const std::string_view titleB = title(b.module, policy);
        if (titleA != titleB) return titleA < titleB;
        return a.title < b.title;
    });
    return cards;
}

std::optional<VellScanPermissionExplanation> VellScanResultsPresenter::permissionExplanation(
    const ScanReport& report) const {
    VellScanPermissionExplanation explanation;
    explanation.title = permissionExplanationTitle;
    for (const auto& issue : report.issues) explanation.details.push_back(issue.message + " " + issue.recovery);
    for (const auto& candidate : report.candidates) {
        if (isPermissionLimited(candidate)) {
            explanation.details.push_back(candidate.displayName + " has permission-limited results.");
        }
    }
    if (explanation.details.empty()) return std::nullopt;
    return explanation;
}

void to_json(Json& json, const VellScanResultCard& card) {
    json = Json{
        {"id", card.id},
        {"module", card.module},
        {"kind", card.kind},
        {"title", card.title},
        {"candidateKeys", card.candidateKeys},
        {"totalBytes", card.totalBytes},
        {"autoSelectedCount", card.autoSelectedCount},
        {"reviewCount", card.reviewCount},
        {"manualWorkflowCount", card.manualWorkflowCount},
        {"blockedCount", card.blockedCount},
        {"selectable", card.selectable},
        {"selected", card.selected},
        {"reviewActionTitle", card.reviewActionTitle},
    };
    if (card.permissionExplanation) json["permissionExplanation"] = *card.permissionExplanation;
}

void from_json(const Json& json, VellScanResultCard& card) {
    VellScanResultCard decoded;
    decoded.id = requireMember<std::string>(json, "id");
    decoded.module = requireMember<CorvaneModule>(json, "module");
    decoded.kind = requireMember<CandidateKind>(json, "kind");
    decoded.title = requireMember<std::string>(json, "title");
    decoded.candidateKeys = requireMember<std::vector<std::string>>(json, "candidateKeys");
    decoded.totalBytes = requireInt64(json, "totalBytes");
    decoded.autoSelectedCount = requireInt64(json, "autoSelectedCount");
    decoded.reviewCount = requireInt64(json, "reviewCount");
    decoded.manualWorkflowCount = requireInt64(json, "manualWorkflowCount");
    decoded.blockedCount = requireInt64(json, "blockedCount");
    decoded.selectable = requireMember<bool>(json, "selectable");
    decoded.selected = requireMember<bool>(json, "selected");
    decoded.reviewActionTitle = requireMember<std::string>(json, "reviewActionTitle");
    decoded.permissionExplanation = optionalMember<std::string>(json, "permissionExplanation");
    card = std::move(decoded);
}

void to_json(Json& json, const VellScanPermissionExplanation& explanation) {
    json = Json{{"title", explanation.title}, {"details", explanation.details}};
}

void from_json(const Json& json, VellScanPermissionExplanation& explanation) {
    VellScanPermissionExplanation decoded;
    decoded.title = requireMember<std::string>(json, "title");
    decoded.details = requireMember<std::vector<std::string>>(json, "details");
    explanation = std::move(decoded);
}

void to_json(Json& json, const VellScanPresentationModel& model) {
    json = Json{{"cards", model.cards}, {"activitySummary", model.activitySummary}};
    if (model.permissionExplanation) json["permissionExplanation"] = *model.permissionExplanation;
}

void from_json(const Json& json, VellScanPresentationModel& model) {
    VellScanPresentationModel decoded;
    decoded.cards = requireMember<std::vector<VellScanResultCard>>(json, "cards");
    decoded.permissionExplanation = optionalMember<VellScanPermissionExplanation>(json, "permissionExplanation");
    decoded.activitySummary = requireMember<ActivitySummary>(json, "activitySummary");
    model = std::move(decoded);
}

} // namespace corvane
