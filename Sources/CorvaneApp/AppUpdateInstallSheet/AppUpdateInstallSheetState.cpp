/*
 * Moves the sheet from phase to phase and turns installer reports into texts, step marks and a bar
 * position. A begin call opens a pass, handle() then updates only the texts, the fraction and the
 * running marks, and apply() closes the pass by setting the final marks and the next phase. The
 * install pass can begin only after a dry run's result has set readyToInstall.
 */
#include "CorvaneApp/AppUpdateInstallSheet/AppUpdateInstallSheetState.hpp"

#include <cmath>

namespace corvane::app {

using Phase = AppUpdateSheetPhase;
using Step = AppUpdateVerificationStep;

double appUpdateSheetFraction(double fraction) {
    // NaN has to be caught here, because both comparisons below are false for it and would let it
    // through. Positive infinity gives 1 and negative infinity 0, in line with finite values such
    // as 1.7 and -0.2.
    if (!std::isfinite(fraction)) return std::isinf(fraction) && fraction > 0 ? 1 : 0;
    return fraction < 0 ? 0 : fraction > 1 ? 1 : fraction;
}

AppUpdateStepState AppUpdateInstallSheetState::stepState(Step step) const {
    const auto found = stepStates.find(step);
    return found == stepStates.end() ? AppUpdateStepState::pending : found->second;
}

bool AppUpdateInstallSheetState::beginVerificationPass() {
    if (phase != Phase::preparing) return false;
    phase = Phase::verifying;
    downloadFraction = 0;
    statusMessage = "Downloading and verifying\u2026";
    return true;
}

bool AppUpdateInstallSheetState::beginConfirmedInstall(const std::string& newVersion) {
    if (phase != Phase::readyToInstall) return false;
    phase = Phase::installing;
    downloadFraction = 0;
    statusMessage = "Installing " + newVersion + "\u2026";
    // The dry run left its marks and messages here; they are cleared so that the sheet shows only
    // what the install pass itself reports.
    for (const auto step : allAppUpdateVerificationSteps()) {
        stepStates[step] = AppUpdateStepState::pending;
        stepMessages.erase(step);
    }
    return true;
}

void AppUpdateInstallSheetState::handle(const AppUpdateInstallProgress& progress) {
    using P = AppUpdateInstallPhase;
    switch (progress.phase) {
    case P::preparing: statusMessage = progress.message; break;
    case P::downloading:
        downloadFraction = appUpdateSheetFraction(progress.fractionComplete);
        statusMessage = "Downloading update package\u2026";
        break;
    case P::verifyingHash:
        // A progress event can only mark a step as running; whether it passed or failed arrives
        // with the result in apply().
        stepStates[Step::hash] = AppUpdateStepState::running;
        statusMessage = "Verifying package checksum\u2026";
        break;
    case P::verifyingManifestSignature:
        stepStates[Step::manifestSignature] = AppUpdateStepState::running;
        statusMessage = "Verifying manifest signature\u2026";
        break;
    case P::verifyingCodeSignature:
        stepStates[Step::codeSignature] = AppUpdateStepState::running;
        statusMessage = "Verifying code signature\u2026";
        break;
    case P::verifyingNotarization:
        stepStates[Step::notarization] = AppUpdateStepState::running;
        statusMessage = "Verifying notarization\u2026";
        break;
    case P::mounting: statusMessage = "Mounting disk image\u2026"; break;
    case P::unpacking: statusMessage = "Unpacking archive\u2026"; break;
    case P::installing: statusMessage = "Copying the new version into place\u2026"; break;
    case P::backingUp:
        statusMessage = "Backing up the current version\u2026";
        // Fills the bar even if the last download report stopped short, say at 0.98.
        downloadFraction = 1;
        break;
    case P::detaching: statusMessage = "Detaching disk image\u2026"; break;
    case P::restoringBackup: statusMessage = "Restoring the previous version\u2026"; break;
    case P::completed: downloadFraction = 1; break;
    // Only the text changes here; the phase stays as it is until apply() receives the result.
    case P::failed: statusMessage = progress.message; break;
    }
}

void AppUpdateInstallSheetState::apply(const AppUpdateInstallResult& result) {
    for (const auto& entry : result.verification) {
        switch (entry.status) {
        case AppUpdateVerificationStatus::passed: stepStates[entry.step] = AppUpdateStepState::passed; break;
        case AppUpdateVerificationStatus::failed: stepStates[entry.step] = AppUpdateStepState::failed; break;
        // The sheet has no skipped state, so a skipped step looks pending and its message tells
        // the difference.
        case AppUpdateVerificationStatus::skipped: stepStates[entry.step] = AppUpdateStepState::pending; break;
        // Keeps the mark the step already has, so one that was running still shows as running,
        // though its message is replaced below.
        case AppUpdateVerificationStatus::pending: break;
        }
        stepMessages[entry.step] = entry.message;
    }
    switch (result.outcome) {
    // The one outcome that lets beginConfirmedInstall() succeed.
    case AppUpdateInstallOutcome::dryRunComplete: phase = Phase::readyToInstall; break;
    case AppUpdateInstallOutcome::requiresUserInstaller:
        phase = Phase::requiresUserInstaller;
        phaseText = result.message;
        break;
    case AppUpdateInstallOutcome::refused:
        phase = Phase::refused;
        phaseText = result.message;
        break;
    case AppUpdateInstallOutcome::failed:
        phase = Phase::failed;
        phaseText = result.message;
        break;
    case AppUpdateInstallOutcome::installed:
        downloadFraction = 1;
        backupPath = result.backupPath;
        phase = Phase::installed;
        statusMessage = "Update installed.";
        break;
    }
}

} // namespace corvane::app
