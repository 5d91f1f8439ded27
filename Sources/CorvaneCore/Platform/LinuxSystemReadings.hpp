#pragma once

// What the kernel tells about the machine right now, read from a /proc and a /sys tree: memory
// and swap (meminfo), paging counters (vmstat), processor times (stat), uptime, thermal zones,
// power supplies, the device tree's machine names and the disk behind a mounted folder. The
// roots are arguments so that tests read fixture trees; the real ones are "/proc" and "/sys".
//
// Every reading is taken afresh on each call, never cached, and nothing here throws: a file that
// is missing or unreadable gives an absent reading or an empty list. Counts from the kernel are
// clamped into 64 bits (a value beyond them saturates) before any arithmetic.
//
// The text parsers are public so that fixtures can pin them without a tree.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Processor time since start-up in clock ticks, summed over all processors (the "cpu" line).
struct ProcessorTimes {
    std::uint64_t user = 0;
    std::uint64_t nice = 0;
    std::uint64_t system = 0;
    std::uint64_t idle = 0;
    std::uint64_t iowait = 0;
    std::uint64_t irq = 0;
    std::uint64_t softirq = 0;
    std::uint64_t steal = 0;

    bool operator==(const ProcessorTimes&) const = default;

    // Every field added (saturating); idle time is idle plus iowait.
    std::uint64_t total() const;
    std::uint64_t idleTotal() const;
};

struct ThermalZone {
    std::string name;                      // "thermal_zone0"
    std::string type;                      // the zone's own "type", e.g. "x86_pkg_temp"
    std::optional<double> temperatureCelsius;  // "temp" is in thousandths of a degree

    bool operator==(const ThermalZone&) const = default;
};

// One entry of /sys/class/power_supply with the attributes that were readable, each as its text
// with the trailing line break removed ("type" "Battery", "status" "Discharging", ...).
struct PowerSupply {
    std::string name;  // "BAT0", "AC", "ucsi-source-psy-USBC000:001"
    std::map<std::string, std::string> attributes;

    bool operator==(const PowerSupply&) const = default;

    const std::string* attribute(const std::string& key) const;
    // The attribute read as a decimal integer (optional sign), absent when missing or not one.
    std::optional<std::int64_t> integerAttribute(const std::string& key) const;
};

// One trip point of a thermal zone: "trip_point_N_type" ("critical", "hot", "passive", "active")
// and "trip_point_N_temp" in degrees.
struct ThermalTripPoint {
    std::string type;
    double temperatureCelsius = 0;
    bool operator==(const ThermalTripPoint&) const = default;
};

// Cumulative byte counters of one interface, as /proc/net/dev lists them.
struct NetworkDeviceCounters {
    std::string name;
    std::uint64_t receivedBytes = 0;
    std::uint64_t sentBytes = 0;
    bool operator==(const NetworkDeviceCounters&) const = default;
};

// One line of a mountinfo text.
struct MountedFileSystem {
    std::string deviceNumber;  // "8:17"
    std::string mountPoint;    // octal escapes decoded
    std::string fileSystemType;
    std::string source;        // "/dev/sdb1"
    bool operator==(const MountedFileSystem&) const = default;
};

// statvfs of a folder, each in bytes (blocks × fragment size, saturating): total (f_blocks),
// free (f_bfree, the blocks reserved for the administrator included) and available to an
// unprivileged user (f_bavail). Used is total less free, as `df` counts it.
struct VolumeCapacity {
    std::int64_t totalBytes = 0;
    std::int64_t availableBytes = 0;
    std::int64_t freeBytes = 0;
    bool operator==(const VolumeCapacity&) const = default;

    std::int64_t usedBytes() const { return totalBytes > freeBytes ? totalBytes - freeBytes : 0; }
};

// Used memory (MemTotal − MemAvailable) and swap (SwapTotal − SwapFree), never below 0.
struct MemoryUsage {
    std::int64_t totalBytes = 0;
    std::int64_t usedBytes = 0;
    std::int64_t swapTotalBytes = 0;
    std::int64_t swapUsedBytes = 0;
    bool operator==(const MemoryUsage&) const = default;
};

// A device folder of /sys/bus/<bus>/devices with the attributes that were readable (trailing
// line break removed).
struct BusDevice {
    std::string name;  // "1-2", "0-1"
    std::map<std::string, std::string> attributes;
    bool operator==(const BusDevice&) const = default;
};

class LinuxSystemReadings {
public:
    explicit LinuxSystemReadings(std::filesystem::path procRoot = "/proc", std::filesystem::path sysRoot = "/sys");

    const std::filesystem::path& procRoot() const { return procRoot_; }
    const std::filesystem::path& sysRoot() const { return sysRoot_; }

    // /proc/meminfo in bytes, keyed by the kernel's names ("MemTotal", "SwapFree", ...).
    std::optional<std::map<std::string, std::int64_t>> memoryInformation() const;
    // /proc/vmstat keyed by counter name ("pswpout", "pgpgout", ...).
    std::optional<std::map<std::string, std::int64_t>> virtualMemoryCounters() const;
    // The "cpu" line of /proc/stat.
    std::optional<ProcessorTimes> processorTimes() const;
    // The first number of /proc/uptime: seconds since start-up.
    std::optional<double> uptimeSeconds() const;
    // /sys/class/thermal/thermal_zone*, in name order.
    std::vector<ThermalZone> thermalZones() const;
    // /sys/class/power_supply/*, in name order, with the attributes of powerSupplyAttributeNames().
    std::vector<PowerSupply> powerSupplies() const;
    // The NUL-separated names of /proc/device-tree/compatible ("apple,j274", "apple,t8103", ...);
    // empty on machines without a device tree.
    std::vector<std::string> deviceTreeCompatible() const;

    // The whole disk that holds the file system mounted at `mountPoint` (the last mount of that
    // exact path in /proc/self/mountinfo): "sda" for a partition "sda2", the first underlying
    // device (in name order, resolved the same way) for a device-mapper volume, the device itself
    // for a whole disk. Absent when the mount or its device cannot be found.
    std::optional<std::string> diskBehindMount(const std::string& mountPoint) const;

    // Trip points of one zone (thermal_zoneN), in trip order; empty without any.
    std::vector<ThermalTripPoint> thermalTripPoints(const std::string& zoneName) const;
    // <procRoot>/net/dev, in its order.
    std::vector<NetworkDeviceCounters> networkDeviceCounters() const;
    // <sysRoot>/class/net/<name>/operstate ("up", "down", "unknown", ...) and flags (the
    // IFF_* bits, written "0x1003").
    std::optional<std::string> networkOperationalState(const std::string& name) const;
    std::optional<std::uint64_t> networkInterfaceFlags(const std::string& name) const;
    // <procRoot>/self/mountinfo, in its order.
    std::vector<MountedFileSystem> mountedFileSystems() const;
    // Whether the block device with this "major:minor" sits on a removable disk or below a USB
    // controller (its /sys/dev/block entry resolves through a "usb" folder).
    bool isRemovableOrUsbBlockDevice(const std::string& deviceNumber) const;
    // Processors online from <sysRoot>/devices/system/cpu/online ("0-7,9"); absent when unreadable.
    std::optional<int> onlineProcessorCount() const;
    std::optional<MemoryUsage> memoryUsage() const;
    // /sys/bus/<bus>/devices/*, in name order, with the given attributes.
    std::vector<BusDevice> busDevices(const std::string& bus, const std::vector<std::string>& attributeNames) const;
    // The text of a file below a power supply's folder ("device/uevent"), absent when unreadable.
    std::optional<std::string> powerSupplyFile(const std::string& supplyName, const std::string& relativePath) const;

    // statvfs of any folder (not below the roots: volumes are the running system's).
    static std::optional<VolumeCapacity> volumeCapacity(const std::filesystem::path& folder);

    // The attributes powerSupplies() reads for each supply.
    static const std::vector<std::string>& powerSupplyAttributeNames();
    // The system's memory page size in bytes.
    static std::int64_t pageSize();

    // ---- Parsers of the kernel's text

    // "Key:   123 kB" lines; values with "kB" are multiplied by 1024 (saturating). Lines that do
    // not read as a key and a whole number are skipped.
    static std::map<std::string, std::int64_t> parseMemoryInformation(std::string_view text);
    // "name value" lines; values beyond 64 bits saturate.
    static std::map<std::string, std::int64_t> parseVirtualMemoryCounters(std::string_view text);
    // The "cpu " line (the sum over processors); absent without one. Missing trailing fields of
    // older kernels count as 0.
    static std::optional<ProcessorTimes> parseProcessorTimes(std::string_view text);
    static std::optional<double> parseUptime(std::string_view text);
    // The "major:minor", the mount source and the mount point of the last line of a mountinfo
    // text that mounts exactly `mountPoint` (octal escapes such as "\040" decoded).
    struct MountEntry {
        std::string deviceNumber;  // "259:2"
        std::string source;        // "/dev/nvme0n1p2"
        bool operator==(const MountEntry&) const = default;
    };
    static std::optional<MountEntry> parseMountInformation(std::string_view text, std::string_view mountPoint);

    static std::vector<NetworkDeviceCounters> parseNetworkDeviceCounters(std::string_view text);
    static std::vector<MountedFileSystem> parseMountList(std::string_view text);
    // "0-3,6,8-9" → 7; absent for text that is not such a list.
    static std::optional<int> parseProcessorList(std::string_view text);
    static std::optional<MemoryUsage> memoryUsageFrom(const std::map<std::string, std::int64_t>& memoryInformation);

private:
    std::optional<std::string> wholeDisk(const std::filesystem::path& blockDevice, int depth) const;

    std::filesystem::path procRoot_;
    std::filesystem::path sysRoot_;
};

// Reads a small kernel file (at most `limit` bytes); absent when it cannot be read.
std::optional<std::string> readKernelText(const std::filesystem::path& path, std::int64_t limit = 65536);

// A decimal whole number with an optional sign; digits beyond 64 bits saturate. Absent for
// anything else (blanks around it are not accepted).
std::optional<std::int64_t> parseSaturatingInteger(std::string_view text);

} // namespace corvane
