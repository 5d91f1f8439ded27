/*
 * Turns one update endpoint into a result that holds either its bytes or a sentence saying why
 * there are none. fetch() asks the policy first, then reads a local file or runs the HTTPS loop;
 * both give an Outcome, which resultOf() puts into words. The loop sends one request per hop under
 * a single deadline and puts each redirect target through the policy before following it. Beside
 * this, updateServiceEndpoint() forms endpoints from a base address, and the JSON functions carry
 * the bytes as Base64.
 */
#include "CorvaneCore/Safety/RemoteUpdateFetcher.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/Base64.hpp"
#include "CorvaneCore/Foundation/BoundedDataReader.hpp"
#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Platform/CurlLibrary.hpp"
#include "CorvaneCore/Platform/HttpsTransport.hpp"

namespace corvane {

namespace {

constexpr const char* kFetched = "Update data fetched.";
constexpr const char* kTooLarge = "Downloaded update exceeds maximum allowed size.";
constexpr const char* kTimedOut = "Update fetch timed out.";
constexpr const char* kFailedPrefix = "Update fetch failed: ";

// What one attempt came to. Exactly one of these ends every fetch.
struct Fetched { std::string bytes; };
struct ExceedsMaximumBytes {};
struct TimedOut {};
struct NonSuccessHTTPStatus { long code; };
struct Failed { std::string text; };
// The location is already resolved against the address that sent it, so the loop can parse it
// without knowing the base.
struct Redirected { std::string location; };
using Outcome = std::variant<Fetched, ExceedsMaximumBytes, TimedOut, NonSuccessHTTPStatus, Failed, Redirected>;

// Starts out rejected and without data. Only the Fetched branch changes the status, and it sets
// the data in the same step, which keeps data present exactly when the status is applied.
RemoteUpdateFetchResult resultOf(const RemoteUpdateEndpoint& endpoint, Outcome outcome) {
    RemoteUpdateFetchResult result{endpoint, DatabaseUpdateStatus::rejected, std::nullopt, {}};
    if (auto* fetched = std::get_if<Fetched>(&outcome)) {
        result.status = DatabaseUpdateStatus::applied;
        result.data = std::move(fetched->bytes);
        result.message = kFetched;
    } else if (std::holds_alternative<ExceedsMaximumBytes>(outcome)) {
        result.message = kTooLarge;
    } else if (std::holds_alternative<TimedOut>(outcome)) {
        result.message = kTimedOut;
    } else if (auto* status = std::get_if<NonSuccessHTTPStatus>(&outcome)) {
        result.message = "Update fetch returned HTTP " + std::to_string(status->code) + ".";
    } else if (auto* failed = std::get_if<Failed>(&outcome)) {
        result.message = kFailedPrefix + failed->text;
    } else {
        // A redirect is never an outcome of fetch(); the loop turns it into a hop or a refusal.
        result.message = std::string(kFailedPrefix) + "invalidHTTPResponse";
    }
    return result;
}

// The local path a file address names: "file:///p" or "file://localhost/p", percent-decoded.
std::optional<std::filesystem::path> localPathOf(const WebAddress& address) {
    const CurlLibrary* curl = curlLibrary();
    if (curl == nullptr) return std::nullopt;
    CURLU* raw = curl->url();
    if (!raw) return std::nullopt;
    std::unique_ptr<CURLU, decltype(curl->url_cleanup)> url(raw, curl->url_cleanup);
    if (curl->url_set(url.get(), CURLUPART_URL, address.text().c_str(), 0) != CURLUE_OK) return std::nullopt;
    // curl allocates each part it hands out, so the text is copied and then released with curl's
    // own free. A part that is absent or cannot be read gives nothing.
    const auto part = [&url, curl](CURLUPart which, unsigned flags) -> std::optional<std::string> {
        char* text = nullptr;
        if (curl->url_get(url.get(), which, &text, flags) != CURLUE_OK || text == nullptr) return std::nullopt;
        std::string copy(text);
        curl->free(text);
        return copy;
    };
    const auto host = part(CURLUPART_HOST, 0);
    // A missing or empty host means this computer. Any other name is refused, since its path would
    // otherwise be opened on the local disk.
    if (host && !host->empty() && !asciiEqualsIgnoringCase(*host, "localhost")) return std::nullopt;
    const auto path = part(CURLUPART_PATH, CURLU_URLDECODE);
    // The path was percent-decoded just above, so "/a%20b" opens "/a b". It must be absolute, or
    // it would depend on the working directory.
    if (!path || path->empty() || path->front() != '/' || path->find('\0') != std::string::npos) return std::nullopt;
    return std::filesystem::path(*path);
}

Outcome readLocalFile(const RemoteUpdateEndpoint& endpoint) {
    const auto path = localPathOf(endpoint.url);
    if (!path) return Failed{"the file address does not name a file on this computer."};
    try {
        return Fetched{BoundedDataReader::read(*path, endpoint.maximumBytes)};
    } catch (const BoundedDataReaderError& error) {
        if (error.kind() == BoundedDataReaderError::Kind::exceedsMaximumBytes) return ExceedsMaximumBytes{};
        return Failed{error.what()};
    } catch (const std::exception& error) {
        return Failed{error.what()};
    }
}

// One request to one address through the shared transport, within the time left. Only 2xx
// bodies are read; a 3xx with a Location comes back as Redirected for the loop to judge.
Outcome requestOnce(const WebAddress& address, std::int64_t maximumBytes, long timeoutMilliseconds,
                    const RemoteUpdateSessionConfiguration& configuration) {
    HttpsRequest request;
    request.url = address.text();
    request.expectedHost = address.host().value_or(std::string());
    request.headerLines = {"Cache-Control: no-cache", "Pragma: no-cache"};
    request.userAgent = RemoteUpdateFetcher::userAgent;
    request.maximumResponseBytes = maximumBytes;
    request.timeoutMilliseconds = timeoutMilliseconds;
    request.bodyReading = HttpsBodyReading::successOnly;
    auto outcome = performHttpsExchange(request, configuration);
    if (auto* failure = std::get_if<HttpsFailure>(&outcome)) {
        // Each case returns, so the std::get below finds a response and not a failure.
        switch (failure->kind) {
        case HttpsFailure::Kind::responseTooLarge: return ExceedsMaximumBytes{};
        case HttpsFailure::Kind::timedOut: return TimedOut{};
        case HttpsFailure::Kind::refused:
        case HttpsFailure::Kind::failed: return Failed{std::move(failure->text)};
        }
    }
    auto& response = std::get<HttpsResponse>(outcome);
    if (response.statusCode >= 300 && response.statusCode <= 399 && response.location && !response.location->empty()) {
        // A Location may be relative, and it is resolved against the address of this request,
        // which after a hop is no longer the endpoint's own.
        const auto target = resolveWebReference(address.text(), *response.location);
        if (!target) return Failed{"redirect refused: the new address is not valid."};
        return Redirected{*target};
    }
    // A 3xx without a usable Location also ends here: a 304 gives "Update fetch returned HTTP
    // 304."
    if (response.statusCode < 200 || response.statusCode > 299) return NonSuccessHTTPStatus{response.statusCode};
    return Fetched{std::move(response.body)};
}

// Whole milliseconds until the deadline; 0 once it has passed.
long remainingMilliseconds(std::chrono::steady_clock::time_point deadline) {
    // The cast drops fractions, so 0.9 ms left counts as 0. fetchHTTPS takes 0 as timed out, and
    // so no request starts with a limit of 0.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<long>(left.count()) : 0L;
}

Outcome fetchHTTPS(const RemoteUpdateFetcher& fetcher, const RemoteUpdateEndpoint& endpoint) {
    constexpr double longestTimeoutSeconds = 365.0 * 24 * 3600;
    // NaN is handled apart because std::clamp would pass it through, and converting it to an
    // integer is undefined. The upper bound of 31,536,000 seconds keeps the product at
    // 31,536,000,000 ms, well inside long long.
    const double seconds = std::isnan(fetcher.timeoutSeconds) ? 0.0
                                                               : std::clamp(fetcher.timeoutSeconds, 0.0, longestTimeoutSeconds);
    // Rounding up turns a tiny positive time-out such as 0.0004 s into 1 ms instead of 0. The
    // steady clock keeps the deadline unaffected by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000.0)));
    WebAddress address = endpoint.url;
    for (int hop = 0;; ++hop) {
        // Worked out anew for each hop, so a slow first server leaves less time for the next. With
        // a time-out of 0 this ends the fetch before any request.
        const long left = remainingMilliseconds(deadline);
        if (left <= 0) return TimedOut{};
        Outcome outcome = requestOnce(address, endpoint.maximumBytes, left, fetcher.sessionConfiguration);
        auto* redirect = std::get_if<Redirected>(&outcome);
        if (!redirect) return outcome;
        // hop counts the redirects already followed. With a maximum of 5, hops 0 to 4 may be
        // redirected onward, so at most six requests are made, and a redirect from the sixth ends
        // the fetch.
        if (hop >= RemoteUpdateFetcher::maximumRedirects) return Failed{"too many redirects."};
        // Every hop passes the policy again; a file address is never followed, whatever it allows.
        const auto target = WebAddress::parse(redirect->location);
        if (!target) return Failed{"redirect refused: the new address is not valid."};
        if (target->isFileURL()) return Failed{"redirect refused: Update endpoints must use HTTPS."};
        // The endpoint's kind and byte limit are carried over unchanged, so only the new address
        // can make this verdict differ from the first one in fetch().
        const auto check = fetcher.policy.validate({endpoint.kind, *target, endpoint.maximumBytes});
        if (check.status != DatabaseUpdateStatus::applied) return Failed{"redirect refused: " + check.message};
        address = *target;
    }
}

} // namespace

RemoteUpdateFetchResult RemoteUpdateFetcher::fetch(const RemoteUpdateEndpoint& endpoint) const {
    // Must come before the file branch below: this check is what keeps a file address from being
    // opened when the policy does not allow local files.
    const auto check = policy.validate(endpoint);
    if (check.status != DatabaseUpdateStatus::applied) {
        return {endpoint, DatabaseUpdateStatus::rejected, std::nullopt, check.message};
    }
    // Anything derived from std::exception that is thrown while reading or transferring becomes a
    // rejected result carrying its text.
    try {
        if (endpoint.url.isFileURL()) return resultOf(endpoint, readLocalFile(endpoint));
        return resultOf(endpoint, fetchHTTPS(*this, endpoint));
    } catch (const std::exception& error) {
        return resultOf(endpoint, Failed{error.what()});
    }
}

// Works on the text of the base address, cutting it into the part to keep, its trailing slashes
// and the tail. For the manifest kind, a base ending in "/a/?q" comes to end in
// "/a/v1/updates/appcast.json?q".
RemoteUpdateEndpoint updateServiceEndpoint(RemoteUpdateKind kind, const WebAddress& baseURL) {
    const std::string& text = baseURL.text();
    // The path runs from the end of the authority (when there is one) to a query or fragment.
    const std::size_t tailStart = std::min(text.find_first_of("?#"), text.size());
    std::size_t pathStart = 0;
    // A "//" opens an authority only at the very start or right after a colon, and before any
    // query or fragment. In "a//b" it is part of the path, and pathStart stays 0.
    if (const auto slashes = text.find("//"); slashes != std::string::npos && slashes < tailStart &&
                                              (slashes == 0 || text[slashes - 1] == ':')) {
        // With no slash after the host, the path is empty and starts at the tail. pathStart also
        // bounds the trimming below, so the slashes before the host are never stripped.
        pathStart = std::min(text.find('/', slashes + 2), tailStart);
    }
    std::size_t pathEnd = tailStart;
    while (pathEnd > pathStart && text[pathEnd - 1] == '/') --pathEnd;
    // One slash is added back after all trailing ones are gone, so "/a", "/a/" and "/a//" lead to
    // the same address.
    std::string formed = text.substr(0, pathEnd);
    formed += '/';
    formed += relativePath(kind);
    formed += text.substr(tailStart);
    auto address = WebAddress::parse(formed);
    // The relative paths hold only characters an address may hold, so the result always parses.
    return {kind, address ? std::move(*address) : baseURL, byteLimit(kind)};
}

void to_json(Json& json, const RemoteUpdateFetchResult& result) {
    json = Json::object();
    json["endpoint"] = result.endpoint;
    json["status"] = result.status;
    // The bytes can be anything, whereas a JSON string must be valid UTF-8, hence Base64.
    if (result.data) json["data"] = encodeBase64(*result.data);
    json["message"] = result.message;
}

void from_json(const Json& json, RemoteUpdateFetchResult& result) {
    result.endpoint = requireMember<RemoteUpdateEndpoint>(json, "endpoint");
    result.status = requireMember<DatabaseUpdateStatus>(json, "status");
    // The caller's object may still hold data from earlier use, and a document without "data" must
    // leave none behind.
    result.data.reset();
    if (const auto text = optionalMember<std::string>(json, "data")) {
        auto bytes = decodeBase64(*text);
        if (!bytes) throw CorvaneError("Key \"data\" is not standard Base64.");
        result.data = std::move(*bytes);
    }
    result.message = requireMember<std::string>(json, "message");
}

} // namespace corvane
