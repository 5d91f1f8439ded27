#include "CorvaneCore/Protection/RealtimeDetectionRecord.hpp"

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/JsonByteText.hpp"

namespace corvane {

std::string_view toString(RealtimeProtectionPhase phase) { return kRealtimeProtectionPhaseNames.name(phase); }
std::optional<RealtimeProtectionPhase> parseRealtimeProtectionPhase(std::string_view rawValue) {
    return kRealtimeProtectionPhaseNames.parse(rawValue);
}

std::string_view toString(RealtimeProtectionEngine engine) { return kRealtimeProtectionEngineNames.name(engine); }
std::optional<RealtimeProtectionEngine> parseRealtimeProtectionEngine(std::string_view rawValue) {
    return kRealtimeProtectionEngineNames.parse(rawValue);
}

void to_json(Json& json, const RealtimeDetectionRecord& record) {
    json = Json::object();
    json["id"] = record.id;
    json["detectedAt"] = dateJson(record.detectedAt);
    setByteTextMember(json, "absolutePath", record.absolutePath);
    setByteTextMember(json, "displayPath", record.displayPath);
    if (record.signatureID) json["signatureID"] = *record.signatureID;
    if (record.threatClass) json["threatClass"] = *record.threatClass;
    if (record.confidence) json["confidence"] = *record.confidence;
    if (record.databaseVersion) json["databaseVersion"] = *record.databaseVersion;
    json["safety"] = record.safety;
    json["proposedBehavior"] = record.proposedBehavior;
    if (record.proposedQuarantinePath) setByteTextMember(json, "proposedQuarantinePath", *record.proposedQuarantinePath);
    json["autoActionTaken"] = record.autoActionTaken;
    json["engine"] = record.engine;
}

void from_json(const Json& json, RealtimeDetectionRecord& record) {
    record.id = requireUUID(json, "id");
    record.detectedAt = requireDate(json, "detectedAt");
    record.absolutePath = requireByteText(json, "absolutePath");
    record.displayPath = requireByteText(json, "displayPath");
    record.signatureID = optionalMember<std::string>(json, "signatureID");
    record.threatClass = optionalMember<std::string>(json, "threatClass");
    record.confidence = optionalMember<std::string>(json, "confidence");
    record.databaseVersion = optionalMember<std::string>(json, "databaseVersion");
    record.safety = requireMember<SafetyClassification>(json, "safety");
    record.proposedBehavior = requireMember<RemovalBehavior>(json, "proposedBehavior");
    record.proposedQuarantinePath = optionalByteText(json, "proposedQuarantinePath");
    record.autoActionTaken = requireMember<bool>(json, "autoActionTaken");
    record.engine = requireMember<RealtimeProtectionEngine>(json, "engine");
}

} // namespace corvane
