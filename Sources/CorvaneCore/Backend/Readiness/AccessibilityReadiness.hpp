#pragma once

// The accessibility checklist: twelve points of the packaged app's accessibility work. Each
// passes only when the release engineer claims it (a CORVANE_A11Y_* variable) and the reviewer's
// accessibility audit artefact confirms the same point with review metadata; neither alone passes.
//
// JSON: keys are the field names (an input flag is the point's name + "Verified", an artefact flag
// the point's name); absent optional texts are left out and may be missing or null when read.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Backend/Readiness/ReadinessEvidence.hpp"
#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

enum class AccessibilityReadinessRequirementID {
    keyboardNavigation,
    voiceOverControls,
    voiceOverScanCategories,
    voiceOverChartSummaries,
    voiceOverStorageMap,
    voiceOverMenuMonitors,
    storageMapListAlternative,
    highContrast,
    reducedMotion,
    dynamicType,
    colorIndependentStatus,
    destructiveConfirmations,
};

inline constexpr std::size_t kAccessibilityRequirementCount = 12;

// Declaration order is the order of the report's rows.
inline constexpr EnumTable<AccessibilityReadinessRequirementID, kAccessibilityRequirementCount>
    kAccessibilityReadinessRequirementIDNames{{{
        {AccessibilityReadinessRequirementID::keyboardNavigation, "keyboardNavigation"},
        {AccessibilityReadinessRequirementID::voiceOverControls, "voiceOverControls"},
        {AccessibilityReadinessRequirementID::voiceOverScanCategories, "voiceOverScanCategories"},
        {AccessibilityReadinessRequirementID::voiceOverChartSummaries, "voiceOverChartSummaries"},
        {AccessibilityReadinessRequirementID::voiceOverStorageMap, "voiceOverStorageMap"},
        {AccessibilityReadinessRequirementID::voiceOverMenuMonitors, "voiceOverMenuMonitors"},
        {AccessibilityReadinessRequirementID::storageMapListAlternative, "storageMapListAlternative"},
        {AccessibilityReadinessRequirementID::highContrast, "highContrast"},
        {AccessibilityReadinessRequirementID::reducedMotion, "reducedMotion"},
        {AccessibilityReadinessRequirementID::dynamicType, "dynamicType"},
        {AccessibilityReadinessRequirementID::colorIndependentStatus, "colorIndependentStatus"},
        {AccessibilityReadinessRequirementID::destructiveConfirmations, "destructiveConfirmations"},
    }}};
CORVANE_JSON_ENUM(AccessibilityReadinessRequirementID, kAccessibilityReadinessRequirementIDNames)

enum class AccessibilityReadinessStatus { passed, failed };
inline constexpr EnumTable<AccessibilityReadinessStatus, 2> kAccessibilityReadinessStatusNames{{{
    {AccessibilityReadinessStatus::passed, "passed"},
    {AccessibilityReadinessStatus::failed, "failed"},
}}};
CORVANE_JSON_ENUM(AccessibilityReadinessStatus, kAccessibilityReadinessStatusNames)

using AccessibilityReadinessRequirement =
    Readiness::Requirement<AccessibilityReadinessRequirementID, AccessibilityReadinessStatus>;

// One flag per point, indexed by the identifier's declaration position.
using AccessibilityFlags = std::array<bool, kAccessibilityRequirementCount>;

struct AccessibilityReadinessInput {
    AccessibilityFlags verified{}; // the engineer's claims
    std::optional<std::string> auditArtifactPath; // as supplied, untrimmed

    bool operator==(const AccessibilityReadinessInput&) const = default;

    bool claims(AccessibilityReadinessRequirementID id) const { return verified[static_cast<std::size_t>(id)]; }

    // Each flag from its CORVANE_A11Y_*_VERIFIED variable (the storage-map list one is
    // CORVANE_A11Y_STORAGE_MAP_LIST_VERIFIED), the path from CORVANE_A11Y_AUDIT_ARTIFACT.
    static AccessibilityReadinessInput fromEnvironment(const Readiness::EnvironmentVariables& variables);
};

struct AccessibilityAuditArtifact {
    AccessibilityFlags confirmed{};
    std::string reviewer;
    std::string reviewedAt;
    std::optional<std::string> testedBuild;
    std::vector<std::string> notes;

    bool operator==(const AccessibilityAuditArtifact&) const = default;

    bool confirms(AccessibilityReadinessRequirementID id) const { return confirmed[static_cast<std::size_t>(id)]; }
    bool hasReviewMetadata() const { return Readiness::hasReviewMetadata(reviewer, reviewedAt); }
};

struct AccessibilityReadinessReport {
    Date generatedAt{};
    std::optional<std::string> auditArtifactPath;
    std::vector<AccessibilityReadinessRequirement> requirements;

    bool operator==(const AccessibilityReadinessReport&) const = default;

    bool isReadyForPublicRelease() const { return Readiness::allRequirementsPassed(requirements); }
    std::vector<AccessibilityReadinessRequirement> remainingRequirements() const {
        return Readiness::remainingRequirements(requirements);
    }
};

struct AccessibilityReadinessEvaluator {
    static constexpr Readiness::FamilyWording wording{
        "accessibility",
        " Provide --accessibility-audit with an audit artifact generated by the packaged-app accessibility QA pass."};

    // The environment variable that claims a point.
    static std::string_view variableName(AccessibilityReadinessRequirementID id);
    static std::string_view title(AccessibilityReadinessRequirementID id);

    // Reads the artefact once; never throws.
    AccessibilityReadinessReport evaluate(const AccessibilityReadinessInput& input, Date now) const;
};

void to_json(Json& json, const AccessibilityReadinessInput& input);
void from_json(const Json& json, AccessibilityReadinessInput& input);
void to_json(Json& json, const AccessibilityAuditArtifact& artifact);
void from_json(const Json& json, AccessibilityAuditArtifact& artifact);
// The stored fields only; "generatedAt" as ISO 8601 text.
void to_json(Json& json, const AccessibilityReadinessReport& report);
void from_json(const Json& json, AccessibilityReadinessReport& report);

} // namespace corvane
