#include "CorvaneCore/Scan/VellScanProgress.hpp"

#include <algorithm>
#include <cmath>

namespace corvane {

std::string_view toString(VellScanProgress::Phase phase) { return kVellScanProgressPhaseNames.name(phase); }

std::optional<VellScanProgress::Phase> parseVellScanProgressPhase(std::string_view rawValue) {
    return kVellScanProgressPhaseNames.parse(rawValue);
}

double VellScanProgress::fractionComplete() const {
    if (totalModules <= 0) return phase == Phase::finished ? 1.0 : 0.0;
    const double total = static_cast<double>(totalModules);
    const double completed = static_cast<double>(std::clamp<std::int64_t>(completedModules, 0, totalModules));
    switch (phase) {
    case Phase::preparing:
        return 0.01;
    case Phase::scanning: {
        double moduleShare = 0;
        if (currentModule) {
            if (!moduleFractionComplete) {
                moduleShare = 0.35;
            } else if (std::isnan(*moduleFractionComplete)) {
                moduleShare = 0.02;
            } else {
                moduleShare = std::clamp(*moduleFractionComplete, 0.02, 0.95);
            }
        }
        const double overall = (completed + moduleShare) / total * 0.92;
        if (overall >= 0.92) return 0.92;
        return std::max(overall, 0.02);
    }
    case Phase::filtering:
        return 0.96;
    case Phase::finished:
        return 1.0;
    case Phase::cancelled:
        return std::min(completed / total, 0.99);
    }
    return 0.0;
}

} // namespace corvane
