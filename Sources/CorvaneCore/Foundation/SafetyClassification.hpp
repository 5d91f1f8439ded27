#pragma once

// How safe acting on a finding is, from safest to most restricted. Raw values are the case names.
// Functions follow the naming described in CorvaneModule.hpp.

#include <array>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/EnumTable.hpp"

namespace corvane {

enum class SafetyClassification {
    safeDefault,       // safe without review; the only class the planner may select on its own
    safeWithAppClosed, // safe once the owning application is not running
    reviewRecommended, // the user should look at it first
    highRisk,          // never batched; acted on only when a caller explicitly allows high risk
    blocked,           // never acted on; excluded from reclaimable bytes
};

inline constexpr EnumTable<SafetyClassification, 5> kSafetyClassificationNames{{{
    {SafetyClassification::safeDefault, "safeDefault"},
    {SafetyClassification::safeWithAppClosed, "safeWithAppClosed"},
    {SafetyClassification::reviewRecommended, "reviewRecommended"},
    {SafetyClassification::highRisk, "highRisk"},
    {SafetyClassification::blocked, "blocked"},
}}};

std::string_view toString(SafetyClassification safety);
std::optional<SafetyClassification> parseSafetyClassification(std::string_view rawValue);
const std::array<SafetyClassification, 5>& allSafetyClassifications();
// True only for safeDefault.
bool isAutoSelectable(SafetyClassification safety);

CORVANE_JSON_ENUM(SafetyClassification, kSafetyClassificationNames)

} // namespace corvane
