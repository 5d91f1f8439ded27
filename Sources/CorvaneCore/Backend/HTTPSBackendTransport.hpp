#pragma once

// The backend transport over the shared HTTPS exchange (Platform/HttpsTransport), with the
// backend's policy on top:
//   * the request path is resolved against the base address (a path of the base is replaced),
//     and the result must be https with a host in the environment's allowed set, checked on
//     every send, whatever the environment was read from;
//   * "Accept" and "Content-Type" "application/json", "User-Agent" "Corvane/1", "Authorization"
//     "Bearer <token>" when a token is given (even an empty one), then the request's own headers,
//     each replacing a fixed one of the same name (names compared ignoring case);
//   * a non-empty body map is sent as a compact JSON object; an empty one sends no body;
//   * redirects are never followed: a 3xx comes back like any other status;
//   * the body of any status is read under the cap and decoded into a string map (other JSON
//     values become their JSON text; a body that is not a JSON object becomes the empty map);
//   * send() blocks for at most timeoutSeconds; no answer by then is invalidHTTPResponse.
// Errors: BackendClientError for the cases above, BackendConnectionError with libcurl's text for
// network and TLS failures, CorvaneError for a request the exchange refuses to send (a header
// holding a line break, a method that is not a token). Each send uses a fresh handle: nothing is
// cached or kept.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "CorvaneCore/Backend/BackendEnvironment.hpp"
#include "CorvaneCore/Backend/BackendTransporting.hpp"
#include "CorvaneCore/Platform/HttpsTransport.hpp"

namespace corvane {

class HTTPSBackendTransport final : public BackendTransporting {
public:
    HTTPSBackendTransport(BackendEnvironment environment, double timeoutSeconds, std::int64_t maximumResponseBytes,
                          HttpsSessionConfiguration sessionConfiguration = {});

    // Throws invalidResponseLimit for a cap below 1 or at the largest 64-bit integer before
    // anything else is looked at.
    BackendTransportResponse send(const BackendRequest& request, const std::optional<std::string>& bearerToken) override;

    // The exchange send() performs: throws disallowedBackendHost with the resolved host as
    // written, or "unknown" when no address can be formed.
    HttpsRequest makeURLRequest(const BackendRequest& request, const std::optional<std::string>& bearerToken) const;

    // The answer's body as a string map: strings as they are, other members as their JSON text
    // ({"count": 3} gives "3"); empty data gives the empty map. Anything but a JSON object, or
    // JSON nested past the depth limit, throws responseDecodingFailed.
    static std::map<std::string, std::string> decodeBody(const std::string& data);

    const BackendEnvironment& environment() const { return environment_; }
    double timeoutSeconds() const { return timeoutSeconds_; }
    std::int64_t maximumResponseBytes() const { return maximumResponseBytes_; }
    const HttpsSessionConfiguration& sessionConfiguration() const { return sessionConfiguration_; }

private:
    BackendEnvironment environment_;
    double timeoutSeconds_;
    std::int64_t maximumResponseBytes_;
    HttpsSessionConfiguration sessionConfiguration_;
};

} // namespace corvane
