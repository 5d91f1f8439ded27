/*
 * Builds the list of places the local AI scan will measure, from fixed tables, a listing of the
 * Hugging Face hub and two helpers for Ollama and developer tools. inventoryItems() appends the
 * groups in catalogue order, then puts the paths where the home layout wants them. The order
 * matters beyond display: when two moved rows collide, the later one is dropped. Only names,
 * places and texts are settled here; sizes come later, and a row may point to a location that
 * doesn't exist.
 */
#include "CorvaneCore/LocalAI/LocalAIInventory.hpp"

#include <algorithm>
#include <iterator>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/LocalAI/LocalAIHomeLayout.hpp"
#include "CorvaneCore/LocalAI/LocalAIToolCatalogue.hpp"
#include "CorvaneCore/LocalAI/OllamaManifestInventory.hpp"
#include "CorvaneCore/Safety/LocalizedStandardCompare.hpp"

namespace corvane::LocalAIInventory {
namespace {

namespace fs = std::filesystem;
using Kind = CandidateKind;
using Safety = SafetyClassification;

// A fixed row in static storage. Its views point to string literals, and modelStoreItem() copies
// them into owned strings.
struct ModelStoreRow {
    std::string_view location; // below the home folder
    std::string_view provider;
    std::string_view family;
    Kind kind;
    Safety safety;
    std::string_view reason;
};

// Kept apart from the next table because the Ollama manifest rows go between the two in
// inventoryItems().
constexpr ModelStoreRow kHuggingFaceFixedRows[] = {
    {".cache/huggingface/datasets", "Hugging Face", "Datasets", Kind::aiCache, Safety::reviewRecommended,
     "Cached datasets can often be regenerated, but may contain private or transformed training data."},
    {".cache/huggingface/transformers", "Hugging Face", "Transformers cache", Kind::aiCache, Safety::safeWithAppClosed,
     "Transformer tokenizer and model cache files are removable when local AI tooling is closed."},
};

constexpr ModelStoreRow kModelStoreFixedRows[] = {
    {".ollama/history", "Ollama", "Prompt history", Kind::aiPromptHistory, Safety::highRisk,
     "Prompt histories may contain secrets, customer data, or proprietary context. Review before purging."},
    {".lmstudio/models", "LM Studio", "Model store", Kind::aiModelWeight, Safety::reviewRecommended,
     "LM Studio local model weights are usually re-downloadable, but deleting them removes offline availability."},
    {".cache/torch/hub/checkpoints", "PyTorch", "Checkpoint cache", Kind::aiModelWeight, Safety::reviewRecommended,
     "PyTorch checkpoints are commonly re-downloadable but can be expensive to fetch again and may be pinned by notebooks."},
    {"ComfyUI/models", "ComfyUI", "Image model store", Kind::aiModelWeight, Safety::reviewRecommended,
     "ComfyUI model folders can contain large checkpoints, LoRAs, control nets, VAEs, and upscalers. Review before "
     "deleting offline image-generation assets."},
    {"stable-diffusion-webui/models", "Stable Diffusion WebUI", "Image model store", Kind::aiModelWeight,
     Safety::reviewRecommended,
     "Stable Diffusion WebUI model folders can be very large and may include custom checkpoints that are not easy to "
     "recreate."},
    {"invokeai/models", "InvokeAI", "Image model store", Kind::aiModelWeight, Safety::reviewRecommended,
     "InvokeAI models may include downloaded checkpoints and local custom assets. Keep anything required for active "
     "generation workflows."},
    {"llama.cpp/models", "llama.cpp", "Model store", Kind::aiModelWeight, Safety::reviewRecommended,
     "llama.cpp model files are often large GGUF weights. Remove only copies you can re-download or no longer need."},
    {".chroma", "Chroma", "Vector database", Kind::vectorDatabase, Safety::highRisk,
     "Vector stores may contain embeddings of private documents. Review ownership before deleting."},
    {".lancedb", "LanceDB", "Vector database", Kind::vectorDatabase, Safety::highRisk,
     "Local vector databases may back RAG workflows and can contain embedded private data."},
    {".local/share/qdrant", "Qdrant", "Vector database", Kind::vectorDatabase, Safety::highRisk,
     "Qdrant local storage may contain production-like vectors and payload metadata."},
};

// Ties the start of a hub entry's name to the type, kind and label of its row. The type text is
// compared again in hubRepositoryItem(), where a value other than "model" or "dataset" takes the
// wording for a Space, so a new prefix needs a branch there as well.
struct HubPrefix {
    std::string_view prefix;
    std::string_view type;
    Kind kind;
    std::string_view label;
};

constexpr HubPrefix kHubPrefixes[] = {
    {"models--", "model", Kind::aiModelWeight, "Model"},
    {"datasets--", "dataset", Kind::aiCache, "Dataset"},
    {"spaces--", "space", Kind::aiCache, "Space"},
};

// Leaves metadata empty, so the finding made from this row uses the scanner's computed texts and
// policies.
LocalAIInventoryItem modelStoreItem(const fs::path& home, const ModelStoreRow& row) {
    LocalAIInventoryItem item;
    item.provider = std::string(row.provider);
    item.family = std::string(row.family);
    item.url = home / fs::path(std::string(row.location));
    item.kind = row.kind;
    item.safety = row.safety;
    item.behavior = RemovalBehavior::moveToTrash;
    item.reason = std::string(row.reason);
    return item;
}

std::string replacingAll(std::string text, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so a replacement is not scanned again: "a---b"
    // with "--" to "/" gives "a/-b". The from text must not be empty, or find() would match at
    // each position and the loop would not end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Writes its own metadata because the scanner lets a row's keys win over its computed ones; the
// guidance can then name the repository. A dataset gets the stricter policy (high risk, high
// privacy risk, explicit review), while models and Spaces share the review level and differ in
// reason and cleanupRisk.
LocalAIInventoryItem hubRepositoryItem(const fs::path& entry, const HuggingFaceHubRepository& hub) {
    const std::string& repository = hub.repository;
    const bool dataset = hub.type == "dataset";
    LocalAIInventoryItem item;
    item.provider = "Hugging Face";
    item.family = hub.label + " " + repository;
    item.url = entry;
    item.kind = hub.kind;
    item.safety = dataset ? Safety::highRisk : Safety::reviewRecommended;
    item.behavior = RemovalBehavior::moveToTrash;
    if (hub.type == "model") {
        item.reason = "Cached Hugging Face model repo " + repository +
                      " can be re-downloaded, but deleting it removes offline model availability for local notebooks and apps.";
    } else if (dataset) {
        item.reason = "Cached Hugging Face dataset repo " + repository +
                      " may contain private or transformed training data. Review before purging.";
    } else {
        item.reason = "Cached Hugging Face Space repo " + repository +
                      " can include generated app cache, downloaded assets, and local workspace state.";
    }
    item.metadata = {
        {"providerModelID", repository},
        {"hubRepositoryType", hub.type},
        {"hubCacheLayout", "repository"},
        {"privacyRisk", dataset ? "high" : "medium"},
        {"safePurgePolicy", "review-repository-cache-before-trash"},
        {"selectionPolicy", dataset ? "explicit-privacy-review" : "manual-review"},
        {"cleanupRisk", hub.type == "model" ? "large-redownload-or-offline-loss"
                        : dataset           ? "private-dataset-cache-or-redownload"
                                            : "space-cache-or-workspace-state-loss"},
        {"recreateHint", "huggingface_hub or transformers will re-download " + repository + " when referenced again"},
        {"managementAction", "Review active notebooks and apps using " + repository +
                                 ", then move this repository cache to Trash only if it can be re-downloaded."},
    };
    return item;
}

void sortByFamily(std::vector<LocalAIInventoryItem>& items) {
    // Rows whose families compare equal keep their listing order, since the sort is stable.
    std::stable_sort(items.begin(), items.end(), [](const LocalAIInventoryItem& a, const LocalAIInventoryItem& b) {
        return localizedStandardCompare(a.family, b.family) < 0;
    });
}

} // namespace

std::optional<HuggingFaceHubRepository> parseHuggingFaceHubRepository(std::string_view entryName) {
    for (const auto& prefix : kHubPrefixes) {
        // The match is exact and case-sensitive. "models--openai--whisper" gives type "model" and
        // repository "openai/whisper"; "models--gpt2" has no owner and gives just "gpt2".
        if (!entryName.starts_with(prefix.prefix)) continue;
        std::string repository = replacingAll(std::string(entryName.substr(prefix.prefix.size())), "--", "/");
        if (repository.empty()) return std::nullopt;
        return HuggingFaceHubRepository{std::string(prefix.type), prefix.kind, std::string(prefix.label), std::move(repository)};
    }
    return std::nullopt;
}

std::vector<LocalAIInventoryItem> huggingFaceHubRepositoryItems(const fs::path& hub, const fs::path&) {
    std::vector<LocalAIInventoryItem> items;
    const auto entries = FileSystemUtilities::folderEntries(hub, {.includeHidden = false, .typeEveryEntry = false});
    // A hub that can't be listed looks the same to the caller as one without repositories; both
    // lead to the aggregate row.
    if (!entries) return items;
    for (const auto& entry : *entries) {
        // The name alone decides: an entry without a known prefix is passed over, and a matching
        // one isn't checked to be a folder.
        if (const auto repository = parseHuggingFaceHubRepository(entry.name)) {
            items.push_back(hubRepositoryItem(hub / entry.name, *repository));
        }
    }
    sortByFamily(items);
    return items;
}

std::vector<LocalAIInventoryItem> huggingFaceInventoryItems(const fs::path& home, const HomeLayout& layout) {
    const fs::path hub = layout.baseFolder(home, BaseFolder::cache) / "huggingface" / "hub";
    auto items = huggingFaceHubRepositoryItems(hub, home);
    // Either the repository rows or the whole-hub row is returned, never both, since the hub's
    // bytes would otherwise be counted twice.
    if (!items.empty()) return items;
    // Built even when the hub doesn't exist; LocalAIScanner::candidate() yields nothing for a
    // location without metadata.
    LocalAIInventoryItem aggregate{
        "Hugging Face", "Model hub", hub, Kind::aiModelWeight, Safety::reviewRecommended, RemovalBehavior::moveToTrash,
        "Cached Hugging Face model snapshots and blobs can be re-downloaded, but may be required by local notebooks or apps.",
        {
            {"hubCacheLayout", "aggregate"},
            {"selectionPolicy", "manual-review"},
            {"safePurgePolicy", "review-hub-cache-before-trash"},
            {"managementAction",
             "Review active notebooks, pipelines, and private repos before moving the Hugging Face hub cache to Trash."},
        }};
    return {aggregate};
}

std::vector<LocalAIInventoryItem> inventoryItems(const fs::path& home, const std::optional<fs::path>& freedesktopCacheHome,
                                                 const std::vector<fs::path>& programSupportFolders,
                                                 const HomeLayout& layout) {
    auto items = huggingFaceInventoryItems(home, layout);
    for (const auto& row : kHuggingFaceFixedRows) items.push_back(modelStoreItem(home, row));
    auto ollama = ollamaInventoryItems(home);
    items.insert(items.end(), std::make_move_iterator(ollama.begin()), std::make_move_iterator(ollama.end()));
    for (const auto& row : kModelStoreFixedRows) items.push_back(modelStoreItem(home, row));
    auto tools = developerToolInventoryItems(home);
    items.insert(items.end(), std::make_move_iterator(tools.begin()), std::make_move_iterator(tools.end()));
    // Base folders are resolved before the twin passes, so that rows native to the cache folder
    // already stand in their final place when moved rows are checked against them for overlap.
    // With the steps swapped, a cache folder set elsewhere would hide the collision and the place
    // could be measured twice.
    for (auto& item : items) item.url = layout.placeInBaseFolder(home, item.url);
    if (freedesktopCacheHome) items = withFreedesktopCacheTwins(std::move(items), home, *freedesktopCacheHome);
    return withProgramSupportTwins(std::move(items), home, programSupportFolders);
}

} // namespace corvane::LocalAIInventory
