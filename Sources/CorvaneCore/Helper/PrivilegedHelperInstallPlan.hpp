#pragma once

// The helper's install plan: the privileged helper's release-readiness checklist (the shared
// shape of Backend/Readiness), with the names and paths of the install and nine requirement rows
// that say what is ready and what remains. Rows resting on facts the planner can test fail with
// `failed`; rows resting on a release review stay `reviewRequired` until the reviewer's audit
// artefact confirms them.
//
// JSON: keys are the field names; absent optional fields are left out when written and may be
// missing or null when read; every other key is required. Enumerations are their raw values.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Backend/Readiness/ReadinessEvidence.hpp"
#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

enum class PrivilegedHelperInstallRequirementID {
    helperExecutableExists,
    helperExecutableExecutable,
    appBundleIdentifier,
    helperBundleIdentifier,
    authorizationRight,
    codeSigningRequirement,
    launchDaemonPlist,
    xpcTransport,
    smJobBlessAuthorizationReview,
};

// Declaration order is the order of the plan's rows.
inline constexpr EnumTable<PrivilegedHelperInstallRequirementID, 9> kPrivilegedHelperInstallRequirementIDNames{{{
    {PrivilegedHelperInstallRequirementID::helperExecutableExists, "helperExecutableExists"},
    {PrivilegedHelperInstallRequirementID::helperExecutableExecutable, "helperExecutableExecutable"},
    {PrivilegedHelperInstallRequirementID::appBundleIdentifier, "appBundleIdentifier"},
    {PrivilegedHelperInstallRequirementID::helperBundleIdentifier, "helperBundleIdentifier"},
    {PrivilegedHelperInstallRequirementID::authorizationRight, "authorizationRight"},
    {PrivilegedHelperInstallRequirementID::codeSigningRequirement, "codeSigningRequirement"},
    {PrivilegedHelperInstallRequirementID::launchDaemonPlist, "launchDaemonPlist"},
    {PrivilegedHelperInstallRequirementID::xpcTransport, "xpcTransport"},
    {PrivilegedHelperInstallRequirementID::smJobBlessAuthorizationReview, "smJobBlessAuthorizationReview"},
}}};

std::string_view toString(PrivilegedHelperInstallRequirementID id);
std::optional<PrivilegedHelperInstallRequirementID> parsePrivilegedHelperInstallRequirementID(std::string_view rawValue);

CORVANE_JSON_ENUM(PrivilegedHelperInstallRequirementID, kPrivilegedHelperInstallRequirementIDNames)

enum class PrivilegedHelperInstallRequirementStatus { passed, failed, reviewRequired };

inline constexpr EnumTable<PrivilegedHelperInstallRequirementStatus, 3> kPrivilegedHelperInstallRequirementStatusNames{{{
    {PrivilegedHelperInstallRequirementStatus::passed, "passed"},
    {PrivilegedHelperInstallRequirementStatus::failed, "failed"},
    {PrivilegedHelperInstallRequirementStatus::reviewRequired, "reviewRequired"},
}}};

std::string_view toString(PrivilegedHelperInstallRequirementStatus status);
std::optional<PrivilegedHelperInstallRequirementStatus> parsePrivilegedHelperInstallRequirementStatus(
    std::string_view rawValue);

CORVANE_JSON_ENUM(PrivilegedHelperInstallRequirementStatus, kPrivilegedHelperInstallRequirementStatusNames)

using PrivilegedHelperInstallRequirement =
    Readiness::Requirement<PrivilegedHelperInstallRequirementID, PrivilegedHelperInstallRequirementStatus>;

// The reviewer's audit artefact. JSON: the four flags, "reviewer", "reviewedAt" and "notes" are
// required ("notes" may be empty); "testedHelperPath" may be absent or null; unknown keys are
// ignored.
struct PrivilegedHelperAuditArtifact {
    bool developerIDTeamSignature = false;       // the final signature was verified against the team
    bool xpcTransport = false;                   // the production XPC transport was verified
    bool smJobBlessAuthorizationReview = false;  // installation and admin authorisation reviewed
    bool helperCodeAudit = false;                // the helper's code was audited
    std::string reviewer;
    std::string reviewedAt;                      // not parsed
    std::optional<std::string> testedHelperPath;
    std::vector<std::string> notes;

    bool operator==(const PrivilegedHelperAuditArtifact&) const = default;

    bool hasReviewMetadata() const { return Readiness::hasReviewMetadata(reviewer, reviewedAt); }
};

void to_json(Json& json, const PrivilegedHelperAuditArtifact& artifact);
void from_json(const Json& json, PrivilegedHelperAuditArtifact& artifact);

struct PrivilegedHelperInstallPlan {
    std::string label;                  // the helper bundle identifier; also the launchd label and Mach service
    std::string appBundleIdentifier;
    std::string helperBundleIdentifier; // equal to label
    std::string authorizationRightName; // label + ".install"
    std::optional<std::string> sourceExecutablePath; // the given helper executable, standardised
    std::string installedToolPath;      // tool folder / label
    std::string launchDaemonPlistPath;  // daemon folder / label + ".plist"
    std::optional<std::string> codeSigningRequirement; // absent without a team identifier
    std::optional<std::string> launchDaemonPlistXML;   // absent without a helper executable
    std::optional<std::string> auditArtifactPath;      // as given, untrimmed
    std::vector<PrivilegedHelperInstallRequirement> requirements; // nine rows, identifier order

    bool operator==(const PrivilegedHelperInstallPlan&) const = default;

    // The rows not passed, in order.
    std::vector<PrivilegedHelperInstallRequirement> remainingRequirements() const {
        return Readiness::remainingRequirements(requirements);
    }
    bool isReadyForProductionInstall() const { return Readiness::allRequirementsPassed(requirements); }
};

void to_json(Json& json, const PrivilegedHelperInstallPlan& plan);
void from_json(const Json& json, PrivilegedHelperInstallPlan& plan);

} // namespace corvane
