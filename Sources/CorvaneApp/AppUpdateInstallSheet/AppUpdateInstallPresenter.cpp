#include "CorvaneApp/AppUpdateInstallSheet/AppUpdateInstallPresenter.hpp"

#include <cmath>

#include "CorvaneCore/Foundation/PlatformTerms.hpp"

namespace corvane::app {

namespace {

using Phase = AppUpdateSheetPhase;
using Step = AppUpdateVerificationStep;

struct UpdateStepText {
    const char* title;
    const char* explanation;
};

UpdateStepText updateStepText(Step step) {
    switch (step) {
    case Step::hash:
        return {"Package checksum (SHA-256)", "The downloaded file must match the checksum in the signed manifest."};
    case Step::manifestSignature:
        return {"Update manifest signature", "The manifest is signed with Corvane's trusted release key (P-256 ECDSA)."};
    case Step::codeSignature:
        return {"App code signature", "The new app bundle must carry a valid Developer ID signature."};
    case Step::notarization: break;
    }
    return {"Apple notarization", "Gatekeeper must accept the bundle as notarized by Apple."};
}

std::string updateSubtitle(Phase phase, const std::string& appName) {
    switch (phase) {
    case Phase::preparing: return "Preparing a verified download\u2026";
    case Phase::verifying: return "Downloading and verifying the update. Nothing is installed yet.";
    case Phase::readyToInstall: return "Every check passed. Review the details, then install.";
    case Phase::installing: return "Installing the verified update. A backup of the current version is kept.";
    case Phase::installed: return "Installed. Relaunch " + appName + " to start using the new version.";
    case Phase::failed: return "The update was not installed. Your existing app was left untouched.";
    case Phase::refused: return "This update cannot be installed right now.";
    case Phase::requiresUserInstaller: break;
    }
    return "This update needs Apple's Installer.";
}

AppUpdateChecklistRow updateRow(const AppUpdateInstallSheetState& state, Step step) {
    const auto text = updateStepText(step);
    AppUpdateChecklistRow row;
    row.title = text.title;
    const auto message = state.stepMessages.find(step);
    row.detail = message != state.stepMessages.end() ? message->second : text.explanation;
    switch (state.stepState(step)) {
    case AppUpdateStepState::pending: row.word = "Waiting"; row.tone = "quaternary"; row.symbol = "circle.dashed"; break;
    case AppUpdateStepState::running: row.word = "Checking\u2026"; row.tone = "secondary"; break;
    case AppUpdateStepState::passed: row.word = "Passed"; row.tone = "brand"; row.symbol = "checkmark.circle.fill"; break;
    case AppUpdateStepState::failed: row.word = "Failed"; row.tone = "danger"; row.symbol = "xmark.octagon.fill"; break;
    }
    row.accessibilityLabel = row.title + ": " + row.word;
    return row;
}

std::optional<AppUpdateBanner> updateBanner(const AppUpdateInstallSheetState& state, const AppUpdateRequestFacts& facts) {
    switch (state.phase) {
    case Phase::failed: return AppUpdateBanner{"xmark.octagon", "Update blocked", state.phaseText, "danger"};
    case Phase::refused: return AppUpdateBanner{"exclamationmark.triangle", "Install refused", state.phaseText, "energy"};
    case Phase::requiresUserInstaller:
        return AppUpdateBanner{"shippingbox", "Manual step required", state.phaseText, "sky"};
    case Phase::installed:
        return AppUpdateBanner{"checkmark.seal", facts.appName + " " + facts.newVersion + " installed",
                               state.backupPath ? "The previous version is backed up at " + *state.backupPath +
                                                      " until you remove it."
                                                : "The previous version was backed up before the update was applied.",
                               "brand"};
    default: return std::nullopt;
    }
}

} // namespace

AppUpdateRequestFacts AppUpdateRequestFacts::of(const AppUpdateInstallRequest& request) {
    return {request.appName, request.currentVersion, request.newVersion(), request.manifest.payload.packageURL.text()};
}

std::string AppUpdateInstallPresenter::packageKindLabel(std::string_view packageURL) {
    switch (appUpdatePackageKind(packageURL)) {
    case AppUpdatePackageKind::dmg: return "Disk image";
    case AppUpdatePackageKind::zip: return "Archive";
    case AppUpdatePackageKind::pkg: return "Installer package";
    case AppUpdatePackageKind::unsupported: break;
    }
    return "Package";
}

int AppUpdateInstallPresenter::percent(double fraction) {
    // Within 0...1 first, so the conversion is always defined.
    return static_cast<int>(std::lround(appUpdateSheetFraction(fraction) * 100));
}

AppUpdateInstallPresentation AppUpdateInstallPresenter::present(const AppUpdateInstallSheetState& state,
                                                                const AppUpdateRequestFacts& facts,
                                                                HomeLayoutKind layout) {
    const auto& app = facts.appName;
    AppUpdateInstallPresentation out;
    out.accessibilityLabel = "App update install sheet for " + app;
    out.title = "Update " + app;
    out.subtitle = updateSubtitle(state.phase, app);
    out.packageKindLabel = packageKindLabel(facts.packageURL);
    out.currentVersion = facts.currentVersion;
    out.newVersion = facts.newVersion;
    out.versionAccessibilityLabel =
        "Updating " + app + " from version " + facts.currentVersion + " to version " + facts.newVersion;

    out.showsProgress = state.phase == Phase::verifying || state.phase == Phase::installing || state.phase == Phase::installed;
    out.statusLine = state.statusMessage.empty() ? "Working\u2026" : state.statusMessage;
    const int n = percent(state.downloadFraction);
    out.percentText = std::to_string(n) + "%";
    out.percentSpoken = std::to_string(n) + " percent";
    out.barFraction = appUpdateSheetFraction(state.downloadFraction);
    out.barComplete = state.phase == Phase::installed;

    for (const auto step : allAppUpdateVerificationSteps()) out.rows.push_back(updateRow(state, step));
    out.banner = updateBanner(state, facts);
    switch (state.phase) {
    case Phase::readyToInstall:
        out.footerNote = "Quit " + app + " before installing. A backup of the current version is kept for rollback.";
        break;
    case Phase::installing: out.footerNote = "Do not close this window while the update is being applied."; break;
    default:
        out.footerNote = "Nothing changes on your " + std::string(PlatformTerms(layout)[PlatformTerm::mac]) +
                         " until every check passes and you confirm.";
        break;
    }

    out.showsClose = state.phase == Phase::requiresUserInstaller || state.phase == Phase::installed;
    out.showsRelaunch = state.phase == Phase::installed;
    out.relaunchTitle = "Relaunch " + app;
    out.relaunchHint = "Opens the newly updated version of " + app + ".";
    out.showsCancel = !out.showsClose;
    out.cancelEnabled = state.phase != Phase::installing;
    out.cancelHint = "Closes the sheet without changing " + app + ".";
    out.showsInstall = !out.showsClose;
    out.installEnabled = state.phase == Phase::readyToInstall;
    out.installTitle = state.phase == Phase::installing ? "Installing\u2026" : "Install update";
    out.installHint = "Downloads, verifies, and installs " + app + " " + facts.newVersion +
                      ". Enabled only after every verification passes.";
    return out;
}

} // namespace corvane::app
