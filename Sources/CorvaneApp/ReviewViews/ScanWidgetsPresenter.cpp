#include "CorvaneApp/ReviewViews/ScanWidgetsPresenter.hpp"

#include <algorithm>
#include <cmath>

namespace corvane::app {

namespace {
constexpr std::size_t widgetsShownIssues = 6;
}

ScanIssuesPanelPresentation ScanWidgetsPresenter::issuesPanel(const std::vector<ScanIssue>& issues,
                                                              const std::string& title,
                                                              const CorvaneDistributionPolicy& policy) {
    ScanIssuesPanelPresentation p;
    p.eyebrow = "Coverage";
    p.title = title;
    p.countText = std::to_string(issues.size());
    const std::size_t shown = std::min(issues.size(), widgetsShownIssues);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto& issue = issues[i];
        ScanIssueRowPresentation row;
        row.id = issue.id;
        row.message = issue.message;
        row.recovery = issue.recovery;
        row.moduleTitle = std::string(corvane::title(issue.module, policy));
        row.accessibilityLabel = row.moduleTitle + " notice";
        row.dividerAfter = i + 1 < shown;
        p.rows.push_back(std::move(row));
    }
    if (issues.size() > widgetsShownIssues) {
        p.overflowText = "+ " + std::to_string(issues.size() - widgetsShownIssues) + " more notice(s)";
    }
    return p;
}

ScanProgressMeterPresentation ScanWidgetsPresenter::progressMeter(double value, bool isPaused) {
    // NaN is read as 0 before any clamping or rounding.
    const double clamped = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
    ScanProgressMeterPresentation p;
    p.fraction = clamped;
    p.barColor = isPaused ? "warning" : "brand";
    p.accessibilityLabel = isPaused ? "Paused scan progress" : "Scan progress";
    p.accessibilityValue = std::to_string(static_cast<int>(std::round(clamped * 100))) + " percent";
    return p;
}

ScanHeroOrbPresentation ScanWidgetsPresenter::heroOrb(const ScanHeroOrbInput& in) {
    ScanHeroOrbPresentation p;
    if (in.isScanning && in.isCancelling) p.caption = "stopping";
    // While paused the ring's "PAUSED" badge says it, in the caption's place.
    else if (in.isScanning && in.isPaused) p.caption = "";
    else if (in.isScanning) p.caption = "scanning";
    else if (in.wasCancelled) p.caption = "cancelled";
    else if (!in.hasCompleted) p.caption = "ready to scan";
    else if (in.findings == 0) p.caption = "all clear";
    else if (in.findings == 1) p.caption = "finding";
    else p.caption = "findings";

    if (in.isScanning || in.wasCancelled) {
        p.ringFraction = std::isnan(in.progress) ? 0.02 : std::min(std::max(in.progress, 0.02), 1.0);
        p.headlineText = in.progressText;
    } else if (!in.hasCompleted) {
        p.ringFraction = 0.08;
        p.headlineSymbol = true;
    } else {
        p.ringFraction = 1;
        p.headlineText = std::to_string(in.findings);
    }
    p.pausedBadge = in.isScanning && in.isPaused && !in.isCancelling;
    p.ringFollows = in.isScanning;
    return p;
}

} // namespace corvane::app
