#include "CorvaneCore/Monitoring/BatteryHealthReport.hpp"

#include <clocale>
#include <locale>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Monitoring/SysfsBatteryInfoSource.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using corvane::testing::TempDir;
using Report = BatteryHealthReport;

const char* const kNormalWear = "Maximum capacity is 80% of design. This is normal wear; runtime is somewhat shorter than when new.";
const char* const kFallback =
    "Battery health looks normal. Batteries wear gradually with cycles, heat, and age — no action is needed.";

TEST(BatteryHealthReportTest, OnlyKnownKeysMakeABatteryPresent) {
    for (const auto& info : {Json::object(), Json{{"Voltage", 12000}, {"Serial", "X"}}}) {
        const auto report = Report::evaluate(info);
        EXPECT_EQ(report, Report{}) << info.dump();
        EXPECT_FALSE(report.isPresent);
        EXPECT_TRUE(report.recommendations.empty());
    }
    EXPECT_EQ(Report::collect(FixtureBatteryInfoSource(std::nullopt)), Report{});
    EXPECT_TRUE(Report::collect(FixtureBatteryInfoSource(Json{{"CycleCount", 3}})).isPresent);
}

TEST(BatteryHealthReportTest, CapacityHealthAndItsSentence) {
    const struct {
        Json info;
        std::optional<std::int64_t> maxCapacity;
        std::optional<std::int64_t> health;
        std::optional<std::string> capacitySentence;
    } cases[] = {
        {{{"DesignCapacity", 1000}, {"AppleRawMaxCapacity", 795}}, 795, 80, std::string(kNormalWear)},
        {{{"DesignCapacity", 1000}, {"AppleRawMaxCapacity", 794}},
         794,
         79,
         "Maximum capacity is 79% of design, below the 80% point where shorter runtime becomes noticeable. The battery "
         "remains safe to use; replacement is worth considering only when runtime stops fitting your day."},
        {{{"DesignCapacity", 1000}, {"AppleRawMaxCapacity", 895}}, 895, 90, std::nullopt},
        {{{"DesignCapacity", 1000}, {"AppleRawMaxCapacity", 1040}}, 1040, 100, std::nullopt},
        {{{"DesignCapacity", 1000}, {"MaxCapacity", 100}}, std::nullopt, std::nullopt, std::nullopt},
        {{{"DesignCapacity", 1000}, {"AppleRawMaxCapacity", 0}, {"NominalChargeCapacity", 850}}, 850, 85,
         "Maximum capacity is 85% of design. This is normal wear; runtime is somewhat shorter than when new."},
        {{{"DesignCapacity", 1000}, {"ApparentMaxCapacity", 990}, {"MaxCapacity", 500}}, 990, 99, std::nullopt},
        {{{"DesignCapacity", "1000"}, {"AppleRawMaxCapacity", 800}}, 800, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto report = Report::evaluate(c.info);
        EXPECT_EQ(report.maxCapacitymAh, c.maxCapacity) << c.info.dump();
        EXPECT_EQ(report.healthPercent, c.health) << c.info.dump();
        const bool hasSentence = std::any_of(report.recommendations.begin(), report.recommendations.end(),
                                             [](const std::string& s) { return s.starts_with("Maximum capacity"); });
        EXPECT_EQ(hasSentence, c.capacitySentence.has_value()) << c.info.dump();
        if (c.capacitySentence) {
            EXPECT_EQ(report.recommendations.back(), *c.capacitySentence) << c.info.dump();
        }
    }
}

TEST(BatteryHealthReportTest, CycleLifeTimeRemainingAndChargeState) {
    const struct {
        std::int64_t cycles;
        std::int64_t percent;
        bool sentence;
    } cycles[] = {{995, 100, true}, {994, 99, false}, {-3, 0, false}, {1500, 150, true}};
    for (const auto& c : cycles) {
        const auto report = Report::evaluate(Json{{"CycleCount", c.cycles}});
        EXPECT_EQ(report.cycleLifeUsedPercent, c.percent) << c.cycles;
        const bool hasSentence = std::any_of(report.recommendations.begin(), report.recommendations.end(),
                                             [](const std::string& s) {
                                                 return s == "The cycle count is at or beyond Apple's rated 1000-cycle design "
                                                             "life. Batteries keep working past this point; the capacity "
                                                             "figure above is the practical measure.";
                                             });
        EXPECT_EQ(hasSentence, c.sentence) << c.cycles;
    }
    EXPECT_FALSE(Report::evaluate(Json{{"TimeRemaining", 65535}}).timeRemainingMinutes);
    EXPECT_FALSE(Report::evaluate(Json{{"TimeRemaining", 0}}).timeRemainingMinutes);
    EXPECT_EQ(Report::evaluate(Json{{"TimeRemaining", 95}}).timeRemainingMinutes, 95);

    using State = BatteryChargeState;
    EXPECT_EQ(Report::deriveChargeState(false, true, std::nullopt), State::charging);
    EXPECT_EQ(Report::deriveChargeState(true, std::nullopt, std::nullopt), State::onPower);
    EXPECT_EQ(Report::deriveChargeState(true, false, true), State::charged);
    EXPECT_EQ(Report::deriveChargeState(false, false, true), State::onBattery);
    EXPECT_EQ(Report::deriveChargeState(std::nullopt, std::nullopt, std::nullopt), State::unknown);
    // Numbers stand for booleans as the controller gives them.
    const auto numeric = Report::evaluate(Json{{"ExternalConnected", 1}, {"IsCharging", 0}, {"FullyCharged", true}});
    EXPECT_EQ(numeric.chargeState, State::charged);
    EXPECT_EQ(numeric.isCharging, false);
}

TEST(BatteryHealthReportTest, TemperatureFromTheRawValueAndItsSentence) {
    const struct {
        std::int64_t raw;
        std::optional<double> celsius;
        std::optional<std::string> shown;
    } cases[] = {
        {3000, 26.85, std::nullopt}, {3082, 35.05, "35.1"},       {3081, 34.95, std::nullopt},
        {30815, 35.0, "35.0"},        {2531, std::nullopt, std::nullopt}, {3632, std::nullopt, std::nullopt},
        {0, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto report = Report::evaluate(Json{{"Temperature", c.raw}});
        ASSERT_EQ(report.temperatureCelsius.has_value(), c.celsius.has_value()) << c.raw;
        if (c.celsius) {
            EXPECT_NEAR(*report.temperatureCelsius, *c.celsius, 1e-9) << c.raw;
        }
        if (c.shown) {
            EXPECT_EQ(report.recommendations.back(),
                      "The battery is reading " + *c.shown +
                          " °C. Sustained warmth speeds natural wear — keep vents clear and avoid heavy workloads on soft "
                          "surfaces.")
                << c.raw;
        }
    }
}

// A locale with a decimal comma must not change the sentence.
struct BatteryCommaNumpunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(BatteryHealthReportTest, TemperatureTextKeepsAFullStopUnderACommaLocale) {
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new BatteryCommaNumpunct));
    const std::string previousC = std::setlocale(LC_NUMERIC, nullptr);
    // Where a comma locale is installed, the C library's formatting sees it too.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr) break;
    }
    std::ostringstream check;
    check << 1.5;
    EXPECT_EQ(check.str(), "1,5");  // the comma locale is in force
    const auto report = Report::evaluate(Json{{"Temperature", 3082}, {"BatteryHealthCondition", "Good"}});
    EXPECT_EQ(batteryTemperatureText(*report.temperatureCelsius), "35.1");
    EXPECT_EQ(batteryTemperatureText(-0.25), "-0.2");
    EXPECT_NE(report.recommendations.back().find("reading 35.1 °C"), std::string::npos) << report.recommendations.back();
    std::setlocale(LC_NUMERIC, previousC.c_str());
    std::locale::global(previous);
}

TEST(BatteryHealthReportTest, ConditionVerdictsAndWhichSentencesAppear) {
    const struct {
        Json info;
        BatteryCondition condition;
    } conditions[] = {
        {{{"BatteryHealthCondition", " Good\n"}}, BatteryCondition::normal},
        {{{"BatteryHealthCondition", "NORMAL"}}, BatteryCondition::normal},
        {{{"BatteryHealthCondition", "pOoR"}}, BatteryCondition::serviceRecommended},
        {{{"BatteryHealthCondition", "Replace Soon"}}, BatteryCondition::unknown},
        {{{"AppleRawBatteryHealthCondition", 5}, {"BatteryHealthCondition", "Service Battery"}},
         BatteryCondition::serviceRecommended},
        {{{"AppleRawBatteryHealthCondition", ""}, {"BatteryHealthCondition", "Normal"}}, BatteryCondition::unknown},
    };
    for (const auto& c : conditions) EXPECT_EQ(Report::evaluate(c.info).condition, c.condition) << c.info.dump();

    using Sentences = std::vector<std::string>;
    EXPECT_EQ(Report::recommendationsFor(BatteryCondition::unknown, 95, std::nullopt, 30.0), Sentences{kFallback});
    EXPECT_EQ(Report::recommendationsFor(BatteryCondition::unknown, 95, std::nullopt, 36.0).size(), 1u);
    EXPECT_TRUE(Report::recommendationsFor(BatteryCondition::unknown, 95, std::nullopt, 36.0)[0].starts_with(
        "The battery is reading 36.0"));
    EXPECT_EQ(Report::recommendationsFor(BatteryCondition::normal, 95, std::nullopt, std::nullopt),
              Sentences{"Apple reports the battery condition as Normal."});
    EXPECT_EQ(Report::recommendationsFor(BatteryCondition::unknown, std::nullopt, std::nullopt, std::nullopt),
              Sentences{"This Mac's battery controller did not expose capacity keys, so Corvane reports only what was "
                        "actually read rather than estimating a health percentage."});
    EXPECT_TRUE(Report::recommendationsFor(BatteryCondition::serviceRecommended, 70, std::nullopt, std::nullopt)[0].starts_with(
        "Apple's own battery condition is \"Service Recommended\"."));
}

// A laptop's /sys/class/power_supply: the battery, its charger and a mouse.
class SysfsBatteryTree : public ::testing::Test {
protected:
    void supply(const std::string& name, const std::map<std::string, std::string>& attributes) const {
        for (const auto& [key, value] : attributes) tree.write("sys/class/power_supply/" + name + "/" + key, value + "\n");
    }
    std::optional<Json> info() const { return SysfsBatteryInfoSource(tree / "sys").batteryInfo(); }

    TempDir tree;
};

TEST_F(SysfsBatteryTree, FillsTheControllerKeysFromTheSystemBattery) {
    supply("AC", {{"type", "Mains"}, {"online", "1"}});
    supply("BAT0", {{"type", "Battery"}, {"status", "Charging"}, {"capacity", "64"}, {"cycle_count", "0"},
                    {"charge_full_design", "5000000"}, {"charge_full", "3975000"}, {"temp", "351"}, {"health", "Good"}});
    supply("hidpp_battery_0", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "5"}, {"cycle_count", "900"}});

    const auto read = info();
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, (Json{{"DesignCapacity", 5000},
                           {"AppleRawMaxCapacity", 3975},
                           {"CurrentCapacity", 64},
                           {"Temperature", 30825},
                           {"IsCharging", true},
                           {"FullyCharged", false},
                           {"ExternalConnected", true},
                           {"BatteryHealthCondition", "Good"}}));

    const auto report = Report::collect(SysfsBatteryInfoSource(tree / "sys"));
    EXPECT_TRUE(report.isPresent);
    EXPECT_FALSE(report.cycleCount);  // 0 means the controller does not count
    EXPECT_EQ(report.healthPercent, 80);
    EXPECT_EQ(report.chargeState, BatteryChargeState::charging);
    EXPECT_EQ(report.chargePercent, 64);
    EXPECT_NEAR(*report.temperatureCelsius, 35.1, 1e-9);
    EXPECT_EQ(report.condition, BatteryCondition::normal);
}

TEST_F(SysfsBatteryTree, EnergyCountersFullBatteriesAndMachinesWithoutOne) {
    EXPECT_FALSE(info());  // no supplies at all
    supply("hidpp_battery_0", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "5"}});
    supply("ucsi-source-psy-USBC000:001", {{"type", "USB"}, {"online", "0"}});
    EXPECT_FALSE(info());  // only a peripheral's battery

    supply("BAT1", {{"type", "Battery"}, {"status", "Discharging"}, {"energy_full_design", "57000000"},
                    {"energy_full", "45600000"}, {"voltage_min_design", "11400000"}, {"cycle_count", "321"},
                    {"time_to_empty_now", "7260"}});
    const auto read = info();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->at("DesignCapacity"), 5000);
    EXPECT_EQ(read->at("AppleRawMaxCapacity"), 4000);
    EXPECT_EQ(read->at("CycleCount"), 321);
    EXPECT_EQ(read->at("TimeRemaining"), 121);
    EXPECT_EQ(read->at("ExternalConnected"), false);
    const auto report = Report::evaluate(*read);
    EXPECT_EQ(report.chargeState, BatteryChargeState::onBattery);
    EXPECT_EQ(report.healthPercent, 80);
    EXPECT_EQ(report.cycleLifeUsedPercent, 32);

    supply("BAT1", {{"status", "Full"}});
    supply("ucsi-source-psy-USBC000:001", {{"online", "1"}});
    EXPECT_EQ(Report::evaluate(*info()).chargeState, BatteryChargeState::charged);
}

TEST(BatteryHealthReportJson, FieldsByNameEnumsAsRawValues) {
    const auto report = Report::evaluate(Json{{"DesignCapacity", 1000}, {"AppleRawMaxCapacity", 795}, {"ExternalConnected", false}});
    const Json json = report;
    EXPECT_EQ(json.at("healthPercent"), 80);
    EXPECT_EQ(json.at("chargeState"), "On battery");
    EXPECT_EQ(json.at("condition"), "Unknown");
    EXPECT_FALSE(json.contains("cycleCount"));
    EXPECT_EQ(json.at("recommendations"), Json::array({kNormalWear}));
}

} // namespace
} // namespace corvane
