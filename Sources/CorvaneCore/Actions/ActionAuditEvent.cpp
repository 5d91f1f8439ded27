#include "CorvaneCore/Actions/ActionAuditEvent.hpp"

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/JsonByteText.hpp"

namespace corvane {

ActionAuditEvent::ActionAuditEvent(std::string id, Date date, const ScanCandidate& candidate,
                                   ActionExecutionStatus status, std::string message,
                                   std::optional<std::string> confirmationTokenID)
    : id(std::move(id)),
      date(date),
      candidateID(candidate.id),
      candidateStableKey(candidate.stableKey()),
      displayName(candidate.displayName),
      behavior(candidate.behavior),
      safety(candidate.safety),
      status(status),
      message(std::move(message)),
      confirmationTokenID(std::move(confirmationTokenID)) {}

ActionAuditEvent ActionAuditEvent::record(const ScanCandidate& candidate, ActionExecutionStatus status,
                                          std::string message, std::optional<std::string> confirmationTokenID) {
    return ActionAuditEvent(makeUUID(), std::chrono::system_clock::now(), candidate, status, std::move(message),
                            std::move(confirmationTokenID));
}

void to_json(Json& json, const ActionAuditEvent& event) {
    json = Json::object();
    json["id"] = event.id;
    json["date"] = dateJson(event.date);
    json["candidateID"] = event.candidateID;
    setByteTextMember(json, "candidateStableKey", event.candidateStableKey);
    setByteTextMember(json, "displayName", event.displayName);
    json["behavior"] = event.behavior;
    json["safety"] = event.safety;
    json["status"] = event.status;
    setByteTextMember(json, "message", event.message);
    if (event.confirmationTokenID) json["confirmationTokenID"] = *event.confirmationTokenID;
}

void from_json(const Json& json, ActionAuditEvent& event) {
    if (!json.is_object()) throw CorvaneError("An audit event must be a JSON object.");
    ActionAuditEvent decoded;
    decoded.id = requireUUID(json, "id", "The value of \"id\" is not a UUID.");
    decoded.date = requireDate(json, "date");
    decoded.candidateID = requireUUID(json, "candidateID", "The value of \"candidateID\" is not a UUID.");
    decoded.candidateStableKey = requireByteText(json, "candidateStableKey");
    decoded.displayName = requireByteText(json, "displayName");
    decoded.behavior = requireMember<RemovalBehavior>(json, "behavior");
    decoded.safety = requireMember<SafetyClassification>(json, "safety");
    decoded.status = requireMember<ActionExecutionStatus>(json, "status");
    decoded.message = requireByteText(json, "message");
    if (hasMember(json, "confirmationTokenID")) {
        decoded.confirmationTokenID =
            requireUUID(json, "confirmationTokenID", "The value of \"confirmationTokenID\" is not a UUID.");
    }
    event = std::move(decoded);
}

} // namespace corvane
