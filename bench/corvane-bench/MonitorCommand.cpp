// corvane-bench monitor [--home DIR] [--proc DIR] [--sys DIR] [--samples N] [--interval S]
// Takes the system snapshot with every monitor on (free space of the volume that holds the home;
// the rest from the given /proc and /sys, the real ones by default; the protection state and
// signature database of DIR's support folder, else the current user's) and samples CPU
// utilisation twice, S seconds apart (default 1). Prints
// {"snapshot": <snapshot JSON>, "cpuUtilization": <fraction or null>}; on stderr, for each reader
// and for the whole snapshot, "<reader>: median X ms, p95 Y ms" over N runs (default 50).

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Monitoring/CPULoadSampler.hpp"
#include "CorvaneCore/Monitoring/SystemMonitor.hpp"
#include "CorvaneCore/Monitoring/WatchedVolumes.hpp"
#include "CorvaneCore/Protection/ProtectionStateStore.hpp"

namespace corvane::bench {
namespace {

template <typename Work>
void monitorTime(const std::string& label, int samples, Work&& work) {
    std::vector<double> milliseconds;
    for (int run = 0; run < samples; ++run) {
        const auto started = std::chrono::steady_clock::now();
        work();
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    const auto at = [&](double fraction) {
        return milliseconds[std::min(milliseconds.size() - 1, static_cast<std::size_t>(fraction * milliseconds.size()))];
    };
    std::cerr << label << ": median " << at(0.5) << " ms, p95 " << at(0.95) << " ms\n";
}

int runMonitorCommand(const CommandArguments& arguments) {
    const std::string homeOption = arguments.value("--home");
    const std::string procOption = arguments.value("--proc");
    const std::string sysOption = arguments.value("--sys");
    for (const auto& folder : {procOption, sysOption}) {
        if (!folder.empty()) existingFolder(folder);
    }
    const int samples = static_cast<int>(arguments.wholeNumber("--samples", 50));
    const double interval = arguments.decimal("--interval", 1);

    const CorvanePaths paths = homeOption.empty() ? CorvanePaths::currentUser() : requireHome(arguments).paths;
    SystemMonitorSources sources;
    if (!procOption.empty()) sources.procRoot = std::filesystem::absolute(procOption);
    if (!sysOption.empty()) sources.sysRoot = std::filesystem::absolute(sysOption);
    sources.malwareDatabase = MalwareDatabaseStore::atDefaultLocation(paths);
    sources.storageFolder = watchedVolumes(paths.homeDirectory()).front();  // the home's volume, as every program reads it
    const SystemMonitor monitor(sources);
    const ProtectionStateStore stateStore{paths.defaultProtectionStateURL()};
    const CorvaneSettings settings;  // every monitor on

    CPULoadSampler sampler([readings = LinuxSystemReadings(sources.procRoot, sources.sysRoot)] {
        return CPULoadSampler::readHostTicksFrom(readings);
    });
    sampler.sample(std::chrono::system_clock::now());
    std::this_thread::sleep_for(std::chrono::duration<double>(interval));
    const auto cpu = sampler.sample(std::chrono::system_clock::now());

    const auto snapshot = monitor.snapshot(settings, std::nullopt, stateStore.load());
    printJson(Json{{"snapshot", snapshot}, {"cpuUtilization", cpu ? Json(cpu->utilization) : Json(nullptr)}});

    monitorTime("storage", samples, [&] { (void)monitor.storageMetric(sources.storageFolder); });
    monitorTime("memory", samples, [&] { (void)monitor.memoryMetric(); });
    monitorTime("battery", samples, [&] { (void)monitor.batteryMetric(); });
    monitorTime("interfaces", samples, [&] { (void)monitor.networkInterfaceMetrics(); });
    monitorTime("devices", samples, [&] { (void)monitor.connectedDeviceMetrics(); });
    monitorTime("protection", samples, [&] { (void)stateStore.load(), (void)monitor.signatureDatabaseVersion(); });
    monitorTime("cpu", samples, [&] { (void)sampler.sample(std::chrono::system_clock::now()); });
    monitorTime("snapshot", samples, [&] { (void)monitor.snapshot(settings, std::nullopt, stateStore.load()); });
    return 0;
}

const bool monitorRegistered = registerCommand(
    "monitor",
    {"",
     {textOption("--home", "DIR"), procOption(), sysOption(), samplesOption(), decimalOption("--interval", 0, 60)},
     "Without --home, the stores read are those of the user running it."},
    runMonitorCommand);

} // namespace
} // namespace corvane::bench
