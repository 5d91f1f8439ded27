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

constexpr const char* cloudScanUsage = "--home DIR [--large-file-threshold BYTES]";

int cloudScanUsageError(const std::string& message) {
    std::cerr << "corvane-bench cloud-scan: " << message << "\nusage: corvane-bench cloud-scan " << cloudScanUsage << "\n";
    return 2;
}

int runCloudScanCommand(const std::vector<std::string>& arguments) {
    const auto home = requireHome(arguments);
    const CorvaneSettings settings = SettingsStore(home.paths.defaultSettingsURL()).load();

    ScanContext context;
    context.homeDirectory = home.folder;
    context.homeLayout = home.layout;
    context.maximumTraversalDepth = maximumSharedTraversalDepth(settings.vellScanDepth);
    context.largeFileThresholdBytes = settings.largeFileThresholdBytes;
    if (const auto threshold = optionValue(arguments, "--large-file-threshold"); !threshold.empty()) {
        try {
            std::size_t used = 0;
            context.largeFileThresholdBytes = std::stoll(threshold, &used);
            if (used != threshold.size() || context.largeFileThresholdBytes < 0) throw std::invalid_argument(threshold);
        } catch (const std::exception&) {
            return cloudScanUsageError("--large-file-threshold is not a byte count: " + threshold);
        }
    }
    context.now = std::chrono::system_clock::now();

    const auto started = std::chrono::steady_clock::now();
    const auto result = CloudScanner().scan(context);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    printJson(Json{{"candidates", result.candidates}, {"issues", result.issues}});
    std::cerr << "cloud-scan: " << result.candidates.size() << " findings, " << result.issues.size() << " notices in "
              << elapsed << " s\n";
    return 0;
}

const bool cloudScanRegistered = registerCommand("cloud-scan", cloudScanUsage, runCloudScanCommand);

} // namespace
} // namespace corvane::bench
