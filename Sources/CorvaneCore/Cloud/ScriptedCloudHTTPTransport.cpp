/*
 * Replays canned responses and keeps a log of what was asked. One mutex guards both the log and
 * every route's position, so send() and the two readers can be called from several threads, and
 * concurrent requests to one route each take their own turn.
 */
#include "CorvaneCore/Cloud/ScriptedCloudHTTPTransport.hpp"

#include <algorithm>
#include <utility>

#include "CorvaneCore/Cloud/CloudURL.hpp"
#include "CorvaneCore/Foundation/AsciiText.hpp"

namespace corvane {

ScriptedCloudHTTPTransport::Route::Route(std::string method, std::string path, std::vector<CloudHTTPResponse> responses)
    : method(asciiUppercased(method)), path(std::move(path)), responses(std::move(responses)) {
    // The "this->" matters: the plain name is the parameter, already moved from. Having at least
    // one response keeps size() - 1 in send() from wrapping round.
    if (this->responses.empty()) this->responses.push_back(CloudHTTPResponse{404, {}, R"({"error":"no scripted route"})"});
}

ScriptedCloudHTTPTransport::ScriptedCloudHTTPTransport(std::vector<Route> routes) {
    for (auto& route : routes) routes_.push_back(MutableRoute{std::move(route), 0});
}

CloudHTTPResponse ScriptedCloudHTTPTransport::send(const CloudHTTPRequest& request) {
    std::lock_guard guard(lock_);
    requests_.push_back(request);
    const auto method = asciiUppercased(request.method);
    // Only the path is compared, so the pages of a listing, which differ in their query, share one
    // route.
    const auto path = splitCloudURL(request.url).path;
    for (auto& entry : routes_) {
        if (entry.route.method != method || entry.route.path != path) continue;
        // With two responses, calls at index 0, 1 and 2 answer with positions 0, 1 and 1.
        const auto position = std::min(entry.index, entry.route.responses.size() - 1);
        ++entry.index;
        return entry.route.responses[position];
    }
    return CloudHTTPResponse{404, {}, R"({"error":"no scripted route"})"};
}

std::size_t ScriptedCloudHTTPTransport::requestCount(const std::string& method, const std::string& path) const {
    std::lock_guard guard(lock_);
    const auto wanted = asciiUppercased(method);
    return static_cast<std::size_t>(std::count_if(requests_.begin(), requests_.end(), [&](const CloudHTTPRequest& r) {
        return asciiUppercased(r.method) == wanted && splitCloudURL(r.url).path == path;
    }));
}

std::vector<CloudHTTPRequest> ScriptedCloudHTTPTransport::requests() const {
    std::lock_guard guard(lock_);
    return requests_;
}

} // namespace corvane
