#pragma once

// The Ollama models on disk: one catalogue row per manifest under ~/.ollama/models/manifests,
// removed through Ollama's own "ollama rm <model>" (the blobs are shared between models, so
// deleting files would corrupt the store). A row is sized by the distinct blobs its manifest
// references (their allocated size, else the size the manifest declares).
//
// Everything here comes from names and files another program wrote, and the model reference
// ends up as a command argument, so it is checked before it is used:
// - a reference the provider-command policy would refuse, or one beginning with "-" (it would
//   be read as an option), gives no row;
// - only a digest of the form sha256:<64 lower-case hex> or sha256-<64 hex> (after trimming) is
//   looked up, as blobs/sha256-<hex>; any other is skipped, neither counted nor looked up, so a
//   digest such as "../../x" never measures or publishes files outside the blob store;
// - declared sizes are clamped into 0...INT64_MAX and totals saturate instead of overflowing;
// - manifests are read through the bounded reader (1 MiB); larger ones give no row.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/LocalAI/LocalAIInventoryItem.hpp"

namespace corvane::LocalAIInventory {

inline constexpr std::int64_t ollamaManifestByteLimit = 1'048'576;
inline constexpr std::int64_t ollamaManifestFileLimit = 10'000;
inline constexpr int ollamaManifestDepthLimit = 8;

struct OllamaDigestReference {
    std::string digest;
    std::int64_t declaredSize = 0;

    bool operator==(const OllamaDigestReference&) const = default;
};

// The layers' digests in order, then the config's; elements without a text "digest" are passed over.
std::vector<OllamaDigestReference> ollamaDigestReferences(const nlohmann::json& manifest);
// A declared size: integers as they are (clamped to the signed range), other numbers truncated
// and clamped (NaN gives 0), decimal text with an optional sign (anything else or overflow: 0);
// anything else 0.
std::int64_t ollamaDeclaredSize(const nlohmann::json& value);
// "sha256-<hex>" for a digest that, trimmed, is "sha256:" or "sha256-" and 64 lower-case hex
// digits; absent for anything else.
std::optional<std::string> ollamaBlobName(std::string_view digest);
// The model reference a manifest's place below the manifest folder names: host folder and
// "library" left out, the tag after ":" ("llama3:8b", "owner/model:tag").
std::string ollamaModelReference(const std::filesystem::path& manifest, const std::filesystem::path& manifestRoot);

// One manifest's row; absent when it cannot be read, is over 1 MiB, is not a JSON object, names
// no digest, sizes to 0 or names an unsafe model reference. `allocatedSize` is the manifest
// file's own (from the listing).
std::optional<LocalAIInventoryItem> ollamaInventoryItem(const std::filesystem::path& manifest, std::int64_t allocatedSize,
                                                        const std::filesystem::path& manifestRoot,
                                                        const std::filesystem::path& modelRoot,
                                                        const std::filesystem::path& home);
// The rows of every manifest under modelRoot/manifests, ordered by family as a file browser orders names.
std::vector<LocalAIInventoryItem> ollamaManifestInventoryItems(const std::filesystem::path& modelRoot,
                                                               const std::filesystem::path& home);
// Those rows, or the one "Model store" row for ~/.ollama/models when there are none.
std::vector<LocalAIInventoryItem> ollamaInventoryItems(const std::filesystem::path& home);

} // namespace corvane::LocalAIInventory
