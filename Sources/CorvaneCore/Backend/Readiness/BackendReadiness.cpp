/*
 * Judges whether the account backend and the update service are configured for production and
 * reports one row for each point. Configuration comes from the environment or from JSON; evaluate
 * first derives a backend environment from it, then checks request contracts, host lists,
 * telemetry sanitising, feature switches and update addresses. These checks produce provisional
 * rows, and a last pass over them fails each passing row that the reviewer's audit artefact does
 * not back. The helpers return finished rows and share no mutable state, so the order of the
 * report is set by the order in which evaluate appends them.
 */
#include "CorvaneCore/Backend/Readiness/BackendReadiness.hpp"

#include <algorithm>
#include <map>
#include <variant>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Backend/BackendBuiltInAddresses.hpp"
#include "CorvaneCore/Backend/BackendClientError.hpp"
#include "CorvaneCore/Backend/BackendEnvironment.hpp"
#include "CorvaneCore/Backend/TelemetrySanitizer.hpp"
#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"
#include "CorvaneCore/Safety/RemoteUpdateEndpoint.hpp"
#include "CorvaneCore/Safety/RemoteUpdateFetcher.hpp"

namespace corvane {
namespace {

using BackendID = BackendReadinessRequirementID;
using BackendStatus = BackendReadinessStatus;

// Indexed by the identifier's value in title(), so the order here must follow the enum's
// declaration; a swapped pair would compile and mislabel two rows.
constexpr std::array<std::string_view, kBackendRequirementCount> kBackendTitles{
    "Account API",        "Backend host allowlist",    "Backend endpoint surface", "Account data deletion",
    "Telemetry privacy",  "Diagnostics upload",        "Malware sample submission", "Safety-rule updates",
    "Malware database updates", "App update manifest",
};

// The environment or why there is none.
using BackendEnvironmentResult = std::variant<BackendEnvironment, BackendClientError>;

// Sorts a configuration into a usable environment or one specific error. An absent or blank
// address is "not configured", text that does not parse is an invalid URL, and an address that
// parses but is refused by make keeps the error make raised. The error is returned as a value
// because evaluate still has rows to produce when there is no environment.
BackendEnvironmentResult backendEnvironmentFor(const BackendReadinessInput& input) {
    if (!input.backendBaseURL || trimmedWhitespaceAndNewlines(*input.backendBaseURL).empty()) {
        return BackendClientError::backendNotConfigured();
    }
    // Trimming serves only the blank test above; the parser and the error text get the address
    // exactly as supplied.
    const std::string& text = *input.backendBaseURL;
    const auto address = WebAddress::parse(text);
    if (!address) return BackendClientError::invalidBackendURL(text);
    try {
        return BackendEnvironment::make(*address, input.backendAllowedHosts);
    } catch (const BackendClientError& error) {
        // This handler comes before the general one so that the precise reason reaches the account
        // row; other exceptions are reported as an invalid URL.
        return error;
    } catch (const std::exception&) {
        return BackendClientError::invalidBackendURL(text);
    }
}

// Looks the title up from the identifier, so passing and failing rows for a point carry the same
// title.
BackendReadinessRequirement backendRow(BackendID id, bool passed, std::string detail) {
    return {id, passed ? BackendStatus::passed : BackendStatus::failed, std::string(BackendReadinessEvaluator::title(id)),
            std::move(detail)};
}

// Checks the set of requests as a whole: each known endpoint has at least one request, no path is
// used twice, and each request has a method and a path starting with "/". All three checks run
// before the verdict, so one failing row can report several kinds of finding together.
BackendReadinessRequirement backendEndpointSurfaceRow(const std::vector<BackendRequest>& requests) {
    std::vector<std::string> missing;
    for (const auto kind : kBackendEndpointNames.allCases()) {
        if (std::none_of(requests.begin(), requests.end(),
                         [kind](const BackendRequest& request) { return request.endpoint == kind; })) {
            missing.emplace_back(kBackendEndpointNames.name(kind));
        }
    }
    // The names were collected in declaration order; sorting keeps the detail text the same if the
    // enum is rearranged.
    std::sort(missing.begin(), missing.end());
    std::map<std::string, int> pathUses;
    // Only the path is counted, not the method, so a GET and a POST on one path are duplicates.
    // Requests for /a, /b and /a give counts of 2 and 1, and /a is reported once.
    for (const auto& request : requests) ++pathUses[request.path];
    std::vector<std::string> duplicates; // the map keeps them in ascending order
    for (const auto& [path, uses] : pathUses) {
        if (uses > 1) duplicates.push_back(path);
    }
    std::vector<std::string> invalid;
    for (const auto& request : requests) {
        // An empty path fails the first test as well. Names are added per request, so an endpoint
        // with two malformed requests is listed twice.
        if (!request.path.starts_with("/") || request.method.empty()) {
            invalid.emplace_back(kBackendEndpointNames.name(request.endpoint));
        }
    }
    if (missing.empty() && duplicates.empty() && invalid.empty()) {
        return backendRow(BackendID::backendEndpointSurface, true,
                          "All " + std::to_string(kBackendEndpointNames.entries.size()) +
                              " required account, privacy, telemetry, diagnostics, and sample endpoints have typed "
                              "request contracts.");
    }
    std::string detail;
    // Appends a labelled, comma-separated list and puts "; " before it only when an earlier
    // finding exists. Missing x and y with duplicate /a gives "missing endpoints: x,y; duplicate
    // paths: /a"; an empty list adds nothing, so no stray separator appears.
    const auto addFinding = [&detail](std::string_view label, const std::vector<std::string>& items) {
        if (items.empty()) return;
        if (!detail.empty()) detail += "; ";
        detail += label;
        for (std::size_t i = 0; i < items.size(); ++i) detail += (i ? "," : "") + items[i];
    };
    addFinding("missing endpoints: ", missing);
    addFinding("duplicate paths: ", duplicates);
    addFinding("invalid request definitions: ", invalid);
    return backendRow(BackendID::backendEndpointSurface, false, detail);
}

// Runs a sample event through the sanitiser before looking at the switch, so enabling the endpoint
// cannot pass a sanitiser that lets the path through. It needs no backend address, which is why
// evaluate calls it whether or not the environment is valid.
BackendReadinessRequirement backendTelemetryRow(const BackendReadinessInput& input) {
    const TelemetrySanitizer sanitizer;
    // The event mixes a file path with two other fields. Only the removal of filePath and the
    // sanitiser's own validation decide the outcome; whether the other two survive is not checked.
    const auto event = sanitizer.sanitize(
        "audit", {{"candidateCount", "2"}, {"filePath", "/Users/example/private.txt"}, {"module", "clean"}});
    if (!sanitizer.validate(event) || event.payload.contains("filePath")) {
        return backendRow(BackendID::telemetryPrivacy, false, "Telemetry sanitizer did not remove forbidden path data.");
    }
    return input.telemetryEndpointEnabled
               ? backendRow(BackendID::telemetryPrivacy, true,
                            "Telemetry endpoint is enabled and sanitizer strips forbidden file/path fields.")
               : backendRow(BackendID::telemetryPrivacy, false,
                            "Telemetry sanitizer is present, but production telemetry endpoint enablement evidence is "
                            "missing.");
}

// Ties an update document's kind, which selects its endpoint, to the report row that carries its
// result.
struct BackendUpdateLine {
    RemoteUpdateKind kind;
    BackendID id;
};
// Both the early failure and the normal path walk this list, so the rows come out in the same
// order either way.
constexpr std::array<BackendUpdateLine, 3> kBackendUpdateLines{{
    {RemoteUpdateKind::safetyRules, BackendID::safetyRuleUpdates},
    {RemoteUpdateKind::malwareDatabase, BackendID::malwareDatabaseUpdates},
    {RemoteUpdateKind::appUpdateManifest, BackendID::appUpdateManifest},
}};

// The three update documents on the update base address, judged by the update endpoint policy.
// The paths and byte limits are the update service's own (updateServiceEndpoint).
std::vector<BackendReadinessRequirement> backendUpdateRows(const BackendReadinessInput& input) {
    std::vector<BackendReadinessRequirement> rows;
    // An absent address and one that does not parse both end up as an empty optional and share the
    // failure below.
    const auto base = input.updateBaseURL ? WebAddress::parse(*input.updateBaseURL) : std::nullopt;
    if (!base || !base->scheme() || asciiLowercased(*base->scheme()) != "https") {
        for (const auto& line : kBackendUpdateLines) {
            rows.push_back(backendRow(line.id, false, "Production update base URL is missing or not HTTPS."));
        }
        return rows;
    }
    const RemoteUpdateEndpointPolicy policy{input.updateAllowedHosts, false,
                                            RemoteUpdateEndpointPolicy::standardMaximumAllowedBytes};
    for (const auto& line : kBackendUpdateLines) {
        const RemoteUpdateEndpoint endpoint = updateServiceEndpoint(line.kind, *base);
        // The status applied is read here as acceptance of the endpoint by the policy. For any
        // other status the policy's own message becomes the row's detail.
        const DatabaseUpdateResult verdict = policy.validate(endpoint);
        rows.push_back(verdict.status == DatabaseUpdateStatus::applied
                           ? backendRow(line.id, true, "Update endpoint allowed: " + endpoint.url.text() + ".")
                           : backendRow(line.id, false, verdict.message));
    }
    return rows;
}

} // namespace

std::string_view BackendReadinessEvaluator::title(BackendReadinessRequirementID id) {
    return kBackendTitles[static_cast<std::size_t>(id)];
}

// Splits a comma-separated host list into trimmed, lower-case names. The fallback applies only
// when there is no value at all; a value that is present but names no host gives an empty set. For
// example " API.example.com, ,b.example.com" gives api.example.com and b.example.com.
std::set<std::string> BackendReadinessInput::parseHosts(const std::optional<std::string>& value,
                                                        std::string_view fallback) {
    if (!value) return {std::string(fallback)};
    std::set<std::string> hosts;
    std::size_t start = 0;
    // Equality is allowed because a trailing comma leaves start at the end of the text, where
    // substr is still valid and gives an empty piece.
    while (start <= value->size()) {
        // Capping the search result at the size makes the last piece end with the text. It also
        // ends the loop: an uncapped npos plus one would wrap to 0 and start over. For "a,b" the
        // pieces end at 1 and 3, and start then becomes 4, past the size of 3.
        const std::size_t comma = std::min(value->find(',', start), value->size());
        std::string host = asciiLowercased(trimmedWhitespaceAndNewlines(std::string_view(*value).substr(start, comma - start)));
        // Empty pieces are dropped, and names that differ only in case merge in the set.
        if (!host.empty()) hosts.insert(std::move(host));
        start = comma + 1;
    }
    return hosts;
}

BackendReadinessInput BackendReadinessInput::fromEnvironment(const Readiness::EnvironmentVariables& variables) {
    using Readiness::environmentFlag;
    using Readiness::environmentText;
    // The values are matched to the fields by position. The three flags in a row share one type,
    // so exchanging two of them would compile and enable the wrong feature.
    return {
        environmentText(variables, "CORVANE_BACKEND_BASE_URL"),
        parseHosts(environmentText(variables, "CORVANE_BACKEND_ALLOWED_HOSTS"), kBuiltInBackendHost),
        environmentText(variables, "CORVANE_UPDATE_BASE_URL"),
        parseHosts(environmentText(variables, "CORVANE_UPDATE_ALLOWED_HOSTS"), kBuiltInUpdateHost),
        environmentFlag(variables, "CORVANE_DIAGNOSTICS_UPLOAD_ENABLED"),
        environmentFlag(variables, "CORVANE_MALWARE_SAMPLE_SUBMISSION_ENABLED"),
        environmentFlag(variables, "CORVANE_TELEMETRY_ENDPOINT_ENABLED"),
        environmentText(variables, "CORVANE_BACKEND_AUDIT_ARTIFACT"),
    };
}

// Builds the rows in two stages: each point is first judged from configuration and request
// contracts alone, then the audit artefact is applied to those that passed. Whether or not the
// backend address is usable, the same points are reported in the same order, with "Cannot verify"
// details for those that depend on it. Requests are built only to inspect their fields; none is
// handed to a transport here.
BackendReadinessReport BackendReadinessEvaluator::evaluate(const BackendReadinessInput& input, Date now) const {
    const BackendEnvironmentResult environment = backendEnvironmentFor(input);
    // Null when the variant holds an error. The pointer refers into the local variant, so that
    // must stay alive and unchanged while valid is used.
    const auto* valid = std::get_if<BackendEnvironment>(&environment);
    const auto status = Readiness::loadAuditArtifact<BackendAuditArtifact>(input.auditArtifactPath);

    std::vector<BackendReadinessRequirement> own;
    if (valid) {
        own.push_back(backendRow(BackendID::accountAPI, true, "HTTPS account backend configured at " + valid->baseURL.text() + "."));
        // An address without a host gives an empty name here, which then has to be found in the
        // set like any other.
        const std::string host = asciiLowercased(valid->baseURL.host().value_or(""));
        // The lookup is exact and the host has been lowered, so the set must hold lower-case
        // names, as parseHosts produces.
        const bool allowed = input.backendAllowedHosts.contains(host);
        own.push_back(backendRow(BackendID::backendHostAllowlist, allowed,
                                 "Backend host " + host + (allowed ? " is allowlisted." : " is not allowlisted.")));
        own.push_back(backendEndpointSurfaceRow(requestFactory.productionSurfaceRequests()));
        // The row passes only for a POST whose path contains "/privacy/". The detail states the
        // method and path in both cases, so a failed row shows what was built.
        const BackendRequest deletion = requestFactory.deleteAccountData("acct_audit");
        own.push_back(backendRow(BackendID::privacyDeletion,
                                 deletion.method == "POST" && deletion.path.find("/privacy/") != std::string::npos,
                                 "Account deletion request contract is " + deletion.method + " " + deletion.path + "."));
    } else {
        // A null valid means the variant holds the error alternative, so this get cannot throw.
        const std::string error = std::get<BackendClientError>(environment).what();
        own.push_back(backendRow(BackendID::accountAPI, false, "Account backend is not production-ready: " + error + "."));
        own.push_back(backendRow(BackendID::backendHostAllowlist, false,
                                 "Cannot verify backend host allowlist until the account backend URL is valid."));
        own.push_back(backendRow(BackendID::backendEndpointSurface, false,
                                 "Cannot verify endpoint contracts until the account backend URL is valid."));
        own.push_back(backendRow(BackendID::privacyDeletion, false,
                                 "Cannot verify account deletion contract until the account backend URL is valid."));
    }
    own.push_back(backendTelemetryRow(input));
    // The environment is tested a second time, instead of extending the branch above, so that the
    // telemetry row keeps its place between the deletion and diagnostics rows.
    if (valid) {
        const BackendRequest diagnostics = requestFactory.diagnosticsUpload(
            "support_audit", std::string(64, 'a'), std::string(kBackendSampleConsentToken));
        // The path is tested before the switch, so a wrong contract fails the row even when the
        // upload is enabled. With a correct path, the switch alone decides between passing and
        // missing enablement evidence.
        if (diagnostics.path.find("/support/diagnostics") == std::string::npos) {
            own.push_back(backendRow(BackendID::diagnosticsUpload, false, "Diagnostics upload request contract is missing."));
        } else if (input.diagnosticsUploadEnabled) {
            own.push_back(backendRow(BackendID::diagnosticsUpload, true,
                                     "Diagnostics upload endpoint is enabled and requires consent/redacted archive "
                                     "metadata."));
        } else {
            own.push_back(backendRow(BackendID::diagnosticsUpload, false,
                                     "Diagnostics upload endpoint contract exists, but production enablement evidence "
                                     "is missing."));
        }
        const BackendRequest sample = requestFactory.malwareSampleSubmission(
            "sample_audit", std::string(64, 'b'), std::string(kBackendSampleConsentToken), "signature_audit");
        // Follows the same three-way order as diagnostics: wrong path, then enabled, then contract
        // present but not enabled.
        if (sample.path.find("/guard/malware-samples") == std::string::npos) {
            own.push_back(backendRow(BackendID::malwareSampleSubmission, false,
                                     "Malware sample submission request contract is missing."));
        } else if (input.malwareSampleSubmissionEnabled) {
            own.push_back(backendRow(BackendID::malwareSampleSubmission, true,
                                     "Malware sample submission endpoint is enabled and requires consent/hash "
                                     "metadata."));
        } else {
            own.push_back(backendRow(BackendID::malwareSampleSubmission, false,
                                     "Malware sample submission contract exists, but production enablement evidence is "
                                     "missing."));
        }
    } else {
        own.push_back(backendRow(BackendID::diagnosticsUpload, false,
                                 "Cannot verify diagnostics upload until the account backend URL is valid."));
        own.push_back(backendRow(BackendID::malwareSampleSubmission, false,
                                 "Cannot verify malware sample submission until the account backend URL is valid."));
    }
    for (auto& row : backendUpdateRows(input)) own.push_back(std::move(row));

    // A row that passed its own check still needs the reviewer's confirmation; a failed one keeps
    // its own words, and the artefact cannot lift it.
    for (auto& row : own) {
        // Skipping failed rows keeps the more useful cause, such as a missing address, from being
        // replaced by a remark about the artefact.
        if (row.status != BackendStatus::passed) continue;
        const BackendID id = row.id;
        if (Readiness::evidenceHolds<BackendAuditArtifact>(status,
                                                           [id](const auto& artifact) { return artifact.confirms(id); })) {
            continue;
        }
        row.status = BackendStatus::failed;
        // The row's passing text goes in as the base of the new detail, so it is read before being
        // overwritten. An account row that passed on its address but lacks confirmation turns to
        // failed, with its "HTTPS account backend configured at" text given to the failure
        // wording.
        row.detail = Readiness::auditEvidenceFailure(status, wording, row.detail, kBackendReadinessRequirementIDNames.name(id));
    }
    // The addresses are recorded as supplied, even when they were rejected, so the report shows
    // what was judged.
    return {now, input.backendBaseURL, input.updateBaseURL, input.auditArtifactPath, std::move(own)};
}

// The host sets become JSON arrays in ascending order, so equal inputs give the same text. Absent
// addresses leave their keys out instead of writing null.
void to_json(Json& json, const BackendReadinessInput& input) {
    json = Json::object();
    if (input.backendBaseURL) json["backendBaseURL"] = *input.backendBaseURL;
    json["backendAllowedHosts"] = input.backendAllowedHosts;
    if (input.updateBaseURL) json["updateBaseURL"] = *input.updateBaseURL;
    json["updateAllowedHosts"] = input.updateAllowedHosts;
    json["diagnosticsUploadEnabled"] = input.diagnosticsUploadEnabled;
    json["malwareSampleSubmissionEnabled"] = input.malwareSampleSubmissionEnabled;
    json["telemetryEndpointEnabled"] = input.telemetryEndpointEnabled;
    if (input.auditArtifactPath) json["auditArtifactPath"] = *input.auditArtifactPath;
}

// Both host lists are required members here; the built-in hosts that fromEnvironment falls back on
// play no part. Names are stored as written, without the trimming and lowering that parseHosts
// does, so a document should already hold them in lower case.
void from_json(const Json& json, BackendReadinessInput& input) {
    input.backendBaseURL = optionalMember<std::string>(json, "backendBaseURL");
    input.backendAllowedHosts = requireMember<std::set<std::string>>(json, "backendAllowedHosts");
    input.updateBaseURL = optionalMember<std::string>(json, "updateBaseURL");
    input.updateAllowedHosts = requireMember<std::set<std::string>>(json, "updateAllowedHosts");
    input.diagnosticsUploadEnabled = requireMember<bool>(json, "diagnosticsUploadEnabled");
    input.malwareSampleSubmissionEnabled = requireMember<bool>(json, "malwareSampleSubmissionEnabled");
    input.telemetryEndpointEnabled = requireMember<bool>(json, "telemetryEndpointEnabled");
    input.auditArtifactPath = optionalMember<std::string>(json, "auditArtifactPath");
}

// Every point gets a member, false ones included, because the reader asks for each by name. The
// tested addresses appear only when they were recorded.
void to_json(Json& json, const BackendAuditArtifact& artifact) {
    json = Json::object();
    for (const auto id : kBackendReadinessRequirementIDNames.allCases()) {
        json[std::string(kBackendReadinessRequirementIDNames.name(id))] = artifact.confirms(id);
    }
    json["reviewer"] = artifact.reviewer;
    json["reviewedAt"] = artifact.reviewedAt;
    if (artifact.testedBackendBaseURL) json["testedBackendBaseURL"] = *artifact.testedBackendBaseURL;
    if (artifact.testedUpdateBaseURL) json["testedUpdateBaseURL"] = *artifact.testedUpdateBaseURL;
    json["notes"] = artifact.notes;
}

void from_json(const Json& json, BackendAuditArtifact& artifact) {
    for (const auto id : kBackendReadinessRequirementIDNames.allCases()) {
        // The name is copied into a string to get the terminated text the call takes; the
        // temporary lasts until the call has returned.
        artifact.confirmed[static_cast<std::size_t>(id)] =
            requireMember<bool>(json, std::string(kBackendReadinessRequirementIDNames.name(id)).c_str());
    }
    artifact.reviewer = requireMember<std::string>(json, "reviewer");
    artifact.reviewedAt = requireMember<std::string>(json, "reviewedAt");
    artifact.testedBackendBaseURL = optionalMember<std::string>(json, "testedBackendBaseURL");
    artifact.testedUpdateBaseURL = optionalMember<std::string>(json, "testedUpdateBaseURL");
    artifact.notes = requireMember<std::vector<std::string>>(json, "notes");
}

// Holds the rows after the artefact has been applied, so a row's status and detail are the final
// ones.
void to_json(Json& json, const BackendReadinessReport& report) {
    json = Json::object();
    json["generatedAt"] = dateJson(report.generatedAt);
    if (report.backendBaseURL) json["backendBaseURL"] = *report.backendBaseURL;
    if (report.updateBaseURL) json["updateBaseURL"] = *report.updateBaseURL;
    if (report.auditArtifactPath) json["auditArtifactPath"] = *report.auditArtifactPath;
    json["requirements"] = report.requirements;
}

// Restores a stored result without running any check again; statuses and details are those in the
// document.
void from_json(const Json& json, BackendReadinessReport& report) {
    report.generatedAt = requireDate(json, "generatedAt");
    report.backendBaseURL = optionalMember<std::string>(json, "backendBaseURL");
    report.updateBaseURL = optionalMember<std::string>(json, "updateBaseURL");
    report.auditArtifactPath = optionalMember<std::string>(json, "auditArtifactPath");
    report.requirements = requireMember<std::vector<BackendReadinessRequirement>>(json, "requirements");
}

} // namespace corvane
