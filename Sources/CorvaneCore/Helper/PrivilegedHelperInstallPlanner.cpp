/*
 * Works out the helper's install plan from optional identifiers, an optional executable, two
 * claims by the caller and an optional audit artefact; it reads the file system but installs
 * nothing. The names are settled first, because the right name, both paths, the signing
 * requirement and the job description all derive from the label. The artefact is then loaded once
 * and the executable is tested, and those results feed the nine rows. Rows about facts pass or
 * fail on their own, while a review row needs both a claim and matching evidence in the artefact.
 */
#include "CorvaneCore/Helper/PrivilegedHelperInstallPlanner.hpp"

#include <functional>
#include <system_error>
#include <utility>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"
#include "CorvaneCore/Helper/PrivilegedHelperIdentity.hpp"
#include "CorvaneCore/Helper/PrivilegedHelperLaunchDaemonPlist.hpp"

namespace corvane {

namespace {

using RequirementID = PrivilegedHelperInstallRequirementID;
using RequirementStatus = PrivilegedHelperInstallRequirementStatus;
using HelperAuditStatus = Readiness::AuditArtifactStatus<PrivilegedHelperAuditArtifact>;

// Shared by the three review rows, so their evidence failures are worded alike.
constexpr Readiness::FamilyWording kHelperAuditWording{PrivilegedHelperInstallPlanner::familyWord,
                                                       PrivilegedHelperInstallPlanner::auditClosingSentence};

// The artefact evidence the three review rows ask for.
struct HelperAuditField {
    // The field name or names quoted to the user when the evidence is lacking; keep it in step
    // with what `flags` tests.
    std::string_view displayName;
    // The test applied to a loaded artefact; being a function, it can demand more than one flag
    // for a single row.
    std::function<bool(const PrivilegedHelperAuditArtifact&)> flags;
};

// The field is built on the first call and lives until the program ends, so the returned reference
// stays valid; a std::function member rules out a constexpr constant.
const HelperAuditField& teamSignatureField() {
    static const HelperAuditField field{"developerIDTeamSignature",
                                        [](const auto& artifact) { return artifact.developerIDTeamSignature; }};
    return field;
}

const HelperAuditField& xpcTransportField() {
    static const HelperAuditField field{"xpcTransport", [](const auto& artifact) { return artifact.xpcTransport; }};
    return field;
}

const HelperAuditField& smJobBlessReviewField() {
    // One row rests on two flags. With smJobBlessAuthorizationReview true and helperCodeAudit
    // false the test gives false and the row stays `reviewRequired`, which is why the display name
    // mentions both.
    static const HelperAuditField field{
        "smJobBlessAuthorizationReview and helperCodeAudit",
        [](const auto& artifact) { return artifact.smJobBlessAuthorizationReview && artifact.helperCodeAudit; }};
    return field;
}

// A given identifier, trimmed, unless nothing is left: then the default as stored.
std::string resolvedIdentifier(const std::optional<std::string>& given, const std::string& fallback) {
    if (given) {
        std::string trimmed = trimmedWhitespaceAndNewlines(*given);
        // Text of spaces and newlines only counts as not given, while " com.example.tool\n"
        // becomes "com.example.tool".
        if (!trimmed.empty()) return trimmed;
    }
    // The default is neither trimmed nor checked, so an empty default given to the constructor
    // reaches the plan; the two identifier rows exist to catch that.
    return fallback;
}

// Chooses between two finished texts. The caller builds both before the call, so building the
// passed text must also work when the row does not pass. `otherwise` is the status of a row that
// does not pass.
PrivilegedHelperInstallRequirement installRow(RequirementID id, bool passed, std::string title,
                                              std::string passedDetail, RequirementStatus otherwise,
                                              std::string otherwiseDetail) {
    if (passed) return {id, RequirementStatus::passed, std::move(title), std::move(passedDetail)};
    return {id, otherwise, std::move(title), std::move(otherwiseDetail)};
}

// A review row: passes when claimed and confirmed by the artefact; a claim without evidence says
// what the evidence lacks, an unclaimed row keeps its own instruction.
PrivilegedHelperInstallRequirement reviewRow(RequirementID id, std::string title, bool claimed,
                                             const HelperAuditStatus& audit, const HelperAuditField& field,
                                             const std::string& passedDetail, const std::string& unclaimedDetail) {
    // The claim is tested first, so evidence alone never passes a row: an artefact with every flag
    // set still leaves an unclaimed row at `reviewRequired`.
    if (claimed && Readiness::evidenceHolds(audit, field.flags)) {
        return {id, RequirementStatus::passed, std::move(title), passedDetail};
    }
    // A missing claim or missing evidence is never `failed`, since only a release review can
    // settle it. The text tells the two cases apart: a claim without an artefact gets the evidence
    // failure, no claim gets the row's instruction.
    return {id, RequirementStatus::reviewRequired, std::move(title),
            claimed ? Readiness::auditEvidenceFailure(audit, kHelperAuditWording, passedDetail, field.displayName)
                    : unclaimedDetail};
}

// The folder with the text appended as its last component. Unlike std::filesystem's "/", a text
// that starts with "/" does not replace the folder, so an identifier can never place the installed
// tool or its job description outside their folders.
std::string appendingComponent(const std::filesystem::path& folder, const std::string& component) {
    std::string path = folder.string();
    // Adds the separator only where needed: "/a/b" and "/a/b/" with "tool" both give "/a/b/tool".
    if (!path.ends_with('/')) path += '/';
    return path + component;
}

// The regular-file test is needed because directories usually carry the execute bit too, where it
// means search permission. access() answers for the real user of the running process, not for root
// or launchd. The error_code overload turns a file-system error into false instead of an
// exception.
bool isExecutableFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

PrivilegedHelperInstallPlanner::PrivilegedHelperInstallPlanner(std::string defaultAppBundleIdentifier,
                                                               std::string defaultHelperBundleIdentifier,
                                                               std::filesystem::path defaultInstalledToolDirectory,
                                                               std::filesystem::path defaultLaunchDaemonDirectory)
    : defaultAppBundleIdentifier_(std::move(defaultAppBundleIdentifier)),
      defaultHelperBundleIdentifier_(std::move(defaultHelperBundleIdentifier)),
      defaultInstalledToolDirectory_(std::move(defaultInstalledToolDirectory)),
      defaultLaunchDaemonDirectory_(std::move(defaultLaunchDaemonDirectory)) {}

PrivilegedHelperInstallPlanner PrivilegedHelperInstallPlanner::standard() {
    using namespace PrivilegedHelperIdentity;
    // The identifiers need an explicit std::string because a string_view does not convert to one
    // implicitly; the two folders convert to paths on their own.
    return PrivilegedHelperInstallPlanner(std::string(appBundleIdentifier), std::string(helperBundleIdentifier),
                                          installedToolDirectory, launchDaemonDirectory);
}

std::string PrivilegedHelperInstallPlanner::codeSigningRequirement(std::string_view teamIdentifier,
                                                                   std::string_view identifier) {
    // Both halves must hold: an Apple-anchored chain whose leaf certificate names the team in its
    // organisational unit, and the exact code identifier. Team "TEAM000001" with
    // "com.example.tool" ends in `= "TEAM000001" and identifier "com.example.tool"`.
    return "anchor apple generic and certificate leaf[subject.OU] = \"" + std::string(teamIdentifier) +
           "\" and identifier \"" + std::string(identifier) + "\"";
}

// The plan takes the result as it comes; an empty one makes the LaunchDaemon row fail.
std::optional<std::string> PrivilegedHelperInstallPlanner::launchDaemonPlistXML(const std::string& label,
                                                                                const std::string& helperExecutablePath,
                                                                                const std::string& machServiceName) {
    return PropertyListWriter::xml(
        PrivilegedHelperLaunchDaemonPlist::make(label, helperExecutablePath, machServiceName).propertyList());
}

PrivilegedHelperInstallPlan PrivilegedHelperInstallPlanner::plan(
    const std::optional<std::filesystem::path>& helperExecutableURL, const std::optional<std::string>& appBundleIdentifier,
    const std::optional<std::string>& helperBundleIdentifier, const std::optional<std::string>& teamIdentifier,
    bool xpcTransportConfigured, bool smJobBlessAuthorizationReviewCompleted,
    const std::optional<std::string>& auditArtifactPath) const {
    PrivilegedHelperInstallPlan plan;
    plan.appBundleIdentifier = resolvedIdentifier(appBundleIdentifier, defaultAppBundleIdentifier_);
    // Everything named after the helper derives from this one resolved value, so it must be set
    // before the lines below. The label "com.example.tool" gives the right
    // "com.example.tool.install", a tool of that name and the job file "com.example.tool.plist".
    plan.label = resolvedIdentifier(helperBundleIdentifier, defaultHelperBundleIdentifier_);
    plan.helperBundleIdentifier = plan.label;
    plan.authorizationRightName = plan.label + ".install";
    plan.installedToolPath = appendingComponent(defaultInstalledToolDirectory_, plan.label);
    plan.launchDaemonPlistPath = appendingComponent(defaultLaunchDaemonDirectory_, plan.label + ".plist");
    if (helperExecutableURL) {
        plan.sourceExecutablePath = FileSystemUtilities::standardizedPath(*helperExecutableURL).string();
        // The job names the installed path, not the source, because launchd would start the copy
        // in the tool folder. The label is passed twice, as job label and as Mach service name.
        plan.launchDaemonPlistXML = launchDaemonPlistXML(plan.label, plan.installedToolPath, plan.label);
    }
    if (teamIdentifier) {
        const std::string team = trimmedWhitespaceAndNewlines(*teamIdentifier);
        // A blank team identifier counts as none: the requirement stays absent, and the
        // code-signing row below then reads as unclaimed.
        if (!team.empty()) plan.codeSigningRequirement = codeSigningRequirement(team, plan.label);
    }
    plan.auditArtifactPath = auditArtifactPath;
    // Loaded once so that all three review rows judge the same reading of the file.
    const auto audit = Readiness::loadAuditArtifact<PrivilegedHelperAuditArtifact>(auditArtifactPath);

    // Both stay false without a source path, so the first two rows fail. They can also differ: a
    // directory at the path exists but is not an executable file.
    bool exists = false;
    bool executable = false;
    if (plan.sourceExecutablePath) {
        std::error_code error;
        exists = std::filesystem::exists(*plan.sourceExecutablePath, error);
        executable = isExecutableFile(*plan.sourceExecutablePath);
    }
    // The first row's passed text is built even without a path, so it needs a plain string;
    // installRow drops that text when `exists` is false.
    const std::string source = plan.sourceExecutablePath.value_or("");

    // Keep the rows in the enumeration's declaration order. The authorization row always passes,
    // since its name is derived from the label. The code-signing row counts a present requirement
    // as its claim; the other two review rows take the caller's flags. With an executable helper,
    // a team, both flags set and no artefact, six rows pass and three stay `reviewRequired`, so
    // the plan is not ready.
    plan.requirements = {
        installRow(RequirementID::helperExecutableExists, exists, "Helper executable exists",
                   "Found helper executable at " + source + ".", RequirementStatus::failed,
                   "Build or package CorvaneHelper before helper installation can be prepared."),
        installRow(RequirementID::helperExecutableExecutable, executable, "Helper executable permission",
                   "Helper executable has executable permissions.", RequirementStatus::failed,
                   "CorvaneHelper must be marked executable before install."),
        installRow(RequirementID::appBundleIdentifier, !plan.appBundleIdentifier.empty(), "App bundle identifier",
                   "App bundle identifier: " + plan.appBundleIdentifier + ".", RequirementStatus::failed,
                   "A signed app bundle identifier is required."),
        installRow(RequirementID::helperBundleIdentifier, !plan.helperBundleIdentifier.empty(),
                   "Helper bundle identifier", "Helper bundle identifier: " + plan.helperBundleIdentifier + ".",
                   RequirementStatus::failed, "A helper bundle identifier is required."),
        installRow(RequirementID::authorizationRight, true, "Authorization right",
                   "Admin authorization right prepared as " + plan.authorizationRightName + ".",
                   RequirementStatus::failed, ""),
        reviewRow(RequirementID::codeSigningRequirement, "Code-signing requirement",
                  plan.codeSigningRequirement.has_value(), audit, teamSignatureField(),
                  plan.codeSigningRequirement.value_or(""),
                  "Provide the Developer ID team identifier and verify the final helper signature in the release "
                  "pipeline."),
        installRow(RequirementID::launchDaemonPlist, plan.launchDaemonPlistXML.has_value(), "LaunchDaemon metadata",
                   "LaunchDaemon plist preview targets " + plan.launchDaemonPlistPath + ".", RequirementStatus::failed,
                   "LaunchDaemon plist preview could not be generated without a helper executable path."),
        reviewRow(RequirementID::xpcTransport, "XPC transport", xpcTransportConfigured, audit, xpcTransportField(),
                  "Production XPC transport is marked configured for this release candidate.",
                  "The current helper JSON boundary is testable, but public v1.0 still requires the signed XPC "
                  "transport."),
        reviewRow(RequirementID::smJobBlessAuthorizationReview, "SMJobBless authorization review",
                  smJobBlessAuthorizationReviewCompleted, audit, smJobBlessReviewField(),
                  "SMJobBless installer and authorization review are marked complete for this release candidate.",
                  "Admin approval, SMJobBless entitlement/plist pairing, and helper code audit must pass before public "
                  "v1.0."),
    };
    return plan;
}

} // namespace corvane
