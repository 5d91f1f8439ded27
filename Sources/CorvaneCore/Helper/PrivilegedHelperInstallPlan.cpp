/*
 * Converts the install plan and the reviewer's audit artefact to JSON and back, and turns the two
 * row enumerations into text and back through the header's tables, so each raw value is spelled in
 * one place. Writing puts down the required keys first and adds an optional key only when its
 * field holds a value. Reading fills a fresh local record and moves it into the caller's object as
 * the last step, so an exception part-way leaves that object as it was.
 */
#include "CorvaneCore/Helper/PrivilegedHelperInstallPlan.hpp"

#include <nlohmann/json.hpp>

namespace corvane {

std::string_view toString(PrivilegedHelperInstallRequirementID id) {
    return kPrivilegedHelperInstallRequirementIDNames.name(id);
}

std::optional<PrivilegedHelperInstallRequirementID> parsePrivilegedHelperInstallRequirementID(std::string_view rawValue) {
    return kPrivilegedHelperInstallRequirementIDNames.parse(rawValue);
}

std::string_view toString(PrivilegedHelperInstallRequirementStatus status) {
    return kPrivilegedHelperInstallRequirementStatusNames.name(status);
}

std::optional<PrivilegedHelperInstallRequirementStatus> parsePrivilegedHelperInstallRequirementStatus(
    std::string_view rawValue) {
    return kPrivilegedHelperInstallRequirementStatusNames.parse(rawValue);
}

void to_json(Json& json, const PrivilegedHelperAuditArtifact& artifact) {
    // A braced list of pairs that each start with a string becomes a JSON object, so every entry
    // here must keep the key-and-value shape; one entry of another shape would turn the whole
    // value into an array.
    json = Json{{"developerIDTeamSignature", artifact.developerIDTeamSignature},
                {"xpcTransport", artifact.xpcTransport},
                {"smJobBlessAuthorizationReview", artifact.smJobBlessAuthorizationReview},
                {"helperCodeAudit", artifact.helperCodeAudit},
                {"reviewer", artifact.reviewer},
                {"reviewedAt", artifact.reviewedAt},
                {"notes", artifact.notes}};
    // Added only when held: an artefact without a tested path has seven keys, one with it has
    // eight, and no null is written.
    if (artifact.testedHelperPath) json["testedHelperPath"] = *artifact.testedHelperPath;
}

void from_json(const Json& json, PrivilegedHelperAuditArtifact& artifact) {
    // Checked first so that an array or a bare value is reported as a wrong artefact rather than
    // as a missing key.
    if (!json.is_object()) throw CorvaneError("Expected a JSON object for the helper audit artifact.");
    // Starts from the defaults instead of the caller's record, so no earlier value of an optional
    // field survives the reading.
    PrivilegedHelperAuditArtifact decoded;
    decoded.developerIDTeamSignature = requireMember<bool>(json, "developerIDTeamSignature");
    decoded.xpcTransport = requireMember<bool>(json, "xpcTransport");
    decoded.smJobBlessAuthorizationReview = requireMember<bool>(json, "smJobBlessAuthorizationReview");
    decoded.helperCodeAudit = requireMember<bool>(json, "helperCodeAudit");
    decoded.reviewer = requireMember<std::string>(json, "reviewer");
    decoded.reviewedAt = requireMember<std::string>(json, "reviewedAt");
    decoded.testedHelperPath = optionalMember<std::string>(json, "testedHelperPath");
    decoded.notes = requireMember<std::vector<std::string>>(json, "notes");
    artifact = std::move(decoded);
}

void to_json(Json& json, const PrivilegedHelperInstallPlan& plan) {
    // The rows are converted one by one through the requirement type's own conversion, in vector
    // order, which readers rely on to show them as planned.
    json = Json{{"label", plan.label},
                {"appBundleIdentifier", plan.appBundleIdentifier},
                {"helperBundleIdentifier", plan.helperBundleIdentifier},
                {"authorizationRightName", plan.authorizationRightName},
                {"installedToolPath", plan.installedToolPath},
                {"launchDaemonPlistPath", plan.launchDaemonPlistPath},
                {"requirements", plan.requirements}};
    if (plan.sourceExecutablePath) json["sourceExecutablePath"] = *plan.sourceExecutablePath;
    if (plan.codeSigningRequirement) json["codeSigningRequirement"] = *plan.codeSigningRequirement;
    if (plan.launchDaemonPlistXML) json["launchDaemonPlistXML"] = *plan.launchDaemonPlistXML;
    if (plan.auditArtifactPath) json["auditArtifactPath"] = *plan.auditArtifactPath;
}

void from_json(const Json& json, PrivilegedHelperInstallPlan& plan) {
    if (!json.is_object()) throw CorvaneError("Expected a JSON object for a helper install plan.");
    PrivilegedHelperInstallPlan decoded;
    decoded.label = requireMember<std::string>(json, "label");
    decoded.appBundleIdentifier = requireMember<std::string>(json, "appBundleIdentifier");
    decoded.helperBundleIdentifier = requireMember<std::string>(json, "helperBundleIdentifier");
    decoded.authorizationRightName = requireMember<std::string>(json, "authorizationRightName");
    decoded.sourceExecutablePath = optionalMember<std::string>(json, "sourceExecutablePath");
    decoded.installedToolPath = requireMember<std::string>(json, "installedToolPath");
    decoded.launchDaemonPlistPath = requireMember<std::string>(json, "launchDaemonPlistPath");
    decoded.codeSigningRequirement = optionalMember<std::string>(json, "codeSigningRequirement");
    decoded.launchDaemonPlistXML = optionalMember<std::string>(json, "launchDaemonPlistXML");
    decoded.auditArtifactPath = optionalMember<std::string>(json, "auditArtifactPath");
    // Rows are restored as stored, not planned again: readiness computed from a plan read back
    // reflects the moment it was made, not the present state of the disk.
    decoded.requirements = requireMember<std::vector<PrivilegedHelperInstallRequirement>>(json, "requirements");
    plan = std::move(decoded);
}

} // namespace corvane
