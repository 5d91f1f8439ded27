// corvane-bench files --home DIR --depth quick|balanced|deep
// Runs the Files module scan of one one-pass depth over DIR as the home folder and prints its
// findings and notices as JSON; the elapsed time goes to stderr.

#include <chrono>
#include <iostream>
#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Files/FileScanner.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"

namespace corvane::bench {
namespace {

int runFilesCommand(const CommandArguments& arguments) {
    const auto home = requireHome(arguments);
    const std::string depthText = arguments.value("--depth");
    const auto depth = parseVellScanDepth(depthText.empty() ? "quick" : depthText);
    if (!depth) throw std::logic_error("files: --depth is not one of its set");
    CorvaneSettings settings;
    settings.vellScanDepth = *depth;
    ScanContext context;
    context.homeDirectory = home.folder;
    context.homeLayout = home.layout;
    context.systemRoot = "/";
    context.maximumTraversalDepth = maximumSharedTraversalDepth(*depth);
    context.largeFileThresholdBytes = settings.largeFileThresholdBytes;
    context.now = std::chrono::system_clock::now();

    const auto started = std::chrono::steady_clock::now();
    const auto result = FileScanner().scan(context, FileScanScope::vellScan(context, *depth), settings,
                                           FileScanOptions::vellScan(*depth));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    Json output = {{"candidates", result.candidates}, {"issues", result.issues}};
    printJson(output);
    std::cerr << "files (" << toString(*depth) << "): " << result.candidates.size() << " findings, " << result.issues.size()
              << " notices in " << elapsed << " s\n";
    return 0;
}

const bool filesRegistered = registerCommand("files", {"", {homeOption(), depthOption()}}, runFilesCommand);

} // namespace
} // namespace corvane::bench
