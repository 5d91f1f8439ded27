// The view model's part of the module panels: what the swap-write monitor and the storage map's
// size preview are built from, and the monitor's one operation.

#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneApp/ModuleScreen/Panels/ModulePanelPublisher.hpp"
#include "CorvaneApp/ModuleScreen/Panels/SiliconHealthPresentationVariant.hpp"
#include "CorvaneApp/ModuleScreen/Panels/SiliconHealthPresenter.hpp"
#include "CorvaneApp/ModuleScreen/Panels/StorageMapPreviewPresentationVariant.hpp"
#include "CorvaneApp/ModuleScreen/Panels/StorageMapPreviewPresenter.hpp"

namespace corvane::app {
namespace {

SiliconHealthPanelInput modulePanelSiliconInput(const CorvaneViewModel& model) {
    return {model.moduleScreenCandidates(CorvaneModule::siliconHealth), model.isExecutingActions(),
            model.settings().preferredLocaleIdentifier, {}, HomeLayout::processKind()};
}

// The changes that can alter what a panel shows: its findings (a report, a scan's live findings),
// the settings' locale and the action flag.
void modulePanelFollow(CorvaneViewModel& model, ModulePanelPublisher* publisher) {
    for (const auto signal : {&CorvaneViewModel::reportChanged, &CorvaneViewModel::scanStateChanged,
                              &CorvaneViewModel::settingsChanged, &CorvaneViewModel::actionStateChanged}) {
        QObject::connect(&model, signal, publisher, &ModulePanelPublisher::markStale);
    }
}

} // namespace

QObject* CorvaneViewModel::siliconHealthPanelObject() {
    if (!siliconHealthPanel_) {
        auto* publisher = new ModulePanelPublisher(
            [this] { return siliconHealthPresentationVariant(SiliconHealthPresenter::present(modulePanelSiliconInput(*this))); },
            [this](const std::string& candidateID) {
                if (const auto target = SiliconHealthPresenter::quitTarget(modulePanelSiliconInput(*this), candidateID)) {
                    requestManualTrash(*target);
                }
            },
            this);
        modulePanelFollow(*this, publisher);
        siliconHealthPanel_ = publisher;
    }
    return siliconHealthPanel_;
}

QObject* CorvaneViewModel::storageMapPreviewObject() {
    if (!storageMapPreview_) {
        auto* publisher = new ModulePanelPublisher(
            [this] {
                return storageMapPreviewPresentationVariant(StorageMapPreviewPresenter::present(
                    {CorvaneModule::storageMap, moduleScreenCandidates(CorvaneModule::storageMap),
                     settings().preferredLocaleIdentifier, {}}));
            },
            {}, this);
        modulePanelFollow(*this, publisher);
        storageMapPreview_ = publisher;
    }
    return storageMapPreview_;
}

} // namespace corvane::app
