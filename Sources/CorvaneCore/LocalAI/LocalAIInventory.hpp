#pragma once

// The catalogue of places where local AI tools keep model weights, caches, prompt histories and
// vector stores under the home folder, rebuilt on every scan and read-only (folder listings and
// Ollama manifests are all it reads). In order:
//  1. one row per Hugging Face hub repository (~/.cache/huggingface/hub/<type>s--<owner>--<name>),
//     ordered by family as a file browser orders names, or one "Model hub" row when none;
//  2. the Hugging Face "Datasets" and "Transformers cache" rows;
//  3. one row per Ollama manifest (OllamaManifestInventory.hpp), or one "Model store" row;
//  4. ten fixed rows: Ollama prompt history, LM Studio, PyTorch, ComfyUI, Stable Diffusion
//     WebUI, InvokeAI, llama.cpp, Chroma, LanceDB, Qdrant;
//  5. the 96 AI tool and editor cache rows (LocalAIToolCatalogue.hpp).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/LocalAI/LocalAIInventoryItem.hpp"

namespace corvane::LocalAIInventory {

// What a hub entry's name says: "models--", "datasets--" or "spaces--", then the repository with
// "/" written as "--".
struct HuggingFaceHubRepository {
    std::string type;       // "model", "dataset", "space"
    CandidateKind kind = CandidateKind::aiModelWeight;
    std::string label;      // "Model", "Dataset", "Space"
    std::string repository; // "owner/name"

    bool operator==(const HuggingFaceHubRepository&) const = default;
};

// Absent for a name with none of the three prefixes or with nothing after it.
std::optional<HuggingFaceHubRepository> parseHuggingFaceHubRepository(std::string_view entryName);
// The hub's repository rows, ordered by family; empty when the hub can't be listed.
std::vector<LocalAIInventoryItem> huggingFaceHubRepositoryItems(const std::filesystem::path& hub,
                                                                const std::filesystem::path& home);
// Those rows, or the one "Model hub" row for the whole hub (in the cache folder of the layout).
std::vector<LocalAIInventoryItem> huggingFaceInventoryItems(const std::filesystem::path& home,
                                                            const HomeLayout& layout = HomeLayout::macOS());

// The whole catalogue in the order above. With `freedesktopCacheHome`, the rows under
// ~/Library/Caches move there; with `programSupportFolders`, those under ~/Library/Application
// Support move to them (LocalAIHomeLayout.hpp). Rows written in a base folder's place in the home
// (~/.cache, ~/.local/share, ~/.config) stand where `layout` sets that folder.
std::vector<LocalAIInventoryItem> inventoryItems(const std::filesystem::path& home,
                                                 const std::optional<std::filesystem::path>& freedesktopCacheHome = std::nullopt,
                                                 const std::vector<std::filesystem::path>& programSupportFolders = {},
                                                 const HomeLayout& layout = HomeLayout::macOS());

} // namespace corvane::LocalAIInventory
