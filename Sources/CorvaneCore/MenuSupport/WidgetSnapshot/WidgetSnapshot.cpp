#include "CorvaneCore/MenuSupport/WidgetSnapshot/WidgetSnapshot.hpp"

#include <algorithm>
#include <chrono>
#include <limits>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {
namespace {

inline constexpr EnumTable<WidgetMemoryPressureLevel, 3> kWidgetMemoryPressureLevelNames{{{
    {WidgetMemoryPressureLevel::normal, "normal"},
    {WidgetMemoryPressureLevel::elevated, "elevated"},
    {WidgetMemoryPressureLevel::critical, "critical"},
}}};

Date widgetSnapshotWholeSecond(Date date) {
    return Date(std::chrono::floor<std::chrono::duration<DateTicks>>(date.time_since_epoch()));
}

std::int64_t widgetSnapshotNotNegative(std::int64_t value) { return value < 1 ? 0 : value; }

// Integers only: 50.5 and numbers past the signed 64-bit range are refused, not rounded.
std::int64_t widgetSnapshotInteger(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) throw WidgetSnapshotCodingError(std::string("Key \"") + key + "\" is missing.");
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            throw WidgetSnapshotCodingError(std::string("Key \"") + key + "\" is out of range.");
        }
        return static_cast<std::int64_t>(value);
    }
    if (!it->is_number_integer()) throw WidgetSnapshotCodingError(std::string("Key \"") + key + "\" is not an integer.");
    return it->get<std::int64_t>();
}

// An optional key written as null counts as absent.
bool widgetSnapshotHasKey(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && !it->is_null();
}

std::optional<std::int64_t> widgetSnapshotOptionalInteger(const nlohmann::json& object, const char* key) {
    if (!widgetSnapshotHasKey(object, key)) return std::nullopt;
    return widgetSnapshotInteger(object, key);
}

std::string widgetSnapshotText(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        throw WidgetSnapshotCodingError(std::string("Key \"") + key + "\" is missing or not text.");
    }
    return it->get<std::string>();
}

std::optional<std::string> widgetSnapshotOptionalText(const nlohmann::json& object, const char* key) {
    if (!widgetSnapshotHasKey(object, key)) return std::nullopt;
    return widgetSnapshotText(object, key);
}

Date widgetSnapshotDate(const nlohmann::json& object, const char* key) {
    const auto date = parseISO8601(widgetSnapshotText(object, key));
    if (!date) throw WidgetSnapshotCodingError(std::string("Key \"") + key + "\" is not a whole-second ISO 8601 date.");
    return *date;
}

nlohmann::json widgetModuleStatusJson(const WidgetModuleStatus& status) {
    nlohmann::json json = nlohmann::json::object();
    json["id"] = status.id;
    json["title"] = status.title;
    if (status.detail) json["detail"] = *status.detail;
    if (status.reclaimedBytes) json["reclaimedBytes"] = *status.reclaimedBytes;
    return json;
}

WidgetModuleStatus widgetModuleStatusFromJson(const nlohmann::json& json) {
    if (!json.is_object()) throw WidgetSnapshotCodingError("A module status is not an object.");
    return WidgetModuleStatus{widgetSnapshotText(json, "id"), widgetSnapshotText(json, "title"),
                              widgetSnapshotOptionalText(json, "detail"),
                              widgetSnapshotOptionalInteger(json, "reclaimedBytes")};
}

} // namespace

std::string_view toString(WidgetMemoryPressureLevel level) { return kWidgetMemoryPressureLevelNames.name(level); }

std::optional<WidgetMemoryPressureLevel> parseWidgetMemoryPressureLevel(std::string_view rawValue) {
    return kWidgetMemoryPressureLevelNames.parse(rawValue);
}

WidgetMemoryPressureLevel widgetMemoryPressureLevelFromThermalState(std::string_view thermalState) {
    if (thermalState == "serious") return WidgetMemoryPressureLevel::elevated;
    if (thermalState == "critical") return WidgetMemoryPressureLevel::critical;
    return WidgetMemoryPressureLevel::normal;
}

WidgetSnapshot WidgetSnapshot::make(Date generatedAt, std::int64_t reclaimedSpaceBytes,
                                    std::optional<std::int64_t> healthScore,
                                    std::vector<WidgetModuleStatus> moduleStatuses,
                                    std::optional<Date> nextScheduledRunAt,
                                    WidgetMemoryPressureLevel memoryPressureLevel,
                                    std::optional<std::int64_t> storageFreeBytes,
                                    std::optional<std::int64_t> storageTotalBytes, std::int64_t schemaVersion,
                                    std::optional<std::int64_t> storageUsedBytes) {
    WidgetSnapshot snapshot;
    snapshot.schemaVersion = schemaVersion;
    snapshot.generatedAt = widgetSnapshotWholeSecond(generatedAt);
    snapshot.reclaimedSpaceBytes = widgetSnapshotNotNegative(reclaimedSpaceBytes);
    if (healthScore) snapshot.healthScore = std::clamp<std::int64_t>(*healthScore, 0, 100);
    if (moduleStatuses.size() > moduleStatusLimit) moduleStatuses.resize(moduleStatusLimit);
    snapshot.moduleStatuses = std::move(moduleStatuses);
    if (nextScheduledRunAt) snapshot.nextScheduledRunAt = widgetSnapshotWholeSecond(*nextScheduledRunAt);
    snapshot.memoryPressureLevel = memoryPressureLevel;
    if (storageFreeBytes) snapshot.storageFreeBytes = widgetSnapshotNotNegative(*storageFreeBytes);
    if (storageTotalBytes) snapshot.storageTotalBytes = widgetSnapshotNotNegative(*storageTotalBytes);
    if (storageUsedBytes) snapshot.storageUsedBytes = widgetSnapshotNotNegative(*storageUsedBytes);
    return snapshot;
}

bool WidgetSnapshot::isValidForDisplay() const {
    if (schemaVersion != currentSchemaVersion) return false;
    if (healthScore && (*healthScore < 0 || *healthScore > 100)) return false;
    if (reclaimedSpaceBytes < 0) return false;
    if (moduleStatuses.size() > moduleStatusLimit) return false;
    if (!storageTotalBytes) return true;
    return !storageFreeBytes || *storageFreeBytes >= 0;
}

std::string WidgetSnapshot::encodeJSON(const WidgetSnapshot& snapshot) {
    nlohmann::json json = nlohmann::json::object();  // std::map keys: sorted at every level
    nlohmann::json statuses = nlohmann::json::array();
    for (const auto& status : snapshot.moduleStatuses) statuses.push_back(widgetModuleStatusJson(status));
    try {
        json["schemaVersion"] = snapshot.schemaVersion;
        json["generatedAt"] = formatISO8601(snapshot.generatedAt);
        json["reclaimedSpaceBytes"] = snapshot.reclaimedSpaceBytes;
        if (snapshot.healthScore) json["healthScore"] = *snapshot.healthScore;
        json["moduleStatuses"] = std::move(statuses);
        if (snapshot.nextScheduledRunAt) json["nextScheduledRunAt"] = formatISO8601(*snapshot.nextScheduledRunAt);
        json["memoryPressureLevel"] = std::string(toString(snapshot.memoryPressureLevel));
        if (snapshot.storageFreeBytes) json["storageFreeBytes"] = *snapshot.storageFreeBytes;
        if (snapshot.storageTotalBytes) json["storageTotalBytes"] = *snapshot.storageTotalBytes;
        if (snapshot.storageUsedBytes) json["storageUsedBytes"] = *snapshot.storageUsedBytes;
        const std::string compact = json.dump();
        // A "/" only ever occurs inside a string of the dumped text, so escaping every one is exact.
        std::string out;
        out.reserve(compact.size() + 16);
        for (const char c : compact) {
            if (c == '/') out += '\\';
            out += c;
        }
        return out;
    } catch (const WidgetSnapshotCodingError&) {
        throw;
    } catch (const std::exception& error) {
        throw WidgetSnapshotCodingError(std::string("The widget snapshot could not be encoded: ") + error.what());
    }
}

WidgetSnapshot WidgetSnapshot::decodeJSON(std::string_view bytes) {
    nlohmann::json json;
    try {
        json = parseOutsideJson(bytes);
    } catch (const nlohmann::json::exception& error) {
        throw WidgetSnapshotCodingError(std::string("The widget snapshot is not JSON: ") + error.what());
    }
    if (!json.is_object()) throw WidgetSnapshotCodingError("The widget snapshot is not a JSON object.");
    WidgetSnapshot snapshot;
    snapshot.schemaVersion = widgetSnapshotInteger(json, "schemaVersion");
    snapshot.generatedAt = widgetSnapshotDate(json, "generatedAt");
    snapshot.reclaimedSpaceBytes = widgetSnapshotInteger(json, "reclaimedSpaceBytes");
    snapshot.healthScore = widgetSnapshotOptionalInteger(json, "healthScore");
    const auto statuses = json.find("moduleStatuses");
    if (statuses == json.end() || !statuses->is_array()) {
        throw WidgetSnapshotCodingError("Key \"moduleStatuses\" is missing or not a list.");
    }
    for (const auto& status : *statuses) snapshot.moduleStatuses.push_back(widgetModuleStatusFromJson(status));
    if (widgetSnapshotHasKey(json, "nextScheduledRunAt")) snapshot.nextScheduledRunAt = widgetSnapshotDate(json, "nextScheduledRunAt");
    const auto level = parseWidgetMemoryPressureLevel(widgetSnapshotText(json, "memoryPressureLevel"));
    if (!level) throw WidgetSnapshotCodingError("Key \"memoryPressureLevel\" holds an unknown level.");
    snapshot.memoryPressureLevel = *level;
    snapshot.storageFreeBytes = widgetSnapshotOptionalInteger(json, "storageFreeBytes");
    snapshot.storageTotalBytes = widgetSnapshotOptionalInteger(json, "storageTotalBytes");
    snapshot.storageUsedBytes = widgetSnapshotOptionalInteger(json, "storageUsedBytes");
    return snapshot;
}

} // namespace corvane
