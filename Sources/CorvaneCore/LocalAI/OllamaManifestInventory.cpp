#include "CorvaneCore/LocalAI/OllamaManifestInventory.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Actions/ProviderCommandPolicy.hpp"
#include "CorvaneCore/Foundation/BoundedDataReader.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/FindingFigures.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Foundation/SaturatingArithmetic.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"
#include "CorvaneCore/Safety/LocalizedStandardCompare.hpp"

namespace corvane::LocalAIInventory {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr auto kLargestSize = std::numeric_limits<std::int64_t>::max();

std::int64_t ollamaSizeFromText(const std::string& text) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty() || digits.front() == '+' || digits.front() == '-') return 0;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return 0;
    return negative ? -value : value;
}

std::optional<OllamaDigestReference> ollamaDigestReference(const json& element) {
    if (!element.is_object()) return std::nullopt;
    const auto digest = element.find("digest");
    if (digest == element.end() || !digest->is_string()) return std::nullopt;
    const auto size = element.find("size");
    return OllamaDigestReference{digest->get<std::string>(), size == element.end() ? 0 : ollamaDeclaredSize(*size)};
}

bool isLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

} // namespace

std::int64_t ollamaDeclaredSize(const json& value) {
    if (value.is_number_unsigned()) {
        return static_cast<std::int64_t>(std::min<std::uint64_t>(value.get<std::uint64_t>(), kLargestSize));
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::isnan(number)) return 0;
        // 2^63 is the first double above the signed range; everything below it converts.
        if (number >= 9223372036854775808.0) return kLargestSize;
        if (number <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(number);
    }
    if (value.is_string()) return ollamaSizeFromText(value.get<std::string>());
    return 0;
}

std::vector<OllamaDigestReference> ollamaDigestReferences(const json& manifest) {
    std::vector<OllamaDigestReference> references;
    if (!manifest.is_object()) return references;
    if (const auto layers = manifest.find("layers"); layers != manifest.end() && layers->is_array()) {
        for (const auto& layer : *layers) {
            if (auto reference = ollamaDigestReference(layer)) references.push_back(std::move(*reference));
        }
    }
    if (const auto config = manifest.find("config"); config != manifest.end()) {
        if (auto reference = ollamaDigestReference(*config)) references.push_back(std::move(*reference));
    }
    return references;
}

std::optional<std::string> ollamaBlobName(std::string_view digest) {
    const std::string trimmed = trimmedWhitespaceAndNewlines(digest);
    constexpr std::string_view scheme = "sha256";
    if (trimmed.size() != scheme.size() + 1 + 64 || !trimmed.starts_with(scheme)) return std::nullopt;
    const char separator = trimmed[scheme.size()];
    if (separator != ':' && separator != '-') return std::nullopt;
    const std::string_view hex = std::string_view(trimmed).substr(scheme.size() + 1);
    if (!std::all_of(hex.begin(), hex.end(), isLowerHex)) return std::nullopt;
    return "sha256-" + std::string(hex);
}

std::string ollamaModelReference(const fs::path& manifest, const fs::path& manifestRoot) {
    const fs::path file = FileSystemUtilities::standardizedPath(manifest);
    const fs::path root = FileSystemUtilities::standardizedPath(manifestRoot);
    std::vector<std::string> components;
    if (FileSystemUtilities::isContained(file, root)) {
        for (const auto& part : file.lexically_relative(root)) {
            if (!part.empty() && part != ".") components.push_back(part.string());
        }
    } else {
        components.push_back(file.filename().string());
    }
    if (components.size() < 2) return file.filename().string();

    const std::string tag = components.back();
    components.pop_back();
    auto first = components.begin();
    if (first != components.end() && first->find('.') != std::string::npos) ++first;
    if (first != components.end() && *first == "library") ++first;
    std::string name;
    for (auto it = first; it != components.end(); ++it) {
        if (!name.empty()) name += '/';
        name += *it;
    }
    if (name.empty()) name = file.parent_path().filename().string();
    return name.find(':') != std::string::npos ? name : name + ":" + tag;
}

std::optional<LocalAIInventoryItem> ollamaInventoryItem(const fs::path& manifest, std::int64_t allocatedSize,
                                                        const fs::path& manifestRoot, const fs::path& modelRoot,
                                                        const fs::path& home) {
    json document;
    try {
        document = parseOutsideJson(BoundedDataReader::read(manifest, ollamaManifestByteLimit));
    } catch (...) {
        return std::nullopt; // unreadable, over the limit or not JSON: no stored data
    }
    if (!document.is_object()) return std::nullopt;
    const auto references = ollamaDigestReferences(document);
    if (references.empty()) return std::nullopt;

    // The reference becomes an argument of "ollama rm": refuse it here already, so that no
    // finding proposes a command the executor would refuse or misread.
    const std::string reference = ollamaModelReference(manifest, manifestRoot);
    if (reference.starts_with("-") || !LocalAIProviderCommandPolicy::isSafeOllamaModelReference(reference)) {
        return std::nullopt;
    }

    const fs::path blobsRoot = modelRoot / "blobs";
    std::set<std::string, std::less<>> counted;
    std::int64_t referencedBytes = 0;
    std::string contentParts; // the blobs, so a total over models counts a shared one once
    std::int64_t missing = 0;
    std::int64_t largestSize = 0;
    std::optional<fs::path> largestBlob;
    for (const auto& digestReference : references) {
        const auto blobName = ollamaBlobName(digestReference.digest);
        if (!blobName || !counted.insert(*blobName).second) continue;
        const fs::path blob = blobsRoot / *blobName;
        std::int64_t size = digestReference.declaredSize;
        if (const auto blobMetadata = FileSystemUtilities::metadata(blob)) {
            size = blobMetadata->allocatedSize;
        } else {
            ++missing;
        }
        if (size > 0) {
            referencedBytes = saturatingAdd(referencedBytes, size);
            contentParts += (contentParts.empty() ? "" : ";") + *blobName + "=" + std::to_string(size);
        }
        if (size > largestSize) {
            largestSize = size;
            largestBlob = blob;
        }
    }
    const std::int64_t total = std::max(referencedBytes, allocatedSize);
    if (total <= 0) return std::nullopt;

    const auto blobCount = static_cast<std::int64_t>(counted.size());
    LocalAIInventoryItem item;
    item.provider = "Ollama";
    item.family = "Model " + reference;
    item.url = manifest;
    item.kind = CandidateKind::aiModelWeight;
    item.safety = SafetyClassification::reviewRecommended;
    item.behavior = RemovalBehavior::providerCommand;
    item.reason = "Ollama model " + reference +
                  " references shared blob layers. Use Ollama's remove command instead of deleting blobs directly.";
    item.metadata = {
        {"providerModelID", reference},
        {"hubCacheLayout", "manifest"},
        {"ollamaManifestPath", FileSystemUtilities::pathRelativeToHome(manifest, home)},
        {"referencedBlobCount", std::to_string(blobCount)},
        {"referencedBlobBytes", std::to_string(referencedBytes)},
        {"missingBlobCount", std::to_string(missing)},
        {"sizeOverrideBytes", std::to_string(total)},
        {"fileCount", std::to_string(std::max<std::int64_t>(blobCount, 1))},
        {"containsModelWeights", "true"},
        {"artifactCategory", "model-weights"},
        {"privacyRisk", "medium"},
        {"safePurgePolicy", "provider-command-required"},
        {"selectionPolicy", "provider-command-review"},
        {"cleanupRisk", "shared-model-layers"},
        {"recreateHint", "ollama pull " + reference},
        {"providerCommand", "ollama rm " + reference},
        {"managementAction", "Use ollama rm " + reference + " so Ollama removes the manifest and shared blobs safely."},
        {"wipePrompt", "Remove " + reference +
                           " with Ollama's model manager or ollama rm so shared model layers stay consistent."},
    };
    if (!contentParts.empty()) item.metadata[std::string(contentPartsMetadataKey)] = contentParts;
    if (largestBlob) {
        item.metadata["largestFile"] = FileSystemUtilities::pathRelativeToHome(*largestBlob, home);
        item.metadata["largestFileBytes"] = std::to_string(largestSize);
    }
    return item;
}

namespace {

// Each model keeps its own size; where its layers are another model's too, it says how much.
void noteSharedBlobs(std::vector<LocalAIInventoryItem>& items) {
    std::map<std::string, int, std::less<>> models;
    for (const auto& item : items) {
        for (const auto& part : contentParts(item.metadata)) ++models[part.id];
    }
    for (auto& item : items) {
        std::int64_t shared = 0;
        for (const auto& part : contentParts(item.metadata)) {
            if (models[part.id] > 1) shared = saturatingAdd(shared, part.bytes);
        }
        if (shared <= 0) continue;
        item.metadata["sharedBlobBytes"] = std::to_string(shared);
        item.reason += " " + formatFileSize(shared) + " of its layers are shared with other models and count once in totals.";
    }
}

} // namespace

std::vector<LocalAIInventoryItem> ollamaManifestInventoryItems(const fs::path& modelRoot, const fs::path& home) {
    const fs::path manifestRoot = modelRoot / "manifests";
    std::vector<LocalAIInventoryItem> items;
    std::error_code error;
    if (!fs::exists(fs::symlink_status(manifestRoot, error))) return items;
    const auto manifests = FileSystemUtilities::recursivelyEnumerateFiles(
        manifestRoot, ollamaManifestDepthLimit, nullptr, ollamaManifestFileLimit,
        FileSystemUtilities::highVolumeSkippedDirectoryNames());
    for (const auto& manifest : manifests) {
        if (auto item = ollamaInventoryItem(manifest.url, manifest.allocatedSize, manifestRoot, modelRoot, home)) {
            items.push_back(std::move(*item));
        }
    }
    std::stable_sort(items.begin(), items.end(), [](const LocalAIInventoryItem& a, const LocalAIInventoryItem& b) {
        return localizedStandardCompare(a.family, b.family) < 0;
    });
    noteSharedBlobs(items);
    return items;
}

std::vector<LocalAIInventoryItem> ollamaInventoryItems(const fs::path& home) {
    const fs::path modelRoot = home / ".ollama" / "models";
    auto items = ollamaManifestInventoryItems(modelRoot, home);
    if (!items.empty()) return items;
    LocalAIInventoryItem store{
        "Ollama", "Model store", modelRoot, CandidateKind::aiModelWeight, SafetyClassification::reviewRecommended,
        RemovalBehavior::moveToTrash,
        "Ollama model blobs can be huge and fragmented. Remove only models you can re-pull or no longer use.",
        {
            {"hubCacheLayout", "aggregate"},
            {"safePurgePolicy", "review-store-before-trash"},
            {"selectionPolicy", "manual-review"},
            {"managementAction", "Prefer removing individual models with ollama rm <model>. Move the whole store only if "
                                 "Ollama is closed and every local model can be restored."},
        }};
    return {store};
}

} // namespace corvane::LocalAIInventory
