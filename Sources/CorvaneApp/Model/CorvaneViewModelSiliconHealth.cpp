// The view model's part of the battery and disk health cards: the finding a card block shows and
// the loader it reads through.

#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneApp/SiliconHealthExtras/SiliconHealthExtrasModel.hpp"

namespace corvane::app {

std::optional<ScanCandidate> CorvaneViewModel::siliconHealthSwapRiskCandidate() const {
    // The findings the module screen lists: while a scan runs, the progress's live findings (the
    // cards appear as soon as the module has finished, before the report replaces the last one);
    // otherwise the report's.
    const std::vector<ScanCandidate>* listed = nullptr;
    if (isScanning_ && scanProgress_) listed = &scanProgress_->liveCandidates;
    else if (report_) listed = &report_->candidates;
    if (!listed) return std::nullopt;
    for (const auto& candidate : *listed) {
        if (candidate.module == CorvaneModule::siliconHealth && candidate.kind == CandidateKind::ssdSwapWriteRisk) {
            return candidate;
        }
    }
    return std::nullopt;
}

QObject* CorvaneViewModel::makeSiliconHealthExtrasModel() {
    // Without a parent, an object a QML call receives belongs to the JavaScript engine.
    return new SiliconHealthExtrasModel(SiliconHealthExtrasModel::systemDependencies(siliconHealthSwapRiskCandidate()));
}

} // namespace corvane::app
