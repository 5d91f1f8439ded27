/*
 * Runs a provider's sign-in, keeps the resulting tokens in the token store and puts them on
 * requests. Sign-in goes from authorizeFlow() through the receiver and the browser to
 * exchangeCode(); renewal goes through refreshWhileLocked(); both post their form through
 * tokenRequest() and end in save(). The sessions of one provider share a process-wide mutex, which
 * is not recursive: refreshTokens(), accessToken() and sendAuthorized() take it and then call
 * refreshWhileLocked(), which expects it held. Tokens are read back from the store each time, so
 * what another session saved is seen at the next call.
 */
#include "CorvaneCore/Cloud/CloudOAuthSession.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <mutex>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Cloud/CloudProviderClientError.hpp"
#include "CorvaneCore/Cloud/CloudURL.hpp"
#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/Utf8Decoding.hpp"

namespace corvane {

namespace {

// Lifetimes from a provider are clamped before any date arithmetic: NaN counts as absent,
// negative as 0, anything beyond ten years as ten years.
constexpr double kCloudSessionLongestLifetimeSeconds = 10.0 * 366 * 24 * 3600;

// The static array is shared by every session in the process, which is what makes two sessions of
// one provider wait for each other. The enumerator's value is the index, so it has to stay below
// the array's size of 4.
std::mutex& cloudSessionRefreshLock(CloudProvider provider) {
    static std::array<std::mutex, 4> locks;
    return locks[static_cast<std::size_t>(provider)];
}

// The whole text must be a number: "3600" gives 3600, while "3600s" stops before its end and gives
// nothing, as does an empty text. from_chars ignores the locale, but it does accept "inf" and
// "nan", so the caller still has to deal with those.
std::optional<double> cloudSessionDecimal(const std::string& text) {
    double value = 0;
    const auto* end = text.data() + text.size();
    const auto parsed = std::from_chars(text.data(), end, value);
    if (parsed.ec != std::errc{} || parsed.ptr != end || text.empty()) return std::nullopt;
    return value;
}

// Clamping comes first because converting a double that does not fit the clock's integer type is
// undefined. A lifetime of -5 gives now itself, and 1e12 gives now plus 316,224,000 seconds. NaN
// passes through std::clamp, so the caller must filter it out.
Date cloudSessionExpiry(Date now, double seconds) {
    const double clamped = std::clamp(seconds, 0.0, kCloudSessionLongestLifetimeSeconds);
    return now + std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(clamped));
}

// The first `count` characters of the body read as UTF-8 (invalid bytes replaced).
std::string cloudSessionPrefix(const std::string& bytes, std::size_t count) {
    const std::string text = decodeUtf8Replacing(bytes);
    std::size_t characters = 0;
    std::size_t index = 0;
    while (index < text.size() && characters < count) {
        // Steps over the lead byte, then over the continuation bytes (binary 10xxxxxx) that belong
        // to it, so the cut never falls inside a character. With a count of 1, a text starting
        // with a two-byte letter is cut at index 2.
        ++index;
        while (index < text.size() && (static_cast<unsigned char>(text[index]) & 0xC0) == 0x80) ++index;
        ++characters;
    }
    return text.substr(0, index);
}

// Works on a copy, so sendAuthorized() can build its second try from the same untouched request.
// Every spelling of the header is removed first; otherwise a caller's "authorization" could go out
// beside the new one.
CloudHTTPRequest cloudSessionBearer(const CloudHTTPRequest& request, const std::string& token) {
    auto copy = request;
    std::erase_if(copy.headers, [](const auto& header) { return asciiEqualsIgnoringCase(header.first, "authorization"); });
    copy.headers["Authorization"] = "Bearer " + token;
    return copy;
}

// The scopes in list order, joined with single spaces (an empty list gives "").
std::string cloudSessionJoinedScopes(const std::vector<std::string>& scopes) {
    std::string joined;
    for (std::size_t index = 0; index < scopes.size(); ++index) {
        if (index > 0) joined += ' ';
        joined += scopes[index];
    }
    return joined;
}

// An empty refresh token counts as none, so no refresh is tried with it.
bool cloudSessionCanRefresh(const CloudOAuthTokens& tokens) {
    return tokens.refreshToken && !tokens.refreshToken->empty();
}

} // namespace

// The skew moves the expiry forward: with an expiry of 12:00:00 and a skew of 60 the token counts
// as expired from 11:59:00 on. NaN is taken as 0 and the range is limited, so the conversion to
// clock ticks stays defined.
bool CloudOAuthTokens::isExpired(Date now, double skewSeconds) const {
    if (!expiresAt) return false;
    const double skew = std::isnan(skewSeconds) ? 0.0 : std::clamp(skewSeconds, -1.0e9, 1.0e9);
    return now + std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(skew)) >= *expiresAt;
}

void to_json(nlohmann::json& json, const CloudOAuthTokens& tokens) {
    json = nlohmann::json{{"accessToken", tokens.accessToken}, {"tokenType", tokens.tokenType}};
    if (tokens.refreshToken) json["refreshToken"] = *tokens.refreshToken;
    if (tokens.expiresAt) json["expiresAt"] = dateJson(*tokens.expiresAt);
    if (tokens.scope) json["scope"] = *tokens.scope;
}

void from_json(const nlohmann::json& json, CloudOAuthTokens& tokens) {
    tokens.accessToken = requireMember<std::string>(json, "accessToken");
    tokens.tokenType = requireMember<std::string>(json, "tokenType");
    tokens.refreshToken = optionalMember<std::string>(json, "refreshToken");
    tokens.expiresAt = optionalDate(json, "expiresAt");
    tokens.scope = optionalMember<std::string>(json, "scope");
}

CloudOAuthSession::CloudOAuthSession(CloudProvider provider, CloudProviderCredentials credentials,
                                     CloudProviderEndpoints endpoints, std::vector<std::string> scopes,
                                     CloudHTTPTransporting& transport, SecureTokenStoring& tokenStore,
                                     std::map<std::string, std::string> extraAuthorizeParameters)
    : provider_(provider),
      credentials_(std::move(credentials)),
      endpoints_(std::move(endpoints)),
      scopes_(std::move(scopes)),
      extraAuthorizeParameters_(std::move(extraAuthorizeParameters)),
      transport_(&transport),
      tokenStore_(&tokenStore) {}

SecureTokenDescriptor CloudOAuthSession::tokenDescriptor(CloudProvider provider) {
    return SecureTokenDescriptor{SecureTokenKind::cloudProvider, tokenReference, std::string(slug(provider))};
}

// The provider compares this text in the authorisation request with the one in the code exchange,
// so both must be built here with the same port.
std::string CloudOAuthSession::redirectURI(int port) { return "http://127.0.0.1:" + std::to_string(port) + "/callback"; }

std::string CloudOAuthSession::formURLEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
    return cloudFormURLEncode(fields);
}

CloudOAuthAuthorizationRequest CloudOAuthSession::authorizationRequest(int redirectPort, const CloudOAuthPKCE& pkce,
                                                                       const std::string& state) const {
    // The challenge sent here is the counterpart of the verifier that exchangeCode() sends later,
    // so both calls need the same pkce value.
    std::vector<std::pair<std::string, std::string>> items{
        {"response_type", "code"},   {"client_id", credentials_.clientID}, {"redirect_uri", redirectURI(redirectPort)},
        {"scope", cloudSessionJoinedScopes(scopes_)},            {"state", state},                     {"code_challenge", pkce.codeChallenge},
        {"code_challenge_method", "S256"},
    };
    for (const auto& [name, value] : extraAuthorizeParameters_) items.emplace_back(name, value); // map: sorted by name

    // The configured query and fragment give way to the generated items.
    std::string_view base = endpoints_.authorizeURL;
    // The fragment is cut off before the query is looked for, since it may contain a '?' of its
    // own, and is put back after the new query. "host/auth?x=1#top" becomes
    // "host/auth?response_type=code&...#top".
    std::optional<std::string> fragment;
    if (const auto hash = base.find('#'); hash != std::string_view::npos) {
        fragment = std::string(base.substr(hash + 1));
        base = base.substr(0, hash);
    }
    // Without a '?', find() gives npos and substr() keeps the whole base.
    base = base.substr(0, base.find('?'));
    std::string url(base);
    url += '?';
    // Names and values are encoded one by one, so an '&' or '=' inside a value cannot split it
    // into further parameters.
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (index > 0) url += '&';
        url += cloudQueryComponentEncoded(items[index].first);
        url += '=';
        url += cloudQueryComponentEncoded(items[index].second);
    }
    if (fragment) url += "#" + *fragment;
    return CloudOAuthAuthorizationRequest{std::move(url), state, pkce, redirectURI(redirectPort)};
}

// A client without a secret, or with an empty one, sends its client_id alone instead of an empty
// client_secret field.
std::vector<std::pair<std::string, std::string>> CloudOAuthSession::withClientCredentials(
    std::vector<std::pair<std::string, std::string>> fields) const {
    fields.emplace_back("client_id", credentials_.clientID);
    if (credentials_.clientSecret && !credentials_.clientSecret->empty()) {
        fields.emplace_back("client_secret", *credentials_.clientSecret);
    }
    return fields;
}

// Shared by code exchange and refresh; it only turns the answer into tokens and stores nothing.
// `now` is the moment from which the lifetime in the answer is counted.
CloudOAuthTokens CloudOAuthSession::tokenRequest(const std::vector<std::pair<std::string, std::string>>& fields,
                                                 Date now) {
    CloudHTTPRequest request;
    request.url = endpoints_.tokenURL;
    request.method = "POST";
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}};
    request.body = formURLEncode(fields);
    const auto response = transport_->send(request);
    // The error carries the status and at most 200 characters of the body, so a long error page
    // does not end up in the message whole.
    if (!response.succeeded()) {
        throw CloudProviderClientError::tokenExchangeFailed(std::to_string(response.statusCode) + ": " +
                                                            cloudSessionPrefix(response.body, 200));
    }
    const auto json = parseOutsideJson(response.body, false);
    if (response.body.empty() || json.is_discarded() || !json.is_object()) {
        throw CloudProviderClientError::invalidResponse();
    }
    const auto access = json.find("access_token");
    if (access == json.end() || !access->is_string() || access->get<std::string>().empty()) {
        throw CloudProviderClientError::tokenExchangeFailed("missing access_token");
    }
    CloudOAuthTokens tokens;
    tokens.accessToken = access->get<std::string>();
    // The lifetime may come as a number or as a string, so 3600 and "3600" give the same expiry.
    // Any other type, an unreadable string or NaN leaves expiresAt empty; isExpired() is then
    // false and only a 401 leads sendAuthorized() to renew the token.
    if (const auto lifetime = json.find("expires_in"); lifetime != json.end()) {
        std::optional<double> seconds;
        if (lifetime->is_number()) seconds = lifetime->get<double>();
        if (lifetime->is_string()) seconds = cloudSessionDecimal(lifetime->get<std::string>());
        if (seconds && !std::isnan(*seconds)) tokens.expiresAt = cloudSessionExpiry(now, *seconds);
    }
    // The remaining members are optional, and one of the wrong type is treated as absent. An
    // absent token_type leaves the default "Bearer".
    if (const auto refresh = json.find("refresh_token"); refresh != json.end() && refresh->is_string()) {
        tokens.refreshToken = refresh->get<std::string>();
    }
    if (const auto type = json.find("token_type"); type != json.end() && type->is_string()) {
        tokens.tokenType = type->get<std::string>();
    }
    if (const auto scope = json.find("scope"); scope != json.end() && scope->is_string()) {
        tokens.scope = scope->get<std::string>();
    }
    return tokens;
}

CloudOAuthTokens CloudOAuthSession::authorizeFlow(const ReceiverFactory& receiverFactory,
                                                  const BrowserOpener& browserOpener, double timeoutSeconds,
                                                  CloudSignInCancellation* cancellation) {
    auto receiver = receiverFactory ? receiverFactory() : nullptr;
    if (!receiver) throw CloudProviderClientError::authorizationListenerFailed();
    if (cancellation && !cancellation->attach(*receiver)) throw CloudProviderClientError::authorizationCancelled();
    // Detached before the receiver goes, so a cancel never reaches a receiver that is gone.
    struct Detach {
        CloudSignInCancellation* cancellation;
        CloudOAuthRedirectReceiving& receiver;
        // Locals are destroyed in reverse order of declaration, so this runs while the receiver
        // still exists, also when start() below throws.
        ~Detach() {
            if (cancellation) cancellation->detach(receiver);
        }
    } detach{cancellation, *receiver};
    // Outside the try block, so a start() that throws is not followed by stop(). The port has to
    // be known before the request is built, as it is part of the redirect URI.
    const int port = receiver->start();
    try {
        const auto pkce = CloudOAuthPKCE::generate();
        const auto state = CloudOAuthPKCE::makeState();
        const auto request = authorizationRequest(port, pkce, state);
        receiver->expectState(state);
        if (!browserOpener || !browserOpener(request.authorizeURL)) throw CloudProviderClientError::browserLaunchFailed();
        const auto callback = receiver->waitForCallback(timeoutSeconds);
        // A redirect that came just before a cancel is not exchanged.
        if (cancellation && cancellation->isCancelled()) throw CloudProviderClientError::authorizationCancelled();
        // The receiver comes from a factory and may be any implementation, so the state is
        // compared here too before the code is used.
        if (callback.state != state) throw CloudProviderClientError::stateMismatch();
        // The clock is read after the wait, because the user may take up to timeoutSeconds in the
        // browser and the token's lifetime should not be counted from before that.
        auto tokens = exchangeCode(callback.code, pkce, port, std::chrono::system_clock::now(), cancellation);
        receiver->stop();
        return tokens;
    } catch (...) {
        receiver->stop();
        throw;
    }
}

CloudOAuthTokens CloudOAuthSession::exchangeCode(const std::string& code, const CloudOAuthPKCE& pkce, int redirectPort,
                                                 Date now, const CloudSignInCancellation* cancellation) {
    std::vector<std::pair<std::string, std::string>> fields{
        {"grant_type", "authorization_code"}, {"code", code}, {"redirect_uri", redirectURI(redirectPort)}};
    fields.emplace_back("client_id", credentials_.clientID);
    fields.emplace_back("code_verifier", pkce.codeVerifier);
    if (credentials_.clientSecret && !credentials_.clientSecret->empty()) {
        fields.emplace_back("client_secret", *credentials_.clientSecret);
    }
    auto tokens = tokenRequest(fields, now);
    // The last point at which a cancel has an effect; one that comes after this check no longer
    // keeps the tokens from being stored.
    if (cancellation && cancellation->isCancelled()) throw CloudProviderClientError::authorizationCancelled();
    // Held for the save but not for the network call. A refresh under way saves first and is then
    // replaced by these newer tokens, instead of overwriting them with its own.
    std::lock_guard guard(cloudSessionRefreshLock(provider_));
    save(tokens);
    return tokens;
}

CloudOAuthTokens CloudOAuthSession::refreshTokens(Date now) {
    std::lock_guard guard(cloudSessionRefreshLock(provider_));
    return refreshWhileLocked(now);
}

// The caller must hold the provider's lock. The tokens are loaded here rather than passed in, so
// the refresh token sent is the one stored last, even if another thread replaced it while the
// caller waited.
CloudOAuthTokens CloudOAuthSession::refreshWhileLocked(Date now) {
    const auto stored = loadTokens();
    if (!stored || !cloudSessionCanRefresh(*stored)) throw CloudProviderClientError::refreshUnavailable();
    std::vector<std::pair<std::string, std::string>> fields{{"grant_type", "refresh_token"},
                                                            {"refresh_token", *stored->refreshToken}};
    fields = withClientCredentials(std::move(fields));
    if (provider_ == CloudProvider::googleDrive) {
        fields.emplace_back("scope", cloudSessionJoinedScopes(scopes_));
    }
    auto fresh = tokenRequest(fields, now);
    // An answer may leave out the refresh token or the scope when they have not changed; without
    // these lines the save would lose them and the next refresh would be unavailable. The old
    // expiry is not carried over, since it belongs to the replaced access token.
    if (!fresh.refreshToken) fresh.refreshToken = stored->refreshToken;
    if (!fresh.scope) fresh.scope = stored->scope;
    save(fresh);
    return fresh;
}

// The first check takes no lock, so callers with a fresh token never wait for a refresh. At
// 12:00:00 a token that expires at 12:00:45 is refreshed and one that expires at 12:02:00 is
// returned. An expired token that cannot be refreshed is returned as it is, which leaves the
// decision to the provider.
std::string CloudOAuthSession::accessToken(Date now) {
    const auto tokens = loadTokens();
    if (!tokens) throw CloudProviderClientError::notAuthorized();
    if (!tokens->isExpired(now, expirySkewSeconds) || !cloudSessionCanRefresh(*tokens)) return tokens->accessToken;
    std::lock_guard guard(cloudSessionRefreshLock(provider_));
    // Another thread may have refreshed while this one waited for the lock.
    const auto current = loadTokens();
    if (!current) throw CloudProviderClientError::notAuthorized();
    if (!current->isExpired(now, expirySkewSeconds) || !cloudSessionCanRefresh(*current)) return current->accessToken;
    // refreshTokens() would lock the same mutex a second time, so the variant that expects it held
    // is used.
    return refreshWhileLocked(now).accessToken;
}

CloudHTTPResponse CloudOAuthSession::sendAuthorized(const CloudHTTPRequest& request, Date now) {
    const auto token = accessToken(now);
    auto response = transport_->send(cloudSessionBearer(request, token));
    if (response.statusCode != 401) return response;
    std::string renewed;
    {
        // The lock ends with this block, before the second send, so other requests of the provider
        // do not wait for that answer.
        std::lock_guard guard(cloudSessionRefreshLock(provider_));
        const auto current = loadTokens();
        // Compares with the token that was just refused: a different one in the store is newer and
        // is used without a refresh. With the same token, or none stored, a refresh is tried, and
        // it throws refreshUnavailable when there is nothing to refresh with.
        if (current && current->accessToken != token) {
            renewed = current->accessToken; // refreshed by another request meanwhile
        } else {
            renewed = refreshWhileLocked(now).accessToken;
        }
    }
    return transport_->send(cloudSessionBearer(request, renewed));
}

CloudHTTPResponse CloudOAuthSession::sendUnauthenticated(const CloudHTTPRequest& request) {
    return transport_->send(request);
}

std::optional<CloudOAuthTokens> CloudOAuthSession::loadTokens() {
    // Outside the try block, so an error of the store itself reaches the caller; only a text that
    // cannot be read as tokens counts as not signed in.
    const auto text = tokenStore_->load(tokenDescriptor());
    if (!text) return std::nullopt;
    try {
        return parseOutsideJson(*text).get<CloudOAuthTokens>();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void CloudOAuthSession::save(const CloudOAuthTokens& tokens) {
    std::string text;
    // dump() throws when a string is not valid UTF-8. The text is complete before the store is
    // touched, so in that case the tokens stored earlier stay in place.
    try {
        text = nlohmann::json(tokens).dump();
    } catch (const nlohmann::json::exception&) {
        throw CloudProviderClientError::invalidResponse();
    }
    tokenStore_->save(text, tokenDescriptor());
}

void CloudOAuthSession::clearTokens() { tokenStore_->deleteToken(tokenDescriptor()); }

} // namespace corvane
