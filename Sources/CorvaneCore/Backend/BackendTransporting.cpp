/*
 * Converts transport responses to and from JSON and implements the scripted transport. One lock
 * covers both recorded lists, so a send adds its request and its token as a pair and the same
 * index in each list belongs to the same call.
 */
#include "CorvaneCore/Backend/BackendTransporting.hpp"

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

void to_json(nlohmann::json& json, const BackendTransportResponse& response) {
    json = nlohmann::json{{"statusCode", response.statusCode}, {"body", response.body}};
}

void from_json(const nlohmann::json& json, BackendTransportResponse& response) {
    response.statusCode = requireMember<int>(json, "statusCode");
    response.body = requireMember<std::map<std::string, std::string>>(json, "body");
}

InMemoryBackendTransport::InMemoryBackendTransport(std::map<BackendEndpoint, BackendTransportResponse> responses)
    : responses_(std::move(responses)) {}

BackendTransportResponse InMemoryBackendTransport::send(const BackendRequest& request,
                                                        const std::optional<std::string>& bearerToken) {
    std::lock_guard guard(lock_);
    // Recorded before the lookup, so calls that end in the 404 answer are kept too.
    requests_.push_back(request);
    bearerTokens_.push_back(bearerToken);
    const auto scripted = responses_.find(request.endpoint);
    return scripted != responses_.end() ? scripted->second : BackendTransportResponse{404, {}};
}

std::vector<BackendRequest> InMemoryBackendTransport::requests() const {
    // Returns a copy made under the lock. A send that lands between this call and bearerTokens()
    // makes the two lists differ in length.
    std::lock_guard guard(lock_);
    return requests_;
}

std::vector<std::optional<std::string>> InMemoryBackendTransport::bearerTokens() const {
    std::lock_guard guard(lock_);
    return bearerTokens_;
}

} // namespace corvane
