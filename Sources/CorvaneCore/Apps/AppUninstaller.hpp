#pragma once

// Carries out a reviewed uninstall plan through the one action executor: every candidate, in the
// executor's own order (support files moved to the Trash first, by name; the bundle after them;
// reveal-only, unsupported and highRisk or blocked items last), each with the confirmation token
// the user's confirmation produced for it. Safety is the executor's decision alone: a candidate
// without a token, or a protected one, comes back as a skipped item. A refusal never stops the
// loop, and a plan whose application still runs is not refused here (the caller's duty); it only
// gains the quit warning.
//
// JSON of the result: {"plan", "actionResults", "warnings"}.

#include <string>
#include <vector>

#include "CorvaneCore/Actions/ActionExecutor.hpp"
#include "CorvaneCore/Apps/AppUninstallPlan.hpp"
#include "CorvaneCore/Foundation/ActionExecution.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

struct AppUninstallExecutionResult {
    AppUninstallPlan plan;                           // exactly as passed in
    std::vector<ActionExecutionResult> actionResults; // one per candidate, in execution order
    // The plan's warnings, then the quit warning when the plan requires quitting.
    std::vector<std::string> warnings;

    bool operator==(const AppUninstallExecutionResult&) const = default;
};

void to_json(Json& json, const AppUninstallExecutionResult& result);
void from_json(const Json& json, AppUninstallExecutionResult& result);

class AppUninstaller {
public:
    static constexpr const char* quitWarning = "The app should be quit before uninstall execution.";

    explicit AppUninstaller(ActionExecutor actionExecutor);

    const ActionExecutor& actionExecutor() const { return actionExecutor_; }

    // Tokens are looked up by candidate id; tokens of ids outside the plan are ignored. High-risk
    // execution is never allowed. Blocks while the executor works; never throws.
    AppUninstallExecutionResult uninstall(const AppUninstallPlan& plan, const ConfirmationTokenMap& confirmationTokens,
                                          bool allowPermanentDelete) const;

private:
    ActionExecutor actionExecutor_;
};

} // namespace corvane
