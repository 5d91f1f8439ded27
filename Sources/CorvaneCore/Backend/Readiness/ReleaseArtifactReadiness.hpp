#pragma once

// The release-artefact checklist: whether one built release may be offered for direct download.
// Eleven points over evidence the caller hands in (paths, the captured text of the code-signing,
// assessment and architecture tools, an expected digest, three operator confirmations), read
// directly or from CORVANE_RELEASE_* variables. The tools themselves are never run here. Six
// points (signature, hardened runtime, notarization, installer flow, update manifest, update
// package checksum) also need the reviewer's release audit artefact to confirm them.
//
// The evaluation only reads: existence of the two paths, the disk image's bytes for its SHA-256,
// and the audit artefact. JSON keys are the field names; absent optional texts are left out.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Backend/Readiness/DistributionReadiness.hpp"
#include "CorvaneCore/Backend/Readiness/ReadinessEvidence.hpp"
#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

enum class ReleaseArtifactRequirementID {
    appBundle,
    macOSMinimum,
    universalArchitectures,
    developerIDSignature,
    hardenedRuntime,
    notarization,
    dmgArtifact,
    dmgChecksum,
    dragToApplicationsDMG,
    signedUpdateManifest,
    updatePackageChecksum,
};

// Declaration order is the order of the report's rows.
inline constexpr EnumTable<ReleaseArtifactRequirementID, 11> kReleaseArtifactRequirementIDNames{{{
    {ReleaseArtifactRequirementID::appBundle, "appBundle"},
    {ReleaseArtifactRequirementID::macOSMinimum, "macOSMinimum"},
    {ReleaseArtifactRequirementID::universalArchitectures, "universalArchitectures"},
    {ReleaseArtifactRequirementID::developerIDSignature, "developerIDSignature"},
    {ReleaseArtifactRequirementID::hardenedRuntime, "hardenedRuntime"},
    {ReleaseArtifactRequirementID::notarization, "notarization"},
    {ReleaseArtifactRequirementID::dmgArtifact, "dmgArtifact"},
    {ReleaseArtifactRequirementID::dmgChecksum, "dmgChecksum"},
    {ReleaseArtifactRequirementID::dragToApplicationsDMG, "dragToApplicationsDMG"},
    {ReleaseArtifactRequirementID::signedUpdateManifest, "signedUpdateManifest"},
    {ReleaseArtifactRequirementID::updatePackageChecksum, "updatePackageChecksum"},
}}};
CORVANE_JSON_ENUM(ReleaseArtifactRequirementID, kReleaseArtifactRequirementIDNames)

enum class ReleaseArtifactReadinessStatus { passed, failed };
inline constexpr EnumTable<ReleaseArtifactReadinessStatus, 2> kReleaseArtifactReadinessStatusNames{{{
    {ReleaseArtifactReadinessStatus::passed, "passed"},
    {ReleaseArtifactReadinessStatus::failed, "failed"},
}}};
CORVANE_JSON_ENUM(ReleaseArtifactReadinessStatus, kReleaseArtifactReadinessStatusNames)

using ReleaseArtifactRequirement = Readiness::Requirement<ReleaseArtifactRequirementID, ReleaseArtifactReadinessStatus>;

struct ReleaseArtifactReadinessInput {
    std::optional<std::string> appBundlePath;      // CORVANE_RELEASE_APP_BUNDLE
    std::optional<std::string> minimumSupportedOS; // CORVANE_RELEASE_MINIMUM_OS
    std::optional<std::string> architectureOutput; // CORVANE_RELEASE_ARCHITECTURES (the text itself)
    std::optional<std::string> codesignOutput;     // CORVANE_RELEASE_CODESIGN_OUTPUT
    std::optional<std::string> spctlOutput;        // CORVANE_RELEASE_SPCTL_OUTPUT
    std::optional<std::string> dmgPath;            // CORVANE_RELEASE_DMG
    std::optional<std::string> expectedDMGSHA256;  // CORVANE_RELEASE_DMG_SHA256
    bool dragToApplicationsDMGVerified = false;    // CORVANE_RELEASE_DMG_DRAG_TO_APPLICATIONS_VERIFIED
    bool signedUpdateManifestVerified = false;     // CORVANE_RELEASE_UPDATE_MANIFEST_VERIFIED
    bool updatePackageChecksumVerified = false;    // CORVANE_RELEASE_UPDATE_PACKAGE_CHECKSUM_VERIFIED
    std::optional<std::string> auditArtifactPath;  // CORVANE_RELEASE_AUDIT_ARTIFACT

    bool operator==(const ReleaseArtifactReadinessInput&) const = default;

    // Texts exactly as supplied (an empty value stays an empty text), flags by the flag rule.
    static ReleaseArtifactReadinessInput fromEnvironment(const Readiness::EnvironmentVariables& variables);
};

struct ReleaseArtifactAuditArtifact {
    bool developerIDSignature = false;
    bool hardenedRuntime = false;
    bool notarization = false;
    bool dragToApplicationsDMG = false;
    bool signedUpdateManifest = false;
    bool updatePackageChecksum = false;
    std::string reviewer;
    std::string reviewedAt;
    std::optional<std::string> testedAppBundlePath; // carried, never consulted
    std::optional<std::string> testedDMGPath;
    std::vector<std::string> notes;

    bool operator==(const ReleaseArtifactAuditArtifact&) const = default;

    bool hasReviewMetadata() const { return Readiness::hasReviewMetadata(reviewer, reviewedAt); }
};

struct ReleaseArtifactReadinessReport {
    Date generatedAt{};
    std::optional<std::string> appBundlePath;
    std::optional<std::string> dmgPath;
    std::optional<std::string> auditArtifactPath;
    std::vector<ReleaseArtifactRequirement> requirements;

    bool operator==(const ReleaseArtifactReadinessReport&) const = default;

    bool isReadyForDirectDownload() const { return Readiness::allRequirementsPassed(requirements); }
    std::vector<ReleaseArtifactRequirement> remainingRequirements() const {
        return Readiness::remainingRequirements(requirements);
    }
    // One gate per row: the row's title, passed or failed, and its detail.
    DistributionReadinessReport distributionReadinessReport() const;
};

struct ReleaseArtifactReadinessEvaluator {
    static constexpr Readiness::FamilyWording wording{
        "release",
        " Provide --release-audit with an audit artifact generated by release signing, notarization, installer, and "
        "updater QA."};

    // Trimmed, split on "." (empty pieces dropped), each piece a signed 64-bit decimal; nothing
    // when there are no pieces or one is not a number.
    static std::optional<std::vector<std::int64_t>> parseVersion(std::string_view text);
    // Position by position, a missing position counting as 0: negative, zero or positive.
    static int compareVersion(const std::vector<std::int64_t>& a, const std::vector<std::int64_t>& b);
    // The text, lower-cased, names both x86_64 and arm64.
    static bool supportsIntelAndAppleSilicon(const std::optional<std::string>& architectureOutput);

    // Never throws.
    ReleaseArtifactReadinessReport evaluate(const ReleaseArtifactReadinessInput& input, Date now) const;
};

void to_json(Json& json, const ReleaseArtifactReadinessInput& input);
void from_json(const Json& json, ReleaseArtifactReadinessInput& input);
void to_json(Json& json, const ReleaseArtifactAuditArtifact& artifact);
void from_json(const Json& json, ReleaseArtifactAuditArtifact& artifact);
void to_json(Json& json, const ReleaseArtifactReadinessReport& report);
void from_json(const Json& json, ReleaseArtifactReadinessReport& report);

} // namespace corvane
