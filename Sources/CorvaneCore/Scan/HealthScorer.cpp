#include "CorvaneCore/Scan/HealthScorer.hpp"

#include <algorithm>
#include <chrono>
#include <string>

#include "CorvaneCore/Foundation/FindingFigures.hpp"

namespace corvane {

namespace {

constexpr std::int64_t gibibyte = 1'073'741'824;

template <typename Predicate>
std::int64_t countOf(const ScanReport& report, Predicate predicate) {
    return std::count_if(report.candidates.begin(), report.candidates.end(), predicate);
}

} // namespace

HealthSummary HealthScorer::score(const ScanReport& report) const {
    return score(report, std::chrono::system_clock::now());
}

HealthSummary HealthScorer::score(const ScanReport& report, Date generatedAt) const {
    long long score = 100;
    std::vector<std::string> reasons;
    const auto deduct = [&](long long points, std::string reason) {
        score -= points;
        reasons.push_back(std::move(reason));
    };

    const auto threats = countOf(report, [](const auto& c) { return c.kind == CandidateKind::malwareThreat; });
    if (threats > 0) {
        deduct(std::min<long long>(15 * threats, 40),
               std::to_string(threats) + " malware threat(s) need quarantine or removal.");
    }

    const std::int64_t safeBytes = report.safeDefaultBytes();
    if (safeBytes > 10 * gibibyte) {
        deduct(15, "More than 10 GB of safe cleanup is available.");
    } else if (safeBytes > gibibyte) {
        deduct(8, "More than 1 GB of safe cleanup is available.");
    }

    const auto blocked = countOf(report, [](const auto& c) { return c.safety == SafetyClassification::blocked; });
    if (blocked > 0) deduct(5, std::to_string(blocked) + " item(s) need permissions or are blocked for safety.");

    const auto updates = countOf(report, [](const auto& c) { return c.behavior == RemovalBehavior::update; });
    if (updates > 0) {
        deduct(std::min<long long>(2 * updates, 10),
               std::to_string(updates) + " app update source(s) need review before Corvane can confirm availability.");
    }

    // A blob models share, or a folder and what lies inside it, counts once.
    const std::int64_t localAIBytes = outermostItemBytes(
        report.candidates, [](const ScanCandidate& candidate) { return candidate.module == CorvaneModule::localAI; });
    if (localAIBytes > 50 * gibibyte) {
        deduct(10, "More than 50 GB of local AI models, caches, or vector stores are available for review.");
    }

    // The swap baseline card reports that there is no pressure: it takes no points.
    const auto signals = countOf(report, [](const auto& c) { return reportsSwapHealthSignal(c); });
    if (signals > 0) {
        deduct(std::min<long long>(3 * signals, 12),
               std::to_string(signals) + (layout_ == HomeLayoutKind::freedesktop ? " memory" : " Apple Silicon memory") +
                   " or SSD swap health signal(s) need review.");
    }

    const auto highRisk = countOf(report, [](const auto& c) { return c.safety == SafetyClassification::highRisk; });
    if (highRisk > 0) {
        deduct(0, std::to_string(highRisk) + " high-risk item(s) require manual review and are never auto-selected.");
    }

    if (reasons.empty()) reasons.emplace_back("No urgent Corvane issues detected in the current scan scope.");
    return HealthSummary(std::clamp<long long>(score, 0, 100), std::move(reasons), generatedAt);
}

} // namespace corvane
