/*
 * Converts scan stages to and from their table names and bounds progress fractions.
 */
#include "CorvaneCore/LocalAI/LocalAIScanProgress.hpp"

#include <algorithm>
#include <cmath>

namespace corvane {

std::string_view toString(LocalAIScanStage stage) { return kLocalAIScanStageNames.name(stage); }

std::optional<LocalAIScanStage> parseLocalAIScanStage(std::string_view rawValue) {
    return kLocalAIScanStageNames.parse(rawValue);
}

double LocalAIScanProgress::clampedFraction(double fraction) {
    // Comparisons with NaN are false, so std::clamp would pass it through unchanged.
    if (std::isnan(fraction)) return 0;
    return std::clamp(fraction, 0.0, 0.98);
}

} // namespace corvane
