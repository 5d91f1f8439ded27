#pragma once

// Builds a module's screen from plain values: one input in, one presentation out, nothing kept
// between calls. The scan captions come ready-made from the view model's scan console texts; the
// findings arrive as figures the publisher read off the module's results index (count, sizes and
// the selection plan's counts), so a presentation never walks a list.

#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Model/ModuleScanState.hpp"
#include "CorvaneApp/ModuleScreen/ModuleScreenPresentation.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Maintenance/ToolCatalog.hpp"
#include "CorvaneCore/Safety/DatabaseStatusCards.hpp"
#include "CorvaneCore/Scan/VellScanControlState.hpp"

namespace corvane::app {

struct ModuleScanCaptions {
    std::string stageText;
    std::string percentText;
    std::string progressDetailText;
    std::string workDetailText;
    std::string elapsedText;
    std::string currentModuleElapsedText;
    std::string remainingText;
    double fraction = 0;
};

// The module's findings as the screen lists them (see ModuleScanState), in figures.
struct ModuleFindingFigures {
    std::int64_t count = 0;
    std::int64_t totalBytes = 0;
    std::int64_t issueCount = 0;
    // The selection plan over the listed findings.
    std::int64_t selectedCount = 0;
    std::int64_t reviewCount = 0;
    std::int64_t blockedCount = 0;
    std::int64_t selectedBytes = 0;
    std::int64_t reviewBytes = 0;
    // Findings none of Safe, Review and Blocked counts: they go through a guided workflow.
    std::int64_t workflowCount = 0;
};

struct ModuleScreenInput {
    CorvaneModule module = CorvaneModule::clean;
    CorvaneDistributionPolicy policy;
    // The words for this desktop's hardware and tools in the module's texts.
    HomeLayoutKind layout = HomeLayoutKind::macOS;

    bool isScanning = false;
    bool isExecutingActions = false;
    VellScanControlState scanControlState{false, false, false, false};
    ModuleScanFacts scan;
    ModuleScanCaptions captions;
    // From the progress: this module's live counts and the running module's work.
    std::int64_t progressModuleFindings = 0;
    std::int64_t progressModuleIssues = 0;
    std::int64_t scannedItemCount = 0;
    std::optional<std::int64_t> estimatedItemCount;
    std::optional<std::string> currentWorkDescription;
    // The view model's count for the module (the live count in a scan), never narrowed by a tool.
    std::int64_t displayCandidateCount = 0;
    std::optional<Date> reportCompletedAt;

    ModuleFindingFigures findings;
    std::optional<ToolLaunch> activeToolLaunch;
    // The tool catalogue the grid lists from, in catalogue order.
    std::vector<CorvaneTool> tools;
    std::vector<DatabaseStatusCard> databaseStatusCards;

    // The applications inventory as the view model holds it.
    std::int64_t installedAppCount = 0;
    bool isScanningAppInventory = false;

    bool uninstallPending = false;
    bool updateRequestPending = false;
    bool hasUpdateInstaller = false;

    std::string preferredLocaleIdentifier;
    FormattingEnvironment formatting;
};

class ModuleScreenPresenter {
public:
    static ModuleScreenPresentation present(const ModuleScreenInput& input);

    // The module's guided tools: the catalogue's tools listed under it that the edition exposes.
    static std::vector<CorvaneTool> moduleTools(CorvaneModule module, const std::vector<CorvaneTool>& catalogue,
                                                const CorvaneDistributionPolicy& policy);
    // The launch when its tool's scope leads to this module; none otherwise.
    static const ToolLaunch* activeLaunch(CorvaneModule module, const std::optional<ToolLaunch>& launch);

    static const std::string& missingUpdateInstallerText();
};

} // namespace corvane::app
