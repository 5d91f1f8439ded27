#pragma once

// The product's performance budgets (cold launch on each kind of processor, menu opening, idle CPU
// and memory, VellScan duration), one set of measurements, and the evaluator that names every
// budget a measurement exceeds. Plain values: whoever measures supplies both the budget and the
// measurement; nothing is built in.
//
// A value fails only when strictly above its limit. Sentences, in this order:
//   "Cold launch 2.5s exceeds 2.0s."  "Menu open 120.0ms exceeds 100.0ms."  "Idle CPU 3.0% exceeds 1.0%."
//   "Idle memory 1001 exceeds 1000."  "VellScan 95.0s exceeds 90.0s."
// Floating-point values are written in their shortest round-trip form with ".0" on whole numbers.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

struct PerformanceBudget {
    double coldLaunchSecondsAppleSilicon;
    double coldLaunchSecondsIntel;
    double menuOpenMilliseconds;
    double idleCPUPercent;
    std::int64_t idleMemoryBytes;
    double vellScanSeconds;
    bool operator==(const PerformanceBudget&) const = default;
};

struct PerformanceMeasurement {
    std::optional<double> coldLaunchSeconds;
    std::optional<double> menuOpenMilliseconds;
    std::optional<double> idleCPUPercent;
    std::optional<std::int64_t> idleMemoryBytes;
    std::optional<double> vellScanSeconds;
    bool isAppleSilicon = false;
    bool operator==(const PerformanceMeasurement&) const = default;
};

struct PerformanceBudgetEvaluator {
    PerformanceBudget budget;

    std::vector<std::string> failures(const PerformanceMeasurement& measurement) const;
};

// "2.0", "0.35", "1500.0": the shortest text that reads back as the value, whole numbers with ".0".
std::string performanceDecimalText(double value);

void to_json(Json& json, const PerformanceBudget& budget);
void from_json(const Json& json, PerformanceBudget& budget);
void to_json(Json& json, const PerformanceMeasurement& measurement);
void from_json(const Json& json, PerformanceMeasurement& measurement);

} // namespace corvane
