#pragma once

// One reading of the machine at one moment: start-up volume capacity, memory and processors,
// battery, malware protection, network interfaces and connected devices. Plain values without
// derived fields: every percentage or label a screen shows is computed by its reader.
//
// JSON: keys are the field names. An absent optional is left out on encoding; a missing or null
// optional key decodes as absent. A missing required key or a wrong type fails the whole record
// (CorvaneError). Dates use the store form (whole-second ISO 8601 UTC).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/RealtimeMonitorAvailability.hpp"

namespace corvane {

struct StorageMetric {
    std::string mountPath;         // "/" in a snapshot
    std::int64_t totalBytes = 0;   // 0 when not reported
    std::int64_t freeBytes = 0;    // plain available capacity; 0 when not reported
    std::int64_t availableBytes = 0;  // capacity available for important use, else the plain one
    bool operator==(const StorageMetric&) const = default;
};

struct MemoryMetric {
    std::uint64_t physicalBytes = 0;
    int activeProcessorCount = 0;
    double systemUptime = 0;         // seconds since the system started
    std::string thermalState;        // "nominal", "fair", "serious", "critical" or "unknown"
    bool operator==(const MemoryMetric&) const = default;
};

struct BatteryMetric {
    std::optional<int> percent;      // whole percent of the maximum, truncated
    std::optional<bool> isCharging;
    std::string powerSource = "Unknown";  // the platform's state text; "Unknown" without a source
    bool operator==(const BatteryMetric&) const = default;

    // The form of a machine without a power source.
    static BatteryMetric unknown() { return {}; }
};

// Whole percent of current/maximum, truncated toward zero after a double-precision division
// (2 of 3 gives 66; 29 of 100 gives 28); 0 when the maximum is zero or negative.
int batteryPercent(long long currentCapacity, long long maximumCapacity);

struct ProtectionMetric {
    std::string signatureDatabaseVersion;
    bool realtimeMonitorEnabled = false;
    RealtimeMonitorAvailability realtimeAvailability = RealtimeMonitorAvailability::disabledInSettings;
    bool backgroundScanEnabled = false;
    int lastThreatCount = 0;
    std::optional<Date> lastBackgroundScanAt;
    std::optional<Date> nextBackgroundScanAt;
    bool operator==(const ProtectionMetric&) const = default;
};

struct NetworkInterfaceMetric {
    std::string name;          // e.g. "en0"
    std::string displayName;   // "Primary network" for en0, "Secondary network" for en1, else name
    bool isActive = false;
    std::optional<std::string> ipv4Address;
    // "ethernet-or-wifi", "vpn", "bridge", "apple-wireless-direct" or "other"
    std::string connectionType;
    std::optional<std::uint64_t> receivedBytes;
    std::optional<std::uint64_t> sentBytes;
    bool operator==(const NetworkInterfaceMetric&) const = default;
};

enum class ConnectedDeviceKind { externalVolume, bluetooth, usb, thunderbolt, other };

inline constexpr EnumTable<ConnectedDeviceKind, 5> kConnectedDeviceKindNames{{{
    {ConnectedDeviceKind::externalVolume, "externalVolume"},
    {ConnectedDeviceKind::bluetooth, "bluetooth"},
    {ConnectedDeviceKind::usb, "usb"},
    {ConnectedDeviceKind::thunderbolt, "thunderbolt"},
    {ConnectedDeviceKind::other, "other"},
}}};

std::string_view toString(ConnectedDeviceKind kind);
std::optional<ConnectedDeviceKind> parseConnectedDeviceKind(std::string_view rawValue);
const std::array<ConnectedDeviceKind, 5>& allConnectedDeviceKinds();

CORVANE_JSON_ENUM(ConnectedDeviceKind, kConnectedDeviceKindNames)

struct ConnectedDeviceMetric {
    ConnectedDeviceKind kind = ConnectedDeviceKind::other;
    std::string name;
    std::string detail;
    std::optional<int> batteryPercent;            // Bluetooth devices only
    std::optional<std::int64_t> totalBytes;       // external volumes only
    std::optional<std::int64_t> availableBytes;   // external volumes only
    bool operator==(const ConnectedDeviceMetric&) const = default;
};

struct SystemSnapshot {
    Date generatedAt{};                  // taken before any part is read
    std::optional<StorageMetric> storage;  // absent when "/" could not be measured
    MemoryMetric memory;
    // Memory in use (total less available, as /proc/meminfo gives them); absent when not read.
    std::optional<std::int64_t> memoryUsedBytes;
    BatteryMetric battery;
    ProtectionMetric protection;
    std::vector<NetworkInterfaceMetric> networkInterfaces;
    std::vector<ConnectedDeviceMetric> connectedDevices;  // external volumes first
    bool operator==(const SystemSnapshot&) const = default;
};

void to_json(Json& json, const StorageMetric& metric);
void from_json(const Json& json, StorageMetric& metric);
void to_json(Json& json, const MemoryMetric& metric);
void from_json(const Json& json, MemoryMetric& metric);
void to_json(Json& json, const BatteryMetric& metric);
void from_json(const Json& json, BatteryMetric& metric);
void to_json(Json& json, const ProtectionMetric& metric);
void from_json(const Json& json, ProtectionMetric& metric);
void to_json(Json& json, const NetworkInterfaceMetric& metric);
void from_json(const Json& json, NetworkInterfaceMetric& metric);
void to_json(Json& json, const ConnectedDeviceMetric& metric);
void from_json(const Json& json, ConnectedDeviceMetric& metric);
void to_json(Json& json, const SystemSnapshot& snapshot);
void from_json(const Json& json, SystemSnapshot& snapshot);

} // namespace corvane
