#include "CorvaneCore/Foundation/SystemSnapshot.hpp"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/JsonIntegers.hpp"

namespace corvane {

namespace {

bool isPresent(const Json& json, const char* key) {
    if (!json.is_object()) throw CorvaneError(std::string("Expected a JSON object holding \"") + key + "\".");
    return hasMember(json, key);
}

std::uint64_t requireUInt64(const Json& json, const char* key) {
    const auto& value = requireMember<Json>(json, key);
    if (!value.is_number_integer()) throw CorvaneError(std::string("Key \"") + key + "\" has the wrong type.");
    if (!value.is_number_unsigned()) {
        if (value.get<std::int64_t>() < 0) throw CorvaneError(std::string("Key \"") + key + "\" is out of range.");
        return static_cast<std::uint64_t>(value.get<std::int64_t>());
    }
    return value.get<std::uint64_t>();
}

double requireDouble(const Json& json, const char* key) {
    const auto& value = requireMember<Json>(json, key);
    if (!value.is_number()) throw CorvaneError(std::string("Key \"") + key + "\" has the wrong type.");
    return value.get<double>();
}

template <typename T, typename Read>
std::optional<T> optionalMember(const Json& json, const char* key, Read read) {
    if (!isPresent(json, key)) return std::nullopt;
    return read(json, key);
}

std::optional<std::string> optionalString(const Json& json, const char* key) {
    return optionalMember<std::string>(json, key, requireMember<std::string>);
}

template <typename T>
void putOptional(Json& json, const char* key, const std::optional<T>& value) {
    if (value) json[key] = *value;
}

void putOptionalDate(Json& json, const char* key, const std::optional<Date>& value) {
    if (value) json[key] = dateJson(*value);
}

} // namespace

int batteryPercent(long long currentCapacity, long long maximumCapacity) {
    if (maximumCapacity <= 0) return 0;
    const double percent = static_cast<double>(currentCapacity) / static_cast<double>(maximumCapacity) * 100.0;
    // Outside readings are clamped before the conversion so it is always defined.
    if (!(percent > std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (percent >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(percent);  // truncates toward zero
}

std::string_view toString(ConnectedDeviceKind kind) { return kConnectedDeviceKindNames.name(kind); }

std::optional<ConnectedDeviceKind> parseConnectedDeviceKind(std::string_view rawValue) {
    return kConnectedDeviceKindNames.parse(rawValue);
}

const std::array<ConnectedDeviceKind, 5>& allConnectedDeviceKinds() {
    static constexpr auto cases = kConnectedDeviceKindNames.allCases();
    return cases;
}

void to_json(Json& json, const StorageMetric& metric) {
    json = Json{{"mountPath", metric.mountPath},
                {"totalBytes", metric.totalBytes},
                {"freeBytes", metric.freeBytes},
                {"availableBytes", metric.availableBytes}};
}

void from_json(const Json& json, StorageMetric& metric) {
    metric = StorageMetric{requireMember<std::string>(json, "mountPath"), requireInt64(json, "totalBytes"),
                           requireInt64(json, "freeBytes"), requireInt64(json, "availableBytes")};
}

void to_json(Json& json, const MemoryMetric& metric) {
    json = Json{{"physicalBytes", metric.physicalBytes},
                {"activeProcessorCount", metric.activeProcessorCount},
                {"systemUptime", metric.systemUptime},
                {"thermalState", metric.thermalState}};
}

void from_json(const Json& json, MemoryMetric& metric) {
    metric = MemoryMetric{requireUInt64(json, "physicalBytes"), requireInt(json, "activeProcessorCount"),
                          requireDouble(json, "systemUptime"), requireMember<std::string>(json, "thermalState")};
}

void to_json(Json& json, const BatteryMetric& metric) {
    json = Json::object();
    putOptional(json, "percent", metric.percent);
    putOptional(json, "isCharging", metric.isCharging);
    json["powerSource"] = metric.powerSource;
}

void from_json(const Json& json, BatteryMetric& metric) {
    BatteryMetric decoded;
    decoded.percent = optionalMember<int>(json, "percent", requireInt);
    decoded.isCharging = optionalMember<bool>(json, "isCharging", requireMember<bool>);
    decoded.powerSource = requireMember<std::string>(json, "powerSource");
    metric = std::move(decoded);
}

void to_json(Json& json, const ProtectionMetric& metric) {
    json = Json{{"signatureDatabaseVersion", metric.signatureDatabaseVersion},
                {"realtimeMonitorEnabled", metric.realtimeMonitorEnabled},
                {"realtimeAvailability", metric.realtimeAvailability},
                {"backgroundScanEnabled", metric.backgroundScanEnabled},
                {"lastThreatCount", metric.lastThreatCount}};
    putOptionalDate(json, "lastBackgroundScanAt", metric.lastBackgroundScanAt);
    putOptionalDate(json, "nextBackgroundScanAt", metric.nextBackgroundScanAt);
}

void from_json(const Json& json, ProtectionMetric& metric) {
    ProtectionMetric decoded;
    decoded.signatureDatabaseVersion = requireMember<std::string>(json, "signatureDatabaseVersion");
    decoded.realtimeMonitorEnabled = requireMember<bool>(json, "realtimeMonitorEnabled");
    decoded.realtimeAvailability = requireMember<RealtimeMonitorAvailability>(json, "realtimeAvailability");
    decoded.backgroundScanEnabled = requireMember<bool>(json, "backgroundScanEnabled");
    decoded.lastThreatCount = requireInt(json, "lastThreatCount");
    decoded.lastBackgroundScanAt = optionalDate(json, "lastBackgroundScanAt");
    decoded.nextBackgroundScanAt = optionalDate(json, "nextBackgroundScanAt");
    metric = std::move(decoded);
}

void to_json(Json& json, const NetworkInterfaceMetric& metric) {
    json = Json{{"name", metric.name},
                {"displayName", metric.displayName},
                {"isActive", metric.isActive},
                {"connectionType", metric.connectionType}};
    putOptional(json, "ipv4Address", metric.ipv4Address);
    putOptional(json, "receivedBytes", metric.receivedBytes);
    putOptional(json, "sentBytes", metric.sentBytes);
}

void from_json(const Json& json, NetworkInterfaceMetric& metric) {
    NetworkInterfaceMetric decoded;
    decoded.name = requireMember<std::string>(json, "name");
    decoded.displayName = requireMember<std::string>(json, "displayName");
    decoded.isActive = requireMember<bool>(json, "isActive");
    decoded.ipv4Address = optionalString(json, "ipv4Address");
    decoded.connectionType = requireMember<std::string>(json, "connectionType");
    decoded.receivedBytes = optionalMember<std::uint64_t>(json, "receivedBytes", requireUInt64);
    decoded.sentBytes = optionalMember<std::uint64_t>(json, "sentBytes", requireUInt64);
    metric = std::move(decoded);
}

void to_json(Json& json, const ConnectedDeviceMetric& metric) {
    json = Json{{"kind", metric.kind}, {"name", metric.name}, {"detail", metric.detail}};
    putOptional(json, "batteryPercent", metric.batteryPercent);
    putOptional(json, "totalBytes", metric.totalBytes);
    putOptional(json, "availableBytes", metric.availableBytes);
}

void from_json(const Json& json, ConnectedDeviceMetric& metric) {
    ConnectedDeviceMetric decoded;
    decoded.kind = requireMember<ConnectedDeviceKind>(json, "kind");
    decoded.name = requireMember<std::string>(json, "name");
    decoded.detail = requireMember<std::string>(json, "detail");
    decoded.batteryPercent = optionalMember<int>(json, "batteryPercent", requireInt);
    decoded.totalBytes = optionalMember<std::int64_t>(json, "totalBytes", requireInt64);
    decoded.availableBytes = optionalMember<std::int64_t>(json, "availableBytes", requireInt64);
    metric = std::move(decoded);
}

void to_json(Json& json, const SystemSnapshot& snapshot) {
    json = Json{{"generatedAt", dateJson(snapshot.generatedAt)},
                {"memory", snapshot.memory},
                {"battery", snapshot.battery},
                {"protection", snapshot.protection},
                {"networkInterfaces", snapshot.networkInterfaces},
                {"connectedDevices", snapshot.connectedDevices}};
    putOptional(json, "storage", snapshot.storage);
    putOptional(json, "memoryUsedBytes", snapshot.memoryUsedBytes);
}

void from_json(const Json& json, SystemSnapshot& snapshot) {
    SystemSnapshot decoded;
    decoded.generatedAt = requireDate(json, "generatedAt");
    decoded.storage = optionalMember<StorageMetric>(json, "storage", requireMember<StorageMetric>);
    decoded.memory = requireMember<MemoryMetric>(json, "memory");
    decoded.memoryUsedBytes = optionalMember<std::int64_t>(json, "memoryUsedBytes", requireInt64);
    decoded.battery = requireMember<BatteryMetric>(json, "battery");
    decoded.protection = requireMember<ProtectionMetric>(json, "protection");
    if (isPresent(json, "networkInterfaces")) {
        decoded.networkInterfaces = requireMember<std::vector<NetworkInterfaceMetric>>(json, "networkInterfaces");
    }
    if (isPresent(json, "connectedDevices")) {
        decoded.connectedDevices = requireMember<std::vector<ConnectedDeviceMetric>>(json, "connectedDevices");
    }
    snapshot = std::move(decoded);
}

} // namespace corvane
