#pragma once

// The HTTP layer under the cloud connectors and their OAuth sign-in. A transport returns every
// HTTP answer, whatever its status, as a response; it throws only when no usable answer arrived,
// and then always a CloudProviderClientError (insecureEndpointURL, transportFailed,
// invalidResponse).
//
// URLSessionCloudHTTPTransport is the production transport: the cloud policy on top of the one
// shared HTTPS exchange (Platform/HttpsTransport):
//   * credentials go to https addresses only; the loopback hosts 127.0.0.1, localhost and [::1]
//     may also use plain http, never another scheme (a file:// or ftp:// URL is refused) and
//     nothing is sent for a refused URL;
//   * "User-Agent: Corvane/1" unless the request names its own;
//   * redirects are returned, never followed;
//   * the connection and every silence are bounded by `timeoutSeconds`, the whole exchange by it
//     plus 5 s ("timed out after 30.0s");
//   * a body above `maximumResponseBytes` (announced or not) is invalidResponse, and no more than
//     the cap is ever held while it streams.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Platform/HttpsTransport.hpp"

namespace corvane {

struct CloudHTTPRequest {
    std::string url; // absolute, query included
    std::string method = "GET";
    std::map<std::string, std::string> headers;
    std::optional<std::string> body; // bytes; absent: no body

    bool operator==(const CloudHTTPRequest&) const = default;
};

struct CloudHTTPResponse {
    int statusCode = 0;
    std::map<std::string, std::string> headers; // names lower-cased by the production transport
    std::string body;

    bool operator==(const CloudHTTPResponse&) const = default;
    bool succeeded() const { return statusCode >= 200 && statusCode < 300; }

    // Canned answers with exactly "Content-Type: application/json": the value serialised with
    // sorted keys, or the text as it is.
    static CloudHTTPResponse json(const nlohmann::json& value, int statusCode = 200);
    static CloudHTTPResponse json(const std::string& text, int statusCode = 200);
};

class CloudHTTPTransporting {
public:
    virtual ~CloudHTTPTransporting() = default;
    // Safe to call from several threads at once.
    virtual CloudHTTPResponse send(const CloudHTTPRequest& request) = 0;
};

class URLSessionCloudHTTPTransport final : public CloudHTTPTransporting {
public:
    static constexpr double defaultTimeoutSeconds = 30;
    static constexpr std::int64_t defaultMaximumResponseBytes = 8'388'608;

    explicit URLSessionCloudHTTPTransport(double timeoutSeconds = defaultTimeoutSeconds,
                                          std::int64_t maximumResponseBytes = defaultMaximumResponseBytes,
                                          HttpsSessionConfiguration sessionConfiguration = {});

    double timeoutSeconds() const { return timeoutSeconds_; }
    std::int64_t maximumResponseBytes() const { return maximumResponseBytes_; }
    const HttpsSessionConfiguration& sessionConfiguration() const { return sessionConfiguration_; }

    CloudHTTPResponse send(const CloudHTTPRequest& request) override;

    // Throws insecureEndpointURL unless the URL may carry credentials (see above).
    static void checkEndpoint(const std::string& url);
    // "timed out after " + the seconds with at least one fractional digit + "s".
    static std::string timeoutText(double timeoutSeconds);

private:
    double timeoutSeconds_;
    std::int64_t maximumResponseBytes_;
    HttpsSessionConfiguration sessionConfiguration_;
};

} // namespace corvane
