/*
 * Checks how provider credentials and endpoints are put together, along with the fixed provider
 * tables and setup texts. Credentials come from environment variables, from a JSON file, or from
 * load, which merges the two for each provider with the environment first. The sources differ in
 * strictness: environment values are trimmed, file values are taken as written, and fromConfigFile
 * throws on a bad file where load carries on without it. The environment is passed in as a map, so
 * the tests don't depend on the variables of the process.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "CorvaneCore/Cloud/CloudProviderClientError.hpp"
#include "CorvaneCore/Cloud/CloudProviderConfiguration.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using testing::TempDir;
using Environment = std::map<std::string, std::string>;

TEST(CloudProviderTables, RemoteConnectorsDeletionModesAndTexts) {
    const std::array<CloudProvider, 3> expectedOrder{CloudProvider::dropbox, CloudProvider::googleDrive,
                                                     CloudProvider::oneDrive};
    // The order is part of the contract, because the arrays are compared position by position.
    EXPECT_EQ(remoteAPIProviders(), expectedOrder);
    EXPECT_FALSE(supportsRemoteAPI(CloudProvider::iCloudDrive));
    EXPECT_EQ(remoteDeletionMode(CloudProvider::iCloudDrive), CloudDeletionMode::unsupported);
    EXPECT_EQ(remoteDeletionMode(CloudProvider::googleDrive), CloudDeletionMode::providerTrash);
    EXPECT_EQ(remoteDeletionMode(CloudProvider::oneDrive), CloudDeletionMode::providerRecycleBin);
    EXPECT_EQ(remoteDeletionMode(CloudProvider::dropbox), CloudDeletionMode::providerDeleteRecoverableWindow);
    EXPECT_EQ(remoteDeletionDescription(CloudProvider::dropbox),
              "Items are deleted through the Dropbox API. Dropbox keeps deleted files recoverable for about 30 days "
              "on paid plans, but there is no user-visible trash \xE2\x80\x94 treat this as permanent.");
    EXPECT_EQ(settingsGlyph(CloudProvider::googleDrive), "globe.badge.chevron.backward");
    EXPECT_EQ(remoteAccentHint(CloudProvider::iCloudDrive), "brand");
    // Parsing takes the mode's full identifier; a shortened form such as "trash" gives an empty
    // result.
    EXPECT_EQ(parseCloudDeletionMode("providerTrash"), CloudDeletionMode::providerTrash);
    EXPECT_FALSE(parseCloudDeletionMode("trash"));
}

// One row of the environment table. The expected map is compared whole, so an extra provider fails
// a case just as a missing one does.
struct CloudEnvironmentCase {
    std::string name;
    Environment environment;
    std::map<CloudProvider, CloudProviderCredentials> expected;
};

class CloudEnvironmentTest : public ::testing::TestWithParam<CloudEnvironmentCase> {};

TEST_P(CloudEnvironmentTest, ReadsTrimmedIdsAndSecrets) {
    EXPECT_EQ(CloudProviderConfiguration::fromEnvironment(GetParam().environment).credentials, GetParam().expected);
}

// A client id that is blank after trimming drops the provider, even when a secret is set. A blank
// secret is merely absent and the id still counts. The lambda at the end turns each case's name
// into the test's suffix, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CloudEnvironmentTest,
    ::testing::Values(
        CloudEnvironmentCase{"TrimsId", {{"CORVANE_DROPBOX_CLIENT_ID", " abc\n"}},
                             {{CloudProvider::dropbox, {"abc", std::nullopt}}}},
        CloudEnvironmentCase{"BlankIdIgnoresSecret",
                             {{"CORVANE_DROPBOX_CLIENT_ID", "  \t"}, {"CORVANE_DROPBOX_CLIENT_SECRET", "s"}},
                             {}},
        CloudEnvironmentCase{"BlankSecretIsAbsent",
                             {{"CORVANE_ONEDRIVE_CLIENT_ID", "one"}, {"CORVANE_ONEDRIVE_CLIENT_SECRET", " \n"}},
                             {{CloudProvider::oneDrive, {"one", std::nullopt}}}},
        CloudEnvironmentCase{"AllThree",
                             {{"CORVANE_DROPBOX_CLIENT_ID", "d"},
                              {"CORVANE_GOOGLE_DRIVE_CLIENT_ID", "g"},
                              {"CORVANE_GOOGLE_DRIVE_CLIENT_SECRET", " gs "},
                              {"CORVANE_ONEDRIVE_CLIENT_ID", "o"}},
                             {{CloudProvider::dropbox, {"d", std::nullopt}},
                              {CloudProvider::googleDrive, {"g", "gs"}},
                              {CloudProvider::oneDrive, {"o", std::nullopt}}}}),
    [](const auto& info) { return info.param.name; });

TEST(CloudProviderConfigurationFile, TakesValidEntriesUntrimmedAndSkipsTheRest) {
    TempDir folder;
    const auto file = folder.write("config.json", R"({
        "dropbox": {"clientID": "  spaced  ", "clientSecret": ""},
        "google-drive": {"clientID": ""},
        "onedrive": {"clientID": "o", "clientSecret": 7},
        "icloud": {"clientID": "never"}
    })");
    const auto configuration = CloudProviderConfiguration::fromConfigFile(file);
    // Unlike the environment, the file keeps the spaces around an id, and an empty secret stays an
    // empty string instead of becoming absent. An empty id drops its entry. A secret of the wrong
    // type, the number 7 here, is ignored while the id beside it is kept. The iCloud entry yields
    // nothing.
    const std::map<CloudProvider, CloudProviderCredentials> expected{
        {CloudProvider::dropbox, {"  spaced  ", std::string()}},
        {CloudProvider::oneDrive, {"o", std::nullopt}},
    };
    EXPECT_EQ(configuration.credentials, expected);
}

TEST(CloudProviderConfigurationFile, UnreadableMalformedAndOversizedFilesThrowTheirErrors) {
    TempDir folder;
    // Caught by hand because the full message is compared, path included; FAIL makes a call that
    // does not throw a test failure.
    try {
        CloudProviderConfiguration::fromConfigFile(folder / "missing.json");
        FAIL();
    } catch (const CloudProviderClientError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Network transport failed: cannot read config file at " + (folder / "missing.json").string());
    }
    // Valid JSON whose top level is not an object is an error, not an empty configuration.
    EXPECT_THROW(CloudProviderConfiguration::fromConfigFile(folder.write("array.json", "[1]")), CloudProviderClientError);
    // A file above the cap is refused, not read whole.
    const auto large = folder.write("large.json", R"({"dropbox": {"clientID": "d"}, "pad": ")" +
                                                      std::string(600'000, 'x') + "\"}");
    // The JSON is well formed and names a usable client id, so its size, over 600,000 bytes, is
    // the one ground for refusal. It is reported under the same case as an unreadable file's
    // transport error.
    try {
        CloudProviderConfiguration::fromConfigFile(large);
        FAIL();
    } catch (const CloudProviderClientError& error) {
        EXPECT_EQ(error.errorCase(), CloudProviderClientError::Case::transportFailed);
    }
}

TEST(CloudProviderConfigurationLoad, EnvironmentWinsWholeAndFileFillsTheRest) {
    TempDir folder;
    const auto named = folder.write("named.json", R"({"google-drive": {"clientID": "file-g", "clientSecret": "fs"},
                                                      "onedrive": {"clientID": "file-o"}})");
    const auto explicitFile = folder.write("explicit.json", R"({"dropbox": {"clientID": "file-d"}})");
    // Google Drive is set both here and in the named file, with a secret in the file alone;
    // OneDrive is set in the file alone. That separates merging by provider from merging by field.
    const Environment environment{{"CORVANE_GOOGLE_DRIVE_CLIENT_ID", "env-g"},
                                  {"CORVANE_CLOUD_PROVIDERS_CONFIG", named.string()}};

    // Without an explicit path, the file named by the variable is read.
    const auto merged = CloudProviderConfiguration::load(environment);
    const std::map<CloudProvider, CloudProviderCredentials> expectedMerged{
        {CloudProvider::googleDrive, {"env-g", std::nullopt}}, // the file's secret is not borrowed
        {CloudProvider::oneDrive, {"file-o", std::nullopt}},
    };
    EXPECT_EQ(merged.credentials, expectedMerged);
    EXPECT_TRUE(merged.endpointOverrides.empty());

    // An explicit path wins over the variable; a bad file changes nothing; an empty variable reads no file.
    const auto withExplicit = CloudProviderConfiguration::load(environment, explicitFile);
    // The two are Google Drive from the environment and Dropbox from the explicit file. OneDrive
    // is gone because the named file is no longer consulted at all.
    EXPECT_EQ(withExplicit.credentials.size(), 2u);
    EXPECT_EQ(withExplicit.credentialsFor(CloudProvider::dropbox)->clientID, "file-d");
    EXPECT_FALSE(withExplicit.credentialsFor(CloudProvider::oneDrive));
    // The broken explicit file neither throws nor makes load fall back to the named file, which
    // would have added OneDrive; what remains equals the environment alone.
    const auto broken = CloudProviderConfiguration::load(environment, folder.write("broken.json", "{"));
    EXPECT_EQ(broken, CloudProviderConfiguration::fromEnvironment(environment));
    EXPECT_FALSE(CloudProviderConfiguration::load({{"CORVANE_CLOUD_PROVIDERS_CONFIG", ""}}).isAnyProviderConfigured());
}

TEST(CloudProviderConfigurationEndpoints, OverridesAreWholeAndDefaultsAreHttps) {
    CloudProviderConfiguration configuration;
    // OneDrive has no revoke address by default, so callers must test the optional before using
    // it.
    EXPECT_FALSE(configuration.endpoints(CloudProvider::oneDrive).revokeURL);
    // iCloud Drive has no remote API, yet the function still returns a value for it: the Dropbox
    // endpoints. Callers have to check supportsRemoteAPI first and can't tell from this result.
    EXPECT_EQ(configuration.endpoints(CloudProvider::iCloudDrive), CloudProviderEndpoints::dropbox());
    for (const auto provider : remoteAPIProviders()) {
        const auto endpoints = configuration.endpoints(provider);
        // The revoke address is left out of the loop because it is optional.
        for (const auto& url : {endpoints.authorizeURL, endpoints.tokenURL, endpoints.apiBaseURL}) {
            EXPECT_TRUE(url.starts_with("https://")) << url;
        }
    }
    const CloudProviderEndpoints local{"https://127.0.0.1/a", "https://127.0.0.1/t", std::nullopt, "https://127.0.0.1/api"};
    // An override replaces the whole set of endpoints, so its missing revoke address stays missing
    // and is not filled in from the defaults.
    configuration.endpointOverrides[CloudProvider::oneDrive] = local;
    EXPECT_EQ(configuration.endpoints(CloudProvider::oneDrive), local);
}

TEST(CloudProviderConfigurationSetup, InstructionLines) {
    EXPECT_EQ(CloudProviderConfiguration::setupInstructions(CloudProvider::iCloudDrive),
              std::vector<std::string>{"iCloud Drive is cleaned locally; no API credentials are needed."});
    const auto lines = CloudProviderConfiguration::setupInstructions(CloudProvider::dropbox);
    // Stops the test here if the count is wrong, since the lines below index into the vector
    // without a bounds check.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2], "3. Export CORVANE_DROPBOX_CLIENT_ID=<client-id> (and optionally "
                        "CORVANE_DROPBOX_CLIENT_SECRET=<client-secret>) before launching Corvane,");
    EXPECT_EQ(lines[3], "   or put them in a JSON file and set CORVANE_CLOUD_PROVIDERS_CONFIG=/path/to/config.json.");
}

} // namespace
} // namespace corvane
