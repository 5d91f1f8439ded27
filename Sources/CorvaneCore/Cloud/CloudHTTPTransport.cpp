/*
 * Sends one cloud request through the shared HTTPS exchange and turns the outcome into a response
 * or a thrown CloudProviderClientError. The endpoint is checked first, so a refused URL never
 * reaches the exchange. The configured seconds and size cap are then translated into the limits
 * that the exchange takes.
 */
#include "CorvaneCore/Cloud/CloudHTTPTransport.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Cloud/CloudProviderClientError.hpp"
#include "CorvaneCore/Cloud/CloudURL.hpp"
#include "CorvaneCore/Foundation/AsciiText.hpp"

namespace corvane {

namespace {

bool cloudTransportIsLoopbackHost(const std::string& host) {
    const auto lower = asciiLowercased(host);
    return lower == "127.0.0.1" || lower == "localhost" || lower == "[::1]";
}

// Time-outs from outside (NaN, negative, absurd) are clamped before any conversion.
double cloudTransportClampedSeconds(double seconds) {
    // Tested first because a clamp passes NaN through, and rounding NaN to an integer has no
    // defined value.
    if (std::isnan(seconds)) return 0;
    return std::clamp(seconds, 0.0, 1.0e6);
}

} // namespace

CloudHTTPResponse CloudHTTPResponse::json(const nlohmann::json& value, int statusCode) {
    std::string body;
    try {
        body = value.dump();
    } catch (const nlohmann::json::exception&) {
        body.clear(); // not serialisable (invalid UTF-8): an empty body
    }
    return {statusCode, {{"Content-Type", "application/json"}}, std::move(body)};
}

CloudHTTPResponse CloudHTTPResponse::json(const std::string& text, int statusCode) {
    return {statusCode, {{"Content-Type", "application/json"}}, text};
}

URLSessionCloudHTTPTransport::URLSessionCloudHTTPTransport(double timeoutSeconds, std::int64_t maximumResponseBytes,
                                                           HttpsSessionConfiguration sessionConfiguration)
    : timeoutSeconds_(timeoutSeconds),
      maximumResponseBytes_(maximumResponseBytes),
      sessionConfiguration_(std::move(sessionConfiguration)) {}

void URLSessionCloudHTTPTransport::checkEndpoint(const std::string& url) {
    const auto parts = splitCloudURL(url);
    const auto scheme = asciiLowercased(parts.scheme);
    // The scheme is compared in lower case, so "HTTPS" passes too.
    const bool allowed = scheme == "https" || (scheme == "http" && cloudTransportIsLoopbackHost(parts.host));
    if (!allowed || parts.host.empty()) throw CloudProviderClientError::insecureEndpointURL(url);
}

std::string URLSessionCloudHTTPTransport::timeoutText(double timeoutSeconds) {
    char buffer[64];
    // Writes the shortest text that reads back as the same double, independent of the locale. The
    // buffer is longer than any such text.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, timeoutSeconds);
    std::string number(buffer, written.ptr);
    // 30 becomes "30.0", while 2.5, "1e+20", "nan" and "inf" stay as they are.
    if (number.find_first_of(".eEn") == std::string::npos) number += ".0";
    return "timed out after " + number + "s";
}

CloudHTTPResponse URLSessionCloudHTTPTransport::send(const CloudHTTPRequest& request) {
    checkEndpoint(request.url);
    const auto parts = splitCloudURL(request.url);

    const double seconds = cloudTransportClampedSeconds(timeoutSeconds_);
    HttpsRequest exchange;
    exchange.url = request.url;
    exchange.expectedHost = parts.host;
    exchange.method = request.method;
    for (const auto& [name, value] : request.headers) exchange.headerLines.push_back(name + ": " + value);
    exchange.body = request.body;
    // The exchange gets a cap of at least 1 byte; a configured cap below 1 is applied after the
    // answer arrives, where any non-empty body is refused.
    exchange.maximumResponseBytes = std::max<std::int64_t>(maximumResponseBytes_, 1);
    // The default 30 s gives 35000 ms here and 30000 ms below; 0 s gives 5000 ms and 1 ms. The
    // clamp limits this value to 1,000,005,000, which fits even a 32-bit long.
    exchange.timeoutMilliseconds = static_cast<long>(std::llround((seconds + 5.0) * 1000.0));
    exchange.connectAndIdleTimeoutMilliseconds = std::max(1L, static_cast<long>(std::llround(seconds * 1000.0)));
    exchange.bodyReading = HttpsBodyReading::everyStatus;
    exchange.allowsPlainHttpToLoopback = true; // checkEndpoint allowed it for loopback hosts only

    auto outcome = performHttpsExchange(exchange, sessionConfiguration_);
    if (auto* failure = std::get_if<HttpsFailure>(&outcome)) {
        // Each kind throws, so the std::get below finds a response.
        switch (failure->kind) {
        case HttpsFailure::Kind::responseTooLarge: throw CloudProviderClientError::invalidResponse();
        case HttpsFailure::Kind::timedOut: throw CloudProviderClientError::transportFailed(timeoutText(timeoutSeconds_));
        case HttpsFailure::Kind::refused:
        case HttpsFailure::Kind::failed: throw CloudProviderClientError::transportFailed(failure->text);
        }
    }
    auto& answer = std::get<HttpsResponse>(outcome);
    if (maximumResponseBytes_ < 1 && !answer.body.empty()) throw CloudProviderClientError::invalidResponse();
    CloudHTTPResponse response;
    response.statusCode = static_cast<int>(answer.statusCode);
    // Names that differ only in case share one key, and the later value replaces the earlier one.
    for (auto& [name, value] : answer.headers) response.headers[asciiLowercased(name)] = std::move(value);
    response.body = std::move(answer.body);
    return response;
}

} // namespace corvane
