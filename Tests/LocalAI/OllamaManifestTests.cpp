#include <limits>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "CorvaneCore/Foundation/FindingFigures.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/LocalAI/OllamaManifestInventory.hpp"
#include "LocalAITestSupport.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::LocalAIHome;
using testing::ollamaManifestText;
using testing::sha256Blob;
using testing::sha256Digest;

constexpr auto kOllamaLargest = std::numeric_limits<std::int64_t>::max();
const std::string kLlamaManifest = ".ollama/models/manifests/registry.ollama.ai/library/llama3/8b";

TEST(OllamaManifests, DeclaredSizesAreClampedIntegers) {
    const struct {
        json value;
        std::int64_t expected;
    } cases[] = {
        {json(4096), 4096},
        {json(-5), -5},
        {json(std::numeric_limits<std::uint64_t>::max()), kOllamaLargest},
        {json(12.9), 12},
        {json(1e300), kOllamaLargest},
        {json(-1e300), std::numeric_limits<std::int64_t>::min()},
        {json(std::numeric_limits<double>::quiet_NaN()), 0},
        {json("123"), 123},
        {json("+7"), 7},
        {json("-7"), -7},
        {json("99999999999999999999"), 0},
        {json("12a"), 0},
        {json(""), 0},
        {json("+-1"), 0},
        {json(true), 0},
        {json(nullptr), 0},
    };
    for (const auto& test : cases) EXPECT_EQ(LocalAIInventory::ollamaDeclaredSize(test.value), test.expected) << test.value;
}

TEST(OllamaManifests, OnlySha256DigestsNameBlobs) {
    const std::string hex(64, 'a');
    const struct {
        std::string digest;
        std::optional<std::string> blob;
    } cases[] = {
        {"sha256:" + hex, "sha256-" + hex},
        {"sha256-" + hex, "sha256-" + hex},
        {" \n sha256:" + hex + "\t", "sha256-" + hex},
        {"sha256:" + std::string(64, 'A'), std::nullopt},
        {"sha256:" + hex.substr(1), std::nullopt},
        {"sha256:" + hex + "0", std::nullopt},
        {"sha512:" + hex, std::nullopt},
        {"../../x", std::nullopt},
        {"sha256:../../" + hex.substr(6), std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& test : cases) EXPECT_EQ(LocalAIInventory::ollamaBlobName(test.digest), test.blob) << test.digest;
}

TEST(OllamaManifests, ModelReferencesDropTheHostAndLibrary) {
    const fs::path root = "/h/.ollama/models/manifests";
    const struct {
        std::string relative;
        std::string reference;
    } cases[] = {
        {"registry.ollama.ai/library/llama3/8b", "llama3:8b"},
        {"registry.ollama.ai/owner/model/latest", "owner/model:latest"},
        {"library/llama3/latest", "llama3:latest"},
        {"llama3/latest", "llama3:latest"},
        {"registry.ollama.ai/library/latest", "library:latest"},
        {"single", "single"},
        {"host.example/team/named:tag/ignored", "team/named:tag"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(LocalAIInventory::ollamaModelReference(root / test.relative, root), test.reference) << test.relative;
    }
    EXPECT_EQ(LocalAIInventory::ollamaModelReference("/elsewhere/manifest", root), "manifest");
}

TEST(OllamaManifests, DigestReferencesComeFromLayersThenConfig) {
    const json manifest = json::parse(R"({"layers": [{"digest": "a", "size": 1}, {"size": 2}, "x", {"digest": 3},
                                                    {"digest": "b", "size": "4"}],
                                          "config": {"digest": "c"}})");
    using Reference = LocalAIInventory::OllamaDigestReference;
    EXPECT_EQ(LocalAIInventory::ollamaDigestReferences(manifest),
              (std::vector<Reference>{{"a", 1}, {"b", 4}, {"c", 0}}));
    EXPECT_EQ(LocalAIInventory::ollamaDigestReferences(json::parse(R"({"config": "sha", "layers": {}})")),
              std::vector<Reference>{});
    EXPECT_EQ(LocalAIInventory::ollamaDigestReferences(json::parse(R"({"config": {"digest": "c", "size": 9}})")),
              (std::vector<Reference>{{"c", 9}}));
}

TEST(OllamaManifests, AModelRowCountsEachBlobOnceAndMissingOnesByTheirDeclaredSize) {
    LocalAIHome fixture;
    const auto weights = fixture.file(".ollama/models/blobs/" + sha256Blob('a'), 20'000);
    const auto params = fixture.file(".ollama/models/blobs/" + sha256Blob('b'), 300);
    const auto manifest = fixture.text(
        kLlamaManifest, ollamaManifestText({{sha256Digest('a'), 1}, {sha256Digest('b'), 1}, {sha256Digest('a'), 1},
                                            {sha256Digest('c'), 5'000'000}},
                                           sha256Digest('b'), 1));
    // Another model, listed first by the folder walk or not: rows are ordered by family.
    fixture.text(".ollama/models/manifests/registry.ollama.ai/library/gemma/2b",
                 ollamaManifestText({{sha256Digest('b'), 1}}));

    const auto rows = LocalAIInventory::ollamaInventoryItems(fixture.home);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].family, "Model gemma:2b");
    const auto& row = rows[1];
    const std::int64_t blobBytes = LocalAIHome::allocated(weights) + LocalAIHome::allocated(params) + 5'000'000;
    EXPECT_EQ(row.provider, "Ollama");
    EXPECT_EQ(row.family, "Model llama3:8b");
    EXPECT_EQ(row.url, manifest);
    EXPECT_EQ(row.kind, CandidateKind::aiModelWeight);
    EXPECT_EQ(row.behavior, RemovalBehavior::providerCommand);
    // gemma:2b shares the params blob.
    EXPECT_EQ(row.reason,
              "Ollama model llama3:8b references shared blob layers. Use Ollama's remove command instead of deleting blobs "
              "directly. " + formatFileSize(LocalAIHome::allocated(params)) +
                  " of its layers are shared with other models and count once in totals.");
    EXPECT_EQ(row.metadata, (Metadata{
                                {"providerModelID", "llama3:8b"},
                                {"hubCacheLayout", "manifest"},
                                {"ollamaManifestPath", "~/" + kLlamaManifest},
                                {"referencedBlobCount", "3"},
                                {"referencedBlobBytes", std::to_string(blobBytes)},
                                {"missingBlobCount", "1"},
                                {"sizeOverrideBytes", std::to_string(blobBytes)},
                                {"fileCount", "3"},
                                {"containsModelWeights", "true"},
                                {"artifactCategory", "model-weights"},
                                {"privacyRisk", "medium"},
                                {"safePurgePolicy", "provider-command-required"},
                                {"selectionPolicy", "provider-command-review"},
                                {"cleanupRisk", "shared-model-layers"},
                                {"recreateHint", "ollama pull llama3:8b"},
                                {"providerCommand", "ollama rm llama3:8b"},
                                {"managementAction", "Use ollama rm llama3:8b so Ollama removes the manifest and shared blobs safely."},
                                {"wipePrompt", "Remove llama3:8b with Ollama's model manager or ollama rm so shared model "
                                               "layers stay consistent."},
                                // The missing blob is the largest through its declared size.
                                {"largestFile", "~/.ollama/models/blobs/" + sha256Blob('c')},
                                {"largestFileBytes", "5000000"},
                                {"contentParts", sha256Blob('a') + "=" + std::to_string(LocalAIHome::allocated(weights)) +
                                                     ";" + sha256Blob('b') + "=" +
                                                     std::to_string(LocalAIHome::allocated(params)) + ";" +
                                                     sha256Blob('c') + "=5000000"},
                                {"sharedBlobBytes", std::to_string(LocalAIHome::allocated(params))},
                            }));
}

// Two models sharing a layer: each shows its own size, and a total over both counts the layer
// once, as du counts the store.
TEST(OllamaManifests, ATotalOverModelsCountsASharedBlobOnce) {
    LocalAIHome fixture;
    const auto shared = fixture.file(".ollama/models/blobs/" + sha256Blob('d'), 150'000);
    const auto own = fixture.file(".ollama/models/blobs/" + sha256Blob('e'), 40'000);
    fixture.text(kLlamaManifest, ollamaManifestText({{sha256Digest('d'), 1}, {sha256Digest('e'), 1}}));
    fixture.text(".ollama/models/manifests/registry.ollama.ai/library/llama3/8b-tuned",
                 ollamaManifestText({{sha256Digest('d'), 1}}));

    const auto rows = LocalAIInventory::ollamaInventoryItems(fixture.home);
    ASSERT_EQ(rows.size(), 2u);
    std::vector<ScanCandidate> findings;
    for (const auto& row : rows) {
        ScanCandidate finding;
        finding.kind = row.kind;
        finding.path = row.url.string();
        finding.sizeBytes = std::stoll(row.metadata.at("sizeOverrideBytes"));
        finding.metadata = row.metadata;
        EXPECT_EQ(row.metadata.at("sharedBlobBytes"), std::to_string(LocalAIHome::allocated(shared))) << row.family;
        findings.push_back(std::move(finding));
    }
    EXPECT_EQ(findings[0].sizeBytes + findings[1].sizeBytes,
              2 * LocalAIHome::allocated(shared) + LocalAIHome::allocated(own))
        << "each model keeps its own size";
    EXPECT_EQ(outermostItemBytes(findings), LocalAIHome::allocated(shared) + LocalAIHome::allocated(own));
}

TEST(OllamaManifests, UnusableManifestsAndReferencesGiveNoRow) {
    LocalAIHome fixture;
    const std::string good = ollamaManifestText({{sha256Digest('a'), 10}});
    const std::string base = ".ollama/models/manifests/registry.ollama.ai/library/";
    fixture.text(base + "-rf/latest", good);                                    // would read as an option
    fixture.text(base + "owner/bad;name/latest", good);                         // not a safe reference
    fixture.text(base + "big/latest", good + std::string(1'048'577, ' '));      // over 1 MiB
    fixture.text(base + "array/latest", "[" + good + "]");                      // not an object
    fixture.text(base + "broken/latest", "{\"layers\": [");                     // not JSON
    fixture.text(base + "nodigest/latest", R"({"layers": [{"size": 10}]})");
    fixture.text(base + "zero/latest", "");                                     // empty file: no JSON
    const auto rows = LocalAIInventory::ollamaManifestInventoryItems(fixture.home / ".ollama/models", fixture.home);
    EXPECT_TRUE(rows.empty()) << rows.front().family;

    // Just under the limit still reads.
    fixture.text(base + "fits/latest", good + std::string(1'048'576 - good.size(), ' '));
    const auto fits = LocalAIInventory::ollamaManifestInventoryItems(fixture.home / ".ollama/models", fixture.home);
    ASSERT_EQ(fits.size(), 1u);
    EXPECT_EQ(fits[0].family, "Model fits:latest");

    const auto fallback = LocalAIInventory::ollamaInventoryItems(LocalAIHome().home);
    ASSERT_EQ(fallback.size(), 1u);
    EXPECT_EQ(fallback[0].family, "Model store");
    EXPECT_EQ(fallback[0].behavior, RemovalBehavior::moveToTrash);
}

TEST(OllamaManifests, DigestsOutsideTheBlobStoreAreNeitherLookedUpNorCounted) {
    LocalAIHome fixture;
    // Files a hostile digest would reach if it were joined to the blob folder.
    fixture.file(".ollama/x", 50'000);
    fixture.file(".ollama/models/blobs/sha256-../../secret", 50'000);
    const auto manifest = fixture.text(
        kLlamaManifest, ollamaManifestText({{"../../x", 7}, {"sha256:../../secret", 9}, {"sha256-" + std::string(64, 'd'), 0}}));
    const auto rows = LocalAIInventory::ollamaManifestInventoryItems(fixture.home / ".ollama/models", fixture.home);
    ASSERT_EQ(rows.size(), 1u);
    const auto& metadata = rows[0].metadata;
    EXPECT_EQ(metadata.at("referencedBlobCount"), "1");
    EXPECT_EQ(metadata.at("missingBlobCount"), "1");
    EXPECT_EQ(metadata.at("referencedBlobBytes"), "0");
    EXPECT_FALSE(metadata.contains("largestFile"));
    // Nothing referenced has a size, so the manifest's own blocks size the row.
    EXPECT_EQ(metadata.at("sizeOverrideBytes"), std::to_string(LocalAIHome::allocated(manifest)));
}

TEST(OllamaManifests, DeclaredSizesSaturateInsteadOfOverflowing) {
    LocalAIHome fixture;
    fixture.text(kLlamaManifest, ollamaManifestText({{sha256Digest('a'), kOllamaLargest},
                                                     {sha256Digest('b'), kOllamaLargest},
                                                     {sha256Digest('c'), "-5"}}));
    const auto rows = LocalAIInventory::ollamaManifestInventoryItems(fixture.home / ".ollama/models", fixture.home);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].metadata.at("referencedBlobBytes"), std::to_string(kOllamaLargest));
    EXPECT_EQ(rows[0].metadata.at("sizeOverrideBytes"), std::to_string(kOllamaLargest));
    EXPECT_EQ(rows[0].metadata.at("missingBlobCount"), "3");
    EXPECT_EQ(rows[0].metadata.at("largestFileBytes"), std::to_string(kOllamaLargest));
}

} // namespace
} // namespace corvane
