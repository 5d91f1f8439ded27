/*
 * Checks the plain values that pass between the cloud code and its callers: a remote file and
 * credentials as JSON, the outcome of a deletion, provider errors and the local cache lookup. Each
 * test builds its values in memory and compares JSON, text or equality, so no server is involved.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Cloud/CloudProviderClientError.hpp"
#include "CorvaneCore/Cloud/CloudProviderConfiguration.hpp"
#include "CorvaneCore/Cloud/CloudRemoteFiles.hpp"

namespace corvane {
namespace {

TEST(CloudRemoteFileJson, ProviderAsTitleAbsentDateLeftOutAndEveryOtherKeyRequired) {
    CloudRemoteFile file{"id:1", "Report.pdf", "/Work/Report.pdf", 2048, std::nullopt, true, CloudProvider::oneDrive, false};
    const nlohmann::json json = file;
    EXPECT_EQ(json["provider"], "Microsoft OneDrive");
    EXPECT_FALSE(json.contains("modifiedAt"));
    EXPECT_EQ(json.get<CloudRemoteFile>(), file);

    file.modifiedAt = dateFromUnixSeconds(1'800'000'000);
    EXPECT_EQ(nlohmann::json(file)["modifiedAt"], "2027-01-15T08:00:00Z");
    EXPECT_EQ(nlohmann::json(file).get<CloudRemoteFile>(), file);
    // The base object was taken before the date was set, so each copy is complete except for the
    // erased key and the throw can only come from that key.
    for (const char* key : {"id", "name", "path", "sizeBytes", "isLocalCached", "provider", "isFolder"}) {
        auto missing = json;
        missing.erase(key);
        EXPECT_ANY_THROW(missing.get<CloudRemoteFile>()) << key;
    }
    auto unknown = json;
    // The provider is stored as its display title, so a title that matches no provider has to fail
    // instead of falling back to one.
    unknown["provider"] = "Box";
    EXPECT_ANY_THROW(unknown.get<CloudRemoteFile>());
}

TEST(CloudRemoteRecords, CredentialsJsonOutcomeAndErrorTexts) {
    EXPECT_EQ(nlohmann::json(CloudProviderCredentials{"id", std::nullopt}).dump(), R"({"clientID":"id"})");
    EXPECT_EQ(nlohmann::json::parse(R"({"clientID":"id","clientSecret":"s"})").get<CloudProviderCredentials>(),
              (CloudProviderCredentials{"id", "s"}));
    EXPECT_TRUE(CloudDeletionOutcome{}.succeededCompletely());
    EXPECT_FALSE((CloudDeletionOutcome{CloudProvider::dropbox, CloudDeletionMode::providerDeleteRecoverableWindow, {},
                                       {{"x", "The item was locked."}}})
                     .succeededCompletely());
    EXPECT_EQ(std::string(CloudProviderClientError::unsupportedProvider(CloudProvider::iCloudDrive).what()),
              "iCloud Drive does not support remote API cleanup.");
    // Equality covers the values an error carries as well as its case: 101 and 102 against the
    // same 100 are different errors.
    EXPECT_EQ(CloudProviderClientError::providerRejected("a"), CloudProviderClientError::providerRejected("a"));
    EXPECT_FALSE(CloudProviderClientError::providerRejected("a") == CloudProviderClientError::providerRejected("b"));
    EXPECT_FALSE(CloudProviderClientError::batchTooLarge(101, 100) == CloudProviderClientError::batchTooLarge(102, 100));
    CloudLocalCacheLookup lookup([](const std::string& path) { return path == "/cached"; });
    EXPECT_TRUE(lookup.isLocallyCached("/cached"));
    EXPECT_FALSE(lookup.isLocallyCached("/other"));
}

} // namespace
} // namespace corvane
