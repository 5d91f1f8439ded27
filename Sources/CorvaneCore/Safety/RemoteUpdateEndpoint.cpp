/*
 * Maps each update kind to its service path and byte limit, judges endpoints against a policy, and
 * converts endpoints to and from JSON. In validate(), the status applied means only that the
 * address may be used; nothing has been fetched at that point.
 */
#include "CorvaneCore/Safety/RemoteUpdateEndpoint.hpp"

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/JsonIntegers.hpp"

namespace corvane {

std::string_view toString(RemoteUpdateKind kind) { return kRemoteUpdateKindNames.name(kind); }

std::optional<RemoteUpdateKind> parseRemoteUpdateKind(std::string_view rawValue) {
    return kRemoteUpdateKindNames.parse(rawValue);
}

std::string_view relativePath(RemoteUpdateKind kind) {
    switch (kind) {
    case RemoteUpdateKind::safetyRules: return "v1/updates/safety-rules.json";
    case RemoteUpdateKind::malwareDatabase: return "v1/updates/malware-database.json";
    case RemoteUpdateKind::appUpdateManifest: return "v1/updates/appcast.json";
    }
    return {};
}

std::int64_t byteLimit(RemoteUpdateKind kind) {
    switch (kind) {
    case RemoteUpdateKind::safetyRules: return 5'242'880;
    case RemoteUpdateKind::malwareDatabase: return 52'428'800;
    case RemoteUpdateKind::appUpdateManifest: return 1'048'576;
    }
    // Reached only by a value outside the enum. A limit of 0 then fails validate(), which asks for
    // at least 1.
    return 0;
}

DatabaseUpdateResult RemoteUpdateEndpointPolicy::validate(const RemoteUpdateEndpoint& endpoint) const {
    const auto rejected = [](const char* message) {
        return DatabaseUpdateResult{DatabaseUpdateStatus::rejected, std::nullopt, message};
    };
    // Tested first, so the limit binds file addresses too. Both ends are allowed: with the
    // standard ceiling 1'073'741'824 passes and one byte more is refused.
    if (endpoint.maximumBytes < 1 || endpoint.maximumBytes > maximumAllowedBytes) {
        return rejected("Update endpoint size limit is invalid.");
    }
    if (endpoint.url.isFileURL()) {
        if (allowLocalFileURLs) {
            return {DatabaseUpdateStatus::applied, std::nullopt, "Local file URL accepted for local update audit endpoint."};
        }
        return rejected("Local file URLs are not allowed for production update endpoints.");
    }
    if (endpoint.url.scheme() != "https") return rejected("Update endpoints must use HTTPS.");
    const auto& host = endpoint.url.host();
    if (!host) return rejected("Update endpoint host is not allowlisted.");
    // Only the address side is lower-cased, so an entry containing capitals can never match. The
    // whole name is compared, so a subdomain needs an entry of its own.
    if (!allowedHosts.contains(asciiLowercased(*host))) return rejected("Update endpoint host is not allowlisted.");
    return {DatabaseUpdateStatus::applied, std::nullopt, "Update endpoint is allowed."};
}

void to_json(Json& json, const RemoteUpdateEndpoint& endpoint) {
    json = Json::object();
    json["kind"] = endpoint.kind;
    json["url"] = endpoint.url;
    json["maximumBytes"] = endpoint.maximumBytes;
}

// The byte limit is not range-checked here: a document with "maximumBytes" 0 still loads, and
// validate() refuses the endpoint later.
void from_json(const Json& json, RemoteUpdateEndpoint& endpoint) {
    endpoint.kind = requireMember<RemoteUpdateKind>(json, "kind");
    endpoint.url = requireMember<WebAddress>(json, "url");
    endpoint.maximumBytes = requireInt64(json, "maximumBytes");
}

} // namespace corvane
