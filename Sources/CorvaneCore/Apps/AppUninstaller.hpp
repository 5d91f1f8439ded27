#pragma once

// Carries out a reviewed uninstall plan through the one action executor: every candidate, in the
// executor's own order (support files moved to the Trash first, by name; the bundle after them;
// reveal-only, unsupported and highRisk or blocked items last), each with the confirmation token
// the user's confirmation produced for it. Safety is the executor's decision alone: a candidate
// without a token, or a protected one, comes back as a skipped item. A refusal never stops the
// loop, and a plan whose application still runs is not refused here (the caller's duty); it only
// gains the quit warning.
//
// A desktop application's bundle whose route is a package removal ("flatpak-user", "packagekit")
// is not a file action: the uninstaller runs it itself, with the same rules as the executor (never
// a protected candidate, only with a confirmation token it redeems now, one audit event): "flatpak
// uninstall --user --noninteractive <id>" through the process runner (the tool looked for at
// fixed places only), or PackageKit's removal of exactly that package. The id or package name
// must pass a strict character rule, since it becomes one argument.
//
// JSON of the result: {"plan", "actionResults", "warnings"}.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Actions/ActionExecutor.hpp"
#include "CorvaneCore/Apps/AppUninstallPlan.hpp"
#include "CorvaneCore/Foundation/ActionExecution.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/ProcessRunner.hpp"
#include "CorvaneCore/Platform/SystemPackageRemoving.hpp"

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

// Where the package routes act. Empty members get the real ones.
struct AppPackageRemovalServices {
    std::shared_ptr<const ProcessRunning> processRunner;
    std::shared_ptr<const SystemPackageRemoving> packageRemover;
    // Where the flatpak tool is looked for, in order.
    std::vector<std::string> flatpakPaths{"/usr/bin/flatpak", "/usr/local/bin/flatpak"};
};

class AppUninstaller {
public:
    static constexpr const char* quitWarning = "The app should be quit before uninstall execution.";
    static constexpr double flatpakTimeoutSeconds = 600;

    explicit AppUninstaller(ActionExecutor actionExecutor, AppPackageRemovalServices packageServices = {});

    // Letters, digits and ". _ - +", not beginning with "-" or ".", at most 255 bytes: a Flatpak
    // id, a snap or a Debian package name.
    static bool isSafePackageName(std::string_view name);

    const ActionExecutor& actionExecutor() const { return actionExecutor_; }

    // Tokens are looked up by candidate id; tokens of ids outside the plan are ignored. High-risk
    // execution is never allowed. Blocks while the executor works; never throws.
    AppUninstallExecutionResult uninstall(const AppUninstallPlan& plan, const ConfirmationTokenMap& confirmationTokens,
                                          bool allowPermanentDelete) const;

private:
    ActionExecutionResult removeByPackageRoute(const ScanCandidate& candidate,
                                               const std::optional<ActionConfirmationToken>& token) const;

    ActionExecutor actionExecutor_;
    AppPackageRemovalServices packageServices_;
};

} // namespace corvane
