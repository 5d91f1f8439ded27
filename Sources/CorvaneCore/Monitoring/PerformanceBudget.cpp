/*
 * Compares a set of measurements with a budget and words one sentence for each limit exceeded, and
 * converts both structures to and from JSON. failures() runs its checks in a fixed order, which is
 * the order of the sentences, and formats floating-point figures through performanceDecimalText().
 * Measurements are optional throughout: an absent one is skipped by the evaluator, left out when
 * encoding and left empty when decoding, while a budget must have all its fields.
 */
#include "CorvaneCore/Monitoring/PerformanceBudget.hpp"

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/DecimalText.hpp"
#include "CorvaneCore/Foundation/JsonIntegers.hpp"

namespace corvane {

std::string performanceDecimalText(double value) {
    std::string text = shortestDecimalText(value);
    // Text with a point or an exponent is already recognisable as floating-point and stays
    // unchanged; otherwise ".0" is added, so "2" becomes "2.0" while "0.35" is left alone.
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";  // "n": inf and nan stay as they are
    return text;
}

std::vector<std::string> PerformanceBudgetEvaluator::failures(const PerformanceMeasurement& measurement) const {
    std::vector<std::string> sentences;
    const auto check = [&](const std::optional<double>& measured, double limit, const char* label, const char* unit) {
        // Strictly above: 100.0 against a limit of 100.0 passes. A NaN measurement also adds no
        // sentence, because comparisons with NaN are false.
        if (measured && *measured > limit) {
            sentences.push_back(std::string(label) + " " + performanceDecimalText(*measured) + unit + " exceeds " +
                                performanceDecimalText(limit) + unit + ".");
        }
    };
    // The processor kind selects one of the two launch limits; the other plays no part in the
    // result.
    check(measurement.coldLaunchSeconds,
          measurement.isAppleSilicon ? budget.coldLaunchSecondsAppleSilicon : budget.coldLaunchSecondsIntel, "Cold launch", "s");
    check(measurement.menuOpenMilliseconds, budget.menuOpenMilliseconds, "Menu open", "ms");
    check(measurement.idleCPUPercent, budget.idleCPUPercent, "Idle CPU", "%");
    // Handled outside check() because byte counts are 64-bit integers: they are compared and
    // printed exactly, without a detour through double or a ".0".
    if (measurement.idleMemoryBytes && *measurement.idleMemoryBytes > budget.idleMemoryBytes) {
        sentences.push_back("Idle memory " + std::to_string(*measurement.idleMemoryBytes) + " exceeds " +
                            std::to_string(budget.idleMemoryBytes) + ".");
    }
    check(measurement.vellScanSeconds, budget.vellScanSeconds, "VellScan", "s");
    return sentences;
}

void to_json(Json& json, const PerformanceBudget& budget) {
    json = Json{{"coldLaunchSecondsAppleSilicon", budget.coldLaunchSecondsAppleSilicon},
                {"coldLaunchSecondsIntel", budget.coldLaunchSecondsIntel},
                {"menuOpenMilliseconds", budget.menuOpenMilliseconds},
                {"idleCPUPercent", budget.idleCPUPercent},
                {"idleMemoryBytes", budget.idleMemoryBytes},
                {"vellScanSeconds", budget.vellScanSeconds}};
}

void from_json(const Json& json, PerformanceBudget& budget) {
    budget = PerformanceBudget{requireMember<double>(json, "coldLaunchSecondsAppleSilicon"),
                               requireMember<double>(json, "coldLaunchSecondsIntel"),
                               requireMember<double>(json, "menuOpenMilliseconds"),
                               requireMember<double>(json, "idleCPUPercent"),
                               requireInt64(json, "idleMemoryBytes"),
                               requireMember<double>(json, "vellScanSeconds")};
}

void to_json(Json& json, const PerformanceMeasurement& measurement) {
    json = Json{{"isAppleSilicon", measurement.isAppleSilicon}};
    // Absent measurements leave their key out instead of writing null or 0, so a missing figure
    // cannot be taken for a measured zero.
    if (measurement.coldLaunchSeconds) json["coldLaunchSeconds"] = *measurement.coldLaunchSeconds;
    if (measurement.menuOpenMilliseconds) json["menuOpenMilliseconds"] = *measurement.menuOpenMilliseconds;
    if (measurement.idleCPUPercent) json["idleCPUPercent"] = *measurement.idleCPUPercent;
    if (measurement.idleMemoryBytes) json["idleMemoryBytes"] = *measurement.idleMemoryBytes;
    if (measurement.vellScanSeconds) json["vellScanSeconds"] = *measurement.vellScanSeconds;
}

void from_json(const Json& json, PerformanceMeasurement& measurement) {
    // Decodes into a local value first, so an exception from a bad member leaves the caller's
    // measurement as it was.
    PerformanceMeasurement decoded;
    decoded.coldLaunchSeconds = optionalMember<double>(json, "coldLaunchSeconds");
    decoded.menuOpenMilliseconds = optionalMember<double>(json, "menuOpenMilliseconds");
    decoded.idleCPUPercent = optionalMember<double>(json, "idleCPUPercent");
    // The byte count may be absent, but once present it must pass requireInt64(), as in the
    // budget.
    if (hasMember(json, "idleMemoryBytes")) decoded.idleMemoryBytes = requireInt64(json, "idleMemoryBytes");
    decoded.vellScanSeconds = optionalMember<double>(json, "vellScanSeconds");
    decoded.isAppleSilicon = requireMember<bool>(json, "isAppleSilicon");
    measurement = std::move(decoded);
}

} // namespace corvane
