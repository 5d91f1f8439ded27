#pragma once

// The map of local AI storage the local AI panel shows: one node per provider (with one child per
// storage category of that provider) and one node per category over all providers, each with its
// total size, how many findings need a privacy review or a provider command, the highest safety
// class, a short purge policy and a recreate hint. Built from the findings alone (module localAI;
// others are ignored) and their metadata as the scanner wrote it; a pure function.
//
// Order: provider nodes and a provider's children by size (largest first), equal sizes by the
// category's sort order, then by title ignoring case in the current locale; the top-level
// category nodes always in declaration order.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

enum class LocalAIVisualMapCategory { modelWeights, generatedCaches, promptHistory, cliEditorCaches, vectorStores, other };

inline constexpr EnumTable<LocalAIVisualMapCategory, 6> kLocalAIVisualMapCategoryNames{{{
    {LocalAIVisualMapCategory::modelWeights, "modelWeights"},
    {LocalAIVisualMapCategory::generatedCaches, "generatedCaches"},
    {LocalAIVisualMapCategory::promptHistory, "promptHistory"},
    {LocalAIVisualMapCategory::cliEditorCaches, "cliEditorCaches"},
    {LocalAIVisualMapCategory::vectorStores, "vectorStores"},
    {LocalAIVisualMapCategory::other, "other"},
}}};

std::string_view toString(LocalAIVisualMapCategory category);
std::optional<LocalAIVisualMapCategory> parseLocalAIVisualMapCategory(std::string_view rawValue);
// Declaration order: model weights, generated caches, prompt history, CLI & editors, vector stores, other.
const std::array<LocalAIVisualMapCategory, 6>& allLocalAIVisualMapCategories();
// "Model weights", "Generated caches", "Prompt history", "CLI & editors", "Vector stores", "Other".
std::string_view title(LocalAIVisualMapCategory category);
// 0, 1, 3, 2, 4, 5: breaks ties between nodes of equal size only.
int sortOrder(LocalAIVisualMapCategory category);

CORVANE_JSON_ENUM(LocalAIVisualMapCategory, kLocalAIVisualMapCategoryNames)

struct LocalAIVisualMapNode {
    // "provider|<provider>", or "category|<provider or all>|<category raw value>".
    std::string id;
    std::string title;
    // Provider nodes: "Largest: <display name>"; category nodes: "1 item", "2 items", ...
    std::string subtitle;
    std::optional<std::string> provider; // absent on top-level category nodes
    std::optional<LocalAIVisualMapCategory> category; // absent on provider nodes
    // Each byte once: a blob models share, a folder and what lies inside it (outermostItemBytes).
    std::int64_t sizeBytes = 0;
    std::int64_t candidateCount = 0;
    std::int64_t privacyReviewCount = 0;
    std::int64_t providerCommandCount = 0;
    SafetyClassification highestSafety = SafetyClassification::safeDefault;
    // "Provider command required", "Privacy review first", "Close app first" or "Manual review".
    std::string purgePolicy;
    std::optional<std::string> recreateHint;
    std::vector<LocalAIVisualMapNode> children; // a provider's category nodes

    bool operator==(const LocalAIVisualMapNode&) const = default;
};

struct LocalAIVisualMap {
    std::int64_t totalBytes = 0; // each byte once, as sizeBytes

    std::int64_t candidateCount = 0;
    std::int64_t providerCount = 0;
    std::int64_t privacyReviewCount = 0;
    std::int64_t providerCommandCount = 0;
    std::vector<LocalAIVisualMapNode> providerNodes;
    std::vector<LocalAIVisualMapNode> categoryNodes;

    bool operator==(const LocalAIVisualMap&) const = default;
};

struct LocalAIVisualMapBuilder {
    LocalAIVisualMap build(const std::vector<ScanCandidate>& candidates) const;

    // Kind first (model weights, vector stores, prompt history), then "artifactCategory", then
    // aiCache as generated caches; anything else is other.
    static LocalAIVisualMapCategory category(const ScanCandidate& candidate);
    // Safety highRisk, kind aiPromptHistory or vectorDatabase, or "privacyRisk" exactly "high".
    static std::int64_t privacyReviewCount(const std::vector<ScanCandidate>& candidates);
    // safeDefault for none.
    static SafetyClassification highestSafety(const std::vector<ScanCandidate>& candidates);
    // The first that holds: a provider command, a privacy review (safety or kind only), an app
    // to close, else manual review.
    static std::string purgePolicy(const std::vector<ScanCandidate>& candidates);
};

} // namespace corvane
