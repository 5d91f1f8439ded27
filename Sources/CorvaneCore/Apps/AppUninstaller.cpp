#include "CorvaneCore/Apps/AppUninstaller.hpp"

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/CorvaneError.hpp"

namespace corvane {

AppUninstaller::AppUninstaller(ActionExecutor actionExecutor) : actionExecutor_(std::move(actionExecutor)) {}

AppUninstallExecutionResult AppUninstaller::uninstall(const AppUninstallPlan& plan,
                                                      const ConfirmationTokenMap& confirmationTokens,
                                                      bool allowPermanentDelete) const {
    AppUninstallExecutionResult result;
    result.plan = plan;
    for (const auto& candidate : ActionExecutor::executionPlan(plan.candidates)) {
        std::optional<ActionConfirmationToken> token;
        if (const auto found = confirmationTokens.find(candidate.id); found != confirmationTokens.end()) {
            token = found->second;
        }
        result.actionResults.push_back(actionExecutor_.execute(candidate, token, allowPermanentDelete, false));
    }
    result.warnings = plan.warnings;
    if (plan.requiresQuit) result.warnings.emplace_back(quitWarning);
    return result;
}

void to_json(Json& json, const AppUninstallExecutionResult& result) {
    json = Json{{"plan", result.plan}, {"actionResults", result.actionResults}, {"warnings", result.warnings}};
}

void from_json(const Json& json, AppUninstallExecutionResult& result) {
    if (!json.is_object()) throw CorvaneError("Expected a JSON object for an uninstall result.");
    AppUninstallExecutionResult decoded;
    decoded.plan = requireMember<AppUninstallPlan>(json, "plan");
    decoded.actionResults = requireMember<std::vector<ActionExecutionResult>>(json, "actionResults");
    decoded.warnings = requireMember<std::vector<std::string>>(json, "warnings");
    result = std::move(decoded);
}

} // namespace corvane
