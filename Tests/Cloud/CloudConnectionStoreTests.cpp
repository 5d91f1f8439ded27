/*
 * Exercises a store that keeps cloud connection records in a JSON file and their tokens in a
 * separate token store. Each test gives the store a temporary folder and an in-memory token store,
 * works through its public calls, then often reads the file itself to check what is on disk.
 * Records and tokens are linked by a token reference plus the provider, and removal must write the
 * file before it touches the tokens. Damaged files and failed writes are covered as well, since
 * neither may lose what was there.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "CorvaneCore/Cloud/CloudConnectionStore.hpp"
#include "CorvaneCore/Cloud/CloudRemoteFiles.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using testing::TempDir;

// The time 1,800,000,000 is 2027-01-15T08:00:00Z, which the JSON check below expects as text. The
// sync time and token reference are left at their defaults, so tests can see how those are
// written.
CloudConnectionState connectionStoreRecord(CloudProvider provider, std::string email = "me@example.com") {
    CloudConnectionState state;
    state.provider = provider;
    state.accountEmail = std::move(email);
    state.scopes = {"files.read"};
    state.connectedAt = dateFromUnixSeconds(1'800'000'000);
    return state;
}

// A file that cannot be opened reads as an empty string, so comparing two reads does not by itself
// prove that the file exists.
std::string connectionStoreRead(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// This must match the descriptor the store builds from a record, or the removal tests would look
// up tokens under the wrong key. The provider's slug is the service, which keeps providers apart
// under one shared account name.
SecureTokenDescriptor connectionStoreTokens(CloudProvider provider) {
    return {SecureTokenKind::cloudProvider, "oauth-tokens", std::string(slug(provider))};
}

TEST(CloudConnectionStore, KeepsOneRecordPerProviderInTitleOrder) {
    TempDir folder;
    InMemoryTokenStore tokens;
    const CloudConnectionStore store(folder / "support", tokens);
    EXPECT_TRUE(store.connections().empty());
    store.recordSync(CloudProvider::dropbox, dateFromUnixSeconds(1));
    EXPECT_FALSE(std::filesystem::exists(store.fileURL())); // nothing to record, nothing written

    store.save(connectionStoreRecord(CloudProvider::googleDrive));
    store.save(connectionStoreRecord(CloudProvider::dropbox));
    store.save(connectionStoreRecord(CloudProvider::oneDrive));
    // A second save for the same provider replaces the first, so four saves leave three records.
    // They read back as Dropbox, Google Drive, OneDrive, not in the order they were saved.
    store.save(connectionStoreRecord(CloudProvider::googleDrive, "new@example.com"));
    const auto records = store.connections();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].provider, CloudProvider::dropbox);
    EXPECT_EQ(records[1].provider, CloudProvider::googleDrive);
    EXPECT_EQ(records[1].accountEmail, "new@example.com");
    EXPECT_EQ(records[2].provider, CloudProvider::oneDrive);

    store.recordSync(CloudProvider::oneDrive, dateFromUnixSeconds(1'800'000'100));
    EXPECT_EQ(store.connection(CloudProvider::oneDrive)->lastSyncAt, dateFromUnixSeconds(1'800'000'100));
    const auto json = nlohmann::json::parse(connectionStoreRead(store.fileURL()));
    EXPECT_EQ(json[0]["provider"], "Dropbox");
    EXPECT_EQ(json[0]["connectedAt"], "2027-01-15T08:00:00Z");
    // Just OneDrive was synced, and an unset time is left out of the JSON instead of being written
    // as null.
    EXPECT_FALSE(json[0].contains("lastSyncAt"));
    EXPECT_EQ(json[0]["tokenReference"], "oauth-tokens");
}

TEST(CloudConnectionStore, RemoveDropsTheRecordThenItsTokens) {
    TempDir folder;
    InMemoryTokenStore tokens;
    const CloudConnectionStore store(folder / "support", tokens);
    tokens.save("secret-g", connectionStoreTokens(CloudProvider::googleDrive));
    tokens.save("secret-d", connectionStoreTokens(CloudProvider::dropbox));
    store.save(connectionStoreRecord(CloudProvider::googleDrive));
    store.save(connectionStoreRecord(CloudProvider::dropbox));

    store.remove(CloudProvider::googleDrive);
    EXPECT_FALSE(store.connection(CloudProvider::googleDrive));
    EXPECT_FALSE(tokens.load(connectionStoreTokens(CloudProvider::googleDrive)));
    // Both tokens share the account name, so this shows that removal is limited to the one
    // provider's service.
    EXPECT_EQ(tokens.load(connectionStoreTokens(CloudProvider::dropbox)), "secret-d");

    // Without a record the file is still written and the default token name is cleared.
    TempDir empty;
    tokens.save("secret-o", connectionStoreTokens(CloudProvider::oneDrive));
    // The `fresh` folder does not exist beforehand, so the removal has to create it in order to
    // write the empty list.
    CloudConnectionStore(empty / "fresh", tokens).remove(CloudProvider::oneDrive);
    EXPECT_EQ(connectionStoreRead(empty / "fresh" / "cloud-connections.json"), "[]\n");
    EXPECT_FALSE(tokens.load(connectionStoreTokens(CloudProvider::oneDrive)));
}

TEST(CloudConnectionStore, FirstOfDuplicateRecordsIsReadAndSavingReplacesBoth) {
    TempDir folder;
    InMemoryTokenStore tokens;
    const CloudConnectionStore store(folder.path(), tokens);
    nlohmann::json list = nlohmann::json::array();
    list.push_back(connectionStoreRecord(CloudProvider::dropbox, "first@example.com"));
    list.push_back(connectionStoreRecord(CloudProvider::dropbox, "second@example.com"));
    // Written by hand because saving replaces a provider's record and would not produce
    // duplicates. The store already exists at this point, so it must read the file when asked and
    // not at construction.
    folder.write("cloud-connections.json", list.dump());
    EXPECT_EQ(store.connection(CloudProvider::dropbox)->accountEmail, "first@example.com");
    store.save(connectionStoreRecord(CloudProvider::dropbox, "third@example.com"));
    // Had the save replaced just the first duplicate, the second would still be listed and the
    // count would be 2.
    ASSERT_EQ(store.connections().size(), 1u);
    EXPECT_EQ(store.connections()[0].accountEmail, "third@example.com");
}

// The name becomes part of the test's name, so GoogleTest needs it to be unique and made of
// letters, digits or underscores.
struct ConnectionStoreUnusableCase {
    std::string name;
    std::string contents;
};

class CloudConnectionStoreUnusable : public ::testing::TestWithParam<ConnectionStoreUnusableCase> {};

TEST_P(CloudConnectionStoreUnusable, ReadsAsEmptyAndIsMovedAsideBeforeASave) {
    TempDir folder;
    InMemoryTokenStore tokens;
    const CloudConnectionStore store(folder.path(), tokens);
    folder.write("cloud-connections.json", GetParam().contents);
    // One bad record makes the whole list read as empty, yet reading throws nothing.
    EXPECT_TRUE(store.connections().empty());

    store.save(connectionStoreRecord(CloudProvider::oneDrive));
    EXPECT_EQ(store.connections().size(), 1u);
    int asides = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        // Matched by prefix, as the rest of the name is not fixed here. The content check proves
        // the old bytes were kept in full.
        if (entry.path().filename().string().starts_with("cloud-connections.json.unreadable-")) {
            ++asides;
            EXPECT_EQ(connectionStoreRead(entry.path()), GetParam().contents);
        }
    }
    EXPECT_EQ(asides, 1);
}

// The oversized case is valid JSON for an empty list, so reading it as empty proves little. Its
// 600,002 bytes exceed the cap of 524,288, and being moved aside is what shows it was refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, CloudConnectionStoreUnusable,
    ::testing::Values(
        ConnectionStoreUnusableCase{"NotJson", "{"},
        ConnectionStoreUnusableCase{"RecordWithoutTokenReference",
                                    R"([{"provider": "Dropbox", "scopes": [], "connectedAt": "2027-01-15T08:00:00Z"}])"},
        ConnectionStoreUnusableCase{"UnknownProvider",
                                    R"([{"provider": "Box", "scopes": [], "connectedAt": "2027-01-15T08:00:00Z",
                                         "tokenReference": "oauth-tokens"}])"},
        // Above the 512 KiB cap: refused rather than read whole.
        ConnectionStoreUnusableCase{"Oversized", "[" + std::string(600'000, ' ') + "]"}),
    [](const auto& info) { return info.param.name; });

TEST(CloudConnectionStore, FailedWriteThrowsAndKeepsThePreviousFileAndTheTokens) {
    TempDir folder;
    InMemoryTokenStore tokens;
    const CloudConnectionStore store(folder / "support", tokens);
    tokens.save("kept", connectionStoreTokens(CloudProvider::dropbox));
    store.save(connectionStoreRecord(CloudProvider::dropbox));
    const auto before = connectionStoreRead(store.fileURL());
    {
        // The write fails just before its rename, as a full disk or a crash would leave it.
        StoreFile::testing::ScopedBeforeRenameHook failing(
            [](const auto&, const auto&) { throw FileOperationError("write", "cloud-connections.json", ENOSPC); });
        EXPECT_ANY_THROW(store.save(connectionStoreRecord(CloudProvider::oneDrive)));
        EXPECT_ANY_THROW(store.remove(CloudProvider::dropbox));
    }
    EXPECT_EQ(connectionStoreRead(store.fileURL()), before);
    EXPECT_EQ(tokens.load(connectionStoreTokens(CloudProvider::dropbox)), "kept"); // a failed remove keeps them
}

TEST(CloudConnectionState, AccountInfoFillsOnlyWhatItKnows) {
    auto state = connectionStoreRecord(CloudProvider::dropbox, "kept@example.com");
    state.quotaUsedBytes = 5;
    CloudAccountInfo info;
    // The info names a different provider on purpose: merging must not change which provider the
    // record belongs to.
    info.provider = CloudProvider::oneDrive;
    info.displayName = "Ada";
    info.usedBytes = 42;
    const auto updated = state.withAccountInfo(info);
    EXPECT_EQ(updated.accountEmail, "kept@example.com");
    EXPECT_EQ(updated.accountDisplayName, "Ada");
    // A known value overwrites, here 5 with 42, while the missing total stays unset and the
    // missing email keeps its old value.
    EXPECT_EQ(updated.quotaUsedBytes, 42);
    EXPECT_FALSE(updated.quotaTotalBytes);
    EXPECT_EQ(updated.provider, CloudProvider::dropbox);
    EXPECT_EQ(updated.id(), "dropbox");
    EXPECT_EQ(withAccount(connectionStoreTokens(CloudProvider::dropbox), "other").service, "dropbox");
}

} // namespace
} // namespace corvane
