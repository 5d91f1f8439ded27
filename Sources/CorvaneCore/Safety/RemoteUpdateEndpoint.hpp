#pragma once

// Where signed content may come from. An endpoint names one downloadable document and the most
// bytes that may be read from it; the endpoint policy decides whether it may be used at all:
// a byte limit within the ceiling, local files only when allowed, otherwise HTTPS to a host on an
// exact lower-case allow-list. The verdict is a DatabaseUpdateResult (applied or rejected) with
// one sentence. The same check guards the package and release-notes addresses of a signed update
// manifest.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Safety/DatabaseUpdateResults.hpp"
#include "CorvaneCore/Safety/WebAddress.hpp"

namespace corvane {

enum class RemoteUpdateKind { safetyRules, malwareDatabase, appUpdateManifest };

inline constexpr EnumTable<RemoteUpdateKind, 3> kRemoteUpdateKindNames{{{
    {RemoteUpdateKind::safetyRules, "safetyRules"},
    {RemoteUpdateKind::malwareDatabase, "malwareDatabase"},
    {RemoteUpdateKind::appUpdateManifest, "appUpdateManifest"},
}}};

std::string_view toString(RemoteUpdateKind kind);
std::optional<RemoteUpdateKind> parseRemoteUpdateKind(std::string_view rawValue);
// Where the update service keeps the document: "v1/updates/safety-rules.json", ...
std::string_view relativePath(RemoteUpdateKind kind);
// The byte limit of an endpoint formed for the kind: 5 MiB, 50 MiB, 1 MiB.
std::int64_t byteLimit(RemoteUpdateKind kind);

CORVANE_JSON_ENUM(RemoteUpdateKind, kRemoteUpdateKindNames)

struct RemoteUpdateEndpoint {
    RemoteUpdateKind kind = RemoteUpdateKind::safetyRules;
    WebAddress url;               // an HTTPS address, or a file address for local audits
    std::int64_t maximumBytes = 0; // must lie in 1 ... the policy's ceiling

    bool operator==(const RemoteUpdateEndpoint&) const = default;
};

struct RemoteUpdateEndpointPolicy {
    // The ceiling the system's builders use for every policy: 1 GiB.
    static constexpr std::int64_t standardMaximumAllowedBytes = 1'073'741'824;

    std::set<std::string> allowedHosts; // lower-case host names; entries are not normalised
    bool allowLocalFileURLs = false;
    std::int64_t maximumAllowedBytes = standardMaximumAllowedBytes;

    bool operator==(const RemoteUpdateEndpointPolicy&) const = default;

    // First match wins: size limit, file address, scheme, host. Pure; the kind is not consulted.
    DatabaseUpdateResult validate(const RemoteUpdateEndpoint& endpoint) const;
};

void to_json(Json& json, const RemoteUpdateEndpoint& endpoint);
void from_json(const Json& json, RemoteUpdateEndpoint& endpoint);

} // namespace corvane
