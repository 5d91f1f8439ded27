#include "CorvaneApp/ModuleScreen/Panels/LocalAIPanelPresenter.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "CorvaneCore/Foundation/CandidateKind.hpp"
#include "CorvaneCore/Foundation/FindingFigures.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"
#include "CorvaneCore/LocalAI/LocalAIVisualMap.hpp"

namespace corvane::app {
namespace {

constexpr std::size_t kLocalAIProviderTiles = 6;
constexpr std::size_t kLocalAIQueueLength = 8;
constexpr std::size_t kLocalAICacheTiles = 8;
constexpr std::size_t kLocalAIMapTiles = 8;
constexpr std::size_t kLocalAICategoryPills = 3;
const std::string kLocalAIDefaultAction = "Review provider artifacts before cleanup.";
const std::string kLocalAICliEditorCategory = "cli-editor-cache";
// Metadata keys made once: the longer ones would otherwise be allocated at every look-up.
const std::string kLocalAIProviderKey = "provider";
const std::string kLocalAICategoryKey = "artifactCategory";
const std::string kLocalAIActionKey = "managementAction";

std::string localAIMetadata(const ScanCandidate& candidate, const std::string& key, const std::string& fallback) {
    const std::string* value = metadataValue(candidate, key);
    return value ? *value : fallback;
}

std::string localAIBlanksForHyphens(std::string text) {
    std::replace(text.begin(), text.end(), '-', ' ');
    return text;
}

std::string localAIPlural(std::int64_t count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// A metadata value with hyphens as blanks, else the kind's title.
std::string localAIKindText(const ScanCandidate& candidate, const std::string& key) {
    if (const std::string* value = metadataValue(candidate, key)) return localAIBlanksForHyphens(*value);
    return std::string(title(candidate.kind));
}

int localAISafetyRank(SafetyClassification safety) {
    switch (safety) {
    case SafetyClassification::highRisk: return 0;
    case SafetyClassification::reviewRecommended: return 1;
    case SafetyClassification::safeWithAppClosed: return 2;
    case SafetyClassification::safeDefault: return 3;
    case SafetyClassification::blocked: return 4;
    }
    return 4;
}

struct LocalAISafetyLook {
    const char* label;
    const char* tone;
};

LocalAISafetyLook localAISafetyLook(SafetyClassification safety) {
    switch (safety) {
    case SafetyClassification::safeDefault: return {"Safe", "soft"};
    case SafetyClassification::safeWithAppClosed: return {"Close app", "brand"};
    case SafetyClassification::reviewRecommended: return {"Review", "brand"};
    case SafetyClassification::highRisk: return {"Ask first", "energy"};
    case SafetyClassification::blocked: return {"Blocked", "danger"};
    }
    return {"Review", "brand"};
}

std::string localAIActionIcon(const ScanCandidate& candidate) {
    const std::string* category = metadataValue(candidate, "artifactCategory");
    if (!category) return "externaldrive";
    if (*category == "model-weights") return "cpu";
    if (*category == "vector-database") return "point.3.connected.trianglepath.dotted";
    if (*category == "prompt-history") return "quote.bubble";
    if (*category == kLocalAICliEditorCategory) {
        return hasMetadataValue(candidate, "toolType", "code-editor") ? "chevron.left.forwardslash.chevron.right"
                                                                        : "terminal";
    }
    return "externaldrive";
}

std::string localAICacheIcon(const ScanCandidate& candidate) {
    if (hasMetadataValue(candidate, "toolType", "code-editor")) return "chevron.left.forwardslash.chevron.right";
    if (hasMetadataValue(candidate, "toolType", "ai-app")) return "bubble.left.and.bubble.right";
    return "terminal";
}

std::string localAIActionHint(const ScanCandidate& candidate) {
    if (candidate.safety == SafetyClassification::highRisk) {
        return "Opens a guided review before changing this Local AI item.";
    }
    switch (candidate.behavior) {
    case RemovalBehavior::moveToTrash:
    case RemovalBehavior::removePermanently: return "Opens a confirmation before cleaning this Local AI item.";
    case RemovalBehavior::providerCommand: return "Opens a confirmation before running the provider cleanup command.";
    case RemovalBehavior::terminateProcess: return "Opens a confirmation before quitting this Local AI process.";
    case RemovalBehavior::revealOnly: return "Reveals this Local AI item for manual review.";
    default: return "Opens the supported cleanup workflow for this Local AI item.";
    }
}

std::string localAICategoryColor(const std::optional<LocalAIVisualMapCategory>& category) {
    if (!category) return "ink.tertiary";
    switch (*category) {
    case LocalAIVisualMapCategory::modelWeights: return "palette.brand";
    case LocalAIVisualMapCategory::generatedCaches: return "palette.sky";
    case LocalAIVisualMapCategory::promptHistory: return "palette.energy";
    case LocalAIVisualMapCategory::cliEditorCaches: return "#53eac0"; // sRGB 0.325, 0.918, 0.753 in both appearances
    case LocalAIVisualMapCategory::vectorStores: return "palette.purple";
    case LocalAIVisualMapCategory::other: return "ink.tertiary";
    }
    return "ink.tertiary";
}

LocalAIBarSegment localAISegment(const LocalAIVisualMapNode& node) {
    return {node.title, static_cast<double>(std::max<std::int64_t>(node.sizeBytes, 1)), localAICategoryColor(node.category)};
}

std::vector<LocalAIBarSegment> localAISegments(const std::vector<LocalAIVisualMapNode>& nodes) {
    std::vector<LocalAIBarSegment> segments;
    segments.reserve(nodes.size());
    for (const auto& node : nodes) segments.push_back(localAISegment(node));
    return segments;
}

std::string localAIPurgeTone(const LocalAIVisualMapNode& node) {
    if (node.providerCommandCount > 0) return "brand";
    if (node.privacyReviewCount > 0) return "energy";
    if (node.highestSafety == SafetyClassification::highRisk) return "energy";
    return "soft";
}

LocalAIMapProviderTile localAIMapTile(const LocalAIVisualMapNode& node, const LocaleFormatters& formatters) {
    const std::string size = formatters.fileSize(node.sizeBytes);
    LocalAIMapProviderTile tile;
    tile.title = node.title;
    tile.countLine = localAIPlural(node.candidateCount, "item") + " \u00B7 " + size;
    tile.purgePolicy = node.purgePolicy;
    tile.purgeTone = localAIPurgeTone(node);
    tile.segments = localAISegments(node.children);
    tile.barAccessibilityLabel = node.title + " Local AI artifact mix";
    tile.subtitle = node.subtitle;
    if (node.providerCommandCount > 0) tile.commandPill = std::to_string(node.providerCommandCount) + " command";
    if (node.privacyReviewCount > 0) tile.privatePill = std::to_string(node.privacyReviewCount) + " private";
    tile.accessibilityLabel = node.title + " Local AI storage";
    tile.accessibilityValue = std::to_string(node.candidateCount) + " items, " + size + ", " + node.purgePolicy;
    tile.accessibilityHint = node.subtitle;
    return tile;
}

LocalAIMapPresentation localAIMap(const std::vector<ScanCandidate>& candidates, const LocaleFormatters& formatters) {
    const LocalAIVisualMap map = LocalAIVisualMapBuilder{}.build(candidates);
    LocalAIMapPresentation out;
    out.trailing = std::to_string(map.providerCount) + " providers \u00B7 " + formatters.fileSize(map.totalBytes);
    out.segments = localAISegments(map.categoryNodes);
    for (const auto& node : map.categoryNodes) {
        out.legend.push_back({node.title, localAIPlural(node.candidateCount, "item"), formatters.fileSize(node.sizeBytes),
                              localAICategoryColor(node.category)});
    }
    const std::size_t shown = std::min(map.providerNodes.size(), kLocalAIMapTiles);
    for (std::size_t i = 0; i < shown; ++i) out.tiles.push_back(localAIMapTile(map.providerNodes[i], formatters));
    return out;
}

LocalAIProviderTile localAIProviderTile(const LocalAIProviderSummary& summary, const LocaleFormatters& formatters) {
    const std::string size = formatters.fileSize(summary.bytes);
    LocalAIProviderTile tile;
    tile.provider = summary.provider;
    tile.countLine = localAIPlural(summary.count, "item") + " \u00B7 " + size;
    tile.showsPrivacy = summary.privacyCount > 0;
    tile.largestLine = "Largest: " + summary.largestName + ", " + formatters.fileSize(summary.largestBytes);
    tile.action = summary.action;
    const std::size_t pills = std::min(summary.categories.size(), kLocalAICategoryPills);
    for (std::size_t i = 0; i < pills; ++i) tile.categoryPills.push_back(localAIBlanksForHyphens(summary.categories[i]));
    tile.accessibilityLabel = summary.provider + " Local AI provider";
    tile.accessibilityValue = std::to_string(summary.count) + " items, " + size + ", " +
                              std::to_string(summary.privacyCount) + " privacy review";
    tile.accessibilityHint = summary.action;
    return tile;
}

} // namespace

bool LocalAIPanelPresenter::isPrivacySensitive(const ScanCandidate& candidate) {
    return candidate.kind == CandidateKind::aiPromptHistory || candidate.kind == CandidateKind::vectorDatabase ||
           candidate.safety == SafetyClassification::highRisk;
}

bool LocalAIPanelPresenter::canRunPrimaryAction(const ScanCandidate& candidate) {
    if (candidate.safety == SafetyClassification::blocked) return false;
    return candidate.behavior == RemovalBehavior::moveToTrash || candidate.behavior == RemovalBehavior::providerCommand;
}

std::vector<LocalAIProviderSummary> LocalAIPanelPresenter::summaries(const std::vector<ScanCandidate>& candidates,
                                                                     const LocaleCollator& collator) {
    struct Group {
        LocalAIProviderSummary summary;
        std::set<std::string> categories;
        const ScanCandidate* largest = nullptr;
        OutermostBytes bytes; // a blob the provider's models share counts once
    };
    static const std::string unknown = "Unknown";
    std::vector<Group> groups;
    std::unordered_map<std::string, std::size_t> positions;
    for (const auto& candidate : candidates) {
        const std::string* provider = metadataValue(candidate, kLocalAIProviderKey);
        const std::string& key = provider ? *provider : unknown;
        auto found = positions.find(key);
        if (found == positions.end()) {
            found = positions.emplace(key, groups.size()).first;
            groups.emplace_back();
            groups.back().summary.provider = key;
        }
        Group& group = groups[found->second];
        auto& summary = group.summary;
        group.bytes.add(candidate);
        ++summary.count;
        if (isPrivacySensitive(candidate)) ++summary.privacyCount;
        if (const std::string* category = metadataValue(candidate, kLocalAICategoryKey)) group.categories.insert(*category);
        if (!group.largest || candidate.sizeBytes > group.largest->sizeBytes) group.largest = &candidate;
    }

    std::vector<LocalAIProviderSummary> out;
    out.reserve(groups.size());
    for (auto& group : groups) {
        auto& summary = group.summary;
        summary.bytes = group.bytes.total();
        summary.categories.assign(group.categories.begin(), group.categories.end());
        summary.largestName = group.largest->displayName;
        summary.largestBytes = group.largest->sizeBytes;
        summary.action = localAIMetadata(*group.largest, kLocalAIActionKey, kLocalAIDefaultAction);
        out.push_back(std::move(summary));
    }
    // Collation keys made once per provider, not at every comparison.
    std::map<std::string, std::string> keys;
    for (const auto& summary : out) keys.emplace(summary.provider, collator.sortKey(summary.provider));
    std::stable_sort(out.begin(), out.end(), [&keys](const LocalAIProviderSummary& a, const LocalAIProviderSummary& b) {
        if (a.bytes != b.bytes) return a.bytes > b.bytes;
        return keys.at(a.provider) < keys.at(b.provider);
    });
    return out;
}

std::vector<const ScanCandidate*> LocalAIPanelPresenter::reviewCandidates(const std::vector<ScanCandidate>& candidates) {
    std::vector<const ScanCandidate*> ordered;
    ordered.reserve(candidates.size());
    for (const auto& candidate : candidates) ordered.push_back(&candidate);
    const auto before = [](const ScanCandidate* a, const ScanCandidate* b) {
        const int ra = localAISafetyRank(a->safety);
        const int rb = localAISafetyRank(b->safety);
        if (ra != rb) return ra < rb;
        return a->sizeBytes > b->sizeBytes;
    };
    std::stable_sort(ordered.begin(), ordered.end(), before);
    if (ordered.size() > kLocalAIQueueLength) ordered.resize(kLocalAIQueueLength);
    return ordered;
}

std::vector<const ScanCandidate*> LocalAIPanelPresenter::cliEditorCandidates(const std::vector<ScanCandidate>& candidates) {
    std::vector<const ScanCandidate*> caches;
    for (const auto& candidate : candidates) {
        if (hasMetadataValue(candidate, kLocalAICategoryKey, kLocalAICliEditorCategory)) caches.push_back(&candidate);
    }
    std::stable_sort(caches.begin(), caches.end(),
                     [](const ScanCandidate* a, const ScanCandidate* b) { return a->sizeBytes > b->sizeBytes; });
    return caches;
}

LocalAIActionTile LocalAIPanelPresenter::actionTile(const ScanCandidate& candidate, const LocaleFormatters& formatters,
                                                   bool isExecutingActions, HomeLayoutKind layout) {
    const std::string fileManager{PlatformTerms(layout)[PlatformTerm::finder]};
    const std::string size = formatters.fileSize(candidate.sizeBytes);
    const std::string category = localAIKindText(candidate, "artifactCategory");
    const auto look = localAISafetyLook(candidate.safety);
    const bool command = candidate.behavior == RemovalBehavior::providerCommand;
    LocalAIActionTile tile;
    tile.candidateID = candidate.id;
    tile.icon = localAIActionIcon(candidate);
    tile.displayName = candidate.displayName;
    tile.sizeLine = size + " \u00B7 " + category;
    tile.safetyLabel = look.label;
    tile.safetyTone = look.tone;
    tile.detail = localAIMetadata(candidate, "managementAction", candidate.reason);
    tile.path = candidate.path.value_or("");
    tile.revealEnabled = !tile.path.empty();
    tile.revealAccessibilityLabel = "Reveal " + candidate.displayName + " in " + fileManager;
    tile.revealAccessibilityHint = "Opens " + fileManager + " with this Local AI item selected.";
    tile.primaryTitle = command ? "Run Command" : "Move to Trash";
    tile.primarySymbol = command ? "terminal" : "trash";
    tile.primaryTone = (command || candidate.safety == SafetyClassification::highRisk) ? "danger" : "energy";
    tile.canRunPrimaryAction = canRunPrimaryAction(candidate);
    tile.primaryEnabled = tile.canRunPrimaryAction && !isExecutingActions;
    tile.primaryAccessibilityLabel = tile.primaryTitle + " " + candidate.displayName;
    tile.primaryAccessibilityHint = localAIActionHint(candidate);
    tile.accessibilityLabel = candidate.displayName + " Local AI item";
    tile.accessibilityValue = size + ", " + category + ", " + tile.safetyLabel;
    tile.accessibilityHint = tile.detail;
    return tile;
}

LocalAICacheTile LocalAIPanelPresenter::cacheTile(const ScanCandidate& candidate, const LocaleFormatters& formatters) {
    const std::string size = formatters.fileSize(candidate.sizeBytes);
    LocalAICacheTile tile;
    tile.candidateID = candidate.id;
    tile.icon = localAICacheIcon(candidate);
    tile.promptOrWorkspace =
        candidate.kind == CandidateKind::aiPromptHistory || candidate.safety == SafetyClassification::highRisk;
    tile.displayName = candidate.displayName;
    tile.sizeLine = size + " \u00B7 " + localAIKindText(candidate, "cacheRole");
    tile.pill = tile.promptOrWorkspace ? "Ask first" : "Close app";
    tile.pillTone = tile.promptOrWorkspace ? "energy" : "brand";
    tile.detail = localAIMetadata(candidate, "wipePrompt", candidate.reason);
    tile.path = candidate.path.value_or("");
    tile.accessibilityLabel = candidate.displayName + " developer cache";
    tile.accessibilityValue = size + (tile.promptOrWorkspace ? ", ask before wipe" : ", close app first");
    tile.accessibilityHint = tile.detail;
    return tile;
}

LocalAIPanelPresentation LocalAIPanelPresenter::present(const LocalAIPanelInput& input) {
    const auto& candidates = input.candidates;
    LocalAIPanelPresentation out;
    out.shown = !candidates.empty();
    const LocaleFormatters formatters(input.preferredLocaleIdentifier, input.formatting);
    const LocaleCollator collator(formatters.locale, LocaleCollator::Sensitivity::ignoreCase);

    const auto providers = summaries(candidates, collator);
    out.providerCountText = std::to_string(providers.size()) + (providers.size() == 1 ? " provider" : " providers");

    // Models sharing layers count each layer once, as du counts the store.
    std::vector<const ScanCandidate*> models;
    std::int64_t privacyReviewCount = 0;
    for (const auto& candidate : candidates) {
        if (candidate.kind == CandidateKind::aiModelWeight) models.push_back(&candidate);
        if (isPrivacySensitive(candidate)) ++privacyReviewCount;
    }
    const std::int64_t modelBytes = outermostItemBytes(models);
    const auto caches = cliEditorCandidates(candidates);
    const std::int64_t cacheBytes = outermostItemBytes(caches);
    const auto cacheCount = static_cast<std::int64_t>(caches.size());
    out.stats = {
        {"Model weights", formatters.fileSize(modelBytes), "Large re-downloads", "brand"},
        {"CLI/editor cache", formatters.fileSize(cacheBytes), std::to_string(cacheCount) + " ask-before-wipe",
         cacheCount > 0 ? "brand" : "neutral"},
        {"Privacy review", std::to_string(privacyReviewCount), "Prompts or vectors",
         privacyReviewCount > 0 ? "energy" : "neutral"},
        {"Review policy", "Manual", "No prompt/vector auto-delete", "neutral"},
    };

    out.map = localAIMap(candidates, formatters);

    const auto queue = reviewCandidates(candidates);
    out.queueTrailing = std::to_string(queue.size()) + " shown";
    for (const auto* candidate : queue) out.queue.push_back(actionTile(*candidate, formatters, input.isExecutingActions, input.layout));

    const std::size_t providerTiles = std::min(providers.size(), kLocalAIProviderTiles);
    for (std::size_t i = 0; i < providerTiles; ++i) out.providerTiles.push_back(localAIProviderTile(providers[i], formatters));

    out.showsCacheReview = !caches.empty();
    out.cacheTrailing = localAIPlural(cacheCount, "item") + " \u00B7 " + formatters.fileSize(cacheBytes);
    const std::size_t cacheTiles = std::min(caches.size(), kLocalAICacheTiles);
    for (std::size_t i = 0; i < cacheTiles; ++i) out.cacheTiles.push_back(cacheTile(*caches[i], formatters));
    return out;
}

} // namespace corvane::app
