#pragma once

// An in-memory transport that answers from canned routes without any network, for callers'
// tests and front ends that replay a provider. Routes match by method (upper-cased) and exact URL
// path, first route first; a route answers its responses in turn and then repeats its last one.
// Unmatched requests get 404 {"error":"no scripted route"}. Every request is recorded, matched
// or not.

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "CorvaneCore/Cloud/CloudHTTPTransport.hpp"

namespace corvane {

class ScriptedCloudHTTPTransport final : public CloudHTTPTransporting {
public:
    struct Route {
        Route(std::string method, std::string path, std::vector<CloudHTTPResponse> responses);

        std::string method; // upper-cased
        std::string path;
        std::vector<CloudHTTPResponse> responses; // at least one
    };

    explicit ScriptedCloudHTTPTransport(std::vector<Route> routes);

    CloudHTTPResponse send(const CloudHTTPRequest& request) override;
    std::size_t requestCount(const std::string& method, const std::string& path) const;
    std::vector<CloudHTTPRequest> requests() const;

private:
    struct MutableRoute {
        Route route;
        std::size_t index = 0;
    };

    mutable std::mutex lock_;
    std::vector<MutableRoute> routes_;
    std::vector<CloudHTTPRequest> requests_;
};

} // namespace corvane
