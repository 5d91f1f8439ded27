/*
 * Converts helper requests and decisions to and from JSON and ties each operation to the removal
 * behaviour it stands for. Operation names go through one table in both directions, so the text
 * written is the text read back. Reading builds a complete local record first and assigns it to
 * the caller's object last, so a throw midway leaves that object as it was.
 */
#include "CorvaneCore/Helper/PrivilegedHelperRequest.hpp"

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/JsonIntegers.hpp"

namespace corvane {

std::string_view toString(PrivilegedHelperOperation operation) {
    return kPrivilegedHelperOperationNames.name(operation);
}

std::optional<PrivilegedHelperOperation> parsePrivilegedHelperOperation(std::string_view rawValue) {
    return kPrivilegedHelperOperationNames.parse(rawValue);
}

std::optional<RemovalBehavior> requiredBehavior(PrivilegedHelperOperation operation) {
    switch (operation) {
    case PrivilegedHelperOperation::removeFileSystemItem: return RemovalBehavior::removePermanently;
    case PrivilegedHelperOperation::moveFileSystemItemToTrash: return RemovalBehavior::moveToTrash;
    case PrivilegedHelperOperation::quarantineThreat: return RemovalBehavior::quarantine;
    case PrivilegedHelperOperation::runApprovedMaintenanceTask: return std::nullopt;
    }
    // Reached only by a value outside the four enumerators. The switch has no default, which lets
    // a compiler warn when a new operation is not handled.
    return std::nullopt;
}

void to_json(Json& json, const PrivilegedHelperRequest& request) {
    json = Json::object();
    json["operation"] = request.operation;
    // An absent field is left out rather than written as null. A Trash request with a candidate
    // and a token therefore has four keys: operation, candidate, confirmationToken and
    // requestedAt.
    if (request.candidate) json["candidate"] = *request.candidate;
    if (request.maintenanceTaskKey) json["maintenanceTaskKey"] = *request.maintenanceTaskKey;
    if (request.maintenanceTargetBytes) json["maintenanceTargetBytes"] = *request.maintenanceTargetBytes;
    if (request.maintenanceVolumePath) json["maintenanceVolumePath"] = *request.maintenanceVolumePath;
    if (request.confirmationToken) json["confirmationToken"] = *request.confirmationToken;
    json["requestedAt"] = dateJson(request.requestedAt);
}

void from_json(const Json& json, PrivilegedHelperRequest& request) {
    // Tested before any member is looked up, so an array or a bare string gets this message
    // instead of one about a missing key.
    if (!json.is_object()) throw CorvaneError("Expected a JSON object for a privileged helper request.");
    PrivilegedHelperRequest decoded;
    decoded.operation = requireMember<PrivilegedHelperOperation>(json, "operation");
    decoded.candidate = optionalMember<ScanCandidate>(json, "candidate");
    decoded.maintenanceTaskKey = optionalMember<MaintenanceTaskKey>(json, "maintenanceTaskKey");
    // An absent target stays empty instead of becoming 0, because the planner treats "no target"
    // as its own case.
    if (hasMember(json, "maintenanceTargetBytes")) {
        decoded.maintenanceTargetBytes = requireInt64(json, "maintenanceTargetBytes");
    }
    decoded.maintenanceVolumePath = optionalMember<std::string>(json, "maintenanceVolumePath");
    decoded.confirmationToken = optionalMember<ActionConfirmationToken>(json, "confirmationToken");
    decoded.requestedAt = requireDate(json, "requestedAt");
    request = std::move(decoded);
}

void to_json(Json& json, const PrivilegedHelperDecision& decision) {
    // The list of name and value pairs becomes a JSON object with two keys, not an array.
    json = Json{{"allowed", decision.allowed}, {"reason", decision.reason}};
}

void from_json(const Json& json, PrivilegedHelperDecision& decision) {
    // Starts as not allowed, and is copied out only after both members were read.
    PrivilegedHelperDecision decoded;
    decoded.allowed = requireMember<bool>(json, "allowed");
    decoded.reason = requireMember<std::string>(json, "reason");
    decision = std::move(decoded);
}

} // namespace corvane
