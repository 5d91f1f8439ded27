// corvane-bench monitor [--home DIR] [--proc DIR] [--sys DIR] [--samples N] [--interval S]
// Takes the system snapshot with every monitor on (from the given /proc and /sys, the real ones by
// default; the protection state and signature database of DIR's support folder, else the current
// user's) and samples CPU utilisation twice, S seconds apart (default 1). Prints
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
#include "CorvaneCore/Protection/ProtectionStateStore.hpp"

namespace corvane::bench {
namespace {

constexpr const char* monitorUsage = "[--home DIR] [--proc DIR] [--sys DIR] [--samples N] [--interval S]";

int monitorFail(const std::string& message) {
    std::cerr << "corvane-bench monitor: " << message << "\nusage: corvane-bench monitor " << monitorUsage << "\n";
    return 2;
}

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

int runMonitorCommand(const std::vector<std::string>& arguments) {
    const std::string homeOption = optionValue(arguments, "--home");
    const std::string procOption = optionValue(arguments, "--proc");
    const std::string sysOption = optionValue(arguments, "--sys");
    for (const auto& folder : {homeOption, procOption, sysOption}) {
        if (!folder.empty() && !std::filesystem::is_directory(folder)) return monitorFail("no folder at " + folder);
    }
    int samples = 50;
    double interval = 1;
    try {
        if (const auto text = optionValue(arguments, "--samples"); !text.empty()) samples = std::stoi(text);
        if (const auto text = optionValue(arguments, "--interval"); !text.empty()) interval = std::stod(text);
    } catch (...) {
        return monitorFail("--samples takes a count and --interval seconds");
    }
    if (samples < 1 || samples > 100'000) return monitorFail("--samples takes a count from 1 to 100000");
    if (!(interval >= 0 && interval <= 60)) return monitorFail("--interval takes 0 to 60 seconds");

    const CorvanePaths paths = homeOption.empty() ? CorvanePaths::currentUser()
                                                  : CorvanePaths(std::filesystem::absolute(homeOption).lexically_normal());
    SystemMonitorSources sources;
    if (!procOption.empty()) sources.procRoot = std::filesystem::absolute(procOption);
    if (!sysOption.empty()) sources.sysRoot = std::filesystem::absolute(sysOption);
    sources.malwareDatabase = MalwareDatabaseStore::atDefaultLocation(paths);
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
    std::cout << Json{{"snapshot", snapshot}, {"cpuUtilization", cpu ? Json(cpu->utilization) : Json(nullptr)}}.dump(2) << "\n";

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

const bool monitorRegistered = registerCommand("monitor", monitorUsage, runMonitorCommand);

} // namespace
} // namespace corvane::bench
