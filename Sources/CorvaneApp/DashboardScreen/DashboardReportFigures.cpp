#include "CorvaneApp/DashboardScreen/DashboardReportFigures.hpp"

#include <algorithm>
#include <charconv>
#include <string>
#include <unordered_set>

#include "CorvaneCore/Foundation/SaturatingArithmetic.hpp"
#include "CorvaneCore/Scan/VellScanSelectionPlanner.hpp"

namespace corvane::app {

std::optional<std::int64_t> parseSignedDecimalInteger(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    // from_chars takes a leading "-" but not a "+".
    const std::string_view number = text.front() == '+' ? digits : text;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return value;
}

DashboardReportFigures DashboardReportFigures::build(const ScanReport& report, const VellScanSelectionPlan& plan) {
    DashboardReportFigures figures;
    figures.completedAt = report.completedAt;
    figures.candidateCount = static_cast<std::int64_t>(report.candidates.size());
    figures.issueCount = static_cast<std::int64_t>(report.issues.size());
    figures.totalReclaimableBytes = report.totalReclaimableBytes();
    figures.safeDefaultBytes = report.safeDefaultBytes();

    // Keys of the review list as views into the plan, which outlives this function.
    std::unordered_set<std::string_view> reviewKeys(plan.reviewCandidateKeys.begin(), plan.reviewCandidateKeys.end());
    bool swapSeen = false;
    static const std::string swapUsedKey = "swapUsedBytes";
    for (const auto& candidate : report.candidates) {
        ++figures.moduleCandidateCounts[candidate.module];
        auto& bytes = figures.moduleBytes[candidate.module];
        bytes = saturatingAdd(bytes, candidate.sizeBytes);
        if (candidate.kind == CandidateKind::malwareThreat) ++figures.malwareThreatCount;
        if (candidate.module == CorvaneModule::siliconHealth) {
            ++figures.siliconCandidateCount;
            if (!swapSeen && candidate.kind == CandidateKind::ssdSwapWriteRisk) {
                swapSeen = true;
                const std::string* value = metadataValue(candidate, swapUsedKey);
                const auto parsed = parseSignedDecimalInteger(value ? std::string_view(*value) : std::string_view());
                if (parsed && *parsed > 0) figures.swapUsedBytes = *parsed;
            }
        }
        if (!reviewKeys.empty() && reviewKeys.contains(candidate.stableKey())) {
            ++figures.reviewableCount;
            figures.reviewableBytes = saturatingAdd(figures.reviewableBytes, candidate.sizeBytes);
        }
    }
    return figures;
}

} // namespace corvane::app
