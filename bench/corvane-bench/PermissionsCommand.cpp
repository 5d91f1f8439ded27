// corvane-bench permissions --home DIR [--system-root DIR]
// Evaluates the permission checklist for DIR (its stored settings, cloud roots and protected data;
// the helper tool under the system root, "/" by default) and the recommendation cards it gives
// without a scan report, health summary or system snapshot. Prints
// {"permissions": <report>, "recommendations": [...]}; the time taken goes to stderr.

#include <chrono>
#include <iostream>

#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Foundation/SettingsStore.hpp"
#include "CorvaneCore/Insights/PermissionReadinessEvaluator.hpp"
#include "CorvaneCore/Insights/RecommendationEngine.hpp"

namespace corvane::bench {
namespace {

int runPermissionsCommand(const CommandArguments& arguments) {
    const auto home = requireHome(arguments);
    const std::string rootOption = arguments.value("--system-root");
    const auto systemRoot = existingFolder(rootOption.empty() ? "/" : rootOption);
    const auto settings = SettingsStore(home.paths.defaultSettingsURL()).load();

    ScanContext context;
    context.homeDirectory = home.folder;
    context.systemRoot = systemRoot;
    context.homeLayout = home.layout;
    context.maximumTraversalDepth = 12;
    context.largeFileThresholdBytes = 52'428'800;
    context.now = std::chrono::system_clock::now();

    const auto started = std::chrono::steady_clock::now();
    const auto policy = CorvaneDistributionPolicy::current();
    const auto report = PermissionReadinessEvaluator(policy).current(settings, context);
    const auto cards = RecommendationEngine(policy, home.layout.kind()).recommendations(std::nullopt, std::nullopt, report, settings, std::nullopt);
    const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();

    printJson(Json{{"permissions", report}, {"recommendations", cards}});
    std::cerr << "permissions: " << elapsed << " ms\n";
    return 0;
}

const bool permissionsRegistered = registerCommand(
    "permissions", {"", {homeOption(), systemRootOption()}}, runPermissionsCommand);

} // namespace
} // namespace corvane::bench
