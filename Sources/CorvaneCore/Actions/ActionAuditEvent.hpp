#pragma once

// One entry of the action audit log: the exact finding an executor decided on (its id and
// stable key, safety class and behaviour), the outcome with its sentence, and the confirmation
// token that authorised it, so a later reader can tell what was done under which consent.
//
// JSON: keys are the field names; dates whole-second ISO 8601 UTC ("Z" when written; a numeric
// offset is accepted when read, fractional seconds are refused); ids upper-case UUID text when
// written, either case when read; enumerations their raw values. "confirmationTokenID" is left
// out when absent; every other key is required and an unknown raw value makes the event
// unreadable. The stable key (it holds the item's path), the display name and the message keep
// bytes that are not UTF-8 exactly (JsonByteText: the text shown with U+FFFD plus
// "<key>Base64"), so encoding never fails for an item whose name is not UTF-8.

#include <optional>
#include <string>

#include "CorvaneCore/Foundation/ActionExecution.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/RemovalBehavior.hpp"
#include "CorvaneCore/Foundation/SafetyClassification.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

struct ActionAuditEvent {
    std::string id;
    Date date{};
    std::string candidateID;
    std::string candidateStableKey;
    std::string displayName;
    RemovalBehavior behavior = RemovalBehavior::revealOnly;
    SafetyClassification safety = SafetyClassification::reviewRecommended;
    ActionExecutionStatus status = ActionExecutionStatus::skipped;
    std::string message;
    std::optional<std::string> confirmationTokenID;

    bool operator==(const ActionAuditEvent&) const = default;

    ActionAuditEvent() = default;
    // Copies the candidate's id, stable key, display name, behaviour and safety.
    ActionAuditEvent(std::string id, Date date, const ScanCandidate& candidate, ActionExecutionStatus status,
                     std::string message, std::optional<std::string> confirmationTokenID);

    // An event recorded now, with a fresh id, for one outcome on one candidate.
    static ActionAuditEvent record(const ScanCandidate& candidate, ActionExecutionStatus status, std::string message,
                                   std::optional<std::string> confirmationTokenID);
};

void to_json(Json& json, const ActionAuditEvent& event);
void from_json(const Json& json, ActionAuditEvent& event);

} // namespace corvane
