#pragma once

// Takes the system snapshot in one call and offers each of its readers on its own. Every reader
// asks the kernel afresh (through LinuxSystemReadings under the given /proc and /sys roots, so
// tests read fixture trees) and starts no tool: a whole snapshot costs a few milliseconds, so it
// may run on any thread; the readers hold no state and are safe to call from several at once.
//
//   storage     statvfs of the folder: total = blocks, free = available = blocks available to
//               the user (f_bavail), each × fragment size
//   memory      MemTotal, processors online, /proc/uptime; thermal state from the hottest zone
//               against its own trip points: critical → "critical", hot → "serious", passive →
//               "fair", below them "nominal", no zone with a temperature → "unknown"
//   battery     the system battery (type Battery, not Device scope, not absent): percent from
//               "capacity" (else charge/energy now ÷ full), charging from "status", "AC Power" or
//               "Battery Power" by an online Mains or USB supply (without such supplies, by the
//               battery's status); no battery → the unknown form
//   interfaces  /proc/net/dev order and counters, state from operstate ("up", or "unknown"
//               with the up flag), loopback skipped, first IPv4 address from getifaddrs
//   devices     external volumes (mounts on a removable or USB disk; label else folder name,
//               file-system type as detail), then Bluetooth batteries (Device-scope supplies of a
//               Bluetooth HID device), USB and Thunderbolt devices from /sys/bus, closed by the
//               profile rule of SystemReportParsers so hubs and controllers drop out
//
// The snapshot reads interfaces only when the monitors in force hold `network`, devices only
// when they hold `devices`. The signature database version comes from the given database store
// (the app's trusted key; the built-in database when the file is missing or does not verify).

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/MenuMonitorKind.hpp"
#include "CorvaneCore/Foundation/SystemSnapshot.hpp"
#include "CorvaneCore/Platform/LinuxSystemReadings.hpp"
#include "CorvaneCore/Protection/MalwareDatabase.hpp"
#include "CorvaneCore/Protection/MalwareProtectionState.hpp"

namespace corvane {

struct CorvaneSettings;
struct ScanReport;

struct SystemMonitorSources {
    std::filesystem::path procRoot = "/proc";
    std::filesystem::path sysRoot = "/sys";
    std::filesystem::path devRoot = "/dev";       // volume labels in <devRoot>/disk/by-label
    std::filesystem::path storageFolder = "/";    // the volume the snapshot measures
    // First IPv4 address per interface name; getifaddrs when empty.
    std::function<std::map<std::string, std::string>()> ipv4Addresses;
    // Where the signature database version is read; absent: the built-in database's version.
    std::optional<MalwareDatabaseStore> malwareDatabase;

    // The running system, with the current user's database file and the configured trusted key.
    static SystemMonitorSources system();
};

class SystemMonitor {
public:
    explicit SystemMonitor(SystemMonitorSources sources = {});

    const SystemMonitorSources& sources() const { return sources_; }

    // `enabledMenuMonitors` overrides the settings' set when given (an empty set counts as given).
    SystemSnapshot snapshot(const CorvaneSettings& settings, const std::optional<ScanReport>& lastReport,
                            const MalwareProtectionState& protectionState,
                            const std::optional<std::set<MenuMonitorKind>>& enabledMenuMonitors = std::nullopt) const;

    std::optional<StorageMetric> storageMetric(const std::filesystem::path& folder) const;
    MemoryMetric memoryMetric() const;
    BatteryMetric batteryMetric() const;
    std::vector<NetworkInterfaceMetric> networkInterfaceMetrics() const;
    std::vector<ConnectedDeviceMetric> connectedDeviceMetrics() const;
    std::vector<ConnectedDeviceMetric> externalVolumeMetrics() const;
    std::vector<ConnectedDeviceMetric> bluetoothBatteryMetrics() const;
    std::vector<ConnectedDeviceMetric> usbDeviceMetrics() const;
    std::vector<ConnectedDeviceMetric> thunderboltDeviceMetrics() const;
    // For the live rings: used memory (MemTotal − MemAvailable) and swap.
    std::optional<MemoryUsage> memoryUsage() const;
    std::string signatureDatabaseVersion() const;

    // ---- The mappings from kernel readings, public so fixtures pin them without a tree.
    static BatteryMetric batteryMetric(const std::vector<PowerSupply>& supplies);
    static std::string thermalState(const std::vector<std::pair<ThermalZone, std::vector<ThermalTripPoint>>>& zones);
    // The number of malware findings of a report, else the state's last background count.
    static int lastThreatCount(const std::optional<ScanReport>& lastReport, const MalwareProtectionState& state);
    // getifaddrs: the first IPv4 address of every interface that has one.
    static std::map<std::string, std::string> systemIPv4Addresses();

private:
    LinuxSystemReadings readings() const { return LinuxSystemReadings(sources_.procRoot, sources_.sysRoot); }
    std::optional<std::string> volumeLabel(const std::string& source) const;

    SystemMonitorSources sources_;
};

} // namespace corvane
