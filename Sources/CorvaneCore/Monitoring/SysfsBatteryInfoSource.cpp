#include "CorvaneCore/Monitoring/SysfsBatteryInfoSource.hpp"

#include <limits>

#include <nlohmann/json.hpp>

namespace corvane {

namespace {

bool sysfsBatteryIsSystemBattery(const PowerSupply& supply) {
    const std::string* type = supply.attribute("type");
    if (type == nullptr || *type != "Battery") return false;
    if (const std::string* scope = supply.attribute("scope"); scope != nullptr && *scope == "Device") return false;
    if (const auto present = supply.integerAttribute("present"); present && *present == 0) return false;
    return true;
}

bool sysfsBatteryIsExternalPower(const PowerSupply& supply) {
    const std::string* type = supply.attribute("type");
    if (type == nullptr || !(*type == "Mains" || type->starts_with("USB"))) return false;
    const std::string* scope = supply.attribute("scope");
    return scope == nullptr || *scope != "Device";
}

// µAh → mAh from a charge attribute, else µWh ÷ µV (= Ah) × 1000 from the energy attribute.
std::optional<std::int64_t> sysfsBatteryMilliampHours(const PowerSupply& supply, const char* charge, const char* energy) {
    if (const auto microampHours = supply.integerAttribute(charge); microampHours && *microampHours > 0) {
        return *microampHours / 1000;
    }
    const auto microwattHours = supply.integerAttribute(energy);
    const auto microvolts = supply.integerAttribute("voltage_min_design");
    if (microwattHours && microvolts && *microwattHours > 0 && *microvolts > 0) {
        const double milliampHours = static_cast<double>(*microwattHours) * 1000.0 / static_cast<double>(*microvolts);
        if (milliampHours >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
        return static_cast<std::int64_t>(milliampHours);
    }
    return std::nullopt;
}

} // namespace

SysfsBatteryInfoSource::SysfsBatteryInfoSource(std::filesystem::path sysRoot) : sysRoot_(std::move(sysRoot)) {}

std::optional<Json> SysfsBatteryInfoSource::batteryInfo() const {
    return batteryInfo(LinuxSystemReadings("/proc", sysRoot_).powerSupplies());
}

std::optional<Json> SysfsBatteryInfoSource::batteryInfo(const std::vector<PowerSupply>& supplies) {
    const PowerSupply* battery = nullptr;
    std::optional<bool> externalConnected;
    for (const auto& supply : supplies) {
        if (battery == nullptr && sysfsBatteryIsSystemBattery(supply)) battery = &supply;
        if (sysfsBatteryIsExternalPower(supply)) {
            const auto online = supply.integerAttribute("online");
            externalConnected = externalConnected.value_or(false) || (online && *online != 0);
        }
    }
    if (battery == nullptr) return std::nullopt;

    Json info = Json::object();
    if (const auto cycles = battery->integerAttribute("cycle_count"); cycles && *cycles > 0) info["CycleCount"] = *cycles;
    if (const auto design = sysfsBatteryMilliampHours(*battery, "charge_full_design", "energy_full_design")) {
        info["DesignCapacity"] = *design;
    }
    if (const auto full = sysfsBatteryMilliampHours(*battery, "charge_full", "energy_full")) {
        info["AppleRawMaxCapacity"] = *full;
    }
    if (const auto capacity = battery->integerAttribute("capacity")) info["CurrentCapacity"] = *capacity;
    if (const auto tenths = battery->integerAttribute("temp");
        tenths && *tenths > -27315 && *tenths < std::numeric_limits<std::int64_t>::max() / 10 - 27315) {
        info["Temperature"] = *tenths * 10 + 27315;
    }
    const std::string* status = battery->attribute("status");
    if (status != nullptr) {
        info["IsCharging"] = *status == "Charging";
        info["FullyCharged"] = *status == "Full";
        if (*status == "Discharging") {
            if (const auto seconds = battery->integerAttribute("time_to_empty_now"); seconds && *seconds > 0) {
                info["TimeRemaining"] = *seconds / 60;
            }
        }
    }
    if (externalConnected) info["ExternalConnected"] = *externalConnected;
    if (const std::string* health = battery->attribute("health")) info["BatteryHealthCondition"] = *health;
    return info;
}

} // namespace corvane
