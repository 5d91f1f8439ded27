#include "CorvaneCore/Monitoring/SystemMonitor.hpp"

#include <algorithm>
#include <chrono>
#include <limits>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Monitoring/SystemReportParsers.hpp"

namespace corvane {

namespace {

constexpr std::uint64_t kMonitorFlagUp = IFF_UP;
constexpr std::uint64_t kMonitorFlagLoopback = IFF_LOOPBACK;

int monitorClampedInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool monitorIsSystemBattery(const PowerSupply& supply) {
    const std::string* type = supply.attribute("type");
    if (type == nullptr || *type != "Battery") return false;
    if (const std::string* scope = supply.attribute("scope"); scope != nullptr && *scope == "Device") return false;
    const auto present = supply.integerAttribute("present");
    return !present || *present != 0;
}

bool monitorIsExternalPower(const PowerSupply& supply) {
    const std::string* type = supply.attribute("type");
    if (type == nullptr || !(*type == "Mains" || type->starts_with("USB"))) return false;
    const std::string* scope = supply.attribute("scope");
    return scope == nullptr || *scope != "Device";
}

// "\x20" and the other escapes udev writes into link names of /dev/disk/by-label.
std::string monitorDecodedLabel(std::string_view text) {
    std::string decoded;
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] == '\\' && index + 3 < text.size() && text[index + 1] == 'x' && hex(text[index + 2]) >= 0 &&
            hex(text[index + 3]) >= 0) {
            decoded += static_cast<char>(hex(text[index + 2]) * 16 + hex(text[index + 3]));
            index += 3;
            continue;
        }
        decoded += text[index];
    }
    return decoded;
}

std::string monitorHexIdentifier(const std::string* text) { return "0x" + *text; }

} // namespace

SystemMonitorSources SystemMonitorSources::system() {
    SystemMonitorSources sources;
    sources.malwareDatabase = MalwareDatabaseStore::atDefaultLocation(CorvanePaths::currentUser());
    return sources;
}

SystemMonitor::SystemMonitor(SystemMonitorSources sources) : sources_(std::move(sources)) {}

SystemSnapshot SystemMonitor::snapshot(const CorvaneSettings& settings, const std::optional<ScanReport>& lastReport,
                                       const MalwareProtectionState& protectionState,
                                       const std::optional<std::set<MenuMonitorKind>>& enabledMenuMonitors) const {
    const std::set<MenuMonitorKind>& monitors = enabledMenuMonitors ? *enabledMenuMonitors : settings.enabledMenuMonitors;
    SystemSnapshot snapshot;
    snapshot.generatedAt = std::chrono::system_clock::now();
    snapshot.storage = storageMetric(sources_.storageFolder);
    snapshot.memory = memoryMetric();
    if (monitors.contains(MenuMonitorKind::memory)) {
        if (const auto usage = memoryUsage()) snapshot.memoryUsedBytes = usage->usedBytes;
    }
    snapshot.battery = batteryMetric();

    auto& protection = snapshot.protection;
    protection.signatureDatabaseVersion = signatureDatabaseVersion();
    protection.realtimeMonitorEnabled = settings.malwareRealtimeMonitorEnabled;
    protection.backgroundScanEnabled = settings.malwareBackgroundScanEnabled;
    protection.realtimeAvailability = protectionState.realtimeStatus.availability;
    protection.lastBackgroundScanAt = protectionState.lastBackgroundScanAt;
    protection.nextBackgroundScanAt = protectionState.nextBackgroundScanAt;
    protection.lastThreatCount = lastThreatCount(lastReport, protectionState);

    if (monitors.contains(MenuMonitorKind::network)) snapshot.networkInterfaces = networkInterfaceMetrics();
    if (monitors.contains(MenuMonitorKind::devices)) snapshot.connectedDevices = connectedDeviceMetrics();
    return snapshot;
}

int SystemMonitor::lastThreatCount(const std::optional<ScanReport>& lastReport, const MalwareProtectionState& state) {
    if (!lastReport) return monitorClampedInt(state.lastBackgroundThreatCount);
    return static_cast<int>(std::count_if(lastReport->candidates.begin(), lastReport->candidates.end(),
                                          [](const ScanCandidate& candidate) { return candidate.kind == CandidateKind::malwareThreat; }));
}

std::string SystemMonitor::signatureDatabaseVersion() const {
    return sources_.malwareDatabase ? sources_.malwareDatabase->load().version
                                    : MalwareDatabasePayload::defaultLocalDatabase().version;
}

std::optional<StorageMetric> SystemMonitor::storageMetric(const std::filesystem::path& folder) const {
    const auto capacity = LinuxSystemReadings::volumeCapacity(folder);
    if (!capacity) return std::nullopt;
    return StorageMetric{folder.string(), capacity->totalBytes, capacity->freeBytes, capacity->availableBytes};
}

MemoryMetric SystemMonitor::memoryMetric() const {
    const auto system = readings();
    MemoryMetric metric;
    if (const auto information = system.memoryInformation()) {
        if (const auto total = information->find("MemTotal"); total != information->end() && total->second > 0) {
            metric.physicalBytes = static_cast<std::uint64_t>(total->second);
        }
    }
    const auto online = system.onlineProcessorCount();
    metric.activeProcessorCount = online ? *online : static_cast<int>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
    metric.systemUptime = system.uptimeSeconds().value_or(0);
    std::vector<std::pair<ThermalZone, std::vector<ThermalTripPoint>>> zones;
    for (auto& zone : system.thermalZones()) {
        auto trips = system.thermalTripPoints(zone.name);
        zones.emplace_back(std::move(zone), std::move(trips));
    }
    metric.thermalState = thermalState(zones);
    return metric;
}

std::string SystemMonitor::thermalState(const std::vector<std::pair<ThermalZone, std::vector<ThermalTripPoint>>>& zones) {
    const std::pair<ThermalZone, std::vector<ThermalTripPoint>>* hottest = nullptr;
    for (const auto& entry : zones) {
        if (!entry.first.temperatureCelsius) continue;
        if (hottest == nullptr || *entry.first.temperatureCelsius > *hottest->first.temperatureCelsius) hottest = &entry;
    }
    if (hottest == nullptr) return "unknown";
    const double temperature = *hottest->first.temperatureCelsius;
    const auto reached = [&](std::string_view type) {
        return std::any_of(hottest->second.begin(), hottest->second.end(), [&](const ThermalTripPoint& trip) {
            return trip.type == type && trip.temperatureCelsius > 0 && temperature >= trip.temperatureCelsius;
        });
    };
    if (reached("critical")) return "critical";
    if (reached("hot")) return "serious";
    if (reached("passive")) return "fair";
    return "nominal";
}

BatteryMetric SystemMonitor::batteryMetric() const { return batteryMetric(readings().powerSupplies()); }

BatteryMetric SystemMonitor::batteryMetric(const std::vector<PowerSupply>& supplies) {
    const PowerSupply* battery = nullptr;
    std::optional<bool> externalOnline;
    for (const auto& supply : supplies) {
        if (battery == nullptr && monitorIsSystemBattery(supply)) battery = &supply;
        if (monitorIsExternalPower(supply)) {
            const auto online = supply.integerAttribute("online");
            externalOnline = externalOnline.value_or(false) || (online && *online != 0);
        }
    }
    if (battery == nullptr) return BatteryMetric::unknown();

    BatteryMetric metric;
    if (const auto capacity = battery->integerAttribute("capacity")) {
        metric.percent = monitorClampedInt(*capacity);
    } else {
        for (const auto& [now, full] : {std::pair{"charge_now", "charge_full"}, std::pair{"energy_now", "energy_full"}}) {
            const auto current = battery->integerAttribute(now);
            const auto maximum = battery->integerAttribute(full);
            if (current && maximum) {
                metric.percent = batteryPercent(*current, *maximum);
                break;
            }
        }
    }
    const std::string* status = battery->attribute("status");
    if (status != nullptr) metric.isCharging = *status == "Charging";
    if (externalOnline) {
        metric.powerSource = *externalOnline ? "AC Power" : "Battery Power";
    } else if (status != nullptr && *status == "Discharging") {
        metric.powerSource = "Battery Power";
    } else if (status != nullptr && (*status == "Charging" || *status == "Full" || *status == "Not charging")) {
        metric.powerSource = "AC Power";
    }
    return metric;
}

std::map<std::string, std::string> SystemMonitor::systemIPv4Addresses() {
    std::map<std::string, std::string> addresses;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return addresses;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_name == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr) addresses.emplace(entry->ifa_name, text);
    }
    ::freeifaddrs(list);
    return addresses;
}

std::vector<NetworkInterfaceMetric> SystemMonitor::networkInterfaceMetrics() const {
    const auto system = readings();
    const auto counters = system.networkDeviceCounters();
    std::vector<NetworkInterfaceMetric> interfaces;
    if (counters.empty()) return interfaces;
    const auto addresses = sources_.ipv4Addresses ? sources_.ipv4Addresses() : systemIPv4Addresses();
    for (const auto& device : counters) {
        const auto flags = system.networkInterfaceFlags(device.name);
        if (flags ? (*flags & kMonitorFlagLoopback) != 0 : device.name == "lo") continue;
        const auto state = system.networkOperationalState(device.name);
        NetworkInterfaceMetric metric;
        metric.name = device.name;
        metric.displayName = SystemReportParsers::networkDisplayName(device.name);
        metric.isActive = state == "up" || (state == "unknown" && flags && (*flags & kMonitorFlagUp) != 0);
        if (const auto address = addresses.find(device.name); address != addresses.end()) metric.ipv4Address = address->second;
        metric.connectionType = SystemReportParsers::networkConnectionType(device.name);
        metric.receivedBytes = device.receivedBytes;
        metric.sentBytes = device.sentBytes;
        interfaces.push_back(std::move(metric));
    }
    return interfaces;
}

std::vector<ConnectedDeviceMetric> SystemMonitor::connectedDeviceMetrics() const {
    auto devices = externalVolumeMetrics();
    for (auto&& part : {bluetoothBatteryMetrics(), usbDeviceMetrics(), thunderboltDeviceMetrics()}) {
        devices.insert(devices.end(), part.begin(), part.end());
    }
    return devices;
}

std::optional<std::string> SystemMonitor::volumeLabel(const std::string& source) const {
    if (!source.starts_with("/dev/")) return std::nullopt;
    const auto folder = sources_.devRoot / "disk" / "by-label";
    const auto device = std::filesystem::path(source).filename();
    FileSystemUtilities::FolderListingOptions options;
    options.typeEveryEntry = false;
    const auto entries = FileSystemUtilities::folderEntries(folder, options);
    if (!entries) return std::nullopt;
    for (const auto& entry : *entries) {
        std::error_code error;
        const auto target = std::filesystem::read_symlink(folder / entry.name, error);
        if (!error && target.filename() == device) return monitorDecodedLabel(entry.name);
    }
    return std::nullopt;
}

std::vector<ConnectedDeviceMetric> SystemMonitor::externalVolumeMetrics() const {
    const auto system = readings();
    std::vector<ConnectedDeviceMetric> volumes;
    std::set<std::string> seenDevices;
    for (const auto& mount : system.mountedFileSystems()) {
        // A device mounted at several places (bind mounts) is one volume, listed where first mounted.
        if (seenDevices.contains(mount.deviceNumber) || !system.isRemovableOrUsbBlockDevice(mount.deviceNumber)) continue;
        seenDevices.insert(mount.deviceNumber);
        ConnectedDeviceMetric volume;
        volume.kind = ConnectedDeviceKind::externalVolume;
        const auto label = volumeLabel(mount.source);
        volume.name = label ? *label : std::filesystem::path(mount.mountPoint).filename().string();
        volume.detail = mount.fileSystemType.empty() ? mount.mountPoint : mount.fileSystemType;
        if (const auto capacity = LinuxSystemReadings::volumeCapacity(mount.mountPoint)) {
            volume.totalBytes = capacity->totalBytes;
            volume.availableBytes = capacity->availableBytes;
        }
        volumes.push_back(std::move(volume));
    }
    return volumes;
}

std::vector<ConnectedDeviceMetric> SystemMonitor::bluetoothBatteryMetrics() const {
    const auto system = readings();
    std::vector<ConnectedDeviceMetric> devices;
    for (const auto& supply : system.powerSupplies()) {
        const std::string* scope = supply.attribute("scope");
        if (scope == nullptr || *scope != "Device") continue;
        const auto event = system.powerSupplyFile(supply.name, "device/uevent");
        if (!event || !(event->starts_with("HID_ID=0005:") || event->find("\nHID_ID=0005:") != std::string::npos)) continue;
        const auto capacity = supply.integerAttribute("capacity");
        if (!capacity || *capacity < 0 || *capacity > 100) continue;
        ConnectedDeviceMetric device;
        device.kind = ConnectedDeviceKind::bluetooth;
        const std::string* model = supply.attribute("model_name");
        device.name = model != nullptr && !model->empty() ? *model : supply.name;
        device.detail = "Bluetooth";
        device.batteryPercent = static_cast<int>(*capacity);
        devices.push_back(std::move(device));
    }
    return devices;
}

std::vector<ConnectedDeviceMetric> SystemMonitor::usbDeviceMetrics() const {
    static const std::vector<std::string> attributes = {"idVendor", "idProduct", "manufacturer", "product",
                                                        "serial",   "speed",     "bMaxPower",    "bDeviceClass"};
    const auto& rule = SystemReportParsers::ProfileDeviceRule::usb();
    std::vector<ConnectedDeviceMetric> devices;
    for (const auto& device : readings().busDevices("usb", attributes)) {
        // Interfaces ("1-2:1.0") are parts of a device; class 09 is a hub.
        if (device.name.find(':') != std::string::npos) continue;
        const auto attribute = [&](const char* key) { return device.attributes.contains(key) ? &device.attributes.at(key) : nullptr; };
        if (const auto* deviceClass = attribute("bDeviceClass"); deviceClass != nullptr && *deviceClass == "09") continue;
        const std::string* product = attribute("product");
        const std::string name = product != nullptr && !product->empty() ? *product : device.name;
        if (rule.ignoresName(name)) continue;
        std::map<std::string, std::string> evidence;
        const auto put = [&](const char* key, const std::string* value, const std::string& text) {
            if (value != nullptr && !value->empty()) evidence[key] = text;
        };
        put("Product ID", attribute("idProduct"), attribute("idProduct") ? monitorHexIdentifier(attribute("idProduct")) : "");
        put("Vendor ID", attribute("idVendor"), attribute("idVendor") ? monitorHexIdentifier(attribute("idVendor")) : "");
        put("Manufacturer", attribute("manufacturer"), attribute("manufacturer") ? *attribute("manufacturer") : "");
        put("Serial Number", attribute("serial"), attribute("serial") ? *attribute("serial") : "");
        put("Speed", attribute("speed"), attribute("speed") ? "Up to " + *attribute("speed") + " Mb/s" : "");
        if (const auto* power = attribute("bMaxPower")) {
            std::string milliamps = *power;
            if (milliamps.ends_with("mA")) milliamps.resize(milliamps.size() - 2);
            put("Current Required (mA)", power, milliamps);
        }
        if (auto metric = rule.device(name, evidence)) devices.push_back(std::move(*metric));
    }
    return devices;
}

std::vector<ConnectedDeviceMetric> SystemMonitor::thunderboltDeviceMetrics() const {
    static const std::vector<std::string> attributes = {"device_name", "vendor_name", "vendor",  "device",
                                                        "nvm_version", "rx_speed",    "rx_lanes"};
    const auto& rule = SystemReportParsers::ProfileDeviceRule::thunderbolt();
    std::vector<ConnectedDeviceMetric> devices;
    for (const auto& device : readings().busDevices("thunderbolt", attributes)) {
        // Routers are "<domain>-<route>"; route 0 is the host's own controller. Domains, services
        // ("0-1.1") and links ("0-0:1.1") are not devices.
        if (device.name.starts_with("domain") || device.name.find_first_of(":.") != std::string::npos ||
            device.name.find('-') == std::string::npos || device.name.ends_with("-0")) {
            continue;
        }
        const auto attribute = [&](const char* key) { return device.attributes.contains(key) ? &device.attributes.at(key) : nullptr; };
        const std::string* deviceName = attribute("device_name");
        const std::string name = deviceName != nullptr && !deviceName->empty() ? *deviceName : device.name;
        if (rule.ignoresName(name)) continue;
        std::map<std::string, std::string> evidence;
        // The kernel writes the identifiers already as "0x…".
        const auto put = [&](const char* key, const char* attributeName) {
            const std::string* value = attribute(attributeName);
            if (value != nullptr && !value->empty()) evidence[key] = *value;
        };
        put("Device Name", "device_name");
        put("Vendor Name", "vendor_name");
        put("Vendor ID", "vendor");
        put("Device ID", "device");
        put("Firmware Version", "nvm_version");
        put("Upstream Speed", "rx_speed");
        put("Current Link Width", "rx_lanes");
        if (auto metric = rule.device(name, evidence)) devices.push_back(std::move(*metric));
    }
    return devices;
}

std::optional<MemoryUsage> SystemMonitor::memoryUsage() const { return readings().memoryUsage(); }

} // namespace corvane
