#include "CorvaneApp/Model/ModuleScanState.hpp"

namespace corvane::app {

ModuleScanState moduleScanState(CorvaneModule module, const ModuleScanFacts& facts) {
    ModuleScanState state;
    state.inScan = facts.isScanning && facts.inActiveScanScope;
    state.isActiveScanModule = facts.isScanning && facts.hasProgress && facts.currentModule == module;
    const bool notYetReached = facts.displayPosition &&
                               static_cast<std::int64_t>(*facts.displayPosition) >= facts.completedModules;
    state.isQueuedScanModule = state.inScan && facts.hasProgress && facts.currentModule != module && notYetReached;
    if (state.inScan) {
        const bool finished = facts.displayPosition &&
                              (static_cast<std::int64_t>(*facts.displayPosition) < facts.completedModules ||
                               facts.progressFinished);
        state.hasModuleScanResult = facts.hasProgress && finished;
    } else {
        state.hasModuleScanResult = facts.hasReport;
    }
    return state;
}

} // namespace corvane::app
