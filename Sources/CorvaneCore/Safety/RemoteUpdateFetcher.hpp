#pragma once

// Fetching the bytes of one update endpoint: signed safety rules, the malware database or the
// application's update manifest. The fetcher never interprets what it returns; consumers verify
// the signed envelope themselves.
//
// Every endpoint passes the endpoint policy before anything is touched. A local file (only when
// the policy allows file addresses) is read through the bounded reader; everything else goes
// over HTTPS through the shared transport (Platform/HttpsTransport), with this policy on top:
//   * https only, certificate and host-name verification always on (the transport's rules);
//   * a redirect is followed only when its target passes the same policy again (HTTPS, a host on
//     the allow-list, never a file); anything else ends the fetch, and at most
//     maximumRedirects hops are taken;
//   * the byte cap holds while the body streams: an announced length above the cap stops the
//     transfer before any body is read, and a body without a length is cut off as soon as the
//     cap would be passed, so no more than the cap is ever held;
//   * one time-out bounds the whole fetch, redirects included;
//   * "User-Agent: Corvane/1", and no cached copy is asked for.
//
// fetch() blocks the calling thread until the outcome is known and never throws: every refusal
// and failure is a result with status rejected and one sentence.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Platform/HttpsTransport.hpp"
#include "CorvaneCore/Safety/DatabaseUpdateResults.hpp"
#include "CorvaneCore/Safety/RemoteUpdateEndpoint.hpp"

namespace corvane {

struct RemoteUpdateFetchResult {
    RemoteUpdateEndpoint endpoint;                            // as asked for, unchanged
    DatabaseUpdateStatus status = DatabaseUpdateStatus::rejected; // applied or rejected, never rolledBack
    std::optional<std::string> data;                           // present exactly when applied
    std::string message;                                       // one sentence

    bool operator==(const RemoteUpdateFetchResult&) const = default;
};

// How the HTTPS transfers of a fetcher are made: the shared transport's configuration (a CA file
// to trust instead of the system store, a proxy).
using RemoteUpdateSessionConfiguration = HttpsSessionConfiguration;

struct RemoteUpdateFetcher {
    // More hops than this end the fetch.
    static constexpr int maximumRedirects = 5;
    // The one User-Agent every request carries.
    static constexpr const char* userAgent = "Corvane/1";

    RemoteUpdateEndpointPolicy policy;
    double timeoutSeconds = 0; // bounds the whole fetch; NaN or <= 0 times out at once
    RemoteUpdateSessionConfiguration sessionConfiguration;

    RemoteUpdateFetchResult fetch(const RemoteUpdateEndpoint& endpoint) const;
};

// The endpoint of a kind on an update service: the kind's relative path appended to the base
// address as path components (with or without a trailing slash the same; a path in the base
// stays in front; a query or fragment of the base stays at the end), with the kind's byte limit.
RemoteUpdateEndpoint updateServiceEndpoint(RemoteUpdateKind kind, const WebAddress& baseURL);

// {"endpoint", "status", "data" (standard Base64, left out when absent), "message"}.
void to_json(Json& json, const RemoteUpdateFetchResult& result);
void from_json(const Json& json, RemoteUpdateFetchResult& result);

} // namespace corvane
