// corvane-bench cloud-client --provider SLUG --endpoints FILE [--ca FILE]
//                            account | list [CURSOR] | delete ID... | revoke
//
// One operation of a provider's REST connector, built by the client factory exactly as the cloud
// settings build it, but pointed at the endpoints of FILE (a JSON object with "authorizeURL",
// "tokenURL", "apiBaseURL" and, optionally, "revokeURL") and trusting --ca when given, so it can
// talk to a stand-in server. The client id comes from the usual configuration
// (CORVANE_<PROVIDER>_CLIENT_ID or the credentials file); without one the connector answers "not
// configured", as the app would. The access token is read from CORVANE_CLOUD_ACCESS_TOKEN, never
// from an argument (every local user can read a process's arguments), and kept in memory only.
// `delete` confirms exactly the ids given before it deletes them. JSON on stdout: the result, or
// {"error": <description>}. Exit status 0 on success, 1 on an error (for `delete`: any item not
// deleted), 2 for bad arguments.

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Cloud/CloudClientFactory.hpp"
#include "CorvaneCore/Cloud/CloudProviderClientError.hpp"
#include "CorvaneCore/Foundation/BoundedDataReader.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane::bench {
namespace {

constexpr const char* kCloudClientTokenVariable = "CORVANE_CLOUD_ACCESS_TOKEN";
constexpr std::int64_t kCloudClientEndpointsFileBytes = 65'536;

CloudProviderEndpoints cloudClientEndpoints(const std::string& file) {
    const auto document = nlohmann::json::parse(BoundedDataReader::read(file, kCloudClientEndpointsFileBytes));
    if (!document.is_object()) throw CorvaneError("The endpoints file must hold one JSON object.");
    return CloudProviderEndpoints{requireMember<std::string>(document, "authorizeURL"),
                                  requireMember<std::string>(document, "tokenURL"),
                                  optionalMember<std::string>(document, "revokeURL"),
                                  requireMember<std::string>(document, "apiBaseURL")};
}

nlohmann::json cloudClientAccountJson(const CloudAccountInfo& info) {
    nlohmann::json json{{"provider", info.provider}};
    if (info.email) json["email"] = *info.email;
    if (info.displayName) json["displayName"] = *info.displayName;
    if (info.usedBytes) json["usedBytes"] = *info.usedBytes;
    if (info.quotaBytes) json["quotaBytes"] = *info.quotaBytes;
    return json;
}

nlohmann::json cloudClientOutcomeJson(const CloudDeletionOutcome& outcome) {
    nlohmann::json failures = nlohmann::json::array();
    for (const auto& failure : outcome.failures) failures.push_back({{"itemID", failure.itemID}, {"reason", failure.reason}});
    return {{"provider", outcome.provider},
            {"mode", outcome.mode},
            {"deletedItemIDs", outcome.deletedItemIDs},
            {"failures", std::move(failures)}};
}

int runCloudClientCommand(const CommandArguments& arguments) {
    const auto providerName = arguments.value("--provider");
    const auto endpointsFile = arguments.value("--endpoints");
    const auto provider = cloudProviderFromCLI(providerName);
    if (!provider) throw UsageError("unknown --provider " + providerName);
    const auto positional = arguments.operands();
    if (positional.empty()) throw UsageError("an operation is required");
    const auto& operation = positional.front();
    const std::vector<std::string> operands(positional.begin() + 1, positional.end());
    if ((operation == "account" || operation == "revoke") && !operands.empty()) {
        throw UsageError(operation + " takes no operands");
    }
    if (operation == "list" && operands.size() > 1) throw UsageError("list takes at most one cursor");
    if (operation == "delete" && operands.empty()) throw UsageError("delete needs at least one item id");
    if (operation != "account" && operation != "list" && operation != "delete" && operation != "revoke") {
        throw UsageError("unknown operation " + operation);
    }

    nlohmann::json output;
    int status = 0;
    try {
        auto configuration = CloudProviderConfiguration::load(CloudProviderConfiguration::processEnvironment());
        configuration.endpointOverrides[*provider] = cloudClientEndpoints(endpointsFile);
        HttpsSessionConfiguration session;
        if (const auto ca = arguments.value("--ca"); !ca.empty()) session.certificateAuthorityFile = ca;
        URLSessionCloudHTTPTransport transport(URLSessionCloudHTTPTransport::defaultTimeoutSeconds,
                                               URLSessionCloudHTTPTransport::defaultMaximumResponseBytes, session);
        InMemoryTokenStore tokens;
        if (const char* token = std::getenv(kCloudClientTokenVariable); token && *token) {
            tokens.save(nlohmann::json(CloudOAuthTokens{token, std::nullopt, std::nullopt, "Bearer", std::nullopt}).dump(),
                        CloudOAuthSession::tokenDescriptor(*provider));
        }
        const CloudDeletionGuard guard;
        const auto client = CloudProviderClientFactory::makeClient(*provider, configuration, transport, tokens, guard);

        if (operation == "account") {
            output = cloudClientAccountJson(client->accountInfo());
        } else if (operation == "list") {
            const auto page = client->listFiles(operands.empty() ? std::nullopt : std::optional(operands.front()));
            output = {{"files", page.files}};
            if (page.nextCursor) output["nextCursor"] = *page.nextCursor;
        } else if (operation == "delete") {
            const auto confirmation = guard.issueConfirmation(*provider, operands, std::chrono::system_clock::now());
            const auto outcome = client->deleteFiles(operands, confirmation);
            output = cloudClientOutcomeJson(outcome);
            if (!outcome.succeededCompletely()) status = 1;
        } else {
            client->revoke();
            output = {{"revoked", true}};
        }
    } catch (const std::exception& error) {
        output = {{"error", error.what()}};
        status = 1;
    }
    printJson(output);
    return status;
}

const bool cloudClientRegistered = registerCommand(
    "cloud-client",
    {"account | list [CURSOR] | delete ID... | revoke",
     {required(textOption("--provider", "SLUG")), required(textOption("--endpoints", "FILE")), caOption()},
     std::string("The access token is read from ") + kCloudClientTokenVariable + "."},
    runCloudClientCommand);

} // namespace
} // namespace corvane::bench
