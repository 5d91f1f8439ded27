#include "CorvaneApp/Model/PendingAppUninstallAction.hpp"

#include <algorithm>
#include <limits>

namespace corvane::app {

std::vector<ScanCandidate> PendingAppUninstallAction::relatedCandidates() const {
    std::vector<ScanCandidate> related;
    for (auto& candidate : plan.removableCandidates()) {
        if (candidate.kind != CandidateKind::appBundle) related.push_back(std::move(candidate));
    }
    return related;
}

std::int64_t PendingAppUninstallAction::totalBytes() const {
    constexpr auto largest = std::numeric_limits<std::int64_t>::max();
    std::int64_t total = 0;
    for (const auto& candidate : plan.removableCandidates()) {
        const std::int64_t size = std::max<std::int64_t>(candidate.sizeBytes, 0);
        total = size > largest - total ? largest : total + size;
    }
    return total;
}

std::size_t PendingAppUninstallAction::notRemovedCount() const {
    std::size_t count = 0;
    for (const auto& candidate : plan.protectedCandidates()) count += candidate.kind != CandidateKind::appBundle;
    return count;
}

} // namespace corvane::app
