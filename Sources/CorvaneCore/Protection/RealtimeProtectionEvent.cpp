/*
 * Turns the controller's events and status snapshot into JSON. An event is written in two steps:
 * to_json() stores the case name, which caseName() looks up by the payload's position in the
 * variant, and then std::visit hands the payload to a writer that adds its members to the same
 * object. Snapshots are written directly, and their optional fields appear only when set.
 */
#include "CorvaneCore/Protection/RealtimeProtectionEvent.hpp"

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/JsonByteText.hpp"

namespace corvane {

namespace {

// Holds a reference, so each overload adds to the object the caller has already begun. std::visit
// needs an overload for every alternative: a new payload type without one does not compile.
struct RealtimeEventJsonWriter {
    Json& json;

    void operator()(const RealtimeProtectionEvent::PhaseChanged& e) const { json["phase"] = e.phase; }
    void operator()(const RealtimeProtectionEvent::WatchingStarted& e) const {
        // Linux paths may hold bytes that are not UTF-8, which nlohmann's dump() rejects by
        // default, so paths go through the byte-text helpers instead of plain assignment.
        setByteTextListMember(json, "roots", e.roots);
        json["engine"] = e.engine;
        json["availability"] = e.availability;
        json["explanation"] = e.explanation;
    }
    void operator()(const RealtimeProtectionEvent::BatchScanned& e) const {
        json["fileCount"] = e.fileCount;
        json["scannedAt"] = dateJson(e.scannedAt);
    }
    void operator()(const RealtimeProtectionEvent::Detection& e) const {
        json["record"] = e.record;
        json["candidate"] = e.candidate;
    }
    void operator()(const RealtimeProtectionEvent::ScanFailed& e) const {
        setByteTextMember(json, "path", e.path);
        setByteTextMember(json, "message", e.message);
    }
    void operator()(const RealtimeProtectionEvent::WatcherStartFailed& e) const { json["message"] = e.message; }
    void operator()(const RealtimeProtectionEvent::StatePersistenceFailed& e) const { json["message"] = e.message; }
    void operator()(const RealtimeProtectionEvent::WatchNotice& e) const { json["message"] = e.message; }
};

} // namespace

std::string_view RealtimeProtectionEvent::caseName() const {
    // The order must match Payload's: BatchScanned is the third alternative, so index 2 gives
    // "batchScanned".
    static constexpr std::string_view names[] = {"phaseChanged", "watchingStarted",    "batchScanned",
                                                 "detection",    "scanFailed",         "watcherStartFailed",
                                                 "statePersistenceFailed", "watchNotice"};
    // Checks the count only; two swapped names would still compile.
    static_assert(std::size(names) == std::variant_size_v<Payload>);
    return names[payload.index()];
}

void to_json(Json& json, const RealtimeProtectionEvent& event) {
    json = Json::object();
    json["event"] = std::string(event.caseName());
    std::visit(RealtimeEventJsonWriter{json}, event.payload);
}

void to_json(Json& json, const RealtimeProtectionSnapshot& snapshot) {
    json = Json::object();
    json["phase"] = snapshot.phase;
    json["engine"] = snapshot.engine;
    json["availability"] = snapshot.availability;
    json["endpointSecurityEntitled"] = snapshot.endpointSecurityEntitled;
    json["explanation"] = snapshot.explanation;
    setByteTextListMember(json, "watchedRoots", snapshot.watchedRoots);
    json["detectionCount"] = snapshot.detectionCount;
    json["pendingFileCount"] = snapshot.pendingFileCount;
    // A missing time leaves the key out instead of writing null, so readers must accept its
    // absence.
    if (snapshot.lastBatchScannedAt) json["lastBatchScannedAt"] = dateJson(*snapshot.lastBatchScannedAt);
    if (snapshot.watchNotice) json["watchNotice"] = *snapshot.watchNotice;
}

} // namespace corvane
