// The view model's part of the battery and disk health cards: the finding a card block shows and
// the loader it reads through.

#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneApp/SiliconHealthExtras/SiliconHealthExtrasModel.hpp"

namespace corvane::app {

std::optional<ScanCandidate> CorvaneViewModel::siliconHealthSwapRiskCandidate() const {
    if (!report_) return std::nullopt;
    for (const auto& candidate : report_->candidates) {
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
