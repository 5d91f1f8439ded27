#pragma once

// One provider's OAuth 2 sign-in (authorisation code with PKCE through the loopback redirect) and
// its bearer-authorised requests. Tokens are kept only in the secure token store, as one compact
// JSON text under {cloudProvider, "oauth-tokens", the provider's slug}; the session holds none in
// memory, so every session of a provider sees the same tokens.
//
// Refreshing is serialised per provider within the process: a refresh loads, exchanges and saves
// under the provider's lock, and a caller that finds the token already replaced by another thread
// takes the new one instead of refreshing again (a provider that rotates refresh tokens would
// otherwise see the old one used twice and revoke the account).
//
// The transport and token store are borrowed and must outlive the session; both must be safe to
// call from several threads. Every failure is a CloudProviderClientError, or the transport's,
// token store's or receiver's own error unchanged.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Cloud/CloudHTTPTransport.hpp"
#include "CorvaneCore/Cloud/CloudOAuthPKCE.hpp"
#include "CorvaneCore/Cloud/CloudOAuthRedirectListener.hpp"
#include "CorvaneCore/Cloud/CloudProviderConfiguration.hpp"
#include "CorvaneCore/Cloud/CloudSignInCancellation.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/SecureTokenStore.hpp"

namespace corvane {

struct CloudOAuthTokens {
    std::string accessToken;
    std::optional<std::string> refreshToken;
    std::optional<Date> expiresAt;
    std::string tokenType = "Bearer";
    std::optional<std::string> scope;

    bool operator==(const CloudOAuthTokens&) const = default;

    // False without an expiry; otherwise whether now + skew is at or after it.
    bool isExpired(Date now, double skewSeconds) const;
};

// The stored form: {"accessToken", "tokenType"} always, "refreshToken", "expiresAt" (whole
// seconds, Z) and "scope" when present; unknown keys ignored.
void to_json(nlohmann::json& json, const CloudOAuthTokens& tokens);
void from_json(const nlohmann::json& json, CloudOAuthTokens& tokens);

struct CloudOAuthAuthorizationRequest {
    std::string authorizeURL; // the complete URL opened in the browser
    std::string state;
    CloudOAuthPKCE pkce;
    std::string redirectURI;

    bool operator==(const CloudOAuthAuthorizationRequest&) const = default;
};

class CloudOAuthSession {
public:
    using ReceiverFactory = std::function<std::unique_ptr<CloudOAuthRedirectReceiving>()>;
    using BrowserOpener = std::function<bool(const std::string& url)>;

    static constexpr const char* tokenReference = "oauth-tokens";
    static constexpr double expirySkewSeconds = 60;

    CloudOAuthSession(CloudProvider provider, CloudProviderCredentials credentials, CloudProviderEndpoints endpoints,
                      std::vector<std::string> scopes, CloudHTTPTransporting& transport, SecureTokenStoring& tokenStore,
                      std::map<std::string, std::string> extraAuthorizeParameters = {});

    CloudProvider provider() const { return provider_; }
    SecureTokenDescriptor tokenDescriptor() const { return tokenDescriptor(provider_); }
    static SecureTokenDescriptor tokenDescriptor(CloudProvider provider);

    // The whole browser sign-in: starts a receiver, tells it the state, opens the authorisation
    // page, waits up to `timeoutSeconds` for the redirect, exchanges the code and stores the
    // tokens. The receiver is stopped whatever happens once it started. Tokens are stored only
    // after the state matched and the exchange succeeded. With a cancellation, a cancel ends the
    // sign-in with authorizationCancelled: before listening, while waiting (the receiver stops),
    // before the exchange starts, or before the exchanged tokens would be stored.
    CloudOAuthTokens authorizeFlow(const ReceiverFactory& receiverFactory, const BrowserOpener& browserOpener,
                                   double timeoutSeconds, CloudSignInCancellation* cancellation = nullptr);
    // Stores the tokens unless `cancellation` was cancelled by the time they arrived.
    CloudOAuthTokens exchangeCode(const std::string& code, const CloudOAuthPKCE& pkce, int redirectPort, Date now,
                                  const CloudSignInCancellation* cancellation = nullptr);
    CloudOAuthTokens refreshTokens(Date now);
    // The stored access token, refreshed first when it expires within 60 s and can be refreshed.
    std::string accessToken(Date now);
    // The request with "Authorization: Bearer <token>"; on 401 one refresh (or the token another
    // thread just refreshed) and one more try, whose answer is returned whatever its status.
    CloudHTTPResponse sendAuthorized(const CloudHTTPRequest& request, Date now);
    CloudHTTPResponse sendUnauthenticated(const CloudHTTPRequest& request);

    // Nothing when no tokens are stored or the stored text is not the stored form.
    std::optional<CloudOAuthTokens> loadTokens();
    void save(const CloudOAuthTokens& tokens);
    void clearTokens();

    CloudOAuthAuthorizationRequest authorizationRequest(int redirectPort, const CloudOAuthPKCE& pkce,
                                                        const std::string& state) const;
    // "http://127.0.0.1:<port>/callback"
    static std::string redirectURI(int port);
    static std::string formURLEncode(const std::vector<std::pair<std::string, std::string>>& fields);

private:
    CloudOAuthTokens tokenRequest(const std::vector<std::pair<std::string, std::string>>& fields, Date now);
    CloudOAuthTokens refreshWhileLocked(Date now);
    std::vector<std::pair<std::string, std::string>> withClientCredentials(
        std::vector<std::pair<std::string, std::string>> fields) const;

    CloudProvider provider_;
    CloudProviderCredentials credentials_;
    CloudProviderEndpoints endpoints_;
    std::vector<std::string> scopes_;
    std::map<std::string, std::string> extraAuthorizeParameters_;
    CloudHTTPTransporting* transport_;
    SecureTokenStoring* tokenStore_;
};

} // namespace corvane
