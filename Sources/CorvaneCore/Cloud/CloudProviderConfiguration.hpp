#pragma once

// The OAuth client configuration of the three REST connectors. No client credential ships with
// the product: ids and secrets come from the environment (CORVANE_<PROVIDER>_CLIENT_ID/_SECRET)
// and, optionally, from a JSON credentials file named by CORVANE_CLOUD_PROVIDERS_CONFIG, keyed by
// provider slug ({"dropbox": {"clientID": "...", "clientSecret": "..."}}). The environment wins
// per provider, whole. Endpoints default to the providers' published ones; overrides exist only
// for callers that build a configuration member-wise (tests, the bench).

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/CloudProvider.hpp"

namespace corvane {

struct CloudProviderCredentials {
    std::string clientID;
    std::optional<std::string> clientSecret;

    bool operator==(const CloudProviderCredentials&) const = default;
};

// {"clientID" (required), "clientSecret" (left out when absent)}.
void to_json(nlohmann::json& json, const CloudProviderCredentials& credentials);
void from_json(const nlohmann::json& json, CloudProviderCredentials& credentials);

struct CloudProviderEndpoints {
    std::string authorizeURL; // opened in the browser
    std::string tokenURL;     // code exchange and refresh
    std::optional<std::string> revokeURL;
    std::string apiBaseURL;   // REST paths are appended to it

    bool operator==(const CloudProviderEndpoints&) const = default;

    static const CloudProviderEndpoints& dropbox();
    static const CloudProviderEndpoints& googleDrive();
    static const CloudProviderEndpoints& oneDrive();
    // Google Drive's and OneDrive's sets for those providers, Dropbox's for every other.
    static const CloudProviderEndpoints& defaults(CloudProvider provider);
};

struct CloudProviderConfiguration {
    static constexpr const char* dropboxClientIDKey = "CORVANE_DROPBOX_CLIENT_ID";
    static constexpr const char* dropboxClientSecretKey = "CORVANE_DROPBOX_CLIENT_SECRET";
    static constexpr const char* googleDriveClientIDKey = "CORVANE_GOOGLE_DRIVE_CLIENT_ID";
    static constexpr const char* googleDriveClientSecretKey = "CORVANE_GOOGLE_DRIVE_CLIENT_SECRET";
    static constexpr const char* oneDriveClientIDKey = "CORVANE_ONEDRIVE_CLIENT_ID";
    static constexpr const char* oneDriveClientSecretKey = "CORVANE_ONEDRIVE_CLIENT_SECRET";
    static constexpr const char* configFileKey = "CORVANE_CLOUD_PROVIDERS_CONFIG";
    // The credentials file is small; a larger one is refused rather than read whole.
    static constexpr std::int64_t maximumConfigFileBytes = 524'288;

    std::map<CloudProvider, CloudProviderCredentials> credentials; // no entry: not configured
    std::map<CloudProvider, CloudProviderEndpoints> endpointOverrides;

    bool operator==(const CloudProviderConfiguration&) const = default;

    std::optional<CloudProviderCredentials> credentialsFor(CloudProvider provider) const;
    // The override when there is one, else the built-in set.
    CloudProviderEndpoints endpoints(CloudProvider provider) const;
    bool isAnyProviderConfigured() const { return !credentials.empty(); }

    // Ids and secrets trimmed of white space and newlines; a blank id leaves the provider out, a
    // blank secret is absent.
    static CloudProviderConfiguration fromEnvironment(const std::map<std::string, std::string>& environment);
    // Throws CloudProviderClientError: transportFailed "cannot read config file at <path>" for a
    // missing, unreadable or oversized file, invalidResponse when it is not a JSON object. Entries
    // that break the rules are skipped one by one; values are taken untrimmed.
    static CloudProviderConfiguration fromConfigFile(const std::filesystem::path& path);
    // The environment's configuration, completed by the credentials file (`configPath`, else the
    // variable when set and not empty) for providers the environment leaves out. Never fails: a
    // bad file is ignored.
    static CloudProviderConfiguration load(const std::map<std::string, std::string>& environment,
                                           const std::optional<std::filesystem::path>& configPath = std::nullopt);
    // The process environment as a map, for load().
    static std::map<std::string, std::string> processEnvironment();

    // The lines the cloud settings show when asked how to configure a provider.
    static std::vector<std::string> setupInstructions(CloudProvider provider);
};

} // namespace corvane
