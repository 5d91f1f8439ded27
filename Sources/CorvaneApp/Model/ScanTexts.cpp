#include "CorvaneApp/Model/ScanTexts.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>

#include "CorvaneCore/Foundation/CandidateKind.hpp"
#include "CorvaneCore/Foundation/CorvaneModule.hpp"

namespace corvane::app {

std::string durationText(double seconds) {
    if (std::isnan(seconds)) return "0:00";
    const double rounded = std::round(std::min(seconds, longestShownDurationSeconds));  // half away from zero
    if (rounded < 0) return "0:00";
    const auto total = static_cast<std::int64_t>(rounded);
    char text[48];
    if (total < 3600) {
        std::snprintf(text, sizeof text, "%d:%02d", static_cast<int>(total / 60), static_cast<int>(total % 60));
    } else {
        std::snprintf(text, sizeof text, "%lldh %02dm", static_cast<long long>(total / 3600),
                      static_cast<int>((total % 3600) / 60));
    }
    return text;
}

std::string moduleProgressText(const VellScanProgress& progress) {
    std::string text = std::to_string(progress.completedModules);
    text += progress.totalModules == 1 ? " of 1 module" : " of " + std::to_string(progress.totalModules) + " modules";
    text += " \u00B7 " + std::to_string(progress.foundCandidates) + " finding(s)";
    text += " \u00B7 " + std::to_string(progress.foundIssues) + " issue(s)";
    return text;
}

std::string scanStatusMessage(const VellScanProgress& progress, std::string_view fallback) {
    switch (progress.phase) {
    case VellScanProgress::Phase::preparing:
        return "Preparing VellScan.";
    case VellScanProgress::Phase::scanning:
        if (progress.currentModule) return "Scanning " + std::string(title(*progress.currentModule)) + ".";
        return std::string(fallback);
    case VellScanProgress::Phase::filtering:
        return "Checking safety rules and exclusions.";
    case VellScanProgress::Phase::finished:
        return "VellScan completed.";
    case VellScanProgress::Phase::cancelled:
        return "VellScan cancelled.";
    }
    return std::string(fallback);
}

std::string percentText(double fraction) {
    double percent = std::floor(fraction * 100.0);
    if (std::isnan(percent)) percent = 0;
    percent = std::clamp(percent, 0.0, 100.0);
    return std::to_string(static_cast<int>(percent)) + "%";
}

const std::string& toolScopeExitMessage() {
    static const std::string message =
        "Exited the guided tool scope \u2014 all findings for this surface are shown again.";
    return message;
}

std::string actionExecutionSummary(const std::vector<ActionExecutionResult>& results) {
    std::size_t completed = 0, skipped = 0, failed = 0;
    for (const auto& result : results) {
        switch (result.status) {
        case ActionExecutionStatus::completed: ++completed; break;
        case ActionExecutionStatus::skipped: ++skipped; break;
        case ActionExecutionStatus::failed: ++failed; break;
        }
    }
    return "Actions complete: " + std::to_string(completed) + " completed, " + std::to_string(skipped) +
           " skipped, " + std::to_string(failed) + " failed.";
}

std::string appUninstallSummary(std::string_view appName, const std::vector<ScanCandidate>& planCandidates,
                                const std::vector<ActionExecutionResult>& results) {
    std::map<std::string, CandidateKind> kindByID;
    for (const auto& candidate : planCandidates) kindByID.emplace(candidate.id, candidate.kind);

    std::size_t completed = 0, failed = 0, related = 0;
    bool bundleRemoved = false;
    for (const auto& result : results) {
        if (result.status == ActionExecutionStatus::failed) ++failed;
        if (result.status != ActionExecutionStatus::completed) continue;
        ++completed;
        const auto found = kindByID.find(result.candidateID);
        if (found != kindByID.end() && found->second == CandidateKind::appBundle) {
            bundleRemoved = true;
        } else {
            ++related;
        }
    }
    const std::string name(appName);
    if (failed > 0) {
        return name + ": " + std::to_string(completed) + " item(s) moved to the Trash, " + std::to_string(failed) +
               " failed. Review Activity for details.";
    }
    const std::string relatedPhrase = related == 1 ? "1 related item" : std::to_string(related) + " related items";
    if (!bundleRemoved) {
        return "Moved " + relatedPhrase + " for " + name + " to the Trash. The app bundle itself was not removed.";
    }
    if (related == 0) return "Moved " + name + " to the Trash.";
    return "Moved " + name + " and " + relatedPhrase + " to the Trash.";
}

} // namespace corvane::app
