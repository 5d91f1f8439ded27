/*
 * Checks the advice shown beside a Local AI row: what to do before removing it and how its content
 * comes back. Both texts are computed from a row's provider, kind and metadata, so the tests build
 * bare rows and compare whole sentences. A final pass runs the same two functions over the full
 * catalogue of an empty home, which catches a provider added without a hint of its own.
 */
#include <gtest/gtest.h>

#include "CorvaneCore/LocalAI/LocalAIGuidanceTexts.hpp"
#include "CorvaneCore/LocalAI/LocalAIInventory.hpp"
#include "CorvaneCore/LocalAI/LocalAIToolCatalogue.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

// Location, family, safety and behavior keep their defaults, so a text that came to depend on one
// of them would show up as a changed result in the tables below.
LocalAIInventoryItem guidanceRow(CandidateKind kind, Metadata metadata, std::string provider = "Somebody") {
    LocalAIInventoryItem item;
    item.provider = std::move(provider);
    item.kind = kind;
    item.metadata = std::move(metadata);
    return item;
}

// The category is looked at first: a model-weight row in "cli-editor-cache" gets the CLI text, not
// the one for weights. The row's own wipePrompt replaces that text inside this category and is
// ignored outside it.
TEST(LocalAIGuidanceTexts, ManagementActionsFollowTheCategoryThenTheKind) {
    using K = CandidateKind;
    const std::string cliDefault =
        "Ask before wiping CLI or editor caches; close the tool first and review prompt or workspace state.";
    // The category is matched by exact case. "CLI-editor-cache" does not count as the category, so
    // that row falls back to the text for its kind, aiCache, and its prompt is ignored. A kind
    // without a text of its own, such as userCache, ends at "Review before cleanup."
    const struct {
        LocalAIInventoryItem item;
        std::string action;
    } cases[] = {
        {guidanceRow(K::aiCache, {{"artifactCategory", "cli-editor-cache"}, {"wipePrompt", "Own prompt."}}), "Own prompt."},
        {guidanceRow(K::aiModelWeight, {{"artifactCategory", "cli-editor-cache"}}), cliDefault},
        {guidanceRow(K::aiCache, {{"artifactCategory", "CLI-editor-cache"}, {"wipePrompt", "Ignored."}}),
         "Close local AI tools, then move cache folders to Trash if the source can regenerate them."},
        {guidanceRow(K::aiModelWeight, {{"wipePrompt", "Ignored."}}),
         "Review model owner, last-used workflow, and re-download source before moving unused weights to Trash."},
        {guidanceRow(K::aiPromptHistory, {}), "Review for secrets or customer data; export anything needed before purging history."},
        {guidanceRow(K::vectorDatabase, {}), "Confirm the source documents and index owner before deleting embedded vector data."},
        {guidanceRow(K::userCache, {}), "Review before cleanup."},
    };
    for (const auto& test : cases) EXPECT_EQ(LocalAIInventory::managementAction(test.item), test.action);
}

// Names are compared whole and with their case: "Claude" and "Claude Code" have different hints,
// and "codex" in lower case matches none. A name that matches nothing gets the vector index hint,
// whatever the row's kind.
TEST(LocalAIGuidanceTexts, RecreateHintsMatchTheExactProviderName) {
    const std::string vectorHint = "rebuild the vector index from source documents";
    const struct {
        std::string provider;
        std::string hint;
    } cases[] = {
        {"Claude", "Claude desktop recreates runtime cache after restart"},
        {"Claude Code", "Claude Code recreates caches; project history is private user data"},
        {"VS Code Insiders", "the editor rebuilds cache after restart; workspace storage may reset extension or assistant state"},
        {"Droid", "Factory Droid recreates caches and helper tools; sessions, specs, and logs are private project history"},
        {"Yarn", "package-manager caches are rebuilt by future CLI installs and updates"},
        {"Ollama", "ollama pull <model>"},
        {"llama.cpp", "download the GGUF model again and place it back in llama.cpp/models"},
        {"codex", vectorHint}, {"Kimi", vectorHint}, {"Kiro", vectorHint}, {"Chroma", vectorHint}, {"", vectorHint},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(LocalAIInventory::recreateHint(guidanceRow(CandidateKind::aiCache, {}, test.provider)), test.hint)
            << test.provider;
    }
}

TEST(LocalAIGuidanceTexts, EveryCatalogueProviderHasAHintOfItsOwn) {
    const std::string vectorHint = "rebuild the vector index from source documents";
    // With no hub repositories on disk the inventory holds just its catalogue rows, so the loop
    // does not depend on the machine.
    const testing::TempDir emptyHome;
    for (const auto& item : LocalAIInventory::inventoryItems(emptyHome.path())) {
        const std::string hint = LocalAIInventory::recreateHint(item);
        const bool vectorStore = item.kind == CandidateKind::vectorDatabase;
        // Comparing the two booleans checks both directions: a vector store must have the fallback
        // hint, and another row that has it is a provider whose name matches no hint.
        EXPECT_EQ(hint == vectorHint, vectorStore) << item.provider;
        // Hints are fragments without a full stop, while management actions are complete sentences
        // that end with one.
        EXPECT_FALSE(hint.ends_with(".")) << item.provider;
        EXPECT_TRUE(LocalAIInventory::managementAction(item).ends_with(".")) << item.provider;
    }
}

} // namespace
} // namespace corvane
