#pragma once

// Builds the VellScan screen from the view model's published values: one input in, one
// presentation out, nothing kept between calls. The scan captions come ready-made from the view
// model's scan console texts; this presenter only chooses and places them. Sizes go through
// LocaleFormatters for the settings' preferred locale.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CorvaneApp/VellScanScreen/VellScanScreenPresentation.hpp"
#include "CorvaneCore/Foundation/ActionExecution.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Foundation/ScanDepths.hpp"
#include "CorvaneCore/Scan/VellScanControlState.hpp"
#include "CorvaneCore/Scan/VellScanProgress.hpp"

namespace corvane::app {

struct VellScanCaptions {
    // Any value; NaN and values outside 0...1 never reach the bar.
    double fraction = 0;
    std::string percentText;
    std::string elapsedText;
    std::string remainingText;
    std::string progressDetailText;
    std::string workDetailText;
    std::string currentModuleElapsedText;
};

// A module of the running or last scan with its shown counts.
struct VellScanModuleCounts {
    CorvaneModule module = CorvaneModule::clean;
    std::int64_t findings = 0;
    std::int64_t issues = 0;
};

struct VellScanScreenInput {
    bool isScanning = false;
    VellScanControlState scanControlState{false, false, false, false};
    bool scanWasCancelled = false;
    std::string scanStatusMessage;
    std::optional<VellScanProgress::Phase> progressPhase; // none: no progress
    std::optional<CorvaneModule> currentModule;
    std::int64_t completedModules = 0;
    std::int64_t totalModules = 0;
    std::int64_t progressFindings = 0;
    std::int64_t progressIssues = 0;
    VellScanCaptions captions;
    std::vector<VellScanModuleCounts> scanDisplayModules;

    bool hasReport = false;
    std::int64_t reportCandidateCount = 0;
    std::int64_t reportReclaimableBytes = 0;
    std::vector<ScanIssue> reportIssues;

    VellScanDepth depth = VellScanDepth::quick;
    std::set<CorvaneModule> enabledModules;
    std::string preferredLocaleIdentifier;
    FormattingEnvironment formatting;

    bool isExecutingActions = false;
    std::string actionExecutionMessage;
    // The first results (at most eight are shown).
    std::vector<ActionExecutionResult> actionExecutionResults;
    std::int64_t selectedCount = 0;
    std::int64_t selectedBytes = 0;

    CorvaneDistributionPolicy policy;
    // The words for this desktop's services in the module summaries.
    HomeLayoutKind layout = HomeLayoutKind::macOS;
};

class VellScanScreenPresenter {
public:
    static VellScanScreenPresentation present(const VellScanScreenInput& input);
};

} // namespace corvane::app
