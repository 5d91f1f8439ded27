#pragma once

// The one operation every backend call goes through: send a request, with or without a bearer
// token, and get the status code and the body as a string map. The transport never judges the
// status: callers do (the account client treats anything outside 200...299 as rejected).
// HTTPSBackendTransport talks to the real backend; InMemoryBackendTransport stands in for it.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Backend/BackendRequest.hpp"

namespace corvane {

struct BackendTransportResponse {
    int statusCode = 0;
    std::map<std::string, std::string> body;

    bool succeeded() const { return statusCode >= 200 && statusCode < 300; }

    bool operator==(const BackendTransportResponse&) const = default;
};

// {"body", "statusCode"}, both required when reading.
void to_json(nlohmann::json& json, const BackendTransportResponse& response);
void from_json(const nlohmann::json& json, BackendTransportResponse& response);

class BackendTransporting {
public:
    virtual ~BackendTransporting() = default;
    // A present token, even an empty one, is sent as "Authorization: Bearer <token>".
    virtual BackendTransportResponse send(const BackendRequest& request, const std::optional<std::string>& bearerToken) = 0;
};

// Answers each endpoint with its scripted response (404 with an empty body when none) and keeps
// every request and token it was given. It never throws and never looks at path or method.
class InMemoryBackendTransport final : public BackendTransporting {
public:
    explicit InMemoryBackendTransport(std::map<BackendEndpoint, BackendTransportResponse> responses = {});

    BackendTransportResponse send(const BackendRequest& request, const std::optional<std::string>& bearerToken) override;

    // Read after the sends have returned.
    std::vector<BackendRequest> requests() const;
    std::vector<std::optional<std::string>> bearerTokens() const;

private:
    mutable std::mutex lock_;
    const std::map<BackendEndpoint, BackendTransportResponse> responses_;
    std::vector<BackendRequest> requests_;
    std::vector<std::optional<std::string>> bearerTokens_;
};

} // namespace corvane
