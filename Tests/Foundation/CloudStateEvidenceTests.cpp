/*
 * Covers how a file's cloud state is worked out and which source is named as the evidence.
 * Provider metadata is decoded from JSON into a snapshot keyed by paths relative to the cloud
 * root, and cloudStateEvidence consults it when it has both a root and a snapshot. Otherwise the
 * file name, the item status from a reader and plain readability decide. Most tests use an
 * in-memory reader or literal JSON, and those that need real files create them in a temporary
 * folder.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "CorvaneCore/Foundation/CloudStateEvidence.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using testing::TempDir;

// The tests never create this folder; it only serves to build paths for lookups and for the
// in-memory reader.
const std::filesystem::path kRoot = "/home/ann/Library/CloudStorage/Dropbox";

// ASSERT macros need a function returning void, so a failed decode is recorded with EXPECT and an
// empty snapshot lets the caller carry on.
CloudProviderMetadataSnapshot snapshotOf(const std::string& text) {
    auto snapshot = CloudProviderMetadataSnapshot::decode(text);
    EXPECT_TRUE(snapshot.has_value()) << text;
    return snapshot.value_or(CloudProviderMetadataSnapshot{});
}

// The arguments are pasted in unescaped, so they must not contain quotes or backslashes. The fixed
// id:1 and the two flags reappear in the expected evidence further down.
std::string entryJson(const std::string& state, const std::string& source = "provider-api-cache") {
    return R"({"state":")" + state + R"(","source":")" + source +
           R"(","providerItemID":"id:1","sizeBytes":10,"evictionSupported":false,"providerTrashSupported":true})";
}

TEST(CloudProviderMetadata, DecodesEntriesAndRefusesBadFilesWhole) {
    // The extra top-level key "other" is ignored, whereas a fault inside "files" rejects the whole
    // text.
    auto snapshot = snapshotOf(R"({"files":{"Projects/Film/cut.mov":)" + entryJson("cloudOnly") + R"(},"other":1})");
    ASSERT_EQ(snapshot.files.size(), 1u);
    const auto& entry = snapshot.files.at("Projects/Film/cut.mov");
    EXPECT_EQ(entry.state, CloudFileState::cloudOnly);
    EXPECT_EQ(entry.source, "provider-api-cache");
    EXPECT_EQ(entry.providerItemID, "id:1");
    EXPECT_EQ(entry.sizeBytes, 10);
    EXPECT_FALSE(entry.evictionSupported);
    EXPECT_TRUE(entry.providerTrashSupported);

    EXPECT_TRUE(snapshotOf(R"({"files":{}})").files.empty());

    // Besides malformed shapes, the list holds an unknown state name, a missing evictionSupported,
    // a fractional size and a missing source. In the last text one empty entry is enough to
    // discard the good one beside it.
    const char* refused[] = {
        "not json",
        R"({"entries":{}})",
        R"({"files":[]})",
        R"({"files":{"a":{"state":"synced","source":"x","evictionSupported":true,"providerTrashSupported":true}}})",
        R"({"files":{"a":{"state":"cloudOnly","source":"x","providerTrashSupported":true}}})",
        R"({"files":{"a":{"state":"cloudOnly","source":"x","sizeBytes":1.5,"evictionSupported":true,"providerTrashSupported":true}}})",
        R"({"files":{"a":{"state":"cloudOnly","evictionSupported":true,"providerTrashSupported":true}}})",
        R"({"files":{"good":{"state":"cloudOnly","source":"x","evictionSupported":true,"providerTrashSupported":true},"bad":{}}})",
    };
    for (const char* text : refused) EXPECT_FALSE(CloudProviderMetadataSnapshot::decode(text).has_value()) << text;
}

TEST(CloudProviderMetadata, IgnoresKeysThatPointOutsideTheRoot) {
    const std::string entry = entryJson("cloudOnly");
    // Keys are judged by where they lead: "a/../../outside.mov" leaves the root and "a/.." is the
    // root itself, so both are dropped. "..notes" is an ordinary folder name that merely begins
    // with two dots, so a test on the leading characters would wrongly reject it.
    auto snapshot = snapshotOf(R"({"files":{"/etc/passwd":)" + entry + R"(,"../outside.mov":)" + entry +
                               R"(,"a/../../outside.mov":)" + entry + R"(,"a/..":)" + entry + R"(,"..notes/ok.mov":)" +
                               entry + R"(,"inside.mov":)" + entry + "}}");
    std::vector<std::string> keys;
    for (const auto& [key, value] : snapshot.files) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"..notes/ok.mov", "inside.mov"}));
}

TEST(CloudProviderMetadata, LookupPrefersRelativePathOverBareName) {
    auto snapshot = snapshotOf(R"({"files":{"cut.mov":)" + entryJson("cloudOnly", "by-name") +
                               R"(,"Projects/Film/cut.mov":)" + entryJson("fullySynced", "by-path") + "}}");
    EXPECT_EQ(snapshot.metadata(kRoot / "Projects/Film/cut.mov", kRoot)->source, "by-path");
    // Other/cut.mov has no entry of its own, so the lookup falls back to the bare name cut.mov.
    EXPECT_EQ(snapshot.metadata(kRoot / "Other/cut.mov", kRoot)->source, "by-name");
    // The dot segments reduce to Projects/Film/cut.mov before the lookup; without that step the
    // bare-name entry would answer.
    EXPECT_EQ(snapshot.metadata(kRoot / "Projects/./Film/../Film/cut.mov", kRoot)->source, "by-path");
    EXPECT_FALSE(snapshot.metadata(kRoot / "Projects/Film/other.mov", kRoot).has_value());
}

TEST(CloudProviderMetadata, LoadsUpToOneMebibyte) {
    TempDir root;
    const std::string body = R"({"files":{"a.mov":)" + entryJson("cloudOnly") + "}}";
    const auto path = root / CloudProviderMetadataSnapshot::fileName;

    // Trailing spaces are legal JSON whitespace, so the padding changes the size and nothing else.
    // At 1024 * 1024 = 1,048,576 bytes the file still loads, and one more byte makes load return
    // no value.
    root.write(CloudProviderMetadataSnapshot::fileName, body + std::string(1'048'576 - body.size(), ' '));
    ASSERT_EQ(std::filesystem::file_size(path), 1'048'576u);
    EXPECT_TRUE(CloudProviderMetadataSnapshot::load(root.path()).has_value());

    root.write(CloudProviderMetadataSnapshot::fileName, body + std::string(1'048'577 - body.size(), ' '));
    EXPECT_FALSE(CloudProviderMetadataSnapshot::load(root.path()).has_value());

    std::filesystem::remove(path);
    EXPECT_FALSE(CloudProviderMetadataSnapshot::load(root.path()).has_value());
}

TEST(CloudProviderMetadata, ProviderOnlyEntriesAreCloudOnlyFilesMissingOnDisk) {
    TempDir root;
    root.write("present.mov", "x");
    // Two of the four entries qualify: present.mov exists on disk, and synced.mov is absent there
    // but is not cloudOnly.
    auto snapshot = snapshotOf(R"({"files":{"present.mov":)" + entryJson("cloudOnly") + R"(,"missing.mov":)" +
                               entryJson("cloudOnly") + R"(,"synced.mov":)" + entryJson("fullySynced") +
                               R"(,"Sub/gone.mov":)" + entryJson("cloudOnly") + "}}");
    auto entries = snapshot.providerOnlyEntries(root.path());
    ASSERT_EQ(entries.size(), 2u);
    // The result is in byte order of the paths, not in the order of the JSON, so the capital S of
    // Sub comes before the m of missing.mov.
    EXPECT_EQ(entries[0].relativePath, "Sub/gone.mov");
    EXPECT_EQ(entries[1].relativePath, "missing.mov");
}

// One row of the rule table. The name becomes part of the test name, so it must be unique and hold
// only letters, digits and underscores. An empty status means that the reader knows nothing about
// the file, which differs from a CloudItemStatus whose fields are unset.
struct EvidenceCase {
    std::string name;
    std::string file;
    bool withRoot;
    bool withSnapshot;
    std::optional<CloudItemStatus> status;
    bool readable;
    CloudStateEvidence expected;
};

class CloudStateEvidenceRules : public ::testing::TestWithParam<EvidenceCase> {};

TEST_P(CloudStateEvidenceRules, DecidesByFirstApplyingRule) {
    const auto& param = GetParam();
    const CloudRoot root{CloudProvider::dropbox, kRoot, std::nullopt};
    // The snapshot's only entry is for Report.pdf.icloud, so the a.mov row that passes both root
    // and snapshot still falls through to the later rules.
    const auto snapshot = snapshotOf(R"({"files":{"Report.pdf.icloud":)" + entryJson("fullySynced") + "}}");
    InMemoryCloudItemStatusReader reader;
    const auto file = kRoot / param.file;
    // With no status the map stays without an entry, which leads to "metadata-unavailable"; an
    // entry with unset fields leads on to the readability check.
    if (param.status) reader.statuses[file] = *param.status;
    if (param.readable) reader.readable.insert(file);

    auto evidence = cloudStateEvidence(file, param.withRoot ? &root : nullptr, param.withSnapshot ? &snapshot : nullptr, reader);

    EXPECT_EQ(evidence, param.expected);
    // cloudState takes neither root nor snapshot, so it can be held to the same answer only where
    // the snapshot could not be used.
    if (!param.withRoot || !param.withSnapshot) {
        EXPECT_EQ(cloudState(file, reader), param.expected.state);
    }
}

using EvidenceState = CloudFileState;
using EvidenceDownload = CloudDownloadingStatus;

// The first row gives a marker file a fullySynced entry, and the entry wins; take away the root or
// the snapshot and the .icloud suffix makes it cloudOnly. The synced rows are all readable yet
// name the item metadata as source, so status is consulted before readability. Being readable
// proves no state: those rows stay unknown and differ from the unreadable one only in their
// source.
INSTANTIATE_TEST_SUITE_P(
    Rules, CloudStateEvidenceRules,
    ::testing::Values(
        EvidenceCase{"metadataEntryWinsOverMarker", "Report.pdf.icloud", true, true, std::nullopt, false,
                     {EvidenceState::fullySynced, "provider-api-cache", "id:1", false, true}},
        EvidenceCase{"rootWithoutSnapshotUsesMarker", "Report.pdf.icloud", true, false, std::nullopt, false,
                     {EvidenceState::cloudOnly, "icloud-file-provider-marker", std::nullopt, false, true}},
        EvidenceCase{"snapshotWithoutRootUsesMarker", "Report.pdf.icloud", false, true, std::nullopt, false,
                     {EvidenceState::cloudOnly, "icloud-file-provider-marker", std::nullopt, false, true}},
        EvidenceCase{"markerIsCaseSensitive", "Report.pdf.ICLOUD", false, false, std::nullopt, false,
                     {EvidenceState::unknown, "metadata-unavailable", std::nullopt, false, false}},
        EvidenceCase{"syncedCurrent", "a.mov", false, false, CloudItemStatus{true, EvidenceDownload::current}, true,
                     {EvidenceState::fullySynced, "ubiquitous-item-metadata", std::nullopt, true, true}},
        EvidenceCase{"syncedDownloaded", "a.mov", false, false, CloudItemStatus{true, EvidenceDownload::downloaded}, true,
                     {EvidenceState::locallyCached, "ubiquitous-item-metadata", std::nullopt, true, true}},
        EvidenceCase{"syncedNotDownloaded", "a.mov", false, false, CloudItemStatus{true, EvidenceDownload::notDownloaded}, true,
                     {EvidenceState::cloudOnly, "ubiquitous-item-metadata", std::nullopt, false, true}},
        EvidenceCase{"syncedWithoutStatus", "a.mov", false, false, CloudItemStatus{true, std::nullopt}, true,
                     {EvidenceState::unknown, "ubiquitous-item-metadata", std::nullopt, false, true}},
        EvidenceCase{"readableWithoutEvidenceIsUnknown", "a.mov", false, false, CloudItemStatus{false, std::nullopt}, true,
                     {EvidenceState::unknown, "readable-local-file-fallback", std::nullopt, false, false}},
        EvidenceCase{"flagAbsentReadableIsUnknown", "a.mov", true, true, CloudItemStatus{}, true,
                     {EvidenceState::unknown, "readable-local-file-fallback", std::nullopt, false, false}},
        EvidenceCase{"unreadable", "a.mov", false, false, CloudItemStatus{}, false,
                     {EvidenceState::unknown, "unreadable-local-file", std::nullopt, false, false}}),
    [](const auto& info) { return info.param.name; });

TEST(LinuxCloudItemStatus, PlainLocalFilesProveNoCloudState) {
    TempDir root;
    // A folder called Dropbox is no evidence in itself, so the file inside it stays unknown and is
    // not offered for eviction.
    const auto file = root.write("Dropbox/report.pdf", "content");
    auto evidence = cloudStateEvidence(file, nullptr, nullptr);
    EXPECT_EQ(evidence.state, CloudFileState::unknown);
    EXPECT_EQ(evidence.source, "readable-local-file-fallback");
    EXPECT_FALSE(evidence.evictionSupported);

    EXPECT_EQ(cloudStateEvidence(root / "Dropbox/gone.pdf", nullptr, nullptr).source, "metadata-unavailable");
    // The marker rule looks at the name alone, so it answers cloudOnly even though no such file
    // exists.
    EXPECT_EQ(cloudState(root / "Dropbox/gone.pdf.icloud"), CloudFileState::cloudOnly);
}

TEST(CloudStateEvidenceJson, OmitsAbsentItemIdentifier) {
    CloudStateEvidence evidence{CloudFileState::cloudOnly, "marker", std::nullopt, false, true};
    Json json = evidence;
    // An absent identifier leaves the key out instead of writing null, and reading such JSON back
    // must give an equal value. The second round trip covers the case with an identifier.
    EXPECT_FALSE(json.contains("providerItemID"));
    EXPECT_EQ(json.at("state"), "cloudOnly");
    EXPECT_EQ(json.get<CloudStateEvidence>(), evidence);
    evidence.providerItemID = "id:9";
    EXPECT_EQ(Json(evidence).get<CloudStateEvidence>(), evidence);
}

} // namespace
} // namespace corvane
