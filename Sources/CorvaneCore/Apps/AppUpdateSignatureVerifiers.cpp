/*
 * Turns tool exit statuses and output text, or a checker's status, into verdicts on application
 * updates. Tools run through a shared process runner, and each constructor puts a default in place
 * of a null dependency, so the methods use their pointers without checking. The package verifier
 * picks one check by file extension, handing app bundles to the installed-bundle verifier it
 * holds. Verdicts come back as values with a message; a failed check is a result here, not an
 * exception.
 */
#include "CorvaneCore/Apps/AppUpdateSignatureVerifiers.hpp"

#include <nlohmann/json.hpp>

#include "CorvaneCore/Apps/AppNameText.hpp"
#include "CorvaneCore/Apps/AppUpdateToolText.hpp"
#include "CorvaneCore/Foundation/AsciiText.hpp"

namespace corvane {

CodesignNotarizationVerifier::CodesignNotarizationVerifier(std::shared_ptr<const ProcessRunning> processRunner)
    : processRunner_(processRunner ? std::move(processRunner) : std::make_shared<ProcessRunner>()) {}

// Lines are trimmed before the comparison, so an indented entry still matches, but the key's
// letter case must agree. "Authority=Example" yields "Example", and a bare "Authority=" yields an
// empty string rather than nothing. codesign lists the signing certificate before its issuers,
// which is why the first match is the one wanted.
std::optional<std::string> CodesignNotarizationVerifier::parseAuthority(std::string_view text) {
    constexpr std::string_view key = "Authority=";
    for (const auto line : AppUpdateToolText::lines(text)) {
        const auto trimmed = AppUpdateToolText::trimmed(line);
        if (trimmed.starts_with(key)) return std::string(trimmed.substr(key.size()));
    }
    return std::nullopt;
}

// Both tools run one after the other whatever the first reports, so a call can take up to two
// timeouts, 240 s. The two flags are set independently, and the message names a signature failure
// before it considers notarization.
AppUpdateCodeSignatureAssessment CodesignNotarizationVerifier::assess(const std::filesystem::path& appBundleURL) const {
    const auto codesign =
        processRunner_->run(codesignPath, {"-dv", "--verbose=4", appBundleURL.string()}, toolTimeoutSeconds);
    const auto spctl = processRunner_->run(spctlPath, {"-a", "-vvv", "-t", "exec", appBundleURL.string()}, toolTimeoutSeconds);
    AppUpdateCodeSignatureAssessment assessment;
    // codesign writes its details to standard error, so reading standard output alone would find
    // no authority.
    assessment.authority = parseAuthority(codesign.standardOutput + codesign.standardError);
    assessment.codeSignatureValid = codesign.terminationStatus == 0;
    // Needs both exit status 0 and the word "accepted", in any letter case and from either stream.
    assessment.notarized = spctl.terminationStatus == 0 &&
                           AppNameText::containsIgnoringCase(spctl.standardOutput + spctl.standardError, "accepted");
    if (!assessment.codeSignatureValid) {
        assessment.message = "Code signature check failed.";
    } else if (assessment.notarized) {
        assessment.message = "Code signature valid and notarization accepted.";
    } else {
        assessment.message = "Code signature valid but Gatekeeper did not accept the bundle (notarization missing or rejected).";
    }
    return assessment;
}

UpdateSignatureVerifier::UpdateSignatureVerifier(std::shared_ptr<const CodeSignatureChecking> checker)
    : checker_(checker ? std::move(checker) : std::make_shared<PlatformCodeSignatureChecker>()) {}

std::string UpdateSignatureVerifier::signatureStatus(const std::filesystem::path& bundle) const {
    return std::string(toString(checker_->status(bundle)));
}

// A null checker is passed on as it is; the constructor of UpdateSignatureVerifier replaces it
// with the platform's.
DownloadedUpdateSignatureVerifier::DownloadedUpdateSignatureVerifier(std::shared_ptr<const ProcessRunning> processRunner,
                                                                     std::shared_ptr<const CodeSignatureChecking> checker)
    : processRunner_(processRunner ? std::move(processRunner) : std::make_shared<ProcessRunner>()),
      bundleVerifier_(std::move(checker)) {}

DownloadedUpdateSignatureResult DownloadedUpdateSignatureVerifier::verify(const std::filesystem::path& packageURL) const {
    std::string extension = packageURL.extension().string();
    // The path's extension includes its dot: for "Update.DMG" it is ".DMG", which becomes "DMG"
    // and then "dmg". A name without an extension stays empty and ends as "unsupported".
    if (!extension.empty()) extension.erase(0, 1);
    extension = asciiLowercased(extension);
    // The checker's own word is passed through, so this is the one branch that can answer
    // "unknown"; the tool branches below turn every nonzero exit into "invalid".
    if (extension == "app") {
        const auto status = bundleVerifier_.signatureStatus(packageURL);
        if (status == "valid") return {packageURL, "valid", "App bundle signature is valid."};
        return {packageURL, status, "App bundle signature is " + status + "."};
    }
    if (extension == "pkg" || extension == "mpkg") {
        const auto output = processRunner_->run(pkgutilPath, {"--check-signature", packageURL.string()}, toolTimeoutSeconds);
        if (output.terminationStatus == 0) return {packageURL, "valid", "Package signature is valid."};
        return {packageURL, "invalid", "Package signature check failed."};
    }
    if (extension == "dmg") {
        const auto output = processRunner_->run(CodesignNotarizationVerifier::codesignPath,
                                                {"--verify", "--deep", "--strict", packageURL.string()}, toolTimeoutSeconds);
        if (output.terminationStatus == 0) return {packageURL, "valid", "Disk image signature is valid."};
        return {packageURL, "invalid", "Disk image signature check failed."};
    }
    return {packageURL, "unsupported", "Corvane cannot verify this update package type locally."};
}

void to_json(Json& json, const DownloadedUpdateSignatureResult& result) {
    json = Json{{"packageURL", result.packageURL.string()}, {"status", result.status}, {"message", result.message}};
}

void from_json(const Json& json, DownloadedUpdateSignatureResult& result) {
    if (!json.is_object()) throw CorvaneError("Expected a JSON object for a package signature result.");
    // All three members are read before the assignment, so an exception from one of them leaves
    // the caller's result unchanged. The status word is not compared with the known ones.
    result = {requireMember<std::string>(json, "packageURL"), requireMember<std::string>(json, "status"),
              requireMember<std::string>(json, "message")};
}

} // namespace corvane
