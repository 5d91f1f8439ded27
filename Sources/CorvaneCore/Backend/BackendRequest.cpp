/*
 * Builds the description of each backend call as plain data and converts it to and from JSON. The
 * factory's methods each pick an endpoint, a path suffix and the body members, and backendPost()
 * puts these together, so the method, the version prefix and the empty header map are decided in
 * one place. Nothing is sent or checked here. The factory's only state is its version text, so the
 * same arguments give equal requests.
 */
#include "CorvaneCore/Backend/BackendRequest.hpp"

#include <nlohmann/json.hpp>

#include "CorvaneCore/Backend/TelemetrySanitizer.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

std::string_view toString(BackendEndpoint endpoint) { return kBackendEndpointNames.name(endpoint); }

// Goes through the same name table as toString() and the JSON form, so a renamed entry changes all
// of them together.
std::optional<BackendEndpoint> parseBackendEndpoint(std::string_view rawValue) {
    return kBackendEndpointNames.parse(rawValue);
}

void to_json(nlohmann::json& json, const BackendRequest& request) {
    json = nlohmann::json{{"endpoint", request.endpoint},
                          {"method", request.method},
                          {"path", request.path},
                          {"headers", request.headers},
                          {"body", request.body}};
}

void from_json(const nlohmann::json& json, BackendRequest& request) {
    using StringMap = std::map<std::string, std::string>;
    // Fields are assigned one at a time, so a read that fails partway leaves the earlier ones
    // already overwritten.
    request.endpoint = requireMember<BackendEndpoint>(json, "endpoint");
    request.method = requireMember<std::string>(json, "method");
    request.path = requireMember<std::string>(json, "path");
    request.headers = requireMember<StringMap>(json, "headers");
    request.body = requireMember<StringMap>(json, "body");
}

namespace {

BackendRequest backendPost(BackendEndpoint endpoint, const std::string& apiVersion, std::string_view suffix,
                    std::map<std::string, std::string> body) {
    // The values are matched to BackendRequest's fields by position, so reordering that struct's
    // fields breaks this line. With version "v1" and suffix "/telemetry" the path becomes
    // "/v1/telemetry"; the suffix must bring its own leading slash.
    return {endpoint, "POST", "/" + apiVersion + std::string(suffix), {}, std::move(body)};
}

} // namespace

BackendRequest BackendRequestFactory::accountSignIn(const std::string& email, const std::string& authorizationCode) const {
    return backendPost(BackendEndpoint::accountSignIn, apiVersion, "/account/sign-in",
                {{"email", email}, {"authorizationCode", authorizationCode}});
}

BackendRequest BackendRequestFactory::deleteAccountData(const std::string& accountID) const {
    return backendPost(BackendEndpoint::deleteAccountData, apiVersion, "/privacy/delete-account-data", {{"accountID", accountID}});
}

BackendRequest BackendRequestFactory::telemetry(const PrivacyPreservingTelemetryEvent& event) const {
    // Only the payload is copied; the event's separate name is not read here, so a payload without
    // an "event" entry is sent without one.
    return backendPost(BackendEndpoint::telemetry, apiVersion, "/telemetry", event.payload);
}

BackendRequest BackendRequestFactory::diagnosticsUpload(const std::string& supportBundleID,
                                                        const std::string& redactedArchiveSHA256,
                                                        const std::string& consentToken) const {
    return backendPost(BackendEndpoint::diagnosticsUpload, apiVersion, "/support/diagnostics",
                {{"supportBundleID", supportBundleID},
                 {"redactedArchiveSHA256", redactedArchiveSHA256},
                 {"consentToken", consentToken}});
}

BackendRequest BackendRequestFactory::malwareSampleSubmission(const std::string& sampleID, const std::string& archiveSHA256,
                                                              const std::string& consentToken,
                                                              const std::optional<std::string>& signatureID) const {
    std::map<std::string, std::string> body{
        {"sampleID", sampleID}, {"archiveSHA256", archiveSHA256}, {"consentToken", consentToken}};
    // The key is left out altogether when there is no signature, because the body is a map of
    // strings and has no way to say null.
    if (signatureID) body["signatureID"] = *signatureID;
    return backendPost(BackendEndpoint::malwareSampleSubmission, apiVersion, "/guard/malware-samples", std::move(body));
}

std::vector<BackendRequest> BackendRequestFactory::productionSurfaceRequests() const {
    const std::string consent(kBackendSampleConsentToken);
    // The list is written out by hand, so a new endpoint must be added here as well as to the enum
    // and its name table.
    return {
        accountSignIn(std::string(kBackendSampleEmail), std::string(kBackendSampleAuthorizationCode)),
        telemetry(PrivacyPreservingTelemetryEvent{"audit", {{"event", "audit"}}}),
        deleteAccountData("acct_audit"),
        diagnosticsUpload("support_audit", std::string(64, 'a'), consent),
        malwareSampleSubmission("sample_audit", std::string(64, 'b'), consent, std::string("signature_audit")),
    };
}

} // namespace corvane
