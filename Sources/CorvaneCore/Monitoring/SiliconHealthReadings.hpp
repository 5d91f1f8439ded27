#pragma once

// Where the silicon health scanner gets its readings. Two sources, one per kind of machine:
//
//  - ToolSiliconHealthReadings asks the platform's own tools through the process runner (60 s
//    each; only standard output is used, so a failing tool contributes what it printed): the
//    processor test (sysctl hw.optional.arm64, then uname -m), sysctl vm.swapusage, vm_stat and
//    ps -axww -o pid=,args=,rss=. Used where /usr/bin/vm_stat exists.
//  - ProcSiliconHealthReadings reads the kernel: swap from SwapTotal and SwapFree of meminfo,
//    swapped-out pages from vmstat's pswpout (page-outs are not counted separately: 0), the
//    processes from /proc (command line, resident size, start time), physical memory from
//    MemTotal. The machine counts as Apple silicon only when the device tree names an "apple,"
//    chip.
//
// makeSystemSiliconHealthReadings() picks the one that fits this machine.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "CorvaneCore/Monitoring/SiliconHealthRecords.hpp"

namespace corvane {

class ProcessRunning;
class RunningProcessListing;

struct SiliconHealthReadings {
    bool isAppleSilicon = false;
    std::optional<SwapUsageSnapshot> swapUsage;  // absent when swap could not be read
    VMStatSnapshot vmStat;
    // As read (the scanner selects and orders them).
    std::vector<MemoryProcessSnapshot> processes;
    std::int64_t physicalMemoryBytes = 0;

    bool operator==(const SiliconHealthReadings&) const = default;
};

class SiliconHealthReading {
public:
    virtual ~SiliconHealthReading() = default;
    // Never throws; what cannot be read stays absent, zero or empty.
    virtual SiliconHealthReadings read() const = 0;
};

class ToolSiliconHealthReadings final : public SiliconHealthReading {
public:
    static constexpr double toolTimeoutSeconds = 60;

    // `physicalMemoryBytes` is the machine's memory size (the tools' own listing has none).
    ToolSiliconHealthReadings(std::shared_ptr<const ProcessRunning> runner, std::int64_t physicalMemoryBytes);

    SiliconHealthReadings read() const override;
    // "1" from sysctl hw.optional.arm64, else "arm64" from uname -m (asked only when needed).
    bool isAppleSiliconMac() const;

private:
    std::shared_ptr<const ProcessRunning> runner_;
    std::int64_t physicalMemoryBytes_;
};

class ProcSiliconHealthReadings final : public SiliconHealthReading {
public:
    explicit ProcSiliconHealthReadings(std::filesystem::path procRoot = "/proc", std::filesystem::path sysRoot = "/sys");

    SiliconHealthReadings read() const override;

private:
    std::filesystem::path procRoot_;
    std::filesystem::path sysRoot_;
};

// The tools where /usr/bin/vm_stat exists, else the kernel under the given roots.
std::shared_ptr<const SiliconHealthReading> makeSystemSiliconHealthReadings(std::filesystem::path procRoot = "/proc",
                                                                            std::filesystem::path sysRoot = "/sys");

} // namespace corvane
