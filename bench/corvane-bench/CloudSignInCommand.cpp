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

int cloudSignInUsage(const std::string& problem) {
    std::cerr << "cloud-signin: " << problem << "\n"
              << "usage: corvane-bench cloud-signin --authorize-url U --token-url U --client-id ID "
                 "[--client-secret S] [--provider P] [--scope S] [--timeout S] [--ca FILE]\n";
    return 2;
}

int runCloudSignInCommand(const std::vector<std::string>& arguments) {
    const auto authorizeURL = optionValue(arguments, "--authorize-url");
    const auto tokenURL = optionValue(arguments, "--token-url");
    const auto clientID = optionValue(arguments, "--client-id");
    if (authorizeURL.empty() || tokenURL.empty() || clientID.empty()) {
        return cloudSignInUsage("--authorize-url, --token-url and --client-id are required.");
    }
    CloudProvider provider = CloudProvider::dropbox;
    if (const auto name = optionValue(arguments, "--provider"); !name.empty()) {
        const auto parsed = cloudProviderFromCLI(name);
        if (!parsed || !supportsRemoteAPI(*parsed)) return cloudSignInUsage("unknown --provider " + name + ".");
        provider = *parsed;
    }
    double timeoutSeconds = 180;
    try {
        if (const auto text = optionValue(arguments, "--timeout"); !text.empty()) timeoutSeconds = std::stod(text);
    } catch (const std::exception&) {
        return cloudSignInUsage("--timeout takes a number of seconds.");
    }
    std::vector<std::string> scopes;
    std::istringstream scopeText(optionValue(arguments, "--scope"));
    for (std::string scope; scopeText >> scope;) scopes.push_back(scope);
    std::optional<std::string> secret;
    if (const auto text = optionValue(arguments, "--client-secret"); !text.empty()) secret = text;

    HttpsSessionConfiguration session;
    if (const auto ca = optionValue(arguments, "--ca"); !ca.empty()) session.certificateAuthorityFile = ca;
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
    "--authorize-url U --token-url U --client-id ID [--client-secret S] [--provider P] [--scope S] [--timeout S] [--ca FILE]",
    runCloudSignInCommand);

} // namespace
} // namespace corvane::bench
