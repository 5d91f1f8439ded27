/*
 * Turns the update install records into text and JSON and back, and works out a package's kind
 * from its address. The enumerations go through the name tables of the header in both directions,
 * so JSON and text share one spelling. The JSON readers build the whole value before assigning it,
 * so a throw on the way leaves the caller's record as it was. The transport errors are made by
 * named factories, which fix the kind, status code and text together.
 */
#include "CorvaneCore/Apps/AppUpdateInstallRecords.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/AsciiText.hpp"

namespace corvane {

std::string_view toString(AppUpdatePackageKind kind) { return kAppUpdatePackageKindNames.name(kind); }
std::optional<AppUpdatePackageKind> parseAppUpdatePackageKind(std::string_view rawValue) {
    return kAppUpdatePackageKindNames.parse(rawValue);
}
std::string_view toString(AppUpdateInstallPhase phase) { return kAppUpdateInstallPhaseNames.name(phase); }
std::string_view toString(AppUpdateVerificationStep step) { return kAppUpdateVerificationStepNames.name(step); }
std::optional<AppUpdateVerificationStep> parseAppUpdateVerificationStep(std::string_view rawValue) {
    return kAppUpdateVerificationStepNames.parse(rawValue);
}
std::string_view toString(AppUpdateVerificationStatus status) { return kAppUpdateVerificationStatusNames.name(status); }
std::optional<AppUpdateVerificationStatus> parseAppUpdateVerificationStatus(std::string_view rawValue) {
    return kAppUpdateVerificationStatusNames.parse(rawValue);
}
std::string_view toString(AppUpdateInstallOutcome outcome) { return kAppUpdateInstallOutcomeNames.name(outcome); }
std::optional<AppUpdateInstallOutcome> parseAppUpdateInstallOutcome(std::string_view rawValue) {
    return kAppUpdateInstallOutcomeNames.parse(rawValue);
}

// The list is built from the name table on the first call and kept for the life of the program, so
// callers may hold the reference. A step added to the table appears here without another edit.
const std::vector<AppUpdateVerificationStep>& allAppUpdateVerificationSteps() {
    static const std::vector<AppUpdateVerificationStep> steps = [] {
        const auto cases = kAppUpdateVerificationStepNames.allCases();
        return std::vector<AppUpdateVerificationStep>(cases.begin(), cases.end());
    }();
    return steps;
}

std::string appUpdatePackageExtension(std::string_view packageURL) {
    // The query and fragment go first, so that a slash, dot or "://" inside them cannot be taken
    // for part of the path.
    std::string_view path = packageURL.substr(0, std::min(packageURL.find_first_of("?#"), packageURL.size()));
    if (const auto scheme = path.find("://"); scheme != std::string_view::npos) {
        const auto pathStart = path.find('/', scheme + 3);
        path = pathStart == std::string_view::npos ? std::string_view() : path.substr(pathStart);
    }
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    const auto name = path.substr(path.find_last_of('/') == std::string_view::npos ? 0 : path.find_last_of('/') + 1);
    const auto dot = name.find_last_of('.');
    // A name whose sole dot comes first, such as ".dmg", counts as a hidden name without an
    // extension.
    if (dot == std::string_view::npos || dot == 0) return {};
    return std::string(name.substr(dot + 1));
}

AppUpdatePackageKind appUpdatePackageKind(std::string_view packageURL) {
    // Lower-casing happens here and not in appUpdatePackageExtension(), so "App.DMG" is a disk
    // image while messages can still quote the extension as written.
    const auto extension = asciiLowercased(appUpdatePackageExtension(packageURL));
    if (extension == "dmg") return AppUpdatePackageKind::dmg;
    if (extension == "zip") return AppUpdatePackageKind::zip;
    if (extension == "pkg" || extension == "mpkg") return AppUpdatePackageKind::pkg;
    return AppUpdatePackageKind::unsupported;
}

// The test for not a number has to be explicit: NaN < 0 is false, and std::min(NaN, 1.0) would
// hand the NaN back.
AppUpdateInstallProgress::AppUpdateInstallProgress(AppUpdateInstallPhase phase, double fractionComplete, std::string message)
    : phase(phase),
      fractionComplete(std::isnan(fractionComplete) || fractionComplete < 0 ? 0.0 : std::min(fractionComplete, 1.0)),
      message(std::move(message)) {}

std::string AppUpdateInstallRequest::id() const { return destinationAppURL.string() + "#" + newVersion(); }

void to_json(Json& json, const AppUpdateVerificationResult& result) {
    json = Json{{"step", result.step}, {"status", result.status}, {"message", result.message}};
}

void from_json(const Json& json, AppUpdateVerificationResult& result) {
    if (!json.is_object()) throw CorvaneError("Expected a JSON object for a verification result.");
    result = {requireMember<AppUpdateVerificationStep>(json, "step"),
              requireMember<AppUpdateVerificationStatus>(json, "status"), requireMember<std::string>(json, "message")};
}

void to_json(Json& json, const AppUpdateInstallResult& result) {
    json = Json{{"outcome", result.outcome},           {"message", result.message}, {"packageKind", result.packageKind},
                {"verification", result.verification}, {"dryRun", result.dryRun}};
    if (result.installedVersion) json["installedVersion"] = *result.installedVersion;
    if (result.backupPath) json["backupPath"] = *result.backupPath;
}

// Decodes into a local record and moves it over at the end, so a missing or ill-typed member
// cannot leave a half-filled result.
void from_json(const Json& json, AppUpdateInstallResult& result) {
    if (!json.is_object()) throw CorvaneError("Expected a JSON object for an update install result.");
    AppUpdateInstallResult decoded;
    decoded.outcome = requireMember<AppUpdateInstallOutcome>(json, "outcome");
    decoded.message = requireMember<std::string>(json, "message");
    decoded.packageKind = requireMember<AppUpdatePackageKind>(json, "packageKind");
    decoded.verification = requireMember<std::vector<AppUpdateVerificationResult>>(json, "verification");
    decoded.installedVersion = optionalMember<std::string>(json, "installedVersion");
    decoded.backupPath = optionalMember<std::string>(json, "backupPath");
    decoded.dryRun = requireMember<bool>(json, "dryRun");
    result = std::move(decoded);
}

// The base class is initialised before the members, so it reads the text before text_ takes it by
// move.
AppUpdateTransportError::AppUpdateTransportError(Kind kind, long statusCode, std::string text)
    : CorvaneError(text), kind_(kind), statusCode_(statusCode), text_(std::move(text)) {}

// The one factory that carries a status code; the others store 0, so statusCode() means something
// just for this kind.
AppUpdateTransportError AppUpdateTransportError::nonSuccessHTTPStatus(long statusCode) {
    return {Kind::nonSuccessHTTPStatus, statusCode, "the server answered HTTP " + std::to_string(statusCode) + "."};
}
AppUpdateTransportError AppUpdateTransportError::downloadFailed(std::string text) {
    return {Kind::downloadFailed, 0, std::move(text)};
}
AppUpdateTransportError AppUpdateTransportError::exceedsMaximumBytes() {
    return {Kind::exceedsMaximumBytes, 0, "the package is larger than allowed."};
}
AppUpdateTransportError AppUpdateTransportError::timedOut() { return {Kind::timedOut, 0, "the download timed out."}; }
AppUpdateTransportError AppUpdateTransportError::noData() { return {Kind::noData, 0, "the server sent no package."}; }

} // namespace corvane
