#pragma once

// One entry of the user-visible activity log: a scan, an action on a finding, a recommendation
// shown or dismissed, a malware incident or a settings change.
//
// JSON keys are the field names; every key but "module" is required when decoding ("module" is
// left out when absent), other keys are ignored, and an unknown type or module fails the event.
// Metadata values are always text: numbers in plain decimal digits, flags "true"/"false".
// The message and metadata values may quote paths, so bytes that are not UTF-8 are kept exactly
// (JsonByteText: the text shown with U+FFFD plus "messageBase64" / "metadataBase64").

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "CorvaneCore/Foundation/CorvaneModule.hpp"
#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

enum class ActivityEventType { scanCompleted, actionCompleted, recommendation, malwareIncident, settingsChanged };

inline constexpr EnumTable<ActivityEventType, 5> kActivityEventTypeNames{{{
    {ActivityEventType::scanCompleted, "scanCompleted"},
    {ActivityEventType::actionCompleted, "actionCompleted"},
    {ActivityEventType::recommendation, "recommendation"},
    {ActivityEventType::malwareIncident, "malwareIncident"},
    {ActivityEventType::settingsChanged, "settingsChanged"},
}}};

std::string_view toString(ActivityEventType type);
std::optional<ActivityEventType> parseActivityEventType(std::string_view rawValue);

CORVANE_JSON_ENUM(ActivityEventType, kActivityEventTypeNames)

struct ActivityEvent {
    std::string id = makeUUID();  // upper-case UUID text
    Date date{};                  // stored to the whole second
    ActivityEventType type = ActivityEventType::scanCompleted;
    std::optional<CorvaneModule> module;
    std::string message;          // the sentence shown to the user
    std::int64_t sizeBytes = 0;   // bytes concerned, 0 when none
    std::int64_t candidateCount = 0;
    std::map<std::string, std::string> metadata;

    bool operator==(const ActivityEvent&) const = default;
};

// Throws CorvaneError naming the first bad key.
ActivityEvent decodeActivityEvent(const Json& json);
void to_json(Json& json, const ActivityEvent& event);
void from_json(const Json& json, ActivityEvent& event);

} // namespace corvane
