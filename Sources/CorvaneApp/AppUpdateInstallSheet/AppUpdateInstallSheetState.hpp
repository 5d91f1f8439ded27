#pragma once

// The update install sheet's own state for one presentation, and the rules that move it: the two
// passes' phase guards (a verification pass at most once, the install only once and only from
// readyToInstall), one progress event, and a pass's result. Main thread only; no Qt.
//
// A fraction that is not a number counts as 0 and every fraction is held to 0...1, so neither the
// bar nor the percent text can be driven by a broken report.

#include <map>
#include <optional>
#include <string>

#include "CorvaneCore/Apps/AppUpdateInstallRecords.hpp"

namespace corvane::app {

enum class AppUpdateSheetPhase {
    preparing,
    verifying,
    readyToInstall,
    installing,
    installed,
    failed,                // carries the installer's message
    refused,               // carries the installer's message
    requiresUserInstaller, // carries the installer's message
};

enum class AppUpdateStepState { pending, running, passed, failed };

struct AppUpdateInstallSheetState {
    AppUpdateSheetPhase phase = AppUpdateSheetPhase::preparing;
    std::string phaseText;
    double downloadFraction = 0;
    std::map<AppUpdateVerificationStep, AppUpdateStepState> stepStates;
    std::map<AppUpdateVerificationStep, std::string> stepMessages;
    std::string statusMessage;
    std::optional<std::string> backupPath;

    // A step without an entry is pending.
    AppUpdateStepState stepState(AppUpdateVerificationStep step) const;

    // False (and nothing changes) unless the phase allows the pass.
    bool beginVerificationPass();
    bool beginConfirmedInstall(const std::string& newVersion);
    void handle(const AppUpdateInstallProgress& progress);
    void apply(const AppUpdateInstallResult& result);

    bool operator==(const AppUpdateInstallSheetState&) const = default;
};

// NaN and anything below 0 give 0, anything above 1 gives 1.
double appUpdateSheetFraction(double fraction);

} // namespace corvane::app
