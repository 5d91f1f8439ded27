/*
 * Writes activity log entries as JSON and reads them back, with every read going through one
 * decoder that checks each member and throws on the first bad one.
 */
#include "CorvaneCore/Foundation/ActivityEvent.hpp"

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/JsonByteText.hpp"
#include "CorvaneCore/Foundation/JsonIntegers.hpp"

namespace corvane {

std::string_view toString(ActivityEventType type) { return kActivityEventTypeNames.name(type); }

std::optional<ActivityEventType> parseActivityEventType(std::string_view rawValue) {
    return kActivityEventTypeNames.parse(rawValue);
}

void to_json(Json& json, const ActivityEvent& event) {
    json = Json{{"id", event.id},
                {"date", dateJson(event.date)},
                {"type", event.type},
                {"sizeBytes", event.sizeBytes},
                {"candidateCount", event.candidateCount}};
    // The message and metadata go through byte-text helpers, as paths in them may not be UTF-8,
    // which a plain JSON string cannot carry when dumped.
    setByteTextMember(json, "message", event.message);
    setByteTextMapMember(json, "metadata", event.metadata);
    if (event.module) json["module"] = *event.module;
}

ActivityEvent decodeActivityEvent(const Json& json) {
    auto id = requireUUID(json, "id");
    auto module = optionalMember<CorvaneModule>(json, "module");
    // Every member given, so no fresh identifier is drawn for a record that is about to be replaced.
    return ActivityEvent{std::move(id),
                         requireDate(json, "date"),
                         requireMember<ActivityEventType>(json, "type"),
                         module,
                         requireByteText(json, "message"),
                         requireInt64(json, "sizeBytes"),
                         requireInt64(json, "candidateCount"),
                         requireByteTextMap(json, "metadata")};
}

// The assignment runs only after the decoder has built a complete event, so a throw leaves the
// caller's event as it was.
void from_json(const Json& json, ActivityEvent& event) { event = decodeActivityEvent(json); }

} // namespace corvane
