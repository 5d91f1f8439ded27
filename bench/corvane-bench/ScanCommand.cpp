// corvane-bench scan --home DIR [--system-root DIR] [--system-paths] [--depth quick|balanced|deep]
//                    [--modules a,b] [--now ISO8601] [--timings]
// Runs the whole one-pass scan over DIR as the home folder, with the settings stored in that
// home (defaults when there are none), and prints the report, the selection plan and the health
// summary as JSON. --depth and --modules override the stored depth and enabled modules. The
// elapsed time, and which enabled modules have no scanner wired in yet, go to stderr; with
// --timings also each module's wall and processor time and the process's peak memory once it
// finished (modules run one after another, so the differences are the module's own).
// --system-paths also inspects the system-wide locations under the system root. Locations stand
// where this machine keeps them (~/.cache beside ~/Library/Caches) unless CORVANE_HOME_LAYOUT=macos.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "BenchCommand.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/SettingsStore.hpp"
#include "CorvaneCore/Scan/HealthScorer.hpp"
#include "CorvaneCore/Scan/VellScanSelectionPlanner.hpp"
#include "CorvaneCore/Scan/WiredModuleScanners.hpp"

namespace corvane::bench {
namespace {

double processorSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& value) { return static_cast<double>(value.tv_sec) + value.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double peakMegabytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Runs a module's scanner and prints its times to stderr when it returns.
class TimedModuleScanner final : public VellScanModuleScanning {
public:
    TimedModuleScanner(CorvaneModule module, VellScanEngine::Scanner inner) : module_(module), inner_(std::move(inner)) {}

    VellScanModuleResult scan(const ScanContext& context, const CorvaneSettings& settings,
                              const VellScanLiveProgressHandler& liveProgress) const override {
        const auto started = std::chrono::steady_clock::now();
        const double processorAtStart = processorSeconds();
        auto result = inner_->scan(context, settings, liveProgress);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::fprintf(stderr, "module %-14s %8.3f s wall %8.3f s processor, peak so far %7.1f MB\n",
                     std::string(toString(module_)).c_str(), wall, processorSeconds() - processorAtStart,
                     peakMegabytes());
        return result;
    }

    // Timing a module never changes the classes its places give the other modules' findings.
    std::vector<SafetyFloor> safetyFloors(const ScanContext& context) const override {
        return inner_->safetyFloors(context);
    }

private:
    CorvaneModule module_;
    VellScanEngine::Scanner inner_;
};

void timeEveryModule(VellScanEngine& engine) {
    for (const auto module : VellScanEngine::scanOrder()) {
        auto inner = engine.scanner(module);
        if (!inner) continue;
        const auto timed = std::make_shared<TimedModuleScanner>(module, inner);
        for (VellScanEngine::Scanner* slot :
             {&engine.cleanScanner, &engine.guardScanner, &engine.tuneScanner, &engine.appScanner, &engine.fileScanner,
              &engine.storageMapScanner, &engine.cloudScanner, &engine.localAIScanner,
              &engine.appleSiliconHealthScanner}) {
            if (*slot == inner) *slot = timed;
        }
    }
}

std::optional<std::set<CorvaneModule>> parseModules(const std::string& list) {
    std::set<CorvaneModule> modules;
    std::stringstream stream(list);
    std::string name;
    while (std::getline(stream, name, ',')) {
        const auto module = parseCorvaneModule(name);
        if (!module) return std::nullopt;
        modules.insert(*module);
    }
    return modules;
}

Json moduleNames(const std::vector<CorvaneModule>& modules) {
    Json names = Json::array();
    for (const auto module : modules) names.push_back(std::string(toString(module)));
    return names;
}

int runScanCommand(const CommandArguments& arguments) {
    // Where the named locations stand here: CORVANE_HOME_LAYOUT=macos keeps them as named.
    const auto [home, layout, paths] = requireHome(arguments);
    CorvaneSettings settings = SettingsStore(paths.defaultSettingsURL(), layout.kind()).load();
    if (const auto depthText = arguments.value("--depth"); !depthText.empty()) {
        const auto depth = parseVellScanDepth(depthText);
        if (!depth) throw std::logic_error("scan: --depth is not one of its set");
        settings.vellScanDepth = *depth;
    }
    if (const auto list = arguments.value("--modules"); !list.empty()) {
        const auto modules = parseModules(list);
        if (!modules) throw UsageError("unknown module in \"" + list + "\"");
        settings.enabledModules = *modules;
    }

    ScanContext context;
    context.homeDirectory = home;
    const auto systemRoot = arguments.value("--system-root");
    context.systemRoot = systemRoot.empty() ? std::filesystem::path("/") : existingFolder(systemRoot);
    context.includeSystemPaths = arguments.has("--system-paths");
    context.homeLayout = layout;
    context.maximumTraversalDepth = 12;
    context.largeFileThresholdBytes = settings.largeFileThresholdBytes;
    context.now = std::chrono::system_clock::now();
    if (const auto nowText = arguments.value("--now"); !nowText.empty()) {
        const auto now = parseISO8601(nowText);
        if (!now) throw UsageError("--now is not an ISO 8601 date: " + nowText);
        context.now = *now;
    }

    // The engine's stores (the silicon-health baseline and trend, the signature database) are the
    // given home's, never those of the user running the command.
    auto engine = makeVellScanEngine(paths, ArchiveMalwareScanner::defaultTemporaryDirectory());
    if (arguments.has("--timings")) timeEveryModule(engine);
    const SafetyRuleEvaluator evaluator(SafetyRulePayload::defaultLocalRules(), home);
    const auto started = std::chrono::steady_clock::now();
    const auto report = engine.scan(context, settings, evaluator, std::make_shared<ScanCancellationToken>());
    const auto plan =
        VellScanSelectionPlanner(ActionExecutor(paths.quarantineDirectory(), home)).plan(report);
    const auto health = HealthScorer(layout.kind()).score(report);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    const auto modulesRun = engine.enabledScanModules(settings);
    const auto modulesNotWired = engine.unavailableScanModules(settings);
    Json moduleCounts = Json::object();
    for (const auto& [module, count] : report.candidateCountByModule()) moduleCounts[std::string(toString(module))] = count;
    const Json output = {
        {"depth", settings.vellScanDepth},
        {"modulesRun", moduleNames(modulesRun)},
        {"modulesNotWired", moduleNames(modulesNotWired)},
        {"summary",
         {{"candidateCount", report.candidates.size()},
          {"issueCount", report.issues.size()},
          {"moduleCandidateCounts", moduleCounts},
          {"reclaimableBytes", report.totalReclaimableBytes()},
          {"safeDefaultBytes", report.safeDefaultBytes()},
          {"healthScore", health.score}}},
        {"report", report},
        {"selectionPlan", plan},
        {"health", health},
    };
    printJson(output);

    std::cerr << "scan (" << toString(settings.vellScanDepth) << "): " << report.candidates.size() << " findings, "
              << report.issues.size() << " notices, modules run: " << moduleNames(modulesRun).dump();
    if (!modulesNotWired.empty()) std::cerr << ", enabled but not wired yet: " << moduleNames(modulesNotWired).dump();
    std::cerr << " in " << elapsed << " s\n";
    return 0;
}

const bool scanRegistered = registerCommand(
    "scan",
    {"",
     {homeOption(), systemRootOption(), flagOption("--system-paths"), depthOption(), textOption("--modules", "a,b"),
      nowOption(), flagOption("--timings")}},
    runScanCommand);

} // namespace
} // namespace corvane::bench
