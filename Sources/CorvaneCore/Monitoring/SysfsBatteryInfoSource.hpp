#pragma once

// The battery controller's properties read from /sys/class/power_supply, under the names the
// battery report reads. The system battery is the first supply (in name order) of type "Battery"
// whose scope is not "Device" (a mouse's or headset's battery) and that is not marked absent.
//
//   "CycleCount"             cycle_count, when above 0 (many controllers report 0 for unknown)
//   "DesignCapacity"         charge_full_design µAh → mAh, else energy_full_design ÷ voltage_min_design
//   "AppleRawMaxCapacity"    charge_full the same way, else energy_full ÷ voltage_min_design
//   "CurrentCapacity"        capacity (percent of full)
//   "Temperature"            temp (tenths of °C) × 10 + 27315: hundredths of a kelvin
//   "IsCharging"             status "Charging"
//   "FullyCharged"           status "Full"
//   "ExternalConnected"      whether a Mains or USB supply is online (absent without such supplies)
//   "BatteryHealthCondition" health ("Good", "Overheat", ...)
//   "TimeRemaining"          time_to_empty_now in whole minutes, while discharging
//
// No battery gives no properties. Attributes the kernel does not offer are left out.

#include <filesystem>

#include "CorvaneCore/Monitoring/BatteryHealthReport.hpp"
#include "CorvaneCore/Platform/LinuxSystemReadings.hpp"

namespace corvane {

class SysfsBatteryInfoSource final : public BatteryInfoSource {
public:
    explicit SysfsBatteryInfoSource(std::filesystem::path sysRoot = "/sys");

    std::optional<Json> batteryInfo() const override;

    // The same from supplies already read (tests and callers holding a reading).
    static std::optional<Json> batteryInfo(const std::vector<PowerSupply>& supplies);

private:
    std::filesystem::path sysRoot_;
};

} // namespace corvane
