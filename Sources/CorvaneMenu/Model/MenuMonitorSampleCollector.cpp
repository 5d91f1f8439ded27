#include "CorvaneMenu/Model/MenuMonitorSampleCollector.hpp"

#include <algorithm>

#include "CorvaneCore/Foundation/ProcessRunner.hpp"
#include "CorvaneCore/Monitoring/AppleSiliconHealthScanner.hpp"

namespace corvane::menu {

namespace {

CPULoadSampler::TickProvider collectorTicks(const LinuxSystemReadings& readings, CPULoadSampler::TickProvider ticks) {
    if (ticks) return ticks;
    return [readings] { return CPULoadSampler::readHostTicksFrom(readings); };
}

} // namespace

MenuMonitorSampleCollector::MenuMonitorSampleCollector(LinuxSystemReadings readings,
                                                       std::shared_ptr<const ProcessRunning> runner,
                                                       CPULoadSampler::TickProvider ticks)
    : readings_(std::move(readings)), runner_(std::move(runner)), cpuSampler_(collectorTicks(readings_, std::move(ticks))) {}

void MenuMonitorSampleCollector::record(const SystemSnapshot& snapshot, const std::set<MenuMonitorKind>& enabledMonitors,
                                        const std::vector<NetworkThroughputRate>& networkRates, Date at) {
    if (enabledMonitors.empty()) return;
    const auto append = [&](MonitorMetricKind kind, double value) { store_.append({at, value}, kind); };
    const auto enabled = [&](MenuMonitorKind kind) { return enabledMonitors.contains(kind); };

    if (enabled(MenuMonitorKind::cpu)) {
        if (const auto reading = cpuSampler_.sample(at)) append(MonitorMetricKind::cpuLoadPercent, reading->utilization * 100);
    }
    // One read of the memory figures serves both the memory and the swap samples.
    std::optional<std::map<std::string, std::int64_t>> memory;
    if (enabled(MenuMonitorKind::memory) || enabled(MenuMonitorKind::swapHealth)) memory = readings_.memoryInformation();
    if (enabled(MenuMonitorKind::memory)) {
        const auto usage = memory ? LinuxSystemReadings::memoryUsageFrom(*memory) : std::nullopt;
        if (usage) {
            const auto used = static_cast<double>(usage->usedBytes);
            append(MonitorMetricKind::memoryUsedBytes, used);
            if (snapshot.memory.physicalBytes > 0) {
                append(MonitorMetricKind::memoryPressurePercent, used / static_cast<double>(snapshot.memory.physicalBytes) * 100);
            }
        }
    }
    if (enabled(MenuMonitorKind::storage) && snapshot.storage) {
        append(MonitorMetricKind::storageFreeBytes, static_cast<double>(snapshot.storage->availableBytes));
    }
    if (enabled(MenuMonitorKind::battery) && snapshot.battery.percent) {
        append(MonitorMetricKind::batteryPercent, *snapshot.battery.percent);
    }
    if (enabled(MenuMonitorKind::network)) {
        if (const auto rate = primaryRate(networkRates, snapshot.networkInterfaces)) {
            append(MonitorMetricKind::networkReceiveBytesPerSecond, rate->receivedBytesPerSecond);
            append(MonitorMetricKind::networkSendBytesPerSecond, rate->sentBytesPerSecond);
        }
    }
    if (enabled(MenuMonitorKind::swapHealth)) {
        if (const auto used = usedSwapBytes(memory)) append(MonitorMetricKind::swapUsedBytes, static_cast<double>(*used));
    }
}

std::optional<std::int64_t> MenuMonitorSampleCollector::usedSwapBytes(
    const std::optional<std::map<std::string, std::int64_t>>& memory) const {
    if (memory) {
        if (const auto total = memory->find("SwapTotal"); total != memory->end()) {
            const auto free = memory->find("SwapFree");
            const std::int64_t freeBytes = free == memory->end() ? total->second : free->second;
            return std::max<std::int64_t>(0, total->second - std::clamp<std::int64_t>(freeBytes, 0, total->second));
        }
    }
    if (!runner_) return std::nullopt;
    const auto answer = runner_->run("/usr/sbin/sysctl", {"vm.swapusage"}, swapQueryTimeoutSeconds);
    if (answer.terminationStatus != 0) return std::nullopt;
    const auto usage = AppleSiliconHealthScanner::parseSwapUsage(answer.standardOutput);
    if (!usage) return std::nullopt;
    return usage->usedBytes;
}

std::optional<NetworkThroughputRate> MenuMonitorSampleCollector::primaryRate(
    const std::vector<NetworkThroughputRate>& rates, const std::vector<NetworkInterfaceMetric>& interfaces) {
    if (rates.empty()) return std::nullopt;
    const auto active = std::find_if(interfaces.begin(), interfaces.end(),
                                     [](const NetworkInterfaceMetric& interface) { return interface.isActive; });
    if (active != interfaces.end()) {
        const auto rate = std::find_if(rates.begin(), rates.end(),
                                       [&](const NetworkThroughputRate& each) { return each.interfaceName == active->name; });
        if (rate != rates.end()) return *rate;
    }
    return rates.front();
}

} // namespace corvane::menu
