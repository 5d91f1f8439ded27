// The view model's side of the module screen: what it lists for a module (live findings in a
// scan, else the report's), and the tool scope's launch and exit.

#include "CorvaneApp/Model/CorvaneViewModel.hpp"

#include <algorithm>

#include "CorvaneApp/Model/ScanTexts.hpp"

namespace corvane::app {

ModuleScanFacts CorvaneViewModel::moduleScanFacts(CorvaneModule module) const {
    const ScanConsoleState console = consoleState(); // the texts hold a reference to it
    const ScanConsoleTexts texts(console);
    ModuleScanFacts facts;
    facts.isScanning = isScanning_;
    facts.inActiveScanScope = texts.isModuleInActiveScanScope(module);
    facts.hasProgress = scanProgress_.has_value();
    if (scanProgress_) {
        facts.currentModule = scanProgress_->currentModule;
        facts.completedModules = scanProgress_->completedModules;
        facts.progressFinished = scanProgress_->phase == VellScanProgress::Phase::finished;
    }
    const auto order = texts.scanDisplayModules();
    if (const auto found = std::find(order.begin(), order.end(), module); found != order.end()) {
        facts.displayPosition = static_cast<std::size_t>(found - order.begin());
    }
    facts.hasReport = reportCovers(module);
    return facts;
}

std::vector<ScanCandidate> CorvaneViewModel::moduleScreenCandidates(CorvaneModule module) const {
    const auto state = moduleScanState(module, moduleScanFacts(module));
    if (!state.listsLiveFindings()) return candidates(module);
    std::vector<ScanCandidate> listed;
    if (state.listsNothing() || !scanProgress_) return listed;
    for (const auto& candidate : scanProgress_->liveCandidates) {
        if (candidate.module == module) listed.push_back(candidate);
    }
    return listed;
}

std::vector<ScanIssue> CorvaneViewModel::moduleScreenIssues(CorvaneModule module) const {
    const auto state = moduleScanState(module, moduleScanFacts(module));
    const std::vector<ScanIssue>* source = nullptr;
    if (state.inScan) source = scanProgress_ ? &scanProgress_->liveIssues : nullptr;
    else if (report_) source = &report_->issues;
    std::vector<ScanIssue> listed;
    if (!source) return listed;
    for (const auto& issue : *source) {
        if (issue.module == module) listed.push_back(issue);
    }
    return listed;
}

void CorvaneViewModel::launchToolNamed(const QString& toolRawID) {
    if (const auto tool = ToolCatalog::ofProcess().toolWithRawID(toolRawID.toStdString())) launchTool(*tool);
}

void CorvaneViewModel::exitToolScope() {
    // The line belongs to the screen the tool was opened on.
    if (activeToolLaunch_) actionMessageModule_ = activeToolLaunch_->tool.scope.destinationModule;
    else actionMessageModule_.reset();
    activeToolLaunch_.reset();
    actionExecutionMessage_ = toolScopeExitMessage();
    emit workflowChanged();
    emit actionStateChanged();
}

} // namespace corvane::app
