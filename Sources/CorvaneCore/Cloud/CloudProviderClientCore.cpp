/*
 * Turns a provider client's calls into authorised REST requests and the answers into checked
 * values or CloudProviderClientError. Network work starts at session(), which throws when the
 * constructor made no session, so that test comes before anything is sent. A read can build its
 * address with apiURL, pass the request to send and give the response to requireObject; the
 * CloudClientJSON readers then take the object apart. Deletion differs: once the confirmation has
 * passed, a failed id becomes an entry in the outcome instead of an exception. Copies of a core
 * share one session and one cancellation object through shared pointers.
 */
#include "CorvaneCore/Cloud/CloudProviderClientCore.hpp"

#include <chrono>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Cloud/CloudProviderBrowserLauncher.hpp"
#include "CorvaneCore/Cloud/CloudProviderClientError.hpp"
#include "CorvaneCore/Cloud/CloudURL.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/Utf8Decoding.hpp"

namespace corvane {

namespace {

Date clientCoreNow() { return std::chrono::system_clock::now(); }

constexpr std::int64_t kClientCoreLargest = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kClientCoreSmallest = std::numeric_limits<std::int64_t>::min();

// NaN must be ruled out by the caller: it fails both comparisons and would reach the cast, which
// is undefined for it. 2.9 gives 2, -2.9 gives -2 and 1e300 gives the largest value.
std::int64_t clientCoreClamped(double value) {
    // 2^63 itself is out of range; every double below it converts exactly after truncation.
    constexpr double limit = 9'223'372'036'854'775'808.0;
    if (value >= limit) return kClientCoreLargest;
    if (value <= -limit) return kClientCoreSmallest;
    return static_cast<std::int64_t>(std::trunc(value));
}

// The pointer refers into `object`, so it is good only while that value lives unchanged. A member
// holding JSON null is still found; the typed readers drop it by their own type test.
const nlohmann::json* clientCoreMember(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

} // namespace

CloudProviderClientCore::ReceiverFactory CloudProviderClientCore::defaultReceiverFactory() {
    return [] { return std::make_unique<CloudOAuthRedirectListener>(); };
}

CloudProviderClientCore::BrowserOpener CloudProviderClientCore::defaultBrowserOpener() {
    return [](const std::string& url) { return CloudProviderBrowserLauncher::open(url); };
}

CloudProviderClientCore::CloudProviderClientCore(CloudProvider provider, std::vector<std::string> scopes,
                                                 std::map<std::string, std::string> extraAuthorizeParameters,
                                                 const std::optional<CloudProviderCredentials>& credentials,
                                                 CloudProviderEndpoints endpoints, CloudHTTPTransporting& transport,
                                                 SecureTokenStoring& tokenStore, CloudDeletionGuard deletionGuard,
                                                 std::optional<CloudLocalCacheLookup> localCacheLookup,
                                                 ReceiverFactory receiverFactory, BrowserOpener browserOpener)
    : provider_(provider),
      endpoints_(std::move(endpoints)),
      scopes_(std::move(scopes)),
      deletionGuard_(deletionGuard),
      localCacheLookup_(std::move(localCacheLookup)),
      receiverFactory_(std::move(receiverFactory)),
      browserOpener_(std::move(browserOpener)) {
    // The initialisers have already moved the arguments into endpoints_ and scopes_, so the
    // session must be built from the members; the parameters are empty shells by now.
    if (credentials && !credentials->clientID.empty()) {
        session_ = std::make_shared<CloudOAuthSession>(provider_, *credentials, endpoints_, scopes_, transport,
                                                       tokenStore, std::move(extraAuthorizeParameters));
    }
}

// No expiry test is made here: tokens that can be loaded count as a connection, whatever their
// age.
bool CloudProviderClientCore::isConnected() const {
    if (!session_) return false;
    try {
        return session_->loadTokens().has_value();
    } catch (...) {
        return false; // an unreadable token store is not a connection
    }
}

CloudOAuthSession& CloudProviderClientCore::session() const {
    if (!session_) throw CloudProviderClientError::notConfigured();
    return *session_;
}

// An error from the sign-in leaves before readAccount runs, so the account is read only after a
// completed flow. The cancellation object goes in as a raw pointer, kept alive by this core's
// shared pointer while the call blocks.
CloudAccountInfo CloudProviderClientCore::authorize(const std::function<CloudAccountInfo()>& readAccount) const {
    session().authorizeFlow(receiverFactory_, browserOpener_, authorizationTimeoutSeconds, signInCancellation_.get());
    return readAccount();
}

// A base ending in "/v1/?x=1", with path "files", segment "a/b" and the query pair q and "x y",
// ends up as "/v1/files/a%2Fb?q=x%20y". `path` is appended as it stands, so only `segments` may
// carry text that still needs encoding.
std::string CloudProviderClientCore::apiURL(std::string_view path, const std::vector<std::string>& segments,
                                            const std::vector<std::pair<std::string, std::string>>& queryItems) const {
    std::string_view base = endpoints_.apiBaseURL;
    const auto parts = splitCloudURL(base);
    if (parts.scheme.empty() || parts.host.empty()) throw CloudProviderClientError::invalidResponse();
    // Without "?" or "#" the search gives npos and substr keeps the whole base. Trailing slashes
    // go next, since each part below brings its own leading one.
    base = base.substr(0, base.find_first_of("?#"));
    std::string url(base);
    while (url.ends_with('/')) url.pop_back();
    if (!path.empty()) {
        url += '/';
        url += path;
    }
    for (const auto& segment : segments) {
        url += '/';
        url += cloudQueryComponentEncoded(segment);
    }
    for (std::size_t index = 0; index < queryItems.size(); ++index) {
        url += index == 0 ? '?' : '&';
        url += cloudQueryComponentEncoded(queryItems[index].first);
        url += '=';
        url += cloudQueryComponentEncoded(queryItems[index].second);
    }
    return url;
}

CloudHTTPResponse CloudProviderClientCore::send(const CloudHTTPRequest& request) const {
    return session().sendAuthorized(request, clientCoreNow());
}

nlohmann::json CloudProviderClientCore::requireObject(const CloudHTTPResponse& response,
                                                      const ErrorDetailReader& readDetail) const {
    // The status is tested before the body, so a rejection with an empty body still reports its
    // HTTP status instead of invalidResponse. A successful answer without a body, such as a 204,
    // does end as invalidResponse.
    if (!response.succeeded()) {
        throw CloudProviderClientError::providerRejected(
            rejectionMessage(response.statusCode, response.body, readDetail));
    }
    if (response.body.empty()) throw CloudProviderClientError::invalidResponse();
    auto json = parseOutsideJson(response.body, false);
    if (json.is_discarded() || !json.is_object()) throw CloudProviderClientError::invalidResponse();
    return json;
}

// Only a missing session or a refused confirmation throws out of the setup; from then on each
// confirmed id ends in exactly one of the two lists. With three ids where the second gets a 404,
// the outcome holds two deleted ids and one failure reading "HTTP 404".
CloudDeletionOutcome CloudProviderClientCore::deleteEach(const std::vector<std::string>& ids,
                                                         const CloudDeletionConfirmation& confirmation,
                                                         const DeleteRequestBuilder& requestFor) const {
    auto& signedIn = session();
    deletionGuard_.validate(confirmation, provider_, ids, clientCoreNow());

    CloudDeletionOutcome outcome{provider_, remoteDeletionMode(provider_), {}, {}};
    // The loop walks the confirmed ids, not `ids`, which serve only for the validation above.
    for (const auto& id : confirmation.itemIDs) {
        try {
            const auto request = requestFor(id);
            if (!request) {
                outcome.failures.push_back({id, invalidItemIDReason});
                continue;
            }
            // The time is taken anew for every request, because a long batch can outlast the token
            // it started with and sendAuthorized judges expiry by the time it is given.
            const auto response = signedIn.sendAuthorized(*request, clientCoreNow());
            if (response.succeeded()) {
                outcome.deletedItemIDs.push_back(id);
            } else {
                outcome.failures.push_back({id, "HTTP " + std::to_string(response.statusCode)});
            }
        } catch (const std::exception& error) {
            outcome.failures.push_back({id, error.what()});
        } catch (...) {
            outcome.failures.push_back({id, "The request failed for an unknown reason."});
        }
    }
    return outcome;
}

void CloudProviderClientCore::revokeThen(const std::function<void(CloudOAuthSession&)>& revocationCall) const {
    auto& signedIn = session();
    if (revocationCall) {
        try {
            revocationCall(signedIn);
        } catch (...) {
            // Best effort: the provider may already have forgotten the grant; the tokens go anyway.
        }
    }
    // Stands outside the try block, so tokens are cleared even after a failed revocation, while an
    // error from the clearing itself reaches the caller.
    signedIn.clearTokens();
}

bool CloudProviderClientCore::isLocallyCached(const std::string& path) const {
    return localCacheLookup_ && localCacheLookup_->isLocallyCached(path);
}

// Falls back to the raw body when it is not a JSON object, or when the reader is absent or finds
// nothing. A 404 with the plain body "Not found" gives "HTTP 404: Not found"; an empty body leaves
// nothing after the colon.
std::string CloudProviderClientCore::rejectionMessage(int status, const std::string& body,
                                                      const ErrorDetailReader& readDetail) {
    std::optional<std::string> detail;
    if (readDetail && !body.empty()) {
        const auto json = parseOutsideJson(body, false);
        if (!json.is_discarded() && json.is_object()) detail = readDetail(json);
    }
    if (!detail) detail = textPrefix(body, rejectionDetailCharacters);
    return "HTTP " + std::to_string(status) + ": " + *detail;
}

// Percent-encoding does not help with dots, which are unreserved in URLs. apiURL does not make
// this test, so it has to come before an id is passed as a segment.
bool CloudProviderClientCore::isSendableItemID(std::string_view id) { return !id.empty() && id != "." && id != ".."; }

// Decoding comes first, so the cut is made in valid UTF-8. Each round steps over a lead byte and
// then its continuation bytes (10xxxxxx): for "é!" and a count of 1, index stops at 2, after both
// bytes of "é".
std::string CloudProviderClientCore::textPrefix(std::string_view bytes, std::size_t count) {
    const std::string text = decodeUtf8Replacing(bytes);
    std::size_t characters = 0;
    std::size_t index = 0;
    while (index < text.size() && characters < count) {
        ++index;
        while (index < text.size() && (static_cast<unsigned char>(text[index]) & 0xC0) == 0x80) ++index;
        ++characters;
    }
    return text.substr(0, index);
}

namespace CloudClientJSON {

std::optional<std::string> string(const nlohmann::json& object, const char* key) {
    const auto* member = clientCoreMember(object, key);
    if (!member || !member->is_string()) return std::nullopt;
    return member->get<std::string>();
}

std::optional<std::int64_t> integer(const nlohmann::json& object, const char* key) {
    const auto* member = clientCoreMember(object, key);
    if (!member || !member->is_number()) return std::nullopt;
    // nlohmann's is_number_integer is also true for unsigned values, hence the second test; an
    // unsigned value above the signed range would otherwise wrap to a negative number.
    if (member->is_number_integer() && !member->is_number_unsigned()) return member->get<std::int64_t>();
    if (member->is_number_unsigned()) {
        const auto value = member->get<std::uint64_t>();
        return value > static_cast<std::uint64_t>(kClientCoreLargest) ? kClientCoreLargest
                                                                       : static_cast<std::int64_t>(value);
    }
    const auto value = member->get<double>();
    if (std::isnan(value)) return std::nullopt;
    return clientCoreClamped(value);
}

// A lone sign, an empty text, a space or a decimal point gives none; "-42" runs through -4 to -42.
std::optional<std::int64_t> integerText(const nlohmann::json& object, const char* key) {
    const auto text = string(object, key);
    if (!text) return std::nullopt;
    std::string_view digits = *text;
    const bool negative = digits.starts_with('-');
    if (digits.starts_with('-') || digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        const int digit = c - '0';
        // Accumulated toward the sign, so the smallest value is reached exactly; beyond it, clamp.
        if (negative) {
            // Tested before multiplying, since signed overflow is undefined. At
            // -922337203685477580 a next digit 8 passes and gives the smallest value exactly,
            // while 9 moves the bound to -922337203685477579 and clamps.
            if (value < (kClientCoreSmallest + digit) / 10) return kClientCoreSmallest;
            value = value * 10 - digit;
        } else {
            if (value > (kClientCoreLargest - digit) / 10) return kClientCoreLargest;
            value = value * 10 + digit;
        }
    }
    return value;
}

const nlohmann::json* object(const nlohmann::json& holder, const char* key) {
    const auto* member = clientCoreMember(holder, key);
    return member && member->is_object() ? member : nullptr;
}

// The pointers refer into the array inside `holder`, which must outlive the returned vector; a
// temporary must not be passed.
std::vector<const nlohmann::json*> objects(const nlohmann::json& holder, const char* key) {
    std::vector<const nlohmann::json*> found;
    const auto* member = clientCoreMember(holder, key);
    if (!member || !member->is_array()) return found;
    for (const auto& element : *member) {
        if (element.is_object()) found.push_back(&element);
    }
    return found;
}

std::optional<Date> date(const nlohmann::json& holder, const char* key) {
    const auto text = string(holder, key);
    return text ? parseInternetDate(*text) : std::nullopt;
}

// Cuts the fraction out, parses the rest and adds the fraction back: "2026-01-02T03:04:05.123Z" is
// parsed as "2026-01-02T03:04:05Z", then 123 is scaled to 123000000 ns and added.
std::optional<Date> parseInternetDate(std::string_view text) {
    // "YYYY-MM-DDTHH:MM:SS" is 19 characters; a fraction may follow before the zone.
    constexpr std::size_t secondsEnd = 19;
    if (text.size() <= secondsEnd || text[secondsEnd] != '.') return parseISO8601(text);
    std::size_t end = secondsEnd + 1;
    long long nanoseconds = 0;
    int digits = 0;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
        // Digits past the ninth are skipped but still consumed, so the zone is found after them
        // and the count cannot overflow.
        if (digits < 9) {
            nanoseconds = nanoseconds * 10 + (text[end] - '0');
            ++digits;
        }
        ++end;
    }
    // A point with no digit after it is refused.
    if (end == secondsEnd + 1) return std::nullopt;
    for (int scale = digits; scale < 9; ++scale) nanoseconds *= 10;
    std::string whole(text.substr(0, secondsEnd));
    whole += text.substr(end);
    const auto parsed = parseISO8601(whole);
    if (!parsed) return std::nullopt;
    return *parsed + std::chrono::nanoseconds(nanoseconds);
}

} // namespace CloudClientJSON

} // namespace corvane
