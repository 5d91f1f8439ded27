#pragma once

// The backend checklist: ten points of the production backend configuration. Each point is first
// decided by an automatic check (the backend environment, the request contracts, the telemetry
// sanitiser, the update endpoint policy); one that passes its check still passes only when the
// reviewer's backend audit artefact confirms it, and one that fails its check fails whatever the
// artefact says. It contacts no server: requests and addresses are built and judged, never sent.
//
// JSON: keys are the field names; host sets are arrays; absent optional texts are left out and
// may be missing or null when read. Host names read from JSON are taken as written.

#include <array>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Backend/BackendRequest.hpp"
#include "CorvaneCore/Backend/Readiness/ReadinessEvidence.hpp"
#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

enum class BackendReadinessRequirementID {
    accountAPI,
    backendHostAllowlist,
    backendEndpointSurface,
    privacyDeletion,
    telemetryPrivacy,
    diagnosticsUpload,
    malwareSampleSubmission,
    safetyRuleUpdates,
    malwareDatabaseUpdates,
    appUpdateManifest,
};

inline constexpr std::size_t kBackendRequirementCount = 10;

// Declaration order is the order of the report's rows.
inline constexpr EnumTable<BackendReadinessRequirementID, kBackendRequirementCount>
    kBackendReadinessRequirementIDNames{{{
        {BackendReadinessRequirementID::accountAPI, "accountAPI"},
        {BackendReadinessRequirementID::backendHostAllowlist, "backendHostAllowlist"},
        {BackendReadinessRequirementID::backendEndpointSurface, "backendEndpointSurface"},
        {BackendReadinessRequirementID::privacyDeletion, "privacyDeletion"},
        {BackendReadinessRequirementID::telemetryPrivacy, "telemetryPrivacy"},
        {BackendReadinessRequirementID::diagnosticsUpload, "diagnosticsUpload"},
        {BackendReadinessRequirementID::malwareSampleSubmission, "malwareSampleSubmission"},
        {BackendReadinessRequirementID::safetyRuleUpdates, "safetyRuleUpdates"},
        {BackendReadinessRequirementID::malwareDatabaseUpdates, "malwareDatabaseUpdates"},
        {BackendReadinessRequirementID::appUpdateManifest, "appUpdateManifest"},
    }}};
CORVANE_JSON_ENUM(BackendReadinessRequirementID, kBackendReadinessRequirementIDNames)

// reviewRequired is never given by the checklist; met in a decoded report it counts as not passed.
enum class BackendReadinessStatus { passed, failed, reviewRequired };
inline constexpr EnumTable<BackendReadinessStatus, 3> kBackendReadinessStatusNames{{{
    {BackendReadinessStatus::passed, "passed"},
    {BackendReadinessStatus::failed, "failed"},
    {BackendReadinessStatus::reviewRequired, "reviewRequired"},
}}};
CORVANE_JSON_ENUM(BackendReadinessStatus, kBackendReadinessStatusNames)

using BackendReadinessRequirement = Readiness::Requirement<BackendReadinessRequirementID, BackendReadinessStatus>;

struct BackendReadinessInput {
    std::optional<std::string> backendBaseURL; // as supplied, untrimmed
    std::set<std::string> backendAllowedHosts;
    std::optional<std::string> updateBaseURL;  // as supplied, untrimmed
    std::set<std::string> updateAllowedHosts;
    bool diagnosticsUploadEnabled = false;
    bool malwareSampleSubmissionEnabled = false;
    bool telemetryEndpointEnabled = false;
    std::optional<std::string> auditArtifactPath;

    bool operator==(const BackendReadinessInput&) const = default;

    // CORVANE_BACKEND_BASE_URL, CORVANE_BACKEND_ALLOWED_HOSTS, CORVANE_UPDATE_BASE_URL,
    // CORVANE_UPDATE_ALLOWED_HOSTS, CORVANE_DIAGNOSTICS_UPLOAD_ENABLED,
    // CORVANE_MALWARE_SAMPLE_SUBMISSION_ENABLED, CORVANE_TELEMETRY_ENDPOINT_ENABLED and
    // CORVANE_BACKEND_AUDIT_ARTIFACT. A host list that is unset gives the built-in host; one that is
    // set but names no host gives the empty set.
    static BackendReadinessInput fromEnvironment(const Readiness::EnvironmentVariables& variables);

    // Split on ",", each piece trimmed and lower-cased, empty pieces dropped; absent: {fallback}.
    static std::set<std::string> parseHosts(const std::optional<std::string>& value, std::string_view fallback);
};

struct BackendAuditArtifact {
    std::array<bool, kBackendRequirementCount> confirmed{}; // indexed by identifier
    std::string reviewer;
    std::string reviewedAt;
    std::optional<std::string> testedBackendBaseURL; // carried for the reader only
    std::optional<std::string> testedUpdateBaseURL;
    std::vector<std::string> notes;

    bool operator==(const BackendAuditArtifact&) const = default;

    bool confirms(BackendReadinessRequirementID id) const { return confirmed[static_cast<std::size_t>(id)]; }
    bool hasReviewMetadata() const { return Readiness::hasReviewMetadata(reviewer, reviewedAt); }
};

struct BackendReadinessReport {
    Date generatedAt{};
    std::optional<std::string> backendBaseURL;
    std::optional<std::string> updateBaseURL;
    std::optional<std::string> auditArtifactPath;
    std::vector<BackendReadinessRequirement> requirements;

    bool operator==(const BackendReadinessReport&) const = default;

    bool isReadyForProductionBackend() const { return Readiness::allRequirementsPassed(requirements); }
    std::vector<BackendReadinessRequirement> remainingRequirements() const {
        return Readiness::remainingRequirements(requirements);
    }
};

struct BackendReadinessEvaluator {
    static constexpr Readiness::FamilyWording wording{
        "backend", " Provide --backend-audit with an audit artifact generated by production backend, update, "
                   "telemetry, diagnostics, and sample endpoint QA."};

    explicit BackendReadinessEvaluator(BackendRequestFactory requestFactory)
        : requestFactory(std::move(requestFactory)) {}

    BackendRequestFactory requestFactory; // its API version prefixes every request inspected

    static std::string_view title(BackendReadinessRequirementID id);

    // Reads the artefact once; never throws.
    BackendReadinessReport evaluate(const BackendReadinessInput& input, Date now) const;
};

void to_json(Json& json, const BackendReadinessInput& input);
void from_json(const Json& json, BackendReadinessInput& input);
void to_json(Json& json, const BackendAuditArtifact& artifact);
void from_json(const Json& json, BackendAuditArtifact& artifact);
void to_json(Json& json, const BackendReadinessReport& report);
void from_json(const Json& json, BackendReadinessReport& report);

} // namespace corvane
