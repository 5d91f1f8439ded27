#include "CorvaneCore/Monitoring/SiliconHealthReadings.hpp"

#include <algorithm>

#include <unistd.h>

#include "CorvaneCore/Foundation/ProcessRunner.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"
#include "CorvaneCore/Monitoring/AppleSiliconHealthScanner.hpp"
#include "CorvaneCore/Platform/LinuxSystemReadings.hpp"
#include "CorvaneCore/Platform/RunningProcesses.hpp"

namespace corvane {

namespace {

std::int64_t readingsPhysicalMemoryFromSystem() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const std::int64_t pageSize = LinuxSystemReadings::pageSize();
    std::int64_t bytes = 0;
    if (pages <= 0 || __builtin_mul_overflow(static_cast<std::int64_t>(pages), pageSize, &bytes)) return 0;
    return bytes;
}

std::string readingsCommandLine(const RunningProcess& process) {
    std::string line;
    for (const auto& argument : process.arguments) {
        if (argument.empty()) continue;
        if (!line.empty()) line += ' ';
        line += argument;
    }
    return line;
}

} // namespace

ToolSiliconHealthReadings::ToolSiliconHealthReadings(std::shared_ptr<const ProcessRunning> runner,
                                                     std::int64_t physicalMemoryBytes)
    : runner_(std::move(runner)), physicalMemoryBytes_(physicalMemoryBytes) {}

bool ToolSiliconHealthReadings::isAppleSiliconMac() const {
    const auto arm64 = runner_->run("/usr/sbin/sysctl", {"-n", "hw.optional.arm64"}, toolTimeoutSeconds);
    if (trimmedWhitespaceAndNewlines(arm64.standardOutput) == "1") return true;
    const auto machine = runner_->run("/usr/bin/uname", {"-m"}, toolTimeoutSeconds);
    return trimmedWhitespaceAndNewlines(machine.standardOutput) == "arm64";
}

SiliconHealthReadings ToolSiliconHealthReadings::read() const {
    SiliconHealthReadings readings;
    readings.isAppleSilicon = isAppleSiliconMac();
    readings.swapUsage = AppleSiliconHealthScanner::parseSwapUsage(
        runner_->run("/usr/sbin/sysctl", {"vm.swapusage"}, toolTimeoutSeconds).standardOutput);
    readings.vmStat = AppleSiliconHealthScanner::parseVMStat(runner_->run("/usr/bin/vm_stat", {}, toolTimeoutSeconds).standardOutput);
    readings.processes = AppleSiliconHealthScanner::parseMemoryProcesses(
        runner_->run("/bin/ps", {"-axww", "-o", "pid=,args=,rss="}, toolTimeoutSeconds).standardOutput);
    readings.physicalMemoryBytes = physicalMemoryBytes_;
    return readings;
}

ProcSiliconHealthReadings::ProcSiliconHealthReadings(std::filesystem::path procRoot, std::filesystem::path sysRoot)
    : procRoot_(std::move(procRoot)), sysRoot_(std::move(sysRoot)) {}

SiliconHealthReadings ProcSiliconHealthReadings::read() const {
    const LinuxSystemReadings system(procRoot_, sysRoot_);
    SiliconHealthReadings readings;
    const auto compatible = system.deviceTreeCompatible();
    readings.isAppleSilicon = std::any_of(compatible.begin(), compatible.end(),
                                          [](const std::string& name) { return name.starts_with("apple,"); });

    if (const auto memory = system.memoryInformation()) {
        const auto value = [&](const char* key) -> std::optional<std::int64_t> {
            const auto found = memory->find(key);
            if (found == memory->end()) return std::nullopt;
            return found->second;
        };
        if (const auto total = value("SwapTotal")) {
            const std::int64_t free = std::clamp<std::int64_t>(value("SwapFree").value_or(*total), 0, *total);
            readings.swapUsage = SwapUsageSnapshot{*total, *total - free, free};
        }
        readings.physicalMemoryBytes = value("MemTotal").value_or(0);
    }

    readings.vmStat.pageSizeBytes = LinuxSystemReadings::pageSize();
    if (const auto counters = system.virtualMemoryCounters()) {
        const auto found = counters->find("pswpout");
        if (found != counters->end()) readings.vmStat.swapouts = std::max<std::int64_t>(0, found->second);
    }

    for (const auto& process : ProcRunningProcesses(procRoot_).runningProcesses()) {
        if (!process.residentBytes) continue;
        std::string command = readingsCommandLine(process);
        if (command.empty()) continue;  // kernel threads
        readings.processes.push_back({process.pid, std::move(command), *process.residentBytes, process.startTimeTicks});
    }
    std::stable_sort(readings.processes.begin(), readings.processes.end(),
                     [](const auto& a, const auto& b) { return a.residentBytes > b.residentBytes; });
    return readings;
}

std::shared_ptr<const SiliconHealthReading> makeSystemSiliconHealthReadings(std::filesystem::path procRoot,
                                                                            std::filesystem::path sysRoot) {
    if (::access("/usr/bin/vm_stat", X_OK) == 0) {
        return std::make_shared<ToolSiliconHealthReadings>(std::make_shared<ProcessRunner>(),
                                                           readingsPhysicalMemoryFromSystem());
    }
    return std::make_shared<ProcSiliconHealthReadings>(std::move(procRoot), std::move(sysRoot));
}

} // namespace corvane
