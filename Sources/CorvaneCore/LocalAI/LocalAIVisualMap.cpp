#include "CorvaneCore/LocalAI/LocalAIVisualMap.hpp"

#include <algorithm>
#include <map>

#include <unicode/locid.h>

#include "CorvaneCore/Foundation/FindingFigures.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"

namespace corvane {
namespace {

using Category = LocalAIVisualMapCategory;
using Candidates = std::vector<ScanCandidate>;
// The builder groups findings by reference: copying every finding into each of its groups made
// the map of a long list cost more than everything else the local AI panel shows.
using CandidateRefs = std::vector<const ScanCandidate*>;

constexpr std::array<Category, 6> kVisualMapCategories = kLocalAIVisualMapCategoryNames.allCases();
const std::string kVisualMapCategoryKey = "artifactCategory"; // made once: too long to stay inline

const ScanCandidate& mapCandidate(const ScanCandidate& candidate) { return candidate; }
const ScanCandidate& mapCandidate(const ScanCandidate* candidate) { return *candidate; }

// What a node's findings hold, each byte once: models sharing a blob count it once, as du counts
// the store, and a folder listed with something inside it counts as the folder.
std::int64_t visualMapBytes(const CandidateRefs& candidates) { return outermostItemBytes(candidates); }

template <class List>
std::int64_t providerCommands(const List& candidates) {
    return std::count_if(candidates.begin(), candidates.end(), [](const auto& entry) {
        return mapCandidate(entry).behavior == RemovalBehavior::providerCommand;
    });
}

std::optional<std::string> recreateHintOf(const ScanCandidate& candidate) {
    if (const std::string* hint = metadataValue(candidate, "recreateHint")) return *hint;
    return std::nullopt;
}

bool needsPrivacyReviewBySafetyOrKind(const ScanCandidate& c) {
    return c.safety == SafetyClassification::highRisk || c.kind == CandidateKind::aiPromptHistory ||
           c.kind == CandidateKind::vectorDatabase;
}

template <class List>
std::int64_t privacyReviews(const List& candidates) {
    return std::count_if(candidates.begin(), candidates.end(), [](const auto& entry) {
        const ScanCandidate& c = mapCandidate(entry);
        return needsPrivacyReviewBySafetyOrKind(c) || hasMetadataValue(c, "privacyRisk", "high");
    });
}

template <class List>
SafetyClassification highestSafetyOf(const List& candidates) {
    auto highest = SafetyClassification::safeDefault;
    for (const auto& entry : candidates) highest = std::max(highest, mapCandidate(entry).safety);
    return highest;
}

template <class List>
std::string purgePolicyOf(const List& candidates) {
    const auto any = [&](auto predicate) {
        return std::any_of(candidates.begin(), candidates.end(),
                           [&](const auto& entry) { return predicate(mapCandidate(entry)); });
    };
    if (any([](const ScanCandidate& c) { return c.behavior == RemovalBehavior::providerCommand; })) {
        return "Provider command required";
    }
    if (any(needsPrivacyReviewBySafetyOrKind)) return "Privacy review first";
    if (any([](const ScanCandidate& c) { return c.safety == SafetyClassification::safeWithAppClosed; })) {
        return "Close app first";
    }
    return "Manual review";
}

// The candidates of each category, in declaration order of the categories (empty ones left out).
std::vector<std::pair<Category, CandidateRefs>> groupedByCategory(const CandidateRefs& candidates) {
    std::array<CandidateRefs, kVisualMapCategories.size()> groups;
    for (const ScanCandidate* candidate : candidates) {
        groups[static_cast<std::size_t>(LocalAIVisualMapBuilder::category(*candidate))].push_back(candidate);
    }
    std::vector<std::pair<Category, CandidateRefs>> nonEmpty;
    for (const auto category : kVisualMapCategories) {
        auto& group = groups[static_cast<std::size_t>(category)];
        if (!group.empty()) nonEmpty.emplace_back(category, std::move(group));
    }
    return nonEmpty;
}

// The sums, counts, highest safety and purge policy a node shows for its candidates.
void fillVisualMapTotals(LocalAIVisualMapNode& node, const CandidateRefs& candidates) {
    node.sizeBytes = visualMapBytes(candidates);
    node.candidateCount = static_cast<std::int64_t>(candidates.size());
    node.privacyReviewCount = privacyReviews(candidates);
    node.providerCommandCount = providerCommands(candidates);
    node.highestSafety = highestSafetyOf(candidates);
    node.purgePolicy = purgePolicyOf(candidates);
}

LocalAIVisualMapNode categoryNode(Category category, const std::optional<std::string>& provider,
                                  const CandidateRefs& candidates) {
    LocalAIVisualMapNode node;
    node.id = "category|" + provider.value_or("all") + "|" + std::string(toString(category));
    node.title = std::string(title(category));
    node.subtitle = std::to_string(candidates.size()) + (candidates.size() == 1 ? " item" : " items");
    node.provider = provider;
    node.category = category;
    fillVisualMapTotals(node, candidates);
    if (!candidates.empty()) node.recreateHint = recreateHintOf(*candidates.front());
    return node;
}

class VisualMapNodeOrder {
public:
    VisualMapNodeOrder() : collator_(icu::Locale::getDefault(), LocaleCollator::Sensitivity::ignoreCase) {}

    bool operator()(const LocalAIVisualMapNode& a, const LocalAIVisualMapNode& b) const {
        if (a.sizeBytes != b.sizeBytes) return a.sizeBytes > b.sizeBytes;
        if (a.category && b.category && sortOrder(*a.category) != sortOrder(*b.category)) {
            return sortOrder(*a.category) < sortOrder(*b.category);
        }
        return collator_.compare(a.title, b.title) < 0;
    }

private:
    LocaleCollator collator_;
};

LocalAIVisualMapNode providerNode(const std::string& provider, const CandidateRefs& candidates,
                                  const VisualMapNodeOrder& order) {
    LocalAIVisualMapNode node;
    for (const auto& [category, group] : groupedByCategory(candidates)) node.children.push_back(categoryNode(category, provider, group));
    std::stable_sort(node.children.begin(), node.children.end(), std::cref(order));

    const ScanCandidate* largest = nullptr;
    for (const ScanCandidate* candidate : candidates) {
        if (largest == nullptr || candidate->sizeBytes > largest->sizeBytes) largest = candidate;
    }
    node.id = "provider|" + provider;
    node.title = provider;
    node.subtitle = largest ? "Largest: " + largest->displayName : "No artifacts";
    node.provider = provider;
    fillVisualMapTotals(node, candidates);
    if (largest) node.recreateHint = recreateHintOf(*largest);
    return node;
}

} // namespace

std::string_view toString(LocalAIVisualMapCategory category) { return kLocalAIVisualMapCategoryNames.name(category); }

std::optional<LocalAIVisualMapCategory> parseLocalAIVisualMapCategory(std::string_view rawValue) {
    return kLocalAIVisualMapCategoryNames.parse(rawValue);
}

const std::array<LocalAIVisualMapCategory, 6>& allLocalAIVisualMapCategories() { return kVisualMapCategories; }

std::string_view title(LocalAIVisualMapCategory category) {
    switch (category) {
    case Category::modelWeights: return "Model weights";
    case Category::generatedCaches: return "Generated caches";
    case Category::promptHistory: return "Prompt history";
    case Category::cliEditorCaches: return "CLI & editors";
    case Category::vectorStores: return "Vector stores";
    case Category::other: return "Other";
    }
    return {};
}

int sortOrder(LocalAIVisualMapCategory category) {
    switch (category) {
    case Category::modelWeights: return 0;
    case Category::generatedCaches: return 1;
    case Category::promptHistory: return 3;
    case Category::cliEditorCaches: return 2;
    case Category::vectorStores: return 4;
    case Category::other: return 5;
    }
    return 5;
}

LocalAIVisualMapCategory LocalAIVisualMapBuilder::category(const ScanCandidate& candidate) {
    switch (candidate.kind) {
    case CandidateKind::aiModelWeight: return Category::modelWeights;
    case CandidateKind::vectorDatabase: return Category::vectorStores;
    case CandidateKind::aiPromptHistory: return Category::promptHistory;
    default: break;
    }
    if (const std::string* artifact = metadataValue(candidate, kVisualMapCategoryKey)) {
        if (*artifact == "model-weights") return Category::modelWeights;
        if (*artifact == "generated-cache") return Category::generatedCaches;
        if (*artifact == "prompt-history") return Category::promptHistory;
        if (*artifact == "cli-editor-cache") return Category::cliEditorCaches;
        if (*artifact == "vector-database") return Category::vectorStores;
    }
    return candidate.kind == CandidateKind::aiCache ? Category::generatedCaches : Category::other;
}

std::int64_t LocalAIVisualMapBuilder::privacyReviewCount(const Candidates& candidates) {
    return privacyReviews(candidates);
}

SafetyClassification LocalAIVisualMapBuilder::highestSafety(const Candidates& candidates) {
    return highestSafetyOf(candidates);
}

std::string LocalAIVisualMapBuilder::purgePolicy(const Candidates& candidates) { return purgePolicyOf(candidates); }

LocalAIVisualMap LocalAIVisualMapBuilder::build(const Candidates& candidates) const {
    CandidateRefs kept;
    for (const auto& candidate : candidates) {
        if (candidate.module == CorvaneModule::localAI) kept.push_back(&candidate);
    }
    if (kept.empty()) return {};

    // Providers in order of first appearance, each with its candidates in input order.
    std::vector<std::string> providers;
    std::map<std::string, CandidateRefs> byProvider;
    for (const ScanCandidate* candidate : kept) {
        const std::string* named = metadataValue(*candidate, "provider");
        const std::string provider = named ? *named : "Unknown";
        auto [slot, inserted] = byProvider.try_emplace(provider);
        if (inserted) providers.push_back(provider);
        slot->second.push_back(candidate);
    }

    const VisualMapNodeOrder order;
    LocalAIVisualMap map;
    for (const auto& provider : providers) map.providerNodes.push_back(providerNode(provider, byProvider[provider], order));
    std::stable_sort(map.providerNodes.begin(), map.providerNodes.end(), std::cref(order));
    for (const auto& [category, group] : groupedByCategory(kept)) {
        map.categoryNodes.push_back(categoryNode(category, std::nullopt, group));
    }
    map.totalBytes = visualMapBytes(kept);
    map.candidateCount = static_cast<std::int64_t>(kept.size());
    map.providerCount = static_cast<std::int64_t>(map.providerNodes.size());
    map.privacyReviewCount = privacyReviews(kept);
    map.providerCommandCount = providerCommands(kept);
    return map;
}

} // namespace corvane
