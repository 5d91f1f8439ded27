#include "CorvaneApp/ModuleScreen/Panels/ModulePanels.hpp"

#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneApp/ModuleScreen/Panels/GuardQuarantinePresentationVariant.hpp"
#include "CorvaneApp/ModuleScreen/Panels/GuardQuarantinePresenter.hpp"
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
ModulePanelPublisher* modulePanelFollowing(CorvaneViewModel& model, ModulePanelPublisher* publisher) {
    for (const auto signal : {&CorvaneViewModel::reportChanged, &CorvaneViewModel::scanStateChanged,
                              &CorvaneViewModel::settingsChanged, &CorvaneViewModel::actionStateChanged}) {
        QObject::connect(&model, signal, publisher, &ModulePanelPublisher::markStale);
    }
    return publisher;
}

} // namespace

ModulePanelPublisher* makeSiliconHealthPanel(CorvaneViewModel& model, QObject* parent) {
    return modulePanelFollowing(
        model, new ModulePanelPublisher(
                   [&model] { return siliconHealthPresentationVariant(SiliconHealthPresenter::present(modulePanelSiliconInput(model))); },
                   [&model](const std::string& candidateID) {
                       if (const auto target = SiliconHealthPresenter::quitTarget(modulePanelSiliconInput(model), candidateID)) {
                           model.requestManualTrash(*target);
                       }
                   },
                   parent));
}

ModulePanelPublisher* makeStorageMapPreview(CorvaneViewModel& model, QObject* parent) {
    return modulePanelFollowing(
        model, new ModulePanelPublisher(
                   [&model] {
                       return storageMapPreviewPresentationVariant(StorageMapPreviewPresenter::present(
                           {CorvaneModule::storageMap, model.moduleScreenCandidates(CorvaneModule::storageMap),
                            model.settings().preferredLocaleIdentifier, {}}));
                   },
                   {}, parent));
}

ModulePanelPublisher* makeGuardQuarantinePanel(CorvaneViewModel& model, QObject* parent) {
    auto* publisher = new ModulePanelPublisher(
        [&model] {
            const LocaleFormatters formatters(model.settings().preferredLocaleIdentifier);
            GuardQuarantineInput input;
            input.records = &model.quarantineRecords();
            input.pendingRestore = model.pendingQuarantineRestore() ? &*model.pendingQuarantineRestore() : nullptr;
            input.message = model.quarantineMessage();
            input.isExecutingActions = model.isExecutingActions();
            input.homeDirectory = model.paths().homeDirectory();
            input.formatters = &formatters;
            return guardQuarantinePresentationVariant(GuardQuarantinePresenter::present(input));
        },
        [&model](const std::string& recordID) { model.requestQuarantineRestore(QString::fromStdString(recordID)); },
        parent);
    for (const auto signal : {&CorvaneViewModel::quarantineChanged, &CorvaneViewModel::settingsChanged,
                              &CorvaneViewModel::actionStateChanged}) {
        QObject::connect(&model, signal, publisher, &ModulePanelPublisher::markStale);
    }
    return publisher;
}

} // namespace corvane::app
