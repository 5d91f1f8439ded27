#pragma once

// The values real-time protection reports with: the controller's phase, the engine that watches
// for files, and the record of one file in which the signature watch found a malware marker.
// Records live in memory only (the controller keeps the newest 200); nothing writes them to a
// file. Real-time protection only proposes: autoActionTaken is false in every record the system
// makes, and a proposed quarantine path exists only for a quarantine proposal that is not
// blocked.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/RemovalBehavior.hpp"
#include "CorvaneCore/Foundation/SafetyClassification.hpp"

namespace corvane {

enum class RealtimeProtectionPhase { idle, watching, paused, stopped };

inline constexpr EnumTable<RealtimeProtectionPhase, 4> kRealtimeProtectionPhaseNames{{{
    {RealtimeProtectionPhase::idle, "idle"},
    {RealtimeProtectionPhase::watching, "watching"},
    {RealtimeProtectionPhase::paused, "paused"},
    {RealtimeProtectionPhase::stopped, "stopped"},
}}};

std::string_view toString(RealtimeProtectionPhase phase);
std::optional<RealtimeProtectionPhase> parseRealtimeProtectionPhase(std::string_view rawValue);

CORVANE_JSON_ENUM(RealtimeProtectionPhase, kRealtimeProtectionPhaseNames)

// The kernel-level engine is reserved: the controller never selects it.
enum class RealtimeProtectionEngine { none, fseventsSignatureWatch, endpointSecurityReserved };

inline constexpr EnumTable<RealtimeProtectionEngine, 3> kRealtimeProtectionEngineNames{{{
    {RealtimeProtectionEngine::none, "none"},
    {RealtimeProtectionEngine::fseventsSignatureWatch, "fseventsSignatureWatch"},
    {RealtimeProtectionEngine::endpointSecurityReserved, "endpointSecurityReserved"},
}}};

std::string_view toString(RealtimeProtectionEngine engine);
std::optional<RealtimeProtectionEngine> parseRealtimeProtectionEngine(std::string_view rawValue);

CORVANE_JSON_ENUM(RealtimeProtectionEngine, kRealtimeProtectionEngineNames)

struct RealtimeDetectionRecord {
    std::string id = makeUUID();
    Date detectedAt{};
    std::string absolutePath;                  // the flagged file, standardized
    std::string displayPath;                   // "~/..." under the home folder
    std::optional<std::string> signatureID;
    std::optional<std::string> threatClass;
    std::optional<std::string> confidence;     // the confidence's raw value
    std::optional<std::string> databaseVersion;
    SafetyClassification safety = SafetyClassification::reviewRecommended;
    RemovalBehavior proposedBehavior = RemovalBehavior::quarantine;
    std::optional<std::string> proposedQuarantinePath;
    bool autoActionTaken = false;
    RealtimeProtectionEngine engine = RealtimeProtectionEngine::none;

    bool operator==(const RealtimeDetectionRecord&) const = default;
};

// Thirteen keys, the five optional ones left out when absent and optional when decoding; an
// unknown safety, behaviour or engine text fails the record.
void to_json(Json& json, const RealtimeDetectionRecord& record);
void from_json(const Json& json, RealtimeDetectionRecord& record);

} // namespace corvane
