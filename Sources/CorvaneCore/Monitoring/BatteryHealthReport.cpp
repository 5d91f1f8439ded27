#include "CorvaneCore/Monitoring/BatteryHealthReport.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"
#include "CorvaneCore/Monitoring/SaturatingConversion.hpp"

namespace corvane {

namespace {

constexpr std::int64_t kBatteryInt64Max = std::numeric_limits<std::int64_t>::max();

const Json* batteryMember(const Json& info, std::string_view key) {
    if (!info.is_object()) return nullptr;
    const auto found = info.find(key);
    return found == info.end() ? nullptr : &*found;
}

std::optional<std::string> batteryStringValue(const Json& info, std::string_view key) {
    const Json* value = batteryMember(info, key);
    if (value == nullptr || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

} // namespace

BatteryCondition parseBatteryCondition(const std::optional<std::string>& text) {
    if (!text) return BatteryCondition::unknown;
    const std::string lower = asciiLowercased(trimmedWhitespaceAndNewlines(*text));
    if (lower == "normal" || lower == "good") return BatteryCondition::normal;
    if (lower == "service recommended" || lower == "service battery" || lower == "check battery" || lower == "poor" ||
        lower == "replace now") {
        return BatteryCondition::serviceRecommended;
    }
    return BatteryCondition::unknown;
}

FixtureBatteryInfoSource::FixtureBatteryInfoSource(std::optional<Json> info)
    : info_(info ? std::make_shared<const Json>(std::move(*info)) : nullptr) {}

std::optional<Json> FixtureBatteryInfoSource::batteryInfo() const {
    if (!info_) return std::nullopt;
    return *info_;
}

const std::set<std::string, std::less<>>& BatteryHealthReport::knownKeys() {
    static const std::set<std::string, std::less<>> keys = {
        "CycleCount",  "DesignCapacity",         "MaxCapacity",   "ApparentMaxCapacity",
        "AppleRawMaxCapacity", "NominalChargeCapacity", "Temperature", "ExternalConnected",
        "IsCharging",  "FullyCharged", "AppleRawBatteryHealthCondition", "BatteryHealthCondition",
        "TimeRemaining", "CurrentCapacity"};
    return keys;
}

std::optional<std::int64_t> BatteryHealthReport::intValue(const Json& info, std::string_view key) {
    const Json* value = batteryMember(info, key);
    if (value == nullptr) return std::nullopt;
    if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        return number > static_cast<std::uint64_t>(kBatteryInt64Max) ? kBatteryInt64Max
                                                                     : static_cast<std::int64_t>(number);
    }
    if (value->is_number_integer()) return value->get<std::int64_t>();
    if (value->is_number_float()) return saturatedInt64(value->get<double>());
    return std::nullopt;
}

std::optional<bool> BatteryHealthReport::boolValue(const Json& info, std::string_view key) {
    const Json* value = batteryMember(info, key);
    if (value == nullptr) return std::nullopt;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number_float()) return value->get<double>() != 0;
    if (value->is_number()) return intValue(info, key).value_or(0) != 0;
    return std::nullopt;
}

std::optional<std::int64_t> BatteryHealthReport::preferredMaxCapacity(const Json& info) {
    if (const auto raw = intValue(info, "AppleRawMaxCapacity"); raw && *raw > 0) return raw;
    if (const auto apparent = intValue(info, "ApparentMaxCapacity"); apparent && *apparent > 0) return apparent;
    if (const auto max = intValue(info, "MaxCapacity"); max && *max > 100) return max;
    if (const auto nominal = intValue(info, "NominalChargeCapacity"); nominal && *nominal > 0) return nominal;
    return std::nullopt;
}

BatteryChargeState BatteryHealthReport::deriveChargeState(std::optional<bool> externalConnected,
                                                          std::optional<bool> isCharging,
                                                          std::optional<bool> fullyCharged) {
    if (isCharging == true) return BatteryChargeState::charging;
    if (!externalConnected) return BatteryChargeState::unknown;
    if (!*externalConnected) return BatteryChargeState::onBattery;
    return fullyCharged == true ? BatteryChargeState::charged : BatteryChargeState::onPower;
}

std::optional<double> BatteryHealthReport::temperatureCelsiusFromRawValue(std::int64_t rawValue) {
    if (rawValue <= 0) return std::nullopt;
    const double divisor = rawValue < 15000 ? 10.0 : 100.0;
    const double celsius = static_cast<double>(rawValue) / divisor - 273.15;
    if (celsius < -20.0 || celsius > 90.0) return std::nullopt;
    return celsius;
}

std::string batteryTemperatureText(double celsius) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, celsius, std::chars_format::fixed, 1);
    if (result.ec != std::errc()) return "0.0";
    return std::string(buffer, result.ptr);
}

std::vector<std::string> BatteryHealthReport::recommendationsFor(BatteryCondition condition,
                                                              std::optional<std::int64_t> healthPercent,
                                                              std::optional<std::int64_t> cycleLifeUsedPercent,
                                                              std::optional<double> temperatureCelsius,
                                                              HomeLayoutKind layout) {
    const bool desktop = layout == HomeLayoutKind::freedesktop;
    std::vector<std::string> sentences;
    switch (condition) {
    case BatteryCondition::normal:
        sentences.emplace_back(desktop ? "The battery reports its condition as Normal."
                                       : "Apple reports the battery condition as Normal.");
        break;
    case BatteryCondition::serviceRecommended:
        sentences.emplace_back(
            desktop ? "The battery's own condition is \"Service Recommended\". The battery still works, but its "
                      "measured capacity is well below design. Consider the maker's support or an authorized service "
                      "provider when replacement fits your budget."
                    : "Apple's own battery condition is \"Service Recommended\". The battery still works, but its "
                      "measured capacity is well below design. Consider Apple Support or an authorized service "
                      "provider when replacement fits your budget.");
        break;
    case BatteryCondition::unknown:
        if (!healthPercent) {
            sentences.emplace_back(std::string(PlatformTerms(layout)[PlatformTerm::thisMacAtSentenceStart]) +
                                   "'s battery controller did not expose capacity keys, so Corvane reports only what "
                                   "was actually read rather than estimating a health percentage.");
        }
        break;
    }
    if (healthPercent) {
        const std::string prefix = "Maximum capacity is " + std::to_string(*healthPercent);
        if (*healthPercent <= 79) {
            sentences.push_back(prefix +
                                "% of design, below the 80% point where shorter runtime becomes noticeable. The battery "
                                "remains safe to use; replacement is worth considering only when runtime stops fitting "
                                "your day.");
        } else if (*healthPercent <= 89) {
            sentences.push_back(prefix + "% of design. This is normal wear; runtime is somewhat shorter than when new.");
        }
    }
    if (cycleLifeUsedPercent && *cycleLifeUsedPercent >= 100) {
        sentences.push_back(std::string("The cycle count is at or beyond ") +
                            (desktop ? "a typical " : "Apple's rated ") + std::to_string(designLifeCycles) +
                            "-cycle design life. Batteries keep working past this point; the capacity figure above is "
                            "the practical measure.");
    }
    bool addedTemperature = false;
    if (temperatureCelsius && *temperatureCelsius >= 35.0) {
        sentences.push_back("The battery is reading " + batteryTemperatureText(*temperatureCelsius) +
                            " °C. Sustained warmth speeds natural wear — keep vents clear and avoid heavy workloads on "
                            "soft surfaces.");
        addedTemperature = true;
    }
    if (!addedTemperature && sentences.empty()) {
        sentences.emplace_back(
            "Battery health looks normal. Batteries wear gradually with cycles, heat, and age — no action is needed.");
    }
    return sentences;
}

BatteryHealthReport BatteryHealthReport::evaluate(const Json& info, HomeLayoutKind layout) {
    BatteryHealthReport report;
    if (!info.is_object()) return report;
    bool anyKnown = false;
    for (const auto& [key, value] : info.items()) {
        if (knownKeys().contains(key)) anyKnown = true;
    }
    if (!anyKnown) return report;

    report.isPresent = true;
    report.cycleCount = intValue(info, "CycleCount");
    report.designCapacitymAh = intValue(info, "DesignCapacity");
    report.maxCapacitymAh = preferredMaxCapacity(info);
    if (report.designCapacitymAh && report.maxCapacitymAh && *report.designCapacitymAh > 0 && *report.maxCapacitymAh > 0) {
        const double share = static_cast<double>(*report.maxCapacitymAh) / static_cast<double>(*report.designCapacitymAh) * 100.0;
        report.healthPercent = std::clamp<std::int64_t>(saturatedInt64(std::round(share)), 0, 100);
    }
    if (report.cycleCount) {
        const double cycles = static_cast<double>(std::max<std::int64_t>(0, *report.cycleCount));
        report.cycleLifeUsedPercent =
            saturatedInt64(std::round(cycles / static_cast<double>(designLifeCycles) * 100.0));
    }
    auto conditionText = batteryStringValue(info, "AppleRawBatteryHealthCondition");
    if (!conditionText) conditionText = batteryStringValue(info, "BatteryHealthCondition");
    report.condition = parseBatteryCondition(conditionText);
    report.externalConnected = boolValue(info, "ExternalConnected");
    report.isCharging = boolValue(info, "IsCharging");
    report.chargeState = deriveChargeState(report.externalConnected, report.isCharging, boolValue(info, "FullyCharged"));
    if (const auto remaining = intValue(info, "TimeRemaining");
        remaining && *remaining > 0 && *remaining != timeRemainingUnlimitedSentinel) {
        report.timeRemainingMinutes = remaining;
    }
    if (const auto raw = intValue(info, "Temperature")) report.temperatureCelsius = temperatureCelsiusFromRawValue(*raw);
    report.chargePercent = intValue(info, "CurrentCapacity");
    report.recommendations = recommendationsFor(report.condition, report.healthPercent, report.cycleLifeUsedPercent,
                                             report.temperatureCelsius, layout);
    return report;
}

BatteryHealthReport BatteryHealthReport::collect(const BatteryInfoSource& source, HomeLayoutKind layout) {
    const auto info = source.batteryInfo();
    return evaluate(info ? *info : Json::object(), layout);
}

void to_json(Json& json, const BatteryHealthReport& report) {
    json = Json::object();
    json["isPresent"] = report.isPresent;
    const auto put = [&](const char* key, const auto& value) {
        if (value) json[key] = *value;
    };
    put("cycleCount", report.cycleCount);
    put("designCapacitymAh", report.designCapacitymAh);
    put("maxCapacitymAh", report.maxCapacitymAh);
    put("healthPercent", report.healthPercent);
    put("cycleLifeUsedPercent", report.cycleLifeUsedPercent);
    json["condition"] = report.condition;
    json["chargeState"] = report.chargeState;
    put("chargePercent", report.chargePercent);
    put("temperatureCelsius", report.temperatureCelsius);
    put("timeRemainingMinutes", report.timeRemainingMinutes);
    put("externalConnected", report.externalConnected);
    put("isCharging", report.isCharging);
    json["recommendations"] = report.recommendations;
}

} // namespace corvane
