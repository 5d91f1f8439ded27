#include <gtest/gtest.h>

#include "CorvaneCore/LocalAI/LocalAIVisualMap.hpp"

namespace corvane {
namespace {

using K = CandidateKind;
using S = SafetyClassification;

ScanCandidate mapFinding(std::optional<std::string> provider, K kind, std::int64_t size, S safety = S::reviewRecommended,
                         Metadata metadata = {}, RemovalBehavior behavior = RemovalBehavior::moveToTrash) {
    ScanCandidate candidate;
    candidate.module = CorvaneModule::localAI;
    candidate.kind = kind;
    candidate.sizeBytes = size;
    candidate.safety = safety;
    candidate.behavior = behavior;
    candidate.metadata = std::move(metadata);
    if (provider) {
        candidate.metadata["provider"] = *provider;
        candidate.displayName = *provider + " item " + std::to_string(size);
    }
    return candidate;
}

TEST(LocalAIVisualMap, CategoriesFollowKindThenArtifactCategory) {
    const struct {
        K kind;
        std::string artifact;
        LocalAIVisualMapCategory category;
    } cases[] = {
        {K::aiModelWeight, "cli-editor-cache", LocalAIVisualMapCategory::modelWeights},
        {K::vectorDatabase, "", LocalAIVisualMapCategory::vectorStores},
        {K::aiPromptHistory, "cli-editor-cache", LocalAIVisualMapCategory::promptHistory},
        {K::aiCache, "cli-editor-cache", LocalAIVisualMapCategory::cliEditorCaches},
        {K::aiCache, "", LocalAIVisualMapCategory::generatedCaches},
        {K::userCache, "model-weights", LocalAIVisualMapCategory::modelWeights},
        {K::userCache, "vector-database", LocalAIVisualMapCategory::vectorStores},
        {K::userCache, "prompt-history", LocalAIVisualMapCategory::promptHistory},
        {K::userCache, "generated-cache", LocalAIVisualMapCategory::generatedCaches},
        {K::userCache, "something", LocalAIVisualMapCategory::other},
    };
    for (const auto& test : cases) {
        Metadata metadata;
        if (!test.artifact.empty()) metadata["artifactCategory"] = test.artifact;
        EXPECT_EQ(LocalAIVisualMapBuilder::category(mapFinding("P", test.kind, 1, S::reviewRecommended, metadata)), test.category)
            << test.artifact;
    }
}

TEST(LocalAIVisualMap, PurgePolicyPrivacyCountAndHighestSafety) {
    const auto ollama = mapFinding("Ollama", K::aiModelWeight, 5, S::reviewRecommended, {}, RemovalBehavior::providerCommand);
    const auto history = mapFinding("Ollama", K::aiPromptHistory, 5, S::highRisk);
    const auto closeFirst = mapFinding("Zed", K::aiCache, 5, S::safeWithAppClosed);
    const auto flaggedTool = mapFinding("Zed", K::aiCache, 5, S::reviewRecommended, {{"privacyRisk", "high"}});
    const auto plain = mapFinding("Zed", K::aiCache, 5, S::reviewRecommended);
    const struct {
        std::vector<ScanCandidate> candidates;
        std::string policy;
        std::int64_t privacy;
        S highest;
    } cases[] = {
        {{history, ollama}, "Provider command required", 1, S::highRisk},
        {{history}, "Privacy review first", 1, S::highRisk},
        {{flaggedTool}, "Manual review", 1, S::reviewRecommended},
        {{flaggedTool, closeFirst}, "Close app first", 1, S::reviewRecommended},
        {{plain}, "Manual review", 0, S::reviewRecommended},
        {{}, "Manual review", 0, S::safeDefault},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(LocalAIVisualMapBuilder::purgePolicy(test.candidates), test.policy);
        EXPECT_EQ(LocalAIVisualMapBuilder::privacyReviewCount(test.candidates), test.privacy);
        EXPECT_EQ(LocalAIVisualMapBuilder::highestSafety(test.candidates), test.highest);
    }
}

TEST(LocalAIVisualMap, ProvidersBySizeCategoriesInDeclarationOrder) {
    auto otherModule = mapFinding("Ignored", K::aiCache, 1'000'000);
    otherModule.module = CorvaneModule::clean;
    const std::vector<ScanCandidate> candidates = {
        otherModule,
        mapFinding("zed", K::aiCache, 40, S::safeWithAppClosed, {{"artifactCategory", "cli-editor-cache"}, {"recreateHint", "z"}}),
        mapFinding("zed", K::aiPromptHistory, 60, S::highRisk, {{"recreateHint", "zh"}}),
        mapFinding("Apple", K::aiCache, 100, S::safeWithAppClosed),
        mapFinding(std::nullopt, K::vectorDatabase, 7, S::highRisk),
        mapFinding("Ollama", K::aiModelWeight, 300, S::reviewRecommended, {{"recreateHint", "ollama pull llama3:8b"}},
                   RemovalBehavior::providerCommand),
        mapFinding("Ollama", K::aiPromptHistory, 20, S::highRisk),
    };
    const auto map = LocalAIVisualMapBuilder().build(candidates);
    EXPECT_EQ(map.totalBytes, 527);
    EXPECT_EQ(map.candidateCount, 6);
    EXPECT_EQ(map.providerCount, 4);
    EXPECT_EQ(map.privacyReviewCount, 3);
    EXPECT_EQ(map.providerCommandCount, 1);

    std::vector<std::string> providerIds;
    for (const auto& node : map.providerNodes) providerIds.push_back(node.id);
    // Apple and zed are equal in size: by name, ignoring case.
    EXPECT_EQ(providerIds, (std::vector<std::string>{"provider|Ollama", "provider|Apple", "provider|zed", "provider|Unknown"}));

    const auto& ollama = map.providerNodes[0];
    EXPECT_EQ(ollama.title, "Ollama");
    EXPECT_EQ(ollama.subtitle, "Largest: Ollama item 300");
    EXPECT_EQ(ollama.purgePolicy, "Provider command required");
    EXPECT_EQ(ollama.recreateHint, "ollama pull llama3:8b");
    EXPECT_EQ(ollama.highestSafety, S::highRisk);
    ASSERT_EQ(ollama.children.size(), 2u);
    EXPECT_EQ(ollama.children[0].id, "category|Ollama|modelWeights");
    EXPECT_EQ(ollama.children[0].subtitle, "1 item");
    EXPECT_EQ(ollama.children[1].id, "category|Ollama|promptHistory");
    EXPECT_FALSE(ollama.children[1].recreateHint);

    const auto& zed = map.providerNodes[2];
    EXPECT_EQ(zed.recreateHint, "zh");
    ASSERT_EQ(zed.children.size(), 2u);
    EXPECT_EQ(zed.children[0].title, "Prompt history"); // larger
    EXPECT_EQ(zed.children[1].title, "CLI & editors");
    EXPECT_EQ(zed.purgePolicy, "Privacy review first");

    const auto& unknown = map.providerNodes[3];
    EXPECT_EQ(unknown.title, "Unknown");
    EXPECT_EQ(unknown.provider, "Unknown");

    std::vector<std::string> categoryIds;
    for (const auto& node : map.categoryNodes) {
        categoryIds.push_back(node.id);
        EXPECT_FALSE(node.provider);
        EXPECT_TRUE(node.children.empty());
    }
    EXPECT_EQ(categoryIds, (std::vector<std::string>{"category|all|modelWeights", "category|all|generatedCaches",
                                                     "category|all|promptHistory", "category|all|cliEditorCaches",
                                                     "category|all|vectorStores"}));
    EXPECT_EQ(map.categoryNodes[2].subtitle, "2 items");
    EXPECT_EQ(map.categoryNodes[2].sizeBytes, 80);
    EXPECT_EQ(map.categoryNodes[2].recreateHint, "zh");
}

TEST(LocalAIVisualMap, EqualChildrenGoBySortOrderAndNoLocalAIFindingsGiveTheEmptyMap) {
    const auto map = LocalAIVisualMapBuilder().build({
        mapFinding("Tool", K::aiPromptHistory, 10, S::highRisk),
        mapFinding("Tool", K::aiCache, 10, S::safeWithAppClosed, {{"artifactCategory", "cli-editor-cache"}}),
    });
    ASSERT_EQ(map.providerNodes.size(), 1u);
    EXPECT_EQ(map.providerNodes[0].children[0].title, "CLI & editors");
    EXPECT_EQ(map.providerNodes[0].children[1].title, "Prompt history");

    auto clean = mapFinding("Tool", K::aiCache, 10);
    clean.module = CorvaneModule::clean;
    EXPECT_EQ(LocalAIVisualMapBuilder().build({clean}), LocalAIVisualMap{});
    EXPECT_EQ(LocalAIVisualMapBuilder().build({}), LocalAIVisualMap{});
}

TEST(LocalAIVisualMap, CategoriesHaveTitlesOrdersAndRawValues) {
    std::vector<std::string> titles;
    for (const auto category : allLocalAIVisualMapCategories()) {
        titles.push_back(std::string(title(category)));
        EXPECT_EQ(parseLocalAIVisualMapCategory(toString(category)), category);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Model weights", "Generated caches", "Prompt history", "CLI & editors",
                                                "Vector stores", "Other"}));
    EXPECT_EQ(sortOrder(LocalAIVisualMapCategory::promptHistory), 3);
    EXPECT_EQ(sortOrder(LocalAIVisualMapCategory::cliEditorCaches), 2);
}

} // namespace
} // namespace corvane
