#pragma once

// The contract between the app and the product backend: which operations exist, how one call is
// described before it is sent (plain data; the HTTPS transport turns it into a request), and how
// each call is built. Every call is a POST of a flat JSON object of strings to
// "/" + apiVersion + the operation's path. Builders never trim, fold or check their arguments.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/EnumTable.hpp"

namespace corvane {

struct PrivacyPreservingTelemetryEvent;

enum class BackendEndpoint {
    accountSignIn,
    telemetry,
    deleteAccountData,
    diagnosticsUpload,
    malwareSampleSubmission,
};

inline constexpr EnumTable<BackendEndpoint, 5> kBackendEndpointNames{{{
    {BackendEndpoint::accountSignIn, "accountSignIn"},
    {BackendEndpoint::telemetry, "telemetry"},
    {BackendEndpoint::deleteAccountData, "deleteAccountData"},
    {BackendEndpoint::diagnosticsUpload, "diagnosticsUpload"},
    {BackendEndpoint::malwareSampleSubmission, "malwareSampleSubmission"},
}}};

std::string_view toString(BackendEndpoint endpoint);
std::optional<BackendEndpoint> parseBackendEndpoint(std::string_view rawValue);

CORVANE_JSON_ENUM(BackendEndpoint, kBackendEndpointNames)

struct BackendRequest {
    BackendEndpoint endpoint = BackendEndpoint::accountSignIn;
    std::string method;                         // "POST" for every built request
    std::string path;                           // "/" + version + suffix, resolved against the base address
    std::map<std::string, std::string> headers; // extra headers; none on built requests
    std::map<std::string, std::string> body;    // the JSON body's members

    bool operator==(const BackendRequest&) const = default;
};

// {"body", "endpoint", "headers", "method", "path"}, every key required when reading.
void to_json(nlohmann::json& json, const BackendRequest& request);
void from_json(const nlohmann::json& json, BackendRequest& request);

struct BackendRequestFactory {
    std::string apiVersion; // "v1" in the app; not checked

    BackendRequest accountSignIn(const std::string& email, const std::string& authorizationCode) const;
    BackendRequest deleteAccountData(const std::string& accountID) const;
    // The body is exactly the event's payload; the name travels only as a sanitised "event" entry.
    BackendRequest telemetry(const PrivacyPreservingTelemetryEvent& event) const;
    BackendRequest diagnosticsUpload(const std::string& supportBundleID, const std::string& redactedArchiveSHA256,
                                     const std::string& consentToken) const;
    // "signatureID" is sent only when given (an empty one counts as given).
    BackendRequest malwareSampleSubmission(const std::string& sampleID, const std::string& archiveSHA256,
                                           const std::string& consentToken,
                                           const std::optional<std::string>& signatureID) const;

    // One sample request per endpoint, in endpoint order, describing the whole backend surface
    // (the backend readiness checklist lists and judges these).
    std::vector<BackendRequest> productionSurfaceRequests() const;
};

// The fixed sample values of productionSurfaceRequests().
inline constexpr std::string_view kBackendSampleEmail = "audit@corvane.example";
inline constexpr std::string_view kBackendSampleAuthorizationCode = "audit-code";
inline constexpr std::string_view kBackendSampleConsentToken = "consent_audit";

} // namespace corvane
