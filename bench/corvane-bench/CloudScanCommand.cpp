// corvane-bench cloud-scan --home DIR [--large-file-threshold BYTES]
// Runs the cloud scan over DIR as the home folder with the settings stored in that home (defaults
// when there are none): the traversal depth of the stored one-pass depth and the stored
// large-file threshold, which --large-file-threshold overrides. Prints {"candidates", "issues"}
// as JSON; the elapsed time goes to stderr.

#include <chrono>
#include <iostream>
#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Cloud/CloudScanner.hpp"
#include "CorvaneCore/Foundation/ScanDepths.hpp"
#include "CorvaneCore/Foundation/SettingsStore.hpp"

namespace corvane::bench {
namespace {

int runCloudScanCommand(const CommandArguments& arguments) {
    const auto home = requireHome(arguments);
    const CorvaneSettings settings = SettingsStore(home.paths.defaultSettingsURL()).load();

    ScanContext context;
    context.homeDirectory = home.folder;
    context.homeLayout = home.layout;
    context.maximumTraversalDepth = maximumSharedTraversalDepth(settings.vellScanDepth);
    context.largeFileThresholdBytes = arguments.wholeNumber("--large-file-threshold", settings.largeFileThresholdBytes);
    context.now = std::chrono::system_clock::now();

    const auto started = std::chrono::steady_clock::now();
    const auto result = CloudScanner().scan(context);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    printJson(Json{{"candidates", result.candidates}, {"issues", result.issues}});
    std::cerr << "cloud-scan: " << result.candidates.size() << " findings, " << result.issues.size() << " notices in "
              << elapsed << " s\n";
    return 0;
}

const bool cloudScanRegistered = registerCommand(
    "cloud-scan", {"", {homeOption(), wholeNumberOption("--large-file-threshold", 0, 1'000'000'000'000'000, "BYTES")}},
    runCloudScanCommand);

} // namespace
} // namespace corvane::bench
