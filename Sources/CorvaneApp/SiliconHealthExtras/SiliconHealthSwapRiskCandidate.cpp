#include "CorvaneApp/SiliconHealthExtras/SiliconHealthSwapRiskCandidate.hpp"

#include "CorvaneApp/Model/CorvaneViewModel.hpp"

namespace corvane::app {

std::optional<ScanCandidate> siliconHealthSwapRiskCandidate(const CorvaneViewModel& model) {
    // The findings the module screen lists: while a scan runs, the progress's live findings (the
    // cards appear as soon as the module has finished, before the report replaces the last one);
    // otherwise the report's.
    const std::vector<ScanCandidate>* listed = nullptr;
    if (model.isScanning() && model.scanProgress()) listed = &model.scanProgress()->liveCandidates;
    else if (model.report()) listed = &model.report()->candidates;
    if (!listed) return std::nullopt;
    for (const auto& candidate : *listed) {
        if (candidate.module == CorvaneModule::siliconHealth && candidate.kind == CandidateKind::ssdSwapWriteRisk) {
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace corvane::app
