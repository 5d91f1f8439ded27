#include "CorvaneApp/ModuleScreen/ModuleToolSymbols.hpp"

namespace corvane::app {

std::string_view toolSymbolName(CorvaneToolID id) {
    switch (id) {
    case CorvaneToolID::appLeftovers: return "shippingbox";
    case CorvaneToolID::appUpdater: return "arrow.triangle.2.circlepath";
    case CorvaneToolID::applicationPermissions: return "lock.shield";
    case CorvaneToolID::backgroundItems: return "gearshape.2";
    case CorvaneToolID::downloads: return "arrow.down.circle";
    case CorvaneToolID::duplicateFinder: return "doc.on.doc";
    case CorvaneToolID::largeAndOldFiles: return "externaldrive";
    case CorvaneToolID::cliEditorCaches: return "terminal";
    case CorvaneToolID::localAIModels: return "brain";
    case CorvaneToolID::localAIVectors: return "circle.grid.3x3";
    case CorvaneToolID::loginItems: return "person.badge.key";
    case CorvaneToolID::mailAttachments: return "paperclip";
    case CorvaneToolID::maintenanceTasks: return "wrench.and.screwdriver";
    case CorvaneToolID::malwareFinder: return "shield.lefthalf.filled";
    case CorvaneToolID::privacyItems: return "hand.raised";
    case CorvaneToolID::similarImages: return "photo.on.rectangle.angled";
    case CorvaneToolID::systemJunk: return "trash";
    case CorvaneToolID::swapWriteMonitor: return "memorychip";
    case CorvaneToolID::timeMachineSnapshot: return "clock.arrow.circlepath";
    case CorvaneToolID::trashBins: return "trash.slash";
    case CorvaneToolID::uninstaller: return "minus.square";
    }
    return "circle";
}

} // namespace corvane::app
