/*
 * Sends backend requests over HTTPS and turns the outcome into a status code with a string map, or
 * into an exception. send() checks the response cap, has makeURLRequest() resolve and vet the
 * address and lay out headers and body, runs the exchange, and passes the received bytes to
 * decodeBody(). The host is checked for each request against the environment's allowed set, before
 * the token is put into a header. The members are set at construction and not changed here.
 */
#include "CorvaneCore/Backend/HTTPSBackendTransport.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Backend/BackendClientError.hpp"
#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

namespace {

long backendTimeoutMilliseconds(double seconds) {
    constexpr double longestSeconds = 365.0 * 24 * 3600;
    // NaN is caught before the conversion, since casting it to an integer is undefined.
    if (std::isnan(seconds) || seconds <= 0) return 0;
    // Rounding up keeps a tiny positive time-out from turning into 0: 0.0004 seconds becomes 1
    // millisecond. The cap of one year also makes an infinite value finite.
    return static_cast<long>(std::ceil(std::min(seconds, longestSeconds) * 1000.0));
}

} // namespace

std::map<std::string, std::string> HTTPSBackendTransport::decodeBody(const std::string& data) {
    if (data.empty()) return {};
    // Bounded nesting: writing a member out as JSON text walks it level by level.
    const auto parsed = parseOutsideJson(data, false);
    if (parsed.is_discarded() || !parsed.is_object()) throw BackendClientError::responseDecodingFailed();
    std::map<std::string, std::string> body;
    for (const auto& [key, value] : parsed.items()) {
        // Strings are taken without their quotes and other values as JSON text, so
        // {"id":"x","n":3,"ok":true,"z":null} gives "x", "3", "true" and "null". Callers cannot
        // tell the number 3 from the string "3".
        body[key] = value.is_string() ? value.get<std::string>() : value.dump();
    }
    return body;
}

// Nothing is checked here; a bad response cap only shows when send() is called.
HTTPSBackendTransport::HTTPSBackendTransport(BackendEnvironment environment, double timeoutSeconds,
                                             std::int64_t maximumResponseBytes,
                                             HttpsSessionConfiguration sessionConfiguration)
    : environment_(std::move(environment)), timeoutSeconds_(timeoutSeconds),
      maximumResponseBytes_(maximumResponseBytes), sessionConfiguration_(std::move(sessionConfiguration)) {}

HttpsRequest HTTPSBackendTransport::makeURLRequest(const BackendRequest& request,
                                                   const std::optional<std::string>& bearerToken) const {
    const auto resolved = resolveWebReference(environment_.baseURL.text(), request.path);
    // The resolved address is parsed afresh, so the checks below apply to the final address and
    // not to the base address that make() once approved.
    const auto address = resolved ? WebAddress::parse(*resolved) : std::nullopt;
    if (!address || !address->host() || address->host()->empty()) throw BackendClientError::disallowedBackendHost("unknown");
    const std::string& host = *address->host();
    if (!address->scheme() || !asciiEqualsIgnoringCase(*address->scheme(), "https") ||
        !environment_.allowedHosts.contains(asciiLowercased(host))) {
        throw BackendClientError::disallowedBackendHost(host);
    }

    std::vector<std::pair<std::string, std::string>> headers{
        {"Accept", "application/json"}, {"Content-Type", "application/json"}, {"User-Agent", "Corvane/1"}};
    if (bearerToken) headers.emplace_back("Authorization", "Bearer " + *bearerToken);
    for (const auto& header : request.headers) {
        // A plain reference, not a structured binding: clang 14 (the fuzz build) can't capture those.
        const std::string& name = header.first;
        const std::string& value = header.second;
        // An extra header replaces a fixed one whatever its letter case and keeps the fixed
        // spelling: "content-type" with "text/plain" is sent as "Content-Type: text/plain". This
        // avoids duplicate lines, and it also means that an extra "authorization" header overrides
        // the bearer token.
        const auto same = std::find_if(headers.begin(), headers.end(),
                                       [&name](const auto& fixed) { return asciiEqualsIgnoringCase(fixed.first, name); });
        if (same != headers.end()) {
            same->second = value;
        } else {
            headers.emplace_back(name, value);
        }
    }

    HttpsRequest exchange;
    // The text of the address that was just checked is used, not the base and path joined again,
    // so what was vetted is what is requested.
    exchange.url = address->text();
    exchange.expectedHost = host;
    exchange.method = request.method;
    for (const auto& [name, value] : headers) {
        // libcurl drops a "Name:" line without a value; "Name;" sends the header empty.
        exchange.headerLines.push_back(value.empty() ? name + ";" : name + ": " + value);
    }
    if (!request.body.empty()) {
        try {
            // dump() throws on strings that are not valid UTF-8, and the catch below turns that
            // into the project's own error type. An empty map skips this step and leaves the
            // exchange's body at its default.
            exchange.body = nlohmann::json(request.body).dump();
        } catch (const nlohmann::json::exception&) {
            throw CorvaneError("The request body holds text that is not valid UTF-8.");
        }
    }
    exchange.userAgent = "Corvane/1";
    exchange.maximumResponseBytes = maximumResponseBytes_;
    exchange.timeoutMilliseconds = backendTimeoutMilliseconds(timeoutSeconds_);
    exchange.bodyReading = HttpsBodyReading::everyStatus;
    return exchange;
}

BackendTransportResponse HTTPSBackendTransport::send(const BackendRequest& request,
                                                     const std::optional<std::string>& bearerToken) {
    // Checked before the request is built, so a bad cap is reported ahead of any address error and
    // nothing is sent.
    if (maximumResponseBytes_ < 1 || maximumResponseBytes_ == std::numeric_limits<std::int64_t>::max()) {
        throw BackendClientError::invalidResponseLimit();
    }
    const HttpsRequest exchange = makeURLRequest(request, bearerToken);
    auto outcome = performHttpsExchange(exchange, sessionConfiguration_);
    if (const auto* failure = std::get_if<HttpsFailure>(&outcome)) {
        // Each case throws, so the code after this block runs only when the outcome holds a
        // response.
        switch (failure->kind) {
        case HttpsFailure::Kind::responseTooLarge: throw BackendClientError::responseTooLarge();
        case HttpsFailure::Kind::timedOut: throw BackendClientError::invalidHTTPResponse();
        case HttpsFailure::Kind::refused: throw CorvaneError("The backend request cannot be sent: " + failure->text);
        case HttpsFailure::Kind::failed: throw BackendConnectionError(failure->text);
        }
    }
    const auto& response = std::get<HttpsResponse>(outcome);
    // The status is a long in the exchange, and clamping makes the narrowing to int harmless: 1200
    // becomes 999 and a negative value 0, both outside the success range.
    BackendTransportResponse answer{static_cast<int>(std::clamp<long>(response.statusCode, 0, 999)), {}};
    try {
        // When decoding throws, the assignment never happens and the body stays the empty map, so
        // a 502 with an HTML page reaches the caller as 502 with no members.
        answer.body = decodeBody(response.body);
    } catch (const BackendClientError&) {
        // A body that is not a JSON object still carries its status.
    }
    return answer;
}

} // namespace corvane
