// corvane-bench menu-dashboard --home D [--sys D] [--proc D] [--report FILE] [--channel C]
//                              [--record-throughput] [--samples N]
//   Builds the menu-bar popover's model as the agent does at one refresh, with D as the home
//   folder: D's settings, protection state and activity log, a system snapshot (free space of the
//   volume that holds D, memory and the rest from the given
//   /sys and /proc, the real ones by default), the hung processes of that /proc, the scan report in
//   FILE (a ScanReport JSON; none by default) and the edition C ("direct" by default). With
//   --record-throughput the snapshot's interface counters are recorded into D's throughput history
//   (the only write) and the rates shown; otherwise the network card reads "Throughput pending".
//   Prints the model as JSON; on stderr "build: median X ms, p95 Y ms" over N builds (default 50).

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Foundation/ActivityStore.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/SettingsStore.hpp"
#include "CorvaneCore/MenuSupport/MenuDashboardBuilder.hpp"
#include "CorvaneCore/Monitoring/SystemMonitor.hpp"
#include "CorvaneCore/Monitoring/WatchedVolumes.hpp"
#include "CorvaneCore/Platform/RunningProcesses.hpp"
#include "CorvaneCore/Protection/ProtectionStateStore.hpp"

namespace corvane::bench {
namespace {


std::optional<ScanReport> menuDashboardReport(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CorvaneError("Cannot read the report " + path + ".");
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str()).get<ScanReport>();
}

int runMenuDashboardCommand(const CommandArguments& arguments) {
    const auto home = requireHome(arguments);
    const std::string sysOption = arguments.value("--sys");
    const std::string procOption = arguments.value("--proc");
    for (const auto& folder : {sysOption, procOption}) {
        if (!folder.empty()) existingFolder(folder);
    }
    const int samples = static_cast<int>(arguments.wholeNumber("--samples", 50));
    const bool recordThroughput = arguments.has("--record-throughput");
    try {
        const CorvanePaths& paths = home.paths;
        SystemMonitorSources sources;
        if (!sysOption.empty()) sources.sysRoot = std::filesystem::absolute(sysOption);
        if (!procOption.empty()) sources.procRoot = std::filesystem::absolute(procOption);
        sources.malwareDatabase = MalwareDatabaseStore::atDefaultLocation(paths);
        // Free space of the volume that holds D, as the agent, the widget and the Monitor read it.
        sources.storageFolder = watchedVolumes(paths.homeDirectory()).front();
        const auto report = menuDashboardReport(arguments.value("--report"));
        const auto settings = SettingsStore(paths.defaultSettingsURL()).load();
        const CorvaneDistributionPolicy policy(arguments.value("--channel"));
        const auto protection = ProtectionStateStore{paths.defaultProtectionStateURL()}.load();
        const auto snapshot = SystemMonitor(sources).snapshot(settings, report, protection);
        const auto hungApps = HungAppDetector(std::make_shared<ProcRunningProcesses>(sources.procRoot)).detect();
        const auto activity = ActivityStore(paths.defaultActivityURL()).load();
        std::vector<NetworkThroughputRate> rates;
        if (recordThroughput) {
            rates = NetworkThroughputHistoryStore::agentStore(paths.defaultNetworkThroughputHistoryURL())
                        .record(snapshot.networkInterfaces, snapshot.generatedAt);
        }
        const auto build = [&] {
            return MenuDashboardBuilder::build(snapshot, report, settings, std::nullopt, std::nullopt, hungApps, activity, rates,
                                               policy, nullptr, HomeLayout::processKind());
        };
        printJson(Json(build()));

        std::vector<double> milliseconds;
        for (int run = 0; run < samples; ++run) {
            const auto started = std::chrono::steady_clock::now();
            (void)build();
            milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        }
        std::sort(milliseconds.begin(), milliseconds.end());
        const auto at = [&](double fraction) {
            return milliseconds[std::min(milliseconds.size() - 1, static_cast<std::size_t>(fraction * milliseconds.size()))];
        };
        std::cerr << "build: median " << at(0.5) << " ms, p95 " << at(0.95) << " ms\n";
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "corvane-bench menu-dashboard: " << error.what() << "\n";
        return 1;
    }
}

const bool menuDashboardRegistered = registerCommand(
    "menu-dashboard",
    {"",
     {homeOption(), sysOption(), procOption(), textOption("--report", "FILE"), textOption("--channel", "C"),
      flagOption("--record-throughput"), samplesOption()}},
    runMenuDashboardCommand);

} // namespace
} // namespace corvane::bench
