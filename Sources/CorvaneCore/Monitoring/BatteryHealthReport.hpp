#pragma once

// What the battery controller actually exposes (cycle count, design and full-charge capacity,
// charge state and level, temperature, time remaining, the condition verdict), two derived
// percentages (capacity health, use of the rated cycle life) and plain-language advice. Nothing
// is estimated: a value the controller did not expose stays absent. Held in memory only.
//
// The controller's properties come from a BatteryInfoSource as a JSON object keyed by the
// controller's names ("CycleCount", "DesignCapacity", ...): numbers and booleans read as the
// controller gave them, any other type counts as absent. SysfsBatteryInfoSource
// (SysfsBatteryInfoSource.hpp) fills them from /sys/class/power_supply; FixtureBatteryInfoSource
// returns a fixed object.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

enum class BatteryCondition { normal, serviceRecommended, unknown };

inline constexpr EnumTable<BatteryCondition, 3> kBatteryConditionNames{{{
    {BatteryCondition::normal, "Normal"},
    {BatteryCondition::serviceRecommended, "Service Recommended"},
    {BatteryCondition::unknown, "Unknown"},
}}};
CORVANE_JSON_ENUM(BatteryCondition, kBatteryConditionNames)

// "normal"/"good" → normal; "service recommended", "service battery", "check battery", "poor",
// "replace now" → serviceRecommended (trimmed, any case, whole text); anything else → unknown.
BatteryCondition parseBatteryCondition(const std::optional<std::string>& text);

enum class BatteryChargeState { charging, charged, onPower, onBattery, unknown };

inline constexpr EnumTable<BatteryChargeState, 5> kBatteryChargeStateNames{{{
    {BatteryChargeState::charging, "Charging"},
    {BatteryChargeState::charged, "Charged"},
    {BatteryChargeState::onPower, "On power adapter"},
    {BatteryChargeState::onBattery, "On battery"},
    {BatteryChargeState::unknown, "Unknown"},
}}};
CORVANE_JSON_ENUM(BatteryChargeState, kBatteryChargeStateNames)

class BatteryInfoSource {
public:
    virtual ~BatteryInfoSource() = default;
    // The controller's properties as a JSON object; absent without a battery.
    virtual std::optional<Json> batteryInfo() const = 0;
};

class FixtureBatteryInfoSource final : public BatteryInfoSource {
public:
    // Returns `info` unchanged (absent: no battery).
    explicit FixtureBatteryInfoSource(std::optional<Json> info);
    std::optional<Json> batteryInfo() const override;

private:
    std::shared_ptr<const Json> info_;  // null for no battery
};

struct BatteryHealthReport {
    bool isPresent = false;
    std::optional<std::int64_t> cycleCount;
    std::optional<std::int64_t> designCapacitymAh;
    std::optional<std::int64_t> maxCapacitymAh;
    std::optional<std::int64_t> healthPercent;         // 0...100
    std::optional<std::int64_t> cycleLifeUsedPercent;  // 0 or more
    BatteryCondition condition = BatteryCondition::unknown;
    BatteryChargeState chargeState = BatteryChargeState::unknown;
    std::optional<std::int64_t> chargePercent;
    std::optional<double> temperatureCelsius;
    std::optional<std::int64_t> timeRemainingMinutes;
    std::optional<bool> externalConnected;
    std::optional<bool> isCharging;
    std::vector<std::string> recommendations;

    bool operator==(const BatteryHealthReport&) const = default;

    static constexpr std::int64_t designLifeCycles = 1000;
    static constexpr std::int64_t timeRemainingUnlimitedSentinel = 65535;
    // The 14 keys the report reads.
    static const std::set<std::string, std::less<>>& knownKeys();

    // One batteryInfo() call; a missing object counts as empty.
    // The freedesktop layout's sentences name this computer and no Apple rating or service.
    static BatteryHealthReport collect(const BatteryInfoSource& source, HomeLayoutKind layout = HomeLayoutKind::macOS);
    static BatteryHealthReport evaluate(const Json& info, HomeLayoutKind layout = HomeLayoutKind::macOS);
    static BatteryChargeState deriveChargeState(std::optional<bool> externalConnected, std::optional<bool> isCharging,
                                                std::optional<bool> fullyCharged);
    // Below 15000 tenths of a kelvin, from 15000 hundredths; outside −20...90 °C or ≤ 0: none.
    static std::optional<double> temperatureCelsiusFromRawValue(std::int64_t rawValue);
    static std::vector<std::string> recommendationsFor(BatteryCondition condition, std::optional<std::int64_t> healthPercent,
                                                    std::optional<std::int64_t> cycleLifeUsedPercent,
                                                    std::optional<double> temperatureCelsius,
                                                    HomeLayoutKind layout = HomeLayoutKind::macOS);

    // Readers of one property: a number (a boolean counts as 0 or 1) or a boolean (a number
    // counts as true when not zero); any other type is none. Numbers beyond 64 bits saturate.
    static std::optional<std::int64_t> intValue(const Json& info, std::string_view key);
    static std::optional<bool> boolValue(const Json& info, std::string_view key);
    // "AppleRawMaxCapacity" > 0, else "ApparentMaxCapacity" > 0, else "MaxCapacity" > 100, else
    // "NominalChargeCapacity" > 0.
    static std::optional<std::int64_t> preferredMaxCapacity(const Json& info);
};

// Temperature as the sentences show it: one digit after a full stop whatever the locale.
std::string batteryTemperatureText(double celsius);

// The report as JSON keyed by field name, enumerations as their raw values, absent values left out.
void to_json(Json& json, const BatteryHealthReport& report);

} // namespace corvane
