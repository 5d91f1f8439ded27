#include "CorvaneCore/Cloud/CloudProviderConfiguration.hpp"

#include <array>
#include <utility>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Cloud/CloudProviderClientError.hpp"
#include "CorvaneCore/Foundation/BoundedDataReader.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"

extern char** environ;

namespace corvane {

namespace {

struct CloudConfigVariables {
    CloudProvider provider;
    const char* idKey;
    const char* secretKey;
};

const std::array<CloudConfigVariables, 3>& cloudConfigVariables() {
    static const std::array<CloudConfigVariables, 3> variables{{
        {CloudProvider::dropbox, CloudProviderConfiguration::dropboxClientIDKey,
         CloudProviderConfiguration::dropboxClientSecretKey},
        {CloudProvider::googleDrive, CloudProviderConfiguration::googleDriveClientIDKey,
         CloudProviderConfiguration::googleDriveClientSecretKey},
        {CloudProvider::oneDrive, CloudProviderConfiguration::oneDriveClientIDKey,
         CloudProviderConfiguration::oneDriveClientSecretKey},
    }};
    return variables;
}

const CloudConfigVariables& cloudConfigVariablesFor(CloudProvider provider) {
    for (const auto& variables : cloudConfigVariables()) {
        if (variables.provider == provider) return variables;
    }
    return cloudConfigVariables().front();
}

std::optional<std::string> cloudConfigTrimmedValue(const std::map<std::string, std::string>& environment,
                                                   const char* key) {
    const auto found = environment.find(key);
    if (found == environment.end()) return std::nullopt;
    auto trimmed = trimmedWhitespaceAndNewlines(found->second);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

} // namespace

void to_json(nlohmann::json& json, const CloudProviderCredentials& credentials) {
    json = nlohmann::json{{"clientID", credentials.clientID}};
    if (credentials.clientSecret) json["clientSecret"] = *credentials.clientSecret;
}

void from_json(const nlohmann::json& json, CloudProviderCredentials& credentials) {
    credentials.clientID = requireMember<std::string>(json, "clientID");
    credentials.clientSecret = optionalMember<std::string>(json, "clientSecret");
}

const CloudProviderEndpoints& CloudProviderEndpoints::dropbox() {
    static const CloudProviderEndpoints endpoints{"https://www.dropbox.com/oauth2/authorize",
                                                  "https://api.dropboxapi.com/oauth2/token",
                                                  "https://api.dropboxapi.com/2/auth/token/revoke",
                                                  "https://api.dropboxapi.com/2"};
    return endpoints;
}

const CloudProviderEndpoints& CloudProviderEndpoints::googleDrive() {
    static const CloudProviderEndpoints endpoints{"https://accounts.google.com/o/oauth2/v2/auth",
                                                  "https://oauth2.googleapis.com/token",
                                                  "https://oauth2.googleapis.com/revoke",
                                                  "https://www.googleapis.com"};
    return endpoints;
}

const CloudProviderEndpoints& CloudProviderEndpoints::oneDrive() {
    static const CloudProviderEndpoints endpoints{
        "https://login.microsoftonline.com/common/oauth2/v2.0/authorize",
        "https://login.microsoftonline.com/common/oauth2/v2.0/token", std::nullopt,
        "https://graph.microsoft.com/v1.0"};
    return endpoints;
}

const CloudProviderEndpoints& CloudProviderEndpoints::defaults(CloudProvider provider) {
    switch (provider) {
    case CloudProvider::googleDrive: return googleDrive();
    case CloudProvider::oneDrive: return oneDrive();
    default: return dropbox();
    }
}

std::optional<CloudProviderCredentials> CloudProviderConfiguration::credentialsFor(CloudProvider provider) const {
    const auto found = credentials.find(provider);
    if (found == credentials.end()) return std::nullopt;
    return found->second;
}

CloudProviderEndpoints CloudProviderConfiguration::endpoints(CloudProvider provider) const {
    const auto found = endpointOverrides.find(provider);
    return found != endpointOverrides.end() ? found->second : CloudProviderEndpoints::defaults(provider);
}

CloudProviderConfiguration CloudProviderConfiguration::fromEnvironment(
    const std::map<std::string, std::string>& environment) {
    CloudProviderConfiguration configuration;
    for (const auto& variables : cloudConfigVariables()) {
        auto id = cloudConfigTrimmedValue(environment, variables.idKey);
        if (!id) continue;
        configuration.credentials[variables.provider] =
            CloudProviderCredentials{std::move(*id), cloudConfigTrimmedValue(environment, variables.secretKey)};
    }
    return configuration;
}

CloudProviderConfiguration CloudProviderConfiguration::fromConfigFile(const std::filesystem::path& path) {
    std::string bytes;
    try {
        bytes = BoundedDataReader::read(path, maximumConfigFileBytes);
    } catch (const std::exception&) {
        throw CloudProviderClientError::transportFailed("cannot read config file at " + path.string());
    }
    const auto document = parseOutsideJson(bytes, false);
    if (document.is_discarded() || !document.is_object()) throw CloudProviderClientError::invalidResponse();

    CloudProviderConfiguration configuration;
    for (const auto provider : remoteAPIProviders()) {
        const auto entry = document.find(std::string(slug(provider)));
        if (entry == document.end() || !entry->is_object()) continue;
        const auto id = entry->find("clientID");
        if (id == entry->end() || !id->is_string() || id->get<std::string>().empty()) continue;
        CloudProviderCredentials credentials{id->get<std::string>(), std::nullopt};
        const auto secret = entry->find("clientSecret");
        if (secret != entry->end() && secret->is_string()) credentials.clientSecret = secret->get<std::string>();
        configuration.credentials[provider] = std::move(credentials);
    }
    return configuration;
}

CloudProviderConfiguration CloudProviderConfiguration::load(const std::map<std::string, std::string>& environment,
                                                            const std::optional<std::filesystem::path>& configPath) {
    auto configuration = fromEnvironment(environment);
    std::optional<std::filesystem::path> file = configPath;
    if (!file) {
        const auto named = environment.find(configFileKey);
        if (named != environment.end() && !named->second.empty()) file = std::filesystem::path(named->second);
    }
    if (!file) return configuration;
    try {
        const auto fromFile = fromConfigFile(*file);
        for (const auto& [provider, credentials] : fromFile.credentials) {
            configuration.credentials.emplace(provider, credentials); // the environment's entry stays
        }
    } catch (const CloudProviderClientError&) {
        // A broken credentials file leaves exactly the environment's configuration.
    }
    return configuration;
}

std::map<std::string, std::string> CloudProviderConfiguration::processEnvironment() {
    std::map<std::string, std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        const auto equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        environment.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
    return environment;
}

std::vector<std::string> CloudProviderConfiguration::setupInstructions(CloudProvider provider) {
    if (!supportsRemoteAPI(provider)) return {"iCloud Drive is cleaned locally; no API credentials are needed."};
    const auto& variables = cloudConfigVariablesFor(provider);
    return {
        "1. Register an OAuth app with the provider (Dropbox App Console, Google Cloud Console, or Microsoft Entra / "
        "Azure portal).",
        "2. Add the redirect URI shown in the Connect sheet (http://127.0.0.1:<port>/callback; providers accept a "
        "loopback redirect with any port).",
        std::string("3. Export ") + variables.idKey + "=<client-id> (and optionally " + variables.secretKey +
            "=<client-secret>) before launching Corvane,",
        std::string("   or put them in a JSON file and set ") + configFileKey + "=/path/to/config.json.",
        "Credentials are never stored in the repository or in app code.",
    };
}

} // namespace corvane
