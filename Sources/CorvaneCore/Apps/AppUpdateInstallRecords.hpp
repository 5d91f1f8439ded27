#pragma once

// The records of one application update install (request, progress reports, verification steps,
// outcome, result) and the two interfaces through which the installer reaches the outside world
// besides the process runner: downloading the package and judging an application bundle's code
// signature. The install screen shows these records; AppUpdateInstaller builds them.
//
// JSON: the coded enumerations as their raw values; AppUpdateVerificationResult as {"step",
// "status", "message"}; AppUpdateInstallResult with its field names ("installedVersion" and
// "backupPath" left out when absent).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Safety/AppUpdateManifest.hpp"

namespace corvane {

enum class AppUpdatePackageKind { dmg, zip, pkg, unsupported };

inline constexpr EnumTable<AppUpdatePackageKind, 4> kAppUpdatePackageKindNames{{{
    {AppUpdatePackageKind::dmg, "dmg"},
    {AppUpdatePackageKind::zip, "zip"},
    {AppUpdatePackageKind::pkg, "pkg"},
    {AppUpdatePackageKind::unsupported, "unsupported"},
}}};

std::string_view toString(AppUpdatePackageKind kind);
std::optional<AppUpdatePackageKind> parseAppUpdatePackageKind(std::string_view rawValue);
CORVANE_JSON_ENUM(AppUpdatePackageKind, kAppUpdatePackageKindNames)

// The extension of the address's path, as written (no query or fragment); "" when there is none.
std::string appUpdatePackageExtension(std::string_view packageURL);
// By the lower-cased extension: dmg, zip, pkg or mpkg (pkg), anything else unsupported.
AppUpdatePackageKind appUpdatePackageKind(std::string_view packageURL);

enum class AppUpdateInstallPhase {
    preparing,
    downloading,
    verifyingHash,
    verifyingManifestSignature,
    verifyingCodeSignature,
    verifyingNotarization,
    mounting,
    unpacking,
    installing,
    backingUp,
    detaching,
    restoringBackup,
    completed,
    failed,
};

inline constexpr EnumTable<AppUpdateInstallPhase, 14> kAppUpdateInstallPhaseNames{{{
    {AppUpdateInstallPhase::preparing, "preparing"},
    {AppUpdateInstallPhase::downloading, "downloading"},
    {AppUpdateInstallPhase::verifyingHash, "verifyingHash"},
    {AppUpdateInstallPhase::verifyingManifestSignature, "verifyingManifestSignature"},
    {AppUpdateInstallPhase::verifyingCodeSignature, "verifyingCodeSignature"},
    {AppUpdateInstallPhase::verifyingNotarization, "verifyingNotarization"},
    {AppUpdateInstallPhase::mounting, "mounting"},
    {AppUpdateInstallPhase::unpacking, "unpacking"},
    {AppUpdateInstallPhase::installing, "installing"},
    {AppUpdateInstallPhase::backingUp, "backingUp"},
    {AppUpdateInstallPhase::detaching, "detaching"},
    {AppUpdateInstallPhase::restoringBackup, "restoringBackup"},
    {AppUpdateInstallPhase::completed, "completed"},
    {AppUpdateInstallPhase::failed, "failed"},
}}};

std::string_view toString(AppUpdateInstallPhase phase);

enum class AppUpdateVerificationStep { hash, manifestSignature, codeSignature, notarization };

inline constexpr EnumTable<AppUpdateVerificationStep, 4> kAppUpdateVerificationStepNames{{{
    {AppUpdateVerificationStep::hash, "hash"},
    {AppUpdateVerificationStep::manifestSignature, "manifestSignature"},
    {AppUpdateVerificationStep::codeSignature, "codeSignature"},
    {AppUpdateVerificationStep::notarization, "notarization"},
}}};

std::string_view toString(AppUpdateVerificationStep step);
std::optional<AppUpdateVerificationStep> parseAppUpdateVerificationStep(std::string_view rawValue);
CORVANE_JSON_ENUM(AppUpdateVerificationStep, kAppUpdateVerificationStepNames)
// hash, manifestSignature, codeSignature, notarization: one row each on the install screen.
const std::vector<AppUpdateVerificationStep>& allAppUpdateVerificationSteps();

enum class AppUpdateVerificationStatus { pending, passed, failed, skipped };

inline constexpr EnumTable<AppUpdateVerificationStatus, 4> kAppUpdateVerificationStatusNames{{{
    {AppUpdateVerificationStatus::pending, "pending"},
    {AppUpdateVerificationStatus::passed, "passed"},
    {AppUpdateVerificationStatus::failed, "failed"},
    {AppUpdateVerificationStatus::skipped, "skipped"},
}}};

std::string_view toString(AppUpdateVerificationStatus status);
std::optional<AppUpdateVerificationStatus> parseAppUpdateVerificationStatus(std::string_view rawValue);
CORVANE_JSON_ENUM(AppUpdateVerificationStatus, kAppUpdateVerificationStatusNames)

enum class AppUpdateInstallOutcome { installed, dryRunComplete, requiresUserInstaller, refused, failed };

inline constexpr EnumTable<AppUpdateInstallOutcome, 5> kAppUpdateInstallOutcomeNames{{{
    {AppUpdateInstallOutcome::installed, "installed"},
    {AppUpdateInstallOutcome::dryRunComplete, "dryRunComplete"},
    {AppUpdateInstallOutcome::requiresUserInstaller, "requiresUserInstaller"},
    {AppUpdateInstallOutcome::refused, "refused"},
    {AppUpdateInstallOutcome::failed, "failed"},
}}};

std::string_view toString(AppUpdateInstallOutcome outcome);
std::optional<AppUpdateInstallOutcome> parseAppUpdateInstallOutcome(std::string_view rawValue);
CORVANE_JSON_ENUM(AppUpdateInstallOutcome, kAppUpdateInstallOutcomeNames)

struct AppUpdateInstallProgress {
    AppUpdateInstallPhase phase = AppUpdateInstallPhase::preparing;
    double fractionComplete = 0; // always within 0...1
    std::string message;

    // Clamps the fraction: below 0 or not a number gives 0, above 1 gives 1.
    AppUpdateInstallProgress(AppUpdateInstallPhase phase, double fractionComplete, std::string message);

    bool operator==(const AppUpdateInstallProgress&) const = default;
};

struct AppUpdateVerificationResult {
    AppUpdateVerificationStep step = AppUpdateVerificationStep::hash;
    AppUpdateVerificationStatus status = AppUpdateVerificationStatus::pending;
    std::string message;

    bool operator==(const AppUpdateVerificationResult&) const = default;
};

void to_json(Json& json, const AppUpdateVerificationResult& result);
void from_json(const Json& json, AppUpdateVerificationResult& result);

struct AppUpdateInstallRequest {
    std::string appName;
    std::string currentVersion;
    SignedAppUpdateManifest manifest;
    std::filesystem::path destinationAppURL; // the installed bundle to replace
    AppUpdateChannel allowedChannel = AppUpdateChannel::stable;

    // The manifest payload's version.
    const std::string& newVersion() const { return manifest.payload.version; }
    // The destination's path, "#", the payload's version: "/Applications/Example.app#2.1".
    std::string id() const;
};

struct AppUpdateInstallResult {
    AppUpdateInstallOutcome outcome = AppUpdateInstallOutcome::failed;
    std::string message;
    AppUpdatePackageKind packageKind = AppUpdatePackageKind::unsupported;
    std::vector<AppUpdateVerificationResult> verification;
    std::optional<std::string> installedVersion;
    // Where the previous version was kept; only after an install that replaced something, or
    // after a failed restore that left the backup in place.
    std::optional<std::string> backupPath;
    bool dryRun = false;

    bool operator==(const AppUpdateInstallResult&) const = default;

    bool didMutateDestination() const { return outcome == AppUpdateInstallOutcome::installed; }
};

void to_json(Json& json, const AppUpdateInstallResult& result);
void from_json(const Json& json, AppUpdateInstallResult& result);

struct AppUpdateCodeSignatureAssessment {
    bool codeSignatureValid = false;
    bool notarized = false;
    std::optional<std::string> authority; // the signing authority, when named
    std::string message;

    bool operator==(const AppUpdateCodeSignatureAssessment&) const = default;
};

// A download that did not deliver the package. The cases carry no sentence of their own; what()
// is a short technical description for the "Download failed: " message.
class AppUpdateTransportError : public CorvaneError {
public:
    enum class Kind { nonSuccessHTTPStatus, downloadFailed, exceedsMaximumBytes, timedOut, invalidResponse, noData };

    static AppUpdateTransportError nonSuccessHTTPStatus(long statusCode);
    static AppUpdateTransportError downloadFailed(std::string text);
    static AppUpdateTransportError exceedsMaximumBytes();
    static AppUpdateTransportError timedOut();
    static AppUpdateTransportError noData();

    Kind kind() const noexcept { return kind_; }
    long statusCode() const noexcept { return statusCode_; }
    const std::string& text() const noexcept { return text_; }

    bool operator==(const AppUpdateTransportError& other) const {
        return kind_ == other.kind_ && statusCode_ == other.statusCode_ && text_ == other.text_;
    }

private:
    AppUpdateTransportError(Kind kind, long statusCode, std::string text);

    Kind kind_;
    long statusCode_ = 0;
    std::string text_;
};

// Called with the bytes written so far and the announced total (none when unknown).
using AppUpdateDownloadProgress = std::function<void(std::int64_t written, std::optional<std::int64_t> expected)>;
// Asked by a running pass whether to stop (the app quitting); may be empty.
using AppUpdateStopRequest = std::function<bool()>;

class AppUpdateTransport {
public:
    virtual ~AppUpdateTransport() = default;
    // Fetches the package into `destinationDirectory`, never accepting more than `maximumBytes`;
    // returns the stored file. Throws AppUpdateTransportError; a failure leaves no file behind. A
    // stop request that answers true ends the download within about a second as downloadFailed.
    virtual std::filesystem::path download(const std::string& packageURL, const std::filesystem::path& destinationDirectory,
                                           std::int64_t maximumBytes, const AppUpdateDownloadProgress& progress,
                                           const AppUpdateStopRequest& stopRequested = {}) const = 0;
};

class AppUpdateCodeSignatureVerifying {
public:
    virtual ~AppUpdateCodeSignatureVerifying() = default;
    // Judges an application bundle. Never throws.
    virtual AppUpdateCodeSignatureAssessment assess(const std::filesystem::path& appBundleURL) const = 0;
};

} // namespace corvane
