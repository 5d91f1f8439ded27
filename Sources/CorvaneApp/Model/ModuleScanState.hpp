#pragma once

// Where a module stands in the running scan, worked out once from the scan's published facts: the
// four flags the module screen's hero, live card and results read, and which findings the screen
// lists. Plain values in, plain values out; the view model (which lists the findings) and the
// module screen's presenter share it so the list the screen shows and the texts about it never
// disagree.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "CorvaneCore/Foundation/CorvaneModule.hpp"

namespace corvane::app {

struct ModuleScanFacts {
    bool isScanning = false;
    // The view model counts the module in the running scan's scope.
    bool inActiveScanScope = false;
    bool hasProgress = false;
    std::optional<CorvaneModule> currentModule;
    std::int64_t completedModules = 0;
    bool progressFinished = false;
    // The module's place in the scan's display order, counted from 0; none when it has none.
    std::optional<std::size_t> displayPosition;
    bool hasReport = false;
};

struct ModuleScanState {
    // Scanning and the module is in the scan's scope.
    bool inScan = false;
    bool isActiveScanModule = false;
    bool isQueuedScanModule = false;
    bool hasModuleScanResult = false;

    // In a scan the list is the progress's live findings of the module, and only once the module
    // has finished; otherwise the view model's findings of the module (narrowed by a tool scope).
    bool listsLiveFindings() const { return inScan; }
    bool listsNothing() const { return inScan && !hasModuleScanResult; }

    bool operator==(const ModuleScanState&) const = default;
};

ModuleScanState moduleScanState(CorvaneModule module, const ModuleScanFacts& facts);

} // namespace corvane::app
