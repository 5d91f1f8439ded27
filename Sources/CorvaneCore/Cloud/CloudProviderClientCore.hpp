#pragma once

// What the three REST connectors (Dropbox, Google Drive, OneDrive) share: the client contract the
// cloud screens call, and the core each client holds with the rules all three follow.
//
//   * No usable client id means no sign-in session: every network operation throws notConfigured
//     before it does anything else.
//   * Every API call goes through the session's sendAuthorized (bearer token, refresh ahead of
//     expiry and the one retry after a 401 live there), never around it.
//   * An API URL is the API base with the call's path appended; query items replace any query or
//     fragment of the base and are percent-encoded (space as %20, "+", "&", "=" encoded), so every
//     value arrives unchanged. An item id placed in a path travels as one encoded segment ("/"
//     becomes %2F), and an empty id, "." or ".." is never sent: it could name another resource.
//   * A status outside 200...299 becomes providerRejected "HTTP <status>: <detail>", the detail
//     being the provider's own error text, whole, or else the first 160 characters (code points
//     of the body read as UTF-8, invalid bytes replaced).
//   * A successful answer that must carry JSON is invalidResponse when it is empty, not JSON, or
//     not an object. Numbers become 64-bit integers only after clamping (fractions cut, values out
//     of range clamped), a member of the wrong type counts as missing, and dates are ISO 8601 with
//     or without fractional seconds.
//
// A client borrows the transport and the token store: both must outlive it and be safe to call
// from several threads. Clients keep no mutable state of their own; every operation blocks its
// thread on the transport, so callers keep them off the main thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Cloud/CloudDeletionGuard.hpp"
#include "CorvaneCore/Cloud/CloudHTTPTransport.hpp"
#include "CorvaneCore/Cloud/CloudOAuthSession.hpp"
#include "CorvaneCore/Cloud/CloudProviderConfiguration.hpp"
#include "CorvaneCore/Cloud/CloudRemoteFiles.hpp"
#include "CorvaneCore/Foundation/SecureTokenStore.hpp"

namespace corvane {

class CloudProviderClient {
public:
    virtual ~CloudProviderClient() = default;

    virtual CloudProvider provider() const = 0;
    // A sign-in session exists (the provider has a non-empty client id).
    virtual bool isConfigured() const = 0;
    // Tokens are stored for the provider; false without a session or when they cannot be read.
    virtual bool isConnected() const = 0;
    // The browser sign-in (up to 180 s for the redirect), then the account facts read right after.
    virtual CloudAccountInfo authorize() = 0;
    // Ends this client's sign-ins from any thread: one waiting for the redirect closes its listener
    // and throws authorizationCancelled without exchanging a code, later ones end at once (see
    // CloudSignInCancellation). A client without a browser sign-in has nothing to end.
    virtual void cancelSignIn() noexcept {}
    // The provider's revocation call when it has one (its outcome ignored), then the stored tokens
    // are deleted; only the token store's error is thrown.
    virtual void revoke() = 0;
    virtual CloudFilePage listFiles(const std::optional<std::string>& cursor) = 0;
    // Validates the confirmation first (nothing is sent when it fails), then deletes the
    // confirmed ids one by one in their order; after validation it never throws.
    virtual CloudDeletionOutcome deleteFiles(const std::vector<std::string>& ids,
                                             const CloudDeletionConfirmation& confirmation) = 0;
    virtual CloudAccountInfo accountInfo() = 0;
};

class CloudProviderClientCore {
public:
    using ReceiverFactory = CloudOAuthSession::ReceiverFactory;
    using BrowserOpener = CloudOAuthSession::BrowserOpener;
    // The provider's request for deleting one id; none when the id must not be sent.
    using DeleteRequestBuilder = std::function<std::optional<CloudHTTPRequest>(const std::string& id)>;
    // The provider's own error text in a JSON error body, when the body carries one.
    using ErrorDetailReader = std::function<std::optional<std::string>(const nlohmann::json& body)>;

    static constexpr double authorizationTimeoutSeconds = 180;
    static constexpr std::size_t rejectionDetailCharacters = 160;
    static constexpr const char* invalidItemIDReason = "The item identifier is not valid.";

    // A new CloudOAuthRedirectListener for every sign-in.
    static ReceiverFactory defaultReceiverFactory();
    // CloudProviderBrowserLauncher::open.
    static BrowserOpener defaultBrowserOpener();

    // Creates the session only when credentials with a non-empty client id are given; sends
    // nothing and reads no token.
    CloudProviderClientCore(CloudProvider provider, std::vector<std::string> scopes,
                            std::map<std::string, std::string> extraAuthorizeParameters,
                            const std::optional<CloudProviderCredentials>& credentials, CloudProviderEndpoints endpoints,
                            CloudHTTPTransporting& transport, SecureTokenStoring& tokenStore,
                            CloudDeletionGuard deletionGuard, std::optional<CloudLocalCacheLookup> localCacheLookup,
                            ReceiverFactory receiverFactory, BrowserOpener browserOpener);

    CloudProvider provider() const { return provider_; }
    const CloudProviderEndpoints& endpoints() const { return endpoints_; }
    const std::vector<std::string>& scopes() const { return scopes_; }
    bool hasSession() const { return session_ != nullptr; }
    bool isConnected() const;

    // The session, or notConfigured.
    CloudOAuthSession& session() const;

    // The sign-in with the core's receiver factory and browser opener, then `readAccount`.
    CloudAccountInfo authorize(const std::function<CloudAccountInfo()>& readAccount) const;
    // Cancels the core's sign-ins, running and later (copies of the core share them).
    void cancelSignIn() const noexcept { signInCancellation_->cancel(); }

    // The API base + "/" + `path` (already a valid path, e.g. "drive/v3/files") + one encoded
    // segment per entry of `segments`, with the query items in order. invalidResponse when the
    // base has no scheme or host.
    std::string apiURL(std::string_view path, const std::vector<std::string>& segments = {},
                       const std::vector<std::pair<std::string, std::string>>& queryItems = {}) const;

    // Through sendAuthorized at the current time.
    CloudHTTPResponse send(const CloudHTTPRequest& request) const;
    // The answer's JSON object: providerRejected for a status outside 200...299 (detail by
    // `readDetail`), invalidResponse for an unusable body.
    nlohmann::json requireObject(const CloudHTTPResponse& response, const ErrorDetailReader& readDetail) const;

    // The deletion loop shared by the three clients.
    CloudDeletionOutcome deleteEach(const std::vector<std::string>& ids, const CloudDeletionConfirmation& confirmation,
                                    const DeleteRequestBuilder& requestFor) const;

    // The optional revocation call (whatever it throws is ignored), then clearTokens().
    void revokeThen(const std::function<void(CloudOAuthSession&)>& revocationCall) const;

    bool isLocallyCached(const std::string& path) const;

    // "HTTP <status>: <detail>" by the rule above.
    static std::string rejectionMessage(int status, const std::string& body, const ErrorDetailReader& readDetail);
    // An id may go into a URL path only when it is not empty, "." or "..".
    static bool isSendableItemID(std::string_view id);
    // The first `count` code points of the bytes read as UTF-8 (invalid sequences replaced).
    static std::string textPrefix(std::string_view bytes, std::size_t count);

private:
    CloudProvider provider_;
    std::shared_ptr<CloudOAuthSession> session_;
    CloudProviderEndpoints endpoints_;
    std::vector<std::string> scopes_;
    CloudDeletionGuard deletionGuard_;
    std::optional<CloudLocalCacheLookup> localCacheLookup_;
    ReceiverFactory receiverFactory_;
    BrowserOpener browserOpener_;
    std::shared_ptr<CloudSignInCancellation> signInCancellation_ = std::make_shared<CloudSignInCancellation>();
};

// The part of a client that every provider answers the same way, from its core: the provider,
// whether it is configured and connected, and the sign-in followed by the client's own account
// read. The provider clients derive from it and add their REST calls.
class CloudCoreBackedClient : public CloudProviderClient {
public:
    const CloudProviderClientCore& core() const { return core_; }

    CloudProvider provider() const override { return core_.provider(); }
    bool isConfigured() const override { return core_.hasSession(); }
    bool isConnected() const override { return core_.isConnected(); }
    CloudAccountInfo authorize() override {
        return core_.authorize([this] { return accountInfo(); });
    }
    void cancelSignIn() noexcept override { core_.cancelSignIn(); }

protected:
    explicit CloudCoreBackedClient(CloudProviderClientCore core) : core_(std::move(core)) {}

    CloudProviderClientCore core_;
};

// JSON readers of the connectors. Each answers none for a missing member, a member of another
// type, or a non-object holder.
namespace CloudClientJSON {

std::optional<std::string> string(const nlohmann::json& object, const char* key);
// A JSON number as a 64-bit integer: fractions cut toward zero, values beyond the range clamped.
std::optional<std::int64_t> integer(const nlohmann::json& object, const char* key);
// Text holding a base-10 integer (an optional sign, then digits only), clamped to 64 bits.
std::optional<std::int64_t> integerText(const nlohmann::json& object, const char* key);
// The member when it is an object.
const nlohmann::json* object(const nlohmann::json& object, const char* key);
// The member when it is an array, its objects in order (other elements left out).
std::vector<const nlohmann::json*> objects(const nlohmann::json& object, const char* key);
// The member as an ISO 8601 internet date-time, with or without fractional seconds.
std::optional<Date> date(const nlohmann::json& object, const char* key);

// "2026-01-02T03:04:05Z", "2026-01-02T03:04:05.123Z" or with an offset; none otherwise.
std::optional<Date> parseInternetDate(std::string_view text);

} // namespace CloudClientJSON

} // namespace corvane
