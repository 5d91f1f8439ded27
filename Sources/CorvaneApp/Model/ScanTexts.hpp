#pragma once

// The texts the view model builds from engine values: clock texts of the scan console, the
// one-line module progress, the scan status line that follows the scan's phase, the percentage of
// the progress meter, the summary after a batch of actions and the one after an uninstall. Pure
// functions of their inputs (a module's title aside); English, shown as they are.
//
// Numbers that reach these texts from outside are clamped before any conversion: a NaN duration
// reads "0:00", a NaN fraction "0%", and no float-to-integer conversion can overflow.

#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/ActionExecution.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Scan/VellScanProgress.hpp"

namespace corvane::app {

// The longest duration shown, in seconds (a million hours); longer ones read as this.
inline constexpr double longestShownDurationSeconds = 3'600'000'000.0;

// Rounds half away from zero; negative or NaN "0:00"; below 3600 "%d:%02d" (minutes, seconds);
// else "%dh %02dm" (hours, minutes; seconds dropped, hours not capped into days).
std::string durationText(double seconds);

// "<done> of 1 module" or "<done> of <total> modules", then " · <n> finding(s) · <n> issue(s)".
std::string moduleProgressText(const VellScanProgress& progress);

// "Preparing VellScan.", "Scanning <title>." (the fallback without a module),
// "Checking safety rules and exclusions.", "VellScan completed.", "VellScan cancelled.".
std::string scanStatusMessage(const VellScanProgress& progress, std::string_view fallback);

// The whole part of fraction x 100 within 0...100, then "%": 0.9996 reads "99%", NaN "0%".
std::string percentText(double fraction);

// The action message after the tool banner's exit: every finding of the screen shows again.
const std::string& toolScopeExitMessage();

// "Actions complete: <c> completed, <s> skipped, <f> failed."
std::string actionExecutionSummary(const std::vector<ActionExecutionResult>& results);

// The sentence after an uninstall of `appName`, from the candidates of its plan and the results of
// running it: with a failure "<name>: <n> item(s) moved to the Trash, <f> failed. Review Activity
// for details."; else "Moved <name> to the Trash.", "Moved <name> and <related> to the Trash." or,
// when the bundle stayed, "Moved <related> for <name> to the Trash. The app bundle itself was not
// removed." A result whose candidate is not in the plan counts as a related item.
std::string appUninstallSummary(std::string_view appName, const std::vector<ScanCandidate>& planCandidates,
                                const std::vector<ActionExecutionResult>& results);

} // namespace corvane::app
