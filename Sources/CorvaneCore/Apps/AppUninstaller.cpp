#include "CorvaneCore/Apps/AppUninstaller.hpp"

#include <algorithm>
#include <chrono>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Actions/ActionAuditEvent.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"
#include "CorvaneCore/Foundation/Utf8Decoding.hpp"

#include "CorvaneCore/Foundation/CorvaneError.hpp"

namespace corvane {

namespace {

bool uninstallerUsesPackageRoute(const ScanCandidate& candidate) {
    if (candidate.kind != CandidateKind::appBundle || candidate.behavior != RemovalBehavior::providerCommand) return false;
    const auto route = candidate.metadata.find("uninstallRoute");
    return route != candidate.metadata.end() &&
           (route->second == AppUninstallPlanner::flatpakUserRoute || route->second == AppUninstallPlanner::packageKitRoute);
}

bool uninstallerIsExecutable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

} // namespace

AppUninstaller::AppUninstaller(ActionExecutor actionExecutor, AppPackageRemovalServices packageServices)
    : actionExecutor_(std::move(actionExecutor)), packageServices_(std::move(packageServices)) {
    if (!packageServices_.processRunner) packageServices_.processRunner = std::make_shared<ProcessRunner>();
    if (!packageServices_.packageRemover) packageServices_.packageRemover = std::make_shared<PackageKitPackageRemover>();
}

bool AppUninstaller::isSafePackageName(std::string_view name) {
    if (name.empty() || name.size() > 255 || name.front() == '-' || name.front() == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-' || c == '+';
    });
}

ActionExecutionResult AppUninstaller::removeByPackageRoute(const ScanCandidate& candidate,
                                                           const std::optional<ActionConfirmationToken>& token) const {
    const auto finish = [&](ActionExecutionStatus status, std::string message) {
        ActionExecutionResult result;
        result.candidateID = candidate.id;
        result.displayName = candidate.displayName;
        result.status = status;
        result.message = decodeUtf8Replacing(message);
        if (const auto& audit = actionExecutor_.auditStore()) {
            try {
                audit->append(ActionAuditEvent::record(candidate, status, result.message,
                                                       token ? std::optional<std::string>(token->id) : std::nullopt));
            } catch (...) {
                result.message += ActionExecutor::auditNotRecordedSentence;
            }
        }
        return result;
    };
    if (candidate.safety == SafetyClassification::highRisk || candidate.safety == SafetyClassification::blocked) {
        return finish(ActionExecutionStatus::skipped, "Skipped because " + candidate.displayName + " is protected.");
    }
    if (!(token && token->redeem(candidate, std::chrono::system_clock::now()))) {
        return finish(ActionExecutionStatus::skipped,
                      "Skipped because removing an application requires a fresh confirmation token.");
    }
    const auto nameFound = candidate.metadata.find("packageName");
    const std::string name = nameFound == candidate.metadata.end() ? std::string() : nameFound->second;
    if (!isSafePackageName(name)) {
        return finish(ActionExecutionStatus::skipped, "Skipped because the package name of " + candidate.displayName +
                                                          " is not one Corvane passes to a package tool.");
    }
    if (candidate.metadata.at("uninstallRoute") == AppUninstallPlanner::flatpakUserRoute) {
        const auto tool = std::find_if(packageServices_.flatpakPaths.begin(), packageServices_.flatpakPaths.end(),
                                       uninstallerIsExecutable);
        if (tool == packageServices_.flatpakPaths.end()) {
            return finish(ActionExecutionStatus::skipped, "Skipped because the flatpak tool is not installed.");
        }
        const auto output = packageServices_.processRunner->run(*tool, {"uninstall", "--user", "--noninteractive", name},
                                                                flatpakTimeoutSeconds);
        const std::string command = "flatpak uninstall --user " + name;
        if (output.terminationStatus == 0) return finish(ActionExecutionStatus::completed, command + " completed.");
        const auto detail = trimmedWhitespaceAndNewlines(output.standardError.empty() ? output.standardOutput
                                                                                      : output.standardError);
        return finish(ActionExecutionStatus::failed, command + " failed" + (detail.empty() ? "." : ": " + detail));
    }
    const auto outcome = packageServices_.packageRemover->removePackages({name});
    switch (outcome.status) {
    case PackageRemovalOutcome::Status::removed: return finish(ActionExecutionStatus::completed, outcome.message);
    case PackageRemovalOutcome::Status::notAvailable: return finish(ActionExecutionStatus::skipped, outcome.message);
    default: return finish(ActionExecutionStatus::failed, outcome.message);
    }
}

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
        result.actionResults.push_back(uninstallerUsesPackageRoute(candidate)
                                           ? removeByPackageRoute(candidate, token)
                                           : actionExecutor_.execute(candidate, token, allowPermanentDelete, false));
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
