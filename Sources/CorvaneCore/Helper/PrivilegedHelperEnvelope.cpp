/*
 * Converts the privileged helper's request envelope and its response to and from JSON, and the
 * response status to and from its name. Both decoders fill a local value and move it into the
 * caller's object as the last step, so a missing or wrong member that throws leaves that object
 * unchanged.
 */
#include "CorvaneCore/Helper/PrivilegedHelperEnvelope.hpp"

#include <nlohmann/json.hpp>

namespace corvane {

void to_json(Json& json, const PrivilegedHelperExecutionRequest& envelope) {
    json = Json{{"id", envelope.id},
                {"request", envelope.request},
                {"dryRun", envelope.dryRun},
                {"allowPermanentDelete", envelope.allowPermanentDelete},
                {"clientIdentifier", envelope.clientIdentifier}};
}

void from_json(const Json& json, PrivilegedHelperExecutionRequest& envelope) {
    if (!json.is_object()) throw CorvaneError("Expected a JSON object for a privileged helper envelope.");
    PrivilegedHelperExecutionRequest decoded;
    // Without an "id" member the envelope keeps the id its default construction gave it.
    if (hasMember(json, "id")) decoded.id = requireUUID(json, "id");
    decoded.request = requireMember<PrivilegedHelperRequest>(json, "request");
    // Absent flags take the cautious value: an envelope holding only "request" decodes as a dry
    // run with permanent deletion not allowed. A caller that wants real changes has to send
    // "dryRun" as false.
    decoded.dryRun = optionalMember<bool>(json, "dryRun").value_or(true);
    decoded.allowPermanentDelete = optionalMember<bool>(json, "allowPermanentDelete").value_or(false);
    decoded.clientIdentifier = optionalMember<std::string>(json, "clientIdentifier")
                                   .value_or(std::string(PrivilegedHelperExecutionRequest::defaultClientIdentifier));
    envelope = std::move(decoded);
}

std::string_view toString(PrivilegedHelperResponseStatus status) {
    return kPrivilegedHelperResponseStatusNames.name(status);
}

std::optional<PrivilegedHelperResponseStatus> parsePrivilegedHelperResponseStatus(std::string_view rawValue) {
    return kPrivilegedHelperResponseStatusNames.parse(rawValue);
}

void to_json(Json& json, const PrivilegedHelperResponse& response) {
    json = Json{{"requestID", response.requestID},
                {"generatedAt", dateJson(response.generatedAt)},
                {"status", response.status},
                {"decision", response.decision},
                {"message", response.message}};
    // A result that isn't there is left out rather than written as null, and the decoder reads
    // both results as optional members to match.
    if (response.actionResult) json["actionResult"] = *response.actionResult;
    if (response.maintenanceResult) json["maintenanceResult"] = *response.maintenanceResult;
}

void from_json(const Json& json, PrivilegedHelperResponse& response) {
    if (!json.is_object()) throw CorvaneError("Expected a JSON object for a privileged helper response.");
    PrivilegedHelperResponse decoded;
    // Required here, unlike the envelope's own id, since a made-up value could not tell which
    // request the response answers.
    decoded.requestID = requireUUID(json, "requestID");
    decoded.generatedAt = requireDate(json, "generatedAt");
    decoded.status = requireMember<PrivilegedHelperResponseStatus>(json, "status");
    decoded.decision = requireMember<PrivilegedHelperDecision>(json, "decision");
    decoded.actionResult = optionalMember<ActionExecutionResult>(json, "actionResult");
    decoded.maintenanceResult = optionalMember<MaintenanceExecutionResult>(json, "maintenanceResult");
    decoded.message = requireMember<std::string>(json, "message");
    response = std::move(decoded);
}

} // namespace corvane
