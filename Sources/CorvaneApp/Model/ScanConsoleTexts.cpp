#include "CorvaneApp/Model/ScanConsoleTexts.hpp"

#include <algorithm>
#include <chrono>

#include "CorvaneApp/Model/ScanTexts.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"

namespace corvane::app {

namespace {
using Phase = VellScanProgress::Phase;
}

double ScanConsoleTexts::secondsSince(Date moment) const {
    return std::chrono::duration<double>(state_.now - moment).count();
}

bool ScanConsoleTexts::scanWasCancelled() const {
    return !state_.isScanning && state_.progress && state_.progress->phase == Phase::cancelled;
}

double ScanConsoleTexts::scanProgressFraction() const {
    if (state_.progress) return state_.progress->fractionComplete();
    if (state_.isScanning) return 0.01;
    return state_.report ? 1.0 : 0.0;
}

std::string ScanConsoleTexts::scanProgressPercentText() const { return percentText(scanProgressFraction()); }

std::string ScanConsoleTexts::scanStageText() const {
    const auto& progress = state_.progress;
    const auto& control = state_.controlState;
    if (!progress) {
        if (state_.isScanning) return control.isPaused ? "Paused" : "Preparing scan";
        return state_.report ? "Ready" : "Idle";
    }
    const std::string moduleTitle = progress->currentModule ? std::string(title(*progress->currentModule)) : "";
    if (control.isPaused) return progress->currentModule ? "Paused in " + moduleTitle : "Paused";
    if (control.cancellationRequested) return progress->currentModule ? "Cancelling " + moduleTitle : "Cancelling scan";
    switch (progress->phase) {
    case Phase::scanning:
        return progress->currentModule ? "Scanning " + moduleTitle : "Scanning";
    case Phase::filtering:
        return "Checking safety rules";
    case Phase::finished:
        return "Scan complete";
    case Phase::cancelled:
        return "Scan cancelled";
    case Phase::preparing:
        return "Preparing scan";
    }
    return "Preparing scan";
}

std::string ScanConsoleTexts::scanRemainingText() const {
    if (scanWasCancelled()) return "Cancelled";
    const auto& progress = state_.progress;
    if (state_.isScanning && progress) {
        if (state_.controlState.cancellationRequested) return "Stopping";
        // Nothing advances while paused; an estimate from the wall clock would only grow.
        if (state_.controlState.isPaused) return "Paused";
        const double fraction = progress->fractionComplete();
        if (!(fraction >= 0.05) || fraction >= 0.99) return "Estimating";
        if (progress->activeModuleStartedAt && secondsSince(*progress->activeModuleStartedAt) > 90 &&
            !(progress->moduleFractionComplete && *progress->moduleFractionComplete > 0)) {
            return "Working";
        }
        const double elapsed = std::max(secondsSince(progress->startedAt) - std::max(state_.pausedSeconds, 0.0), 1.0);
        return "~" + durationText((1 - fraction) * elapsed / fraction);
    }
    return state_.report ? "Complete" : "Not started";
}

std::string ScanConsoleTexts::scanElapsedText() const {
    if (!state_.progress) return "0:00";
    return durationText(secondsSince(state_.progress->startedAt));
}

std::string ScanConsoleTexts::scanCurrentModuleElapsedText() const {
    const auto& progress = state_.progress;
    if (progress && progress->phase == Phase::scanning && progress->currentModule && progress->activeModuleStartedAt) {
        return std::string(title(*progress->currentModule)) + " " +
               durationText(secondsSince(*progress->activeModuleStartedAt));
    }
    return scanLastUpdateText();
}

std::string ScanConsoleTexts::scanLastUpdateText() const {
    if (!state_.progress) return "Not started";
    const double seconds = secondsSince(state_.progress->updatedAt);
    if (seconds < 2) return "Now";
    return durationText(seconds) + " ago";
}

std::string ScanConsoleTexts::scanProgressDetailText() const {
    const auto& progress = state_.progress;
    if (!progress) return state_.report ? "Last scan complete" : "No scan started";
    std::string text = moduleProgressText(*progress);
    if (progress->currentWorkDescription) text += " \u00B7 " + *progress->currentWorkDescription;
    return text;
}

std::string ScanConsoleTexts::scanWorkDetailText() const {
    const auto& progress = state_.progress;
    if (!progress || !progress->currentWorkDescription) return "";
    std::string text = *progress->currentWorkDescription;
    if (progress->scannedItemCount >= 1) {
        const char* noun = progress->currentModule == CorvaneModule::localAI ? "locations" : "files";
        text += " \u00B7 " + std::to_string(progress->scannedItemCount);
        if (!progress->estimatedItemCount || *progress->estimatedItemCount < 1) {
            text += std::string(" ") + noun + " scanned";
        } else {
            text += " of " + std::to_string(*progress->estimatedItemCount) + " " + noun;
        }
    }
    if (progress->currentItemPath && !progress->currentItemPath->empty()) text += " \u00B7 " + *progress->currentItemPath;
    return text;
}

std::vector<CorvaneModule> ScanConsoleTexts::scanDisplayModules() const {
    if ((state_.isScanning || state_.progress) && !state_.activeScanModules.empty()) return state_.activeScanModules;
    return CorvaneDistributionPolicy::current().scanModules(state_.enabledModules);
}

bool ScanConsoleTexts::isModuleInActiveScanScope(CorvaneModule module) const {
    if (!state_.isScanning && !state_.progress) return false;
    const auto modules = scanDisplayModules();
    return std::find(modules.begin(), modules.end(), module) != modules.end();
}

std::int64_t ScanConsoleTexts::displayCandidateCount(CorvaneModule module) const {
    if (state_.isScanning && isModuleInActiveScanScope(module)) {
        if (!state_.progress) return 0;
        const auto found = state_.progress->moduleCandidateCounts.find(module);
        return found == state_.progress->moduleCandidateCounts.end() ? 0 : found->second;
    }
    if (!state_.report) return 0;
    return std::count_if(state_.report->candidates.begin(), state_.report->candidates.end(),
                         [&](const ScanCandidate& candidate) { return candidate.module == module; });
}

std::int64_t ScanConsoleTexts::displayIssueCount(CorvaneModule module) const {
    if (state_.isScanning && isModuleInActiveScanScope(module)) {
        if (!state_.progress) return 0;
        const auto found = state_.progress->moduleIssueCounts.find(module);
        return found == state_.progress->moduleIssueCounts.end() ? 0 : found->second;
    }
    if (!state_.report) return 0;
    return std::count_if(state_.report->issues.begin(), state_.report->issues.end(),
                         [&](const ScanIssue& issue) { return issue.module == module; });
}

} // namespace corvane::app
