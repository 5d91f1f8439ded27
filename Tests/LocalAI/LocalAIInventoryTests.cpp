/*
 * Checks the list of places that the Local AI scan looks at. A fixed catalogue supplies most rows,
 * while the Hugging Face hub is read from disk and gives one row per repository, or a single row
 * for the whole hub when no repository is recognised. The tests follow that path from the parsing
 * of one folder name, through the hub's rows and their metadata, to the order and number of the
 * full list. That order matters to the scanner, which uses it for findings of equal size. The last
 * test fixes the JSON form of a row.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/LocalAI/LocalAIInventory.hpp"
#include "LocalAITestSupport.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::LocalAIHome;

// Keeps the order of the rows, so that comparing the result checks the sorting as well as the
// content.
std::vector<std::string> inventoryFamilies(const std::vector<LocalAIInventoryItem>& items) {
    std::vector<std::string> families;
    for (const auto& item : items) families.push_back(item.family);
    return families;
}

// The prefix before the first "--" gives the type, and each later "--" becomes a slash:
// "spaces--owner--demo--app" is the space "owner/demo/app". Single hyphens stay, as in
// "Llama-3-8B". A prefix with no name after it, an unknown one or one in another case gives no
// repository.
TEST(LocalAIInventory, HubEntryNamesGiveRepositoriesOrNothing) {
    using Hub = LocalAIInventory::HuggingFaceHubRepository;
    const struct {
        std::string name;
        std::optional<Hub> expected;
    } cases[] = {
        {"models--meta-llama--Llama-3-8B", Hub{"model", CandidateKind::aiModelWeight, "Model", "meta-llama/Llama-3-8B"}},
        {"datasets--squad", Hub{"dataset", CandidateKind::aiCache, "Dataset", "squad"}},
        {"spaces--owner--demo--app", Hub{"space", CandidateKind::aiCache, "Space", "owner/demo/app"}},
        {"models--", std::nullopt},
        {"version.txt", std::nullopt},
        {"Models--a--b", std::nullopt},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(LocalAIInventory::parseHuggingFaceHubRepository(test.name), test.expected) << test.name;
    }
}

TEST(LocalAIInventory, HubRowsComeDatasetsModelsSpacesInFileBrowserOrder) {
    LocalAIHome fixture;
    // Eight entries are made and four rows come back: the nameless "models--", the capitalised
    // "Models--org--upper", ".locks" and "version.txt" are passed over without an error.
    for (const char* name : {"spaces--owner--demo", "models--org--model10", "models--", "models--org--model2",
                             "datasets--org--private", "Models--org--upper", ".locks", "version.txt"}) {
        fixture.folder(std::string(".cache/huggingface/hub/") + name);
    }
    const auto rows = LocalAIInventory::huggingFaceInventoryItems(fixture.home);
    // Types come first, then names with their numbers compared as numbers: a plain character
    // comparison would put model10 before model2.
    EXPECT_EQ(inventoryFamilies(rows), (std::vector<std::string>{"Dataset org/private", "Model org/model2",
                                                                 "Model org/model10", "Space owner/demo"}));
    const auto& dataset = rows[0];
    EXPECT_EQ(dataset.kind, CandidateKind::aiCache);
    // Datasets may hold private data, so they are rated higher than the model below, which is
    // reviewRecommended.
    EXPECT_EQ(dataset.safety, SafetyClassification::highRisk);
    EXPECT_EQ(dataset.reason, "Cached Hugging Face dataset repo org/private may contain private or transformed training "
                              "data. Review before purging.");
    // The whole map is compared, so a key that is added or dropped fails here too. The repository
    // name is also worked into the hint and the action.
    EXPECT_EQ(dataset.metadata, (Metadata{
                                    {"providerModelID", "org/private"},
                                    {"hubRepositoryType", "dataset"},
                                    {"hubCacheLayout", "repository"},
                                    {"privacyRisk", "high"},
                                    {"safePurgePolicy", "review-repository-cache-before-trash"},
                                    {"selectionPolicy", "explicit-privacy-review"},
                                    {"cleanupRisk", "private-dataset-cache-or-redownload"},
                                    {"recreateHint", "huggingface_hub or transformers will re-download org/private when "
                                                     "referenced again"},
                                    {"managementAction", "Review active notebooks and apps using org/private, then move "
                                                         "this repository cache to Trash only if it can be re-downloaded."},
                                }));
    const auto& model = rows[1];
    EXPECT_EQ(model.url, fixture.home / ".cache/huggingface/hub/models--org--model2");
    EXPECT_EQ(model.kind, CandidateKind::aiModelWeight);
    EXPECT_EQ(model.safety, SafetyClassification::reviewRecommended);
    EXPECT_EQ(model.metadata.at("cleanupRisk"), "large-redownload-or-offline-loss");
    // Index 3 is the space, after one dataset and two models. Its risk text differs from the
    // model's because a space can hold workspace state.
    EXPECT_EQ(rows[3].metadata.at("cleanupRisk"), "space-cache-or-workspace-state-loss");
    EXPECT_EQ(rows[3].metadata.at("selectionPolicy"), "manual-review");
}

// A hub with no usable entry is treated like one that does not exist, so the location stays in the
// inventory either way.
TEST(LocalAIInventory, AnEmptyOrMissingHubGivesTheOneModelHubRow) {
    LocalAIHome missing;
    LocalAIHome empty;
    // The hub folder exists here, but its one entry names no repository.
    empty.folder(".cache/huggingface/hub/models--");
    for (const auto* fixture : {&missing, &empty}) {
        const auto rows = LocalAIInventory::huggingFaceInventoryItems(fixture->home);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].family, "Model hub");
        EXPECT_EQ(rows[0].url, fixture->home / ".cache/huggingface/hub");
        // "aggregate" marks the row for the whole hub, where rows for single repositories carry
        // "repository". The purge policy speaks of the hub cache for the same reason.
        EXPECT_EQ(rows[0].metadata.at("hubCacheLayout"), "aggregate");
        EXPECT_EQ(rows[0].metadata.at("safePurgePolicy"), "review-hub-cache-before-trash");
    }
}

TEST(LocalAIInventory, CatalogueOrderIsHubFixedHubRowsOllamaModelStoresThenTools) {
    LocalAIHome fixture;
    const auto items = LocalAIInventory::inventoryItems(fixture.home);
    // One hub row, two fixed Hugging Face rows, one Ollama store, ten further stores and 96 tool
    // rows make 110. The check also stops the test before the fixed indices below could run past
    // the end.
    ASSERT_EQ(items.size(), 1u + 2 + 1 + 10 + 96);
    const std::vector<std::string> firstFourteen = {
        "Hugging Face Model hub",         "Hugging Face Datasets",         "Hugging Face Transformers cache",
        "Ollama Model store",             "Ollama Prompt history",         "LM Studio Model store",
        "PyTorch Checkpoint cache",       "ComfyUI Image model store",     "Stable Diffusion WebUI Image model store",
        "InvokeAI Image model store",     "llama.cpp Model store",         "Chroma Vector database",
        "LanceDB Vector database",        "Qdrant Vector database",
    };
    for (std::size_t i = 0; i < firstFourteen.size(); ++i) {
        EXPECT_EQ(items[i].provider + " " + items[i].family, firstFourteen[i]);
    }
    // The first fourteen rows have the indices 0 to 13, so index 14 is where the tool rows begin.
    EXPECT_EQ(items[14].provider, "Cursor");
    EXPECT_EQ(items[4].url, fixture.home / ".ollama/history");
    EXPECT_EQ(items[13].url, fixture.home / ".local/share/qdrant");
    EXPECT_EQ(items[11].kind, CandidateKind::vectorDatabase);
    EXPECT_EQ(items[11].safety, SafetyClassification::highRisk);
    // A catalogue row may have no metadata of its own; the scanner adds the derived entries when
    // it turns the row into a finding.
    EXPECT_TRUE(items[4].metadata.empty());

    // No row lies on or inside another, fallback rows included.
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Each ordered pair is compared, because containment is one-way. A nested row would have
        // its bytes reported under two findings.
        for (std::size_t j = 0; j < items.size(); ++j) {
            if (i != j) {
                EXPECT_FALSE(FileSystemUtilities::isContained(items[i].url, items[j].url)) << items[i].url;
            }
        }
    }
}

TEST(LocalAIInventory, RowsWriteTheirFieldNamesAndAbsolutePathAsJson) {
    LocalAIInventoryItem row{"Ollama", "Model llama3:8b", "/home/u/.ollama/models/manifests/x/latest",
                             CandidateKind::aiModelWeight, SafetyClassification::reviewRecommended,
                             RemovalBehavior::providerCommand, "Reason.", {{"providerModelID", "llama3:8b"}}};
    // Both sides are parsed values, so key order and spacing do not matter. Kind, safety and
    // behavior are written as names, not numbers, and the URL as a plain path.
    EXPECT_EQ(nlohmann::json(row), nlohmann::json::parse(R"({
        "provider": "Ollama", "family": "Model llama3:8b", "url": "/home/u/.ollama/models/manifests/x/latest",
        "kind": "aiModelWeight", "safety": "reviewRecommended", "behavior": "providerCommand", "reason": "Reason.",
        "metadata": {"providerModelID": "llama3:8b"}})"));
}

} // namespace
} // namespace corvane
