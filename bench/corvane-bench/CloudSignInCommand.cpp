// corvane-bench cloud-signin --authorize-url U --token-url U --client-id ID [--client-secret S]
//                            [--provider P] [--scope S] [--timeout S] [--ca FILE]
//
// Runs the OAuth sign-in with the real loopback listener. Instead of opening a browser it prints
// the authorisation URL first, as one JSON line ({"authorizeURL": ...}), and waits (default
// 180 s) for a browser, or a script acting as one, to follow the provider's redirect to
// http://127.0.0.1:<port>/callback. The code is exchanged at the token URL through the cloud
// HTTPS transport; the tokens go to an in-memory store (never the user's keyring) and the last
// JSON says which were stored (kind, type and expiry, never their values) or the error.
// --scope may be a space-separated list. Exit status 0 on success, 1 on an error, 2 for bad
// arguments.

#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Cloud/CloudOAuthRedirectListener.hpp"
#include "CorvaneCore/Cloud/CloudOAuthSession.hpp"

namespace corvane::bench {
namespace {

int runCloudSignInCommand(const CommandArguments& arguments) {
    const auto authorizeURL = arguments.value("--authorize-url");
    const auto tokenURL = arguments.value("--token-url");
    const auto clientID = arguments.value("--client-id");
    CloudProvider provider = CloudProvider::dropbox;
    if (const auto name = arguments.value("--provider"); !name.empty()) {
        const auto parsed = cloudProviderFromCLI(name);
        if (!parsed || !supportsRemoteAPI(*parsed)) throw UsageError("unknown --provider " + name);
        provider = *parsed;
    }
    const double timeoutSeconds = arguments.decimal("--timeout", 180);
    std::vector<std::string> scopes;
    std::istringstream scopeText(arguments.value("--scope"));
    for (std::string scope; scopeText >> scope;) scopes.push_back(scope);
    std::optional<std::string> secret;
    if (const auto text = arguments.value("--client-secret"); !text.empty()) secret = text;

    HttpsSessionConfiguration session;
    if (const auto ca = arguments.value("--ca"); !ca.empty()) session.certificateAuthorityFile = ca;
    URLSessionCloudHTTPTransport transport(URLSessionCloudHTTPTransport::defaultTimeoutSeconds,
                                           URLSessionCloudHTTPTransport::defaultMaximumResponseBytes, session);
    InMemoryTokenStore tokens;
    CloudOAuthSession signIn(provider, CloudProviderCredentials{clientID, secret},
                             CloudProviderEndpoints{authorizeURL, tokenURL, std::nullopt, tokenURL}, scopes, transport,
                             tokens);

    nlohmann::json output{{"provider", provider}};
    int status = 0;
    try {
        const auto stored = signIn.authorizeFlow(
            [] { return std::make_unique<CloudOAuthRedirectListener>(); },
            [](const std::string& url) {
                std::cout << nlohmann::json{{"authorizeURL", url}}.dump() << std::endl;
                return true;
            },
            timeoutSeconds);
        const auto descriptor = signIn.tokenDescriptor();
        nlohmann::json kept{{"accessToken", true},
                            {"refreshToken", stored.refreshToken.has_value()},
                            {"tokenType", stored.tokenType},
                            {"keyringItem", secureTokenServiceName(descriptor) + " / " + descriptor.account}};
        if (stored.expiresAt) kept["expiresAt"] = dateJson(*stored.expiresAt);
        if (stored.scope) kept["scope"] = *stored.scope;
        output["stored"] = std::move(kept);
    } catch (const std::exception& error) {
        output["error"] = error.what();
        status = 1;
    }
    printJson(output);
    return status;
}

const bool cloudSignInRegistered = registerCommand(
    "cloud-signin",
    {"",
     {required(textOption("--authorize-url", "U")), required(textOption("--token-url", "U")),
      required(textOption("--client-id", "ID")), textOption("--client-secret", "S"), textOption("--provider", "SLUG"),
      textOption("--scope", "S"), timeoutOption(), caOption()}},
    runCloudSignInCommand);

} // namespace
} // namespace corvane::bench
