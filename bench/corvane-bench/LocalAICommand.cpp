// corvane-bench localai --home DIR [--depth quick|balanced|deep] [--catalogue]
// Runs the local AI scan at one one-pass depth (deep when not given) over DIR as the home folder
// and prints {"candidates", "issues"} as JSON. With --catalogue it prints instead the catalogue
// rows the scan would measure (field names as keys, "url" the absolute path). The elapsed time
// goes to stderr.

#include <algorithm>
#include <chrono>
#include <iostream>
#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Foundation/ScanDepths.hpp"
#include "CorvaneCore/LocalAI/LocalAIInventory.hpp"
#include "CorvaneCore/LocalAI/LocalAIScanner.hpp"

namespace corvane::bench {
namespace {

int runLocalAICommand(const CommandArguments& arguments) {
    const auto [home, layout, paths] = requireHome(arguments);
    const std::string depthText = arguments.value("--depth");
    const auto depth = parseVellScanDepth(depthText.empty() ? "deep" : depthText);
    if (!depth) throw std::logic_error("localai: --depth is not one of its set");
    const bool catalogue = arguments.has("--catalogue");

    const auto started = std::chrono::steady_clock::now();
    if (catalogue) {
        const auto items = LocalAIInventory::inventoryItems(home);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        printJson(Json(items));
        std::cerr << "localai catalogue: " << items.size() << " rows in " << elapsed << " s\n";
        return 0;
    }

    ScanContext context;
    context.homeDirectory = home;
    context.homeLayout = layout;
    context.maximumTraversalDepth = maximumSharedTraversalDepth(*depth);
    context.now = std::chrono::system_clock::now();
    const auto result = LocalAIScanner{}.scan(context);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    printJson(Json{{"candidates", result.candidates}, {"issues", result.issues}});
    std::cerr << "localai (" << toString(*depth) << "): " << result.candidates.size() << " findings, "
              << result.issues.size() << " notices in " << elapsed << " s\n";
    return 0;
}

const bool localAIRegistered = registerCommand(
    "localai", {"", {homeOption(), depthOption(), flagOption("--catalogue")}}, runLocalAICommand);

} // namespace
} // namespace corvane::bench
